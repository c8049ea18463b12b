#include "vision.h"

#include "notation.h"

#include <algorithm>
#include <array>
#include <cmath>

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

double toLinear(quint8 channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Values the matrices push out of the cube are clipped to it.
quint8 toByte(double linear)
{
    const double v = std::clamp(linear, 0.0, 1.0);
    const double encoded = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    return quint8(notation::roundHalfEven(encoded * 255));
}

Rgb applyMatrix(const Matrix &m, const Rgb &color)
{
    const double in[3] = {toLinear(color.red), toLinear(color.green), toLinear(color.blue)};
    quint8 out[3];
    for (int row = 0; row < 3; ++row)
        out[row] = toByte(m[row][0] * in[0] + m[row][1] * in[1] + m[row][2] * in[2]);
    return Rgb{out[0], out[1], out[2]};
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
        const quint8 grey = toByte(0.2126 * toLinear(color.red) + 0.7152 * toLinear(color.green)
                                   + 0.0722 * toLinear(color.blue));
        return Rgb{grey, grey, grey};
    }
    }
    return color;
}

} // namespace vision
