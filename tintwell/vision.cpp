/*
 * Turns a color into the one seen with a given deficiency, and gives each deficiency its display
 * name. The color's bytes are decoded to linear light, changed there by a matrix or reduced to a
 * luminance, then encoded back to bytes. The functions keep no state, so calls may come in any
 * order.
 */
#include "vision.h"

#include "csscolor.h"

#include <array>

namespace vision {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Severity 1.0 of the published tables.
constexpr Matrix protanopia{{{0.152286, 1.052583, -0.204868},
                             {0.114503, 0.786281, 0.099216},
                             {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix deuteranopia{{{0.367322, 0.860646, -0.227968},
                               {0.280085, 0.672501, 0.047413},
                               {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix tritanopia{{{1.255528, -0.076749, -0.178779},
                             {-0.078411, 0.930809, 0.147602},
                             {0.004733, 0.691367, 0.303900}}};

// Values the matrices push out of the cube are clipped to it.
Rgb bytesOf(const cssColor::Triple &linear)
{
    const cssColor::Rgb8 bytes = cssColor::toBytes(cssColor::linearToSrgb(linear));
    return Rgb{quint8(bytes.red), quint8(bytes.green), quint8(bytes.blue)};
}

cssColor::Triple linearOf(const Rgb &color)
{
    return cssColor::srgbToLinear(cssColor::fromBytes({color.red, color.green, color.blue}));
}

// Each row of the matrix makes one output channel from all three inputs, so the result goes into a
// separate triple. Pure red, linear (1, 0, 0), picks out the first column: for protanopia
// 0.152286, 0.114503 and -0.003882, which become 6D, 5F and 00.
Rgb applyMatrix(const Matrix &m, const Rgb &color)
{
    const cssColor::Triple in = linearOf(color);
    cssColor::Triple out;
    for (int row = 0; row < 3; ++row)
        out[row] = m[row][0] * in[0] + m[row][1] * in[1] + m[row][2] * in[2];
    return bytesOf(out);
}

} // namespace

QString name(Deficiency deficiency)
{
    switch (deficiency) {
    case Deficiency::Normal:
        break;
    case Deficiency::Protanopia:
        return QStringLiteral("Protanopia");
    case Deficiency::Deuteranopia:
        return QStringLiteral("Deuteranopia");
    case Deficiency::Tritanopia:
        return QStringLiteral("Tritanopia");
    case Deficiency::Achromatopsia:
        return QStringLiteral("Achromatopsia");
    }
    // Normal arrives here by its break, as would a value outside the enumeration.
    return QStringLiteral("Normal Vision");
}

Rgb simulate(const Rgb &color, Deficiency deficiency)
{
    switch (deficiency) {
    case Deficiency::Normal:
        break;
    case Deficiency::Protanopia:
        return applyMatrix(protanopia, color);
    case Deficiency::Deuteranopia:
        return applyMatrix(deuteranopia, color);
    case Deficiency::Tritanopia:
        return applyMatrix(tritanopia, color);
    case Deficiency::Achromatopsia: {
        const cssColor::Triple c = linearOf(color);
        // The weights apply to linear light and add up to 1, so white keeps a luminance of 1; pure
        // red gives 0.2126, which encodes to 7F.
        const double luminance = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
        return bytesOf({luminance, luminance, luminance});
    }
    }
    // Normal skips the conversion to linear and back, so its bytes cannot shift by rounding.
    return color;
}

} // namespace vision
