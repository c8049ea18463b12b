#pragma once

// CSS colors: reading any color text a browser reads into Tintwell's opaque sRGB bytes, the
// conversions between the color spaces of CSS (double precision), the gamut mapping that brings
// a color into sRGB, and printing bytes in the notations a style sheet uses. No widgets.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>
#include <string>

namespace cssColor {

using Triple = std::array<double, 3>;

struct Rgb8
{
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb8 &, const Rgb8 &) = default;
};

// sRGB transfer function, extended to negative values by symmetry.
double srgbToLinear(double channel);
double linearToSrgb(double channel);
Triple srgbToLinear(const Triple &srgb);
Triple linearToSrgb(const Triple &linear);

Triple linearSrgbToXyzD65(const Triple &linear);
Triple xyzD65ToLinearSrgb(const Triple &xyz);
// Bradford adaptation.
Triple xyzD65ToD50(const Triple &xyz);
Triple xyzD50ToD65(const Triple &xyz);

Triple xyzD65ToOklab(const Triple &xyz);
Triple oklabToXyzD65(const Triple &oklab);
Triple xyzD50ToLab(const Triple &xyz);
Triple labToXyzD50(const Triple &lab);
// Lab/Oklab to LCH/OkLCh and back; hues in degrees, 0 to 360.
Triple toPolar(const Triple &lab);
Triple fromPolar(const Triple &lch);

// sRGB channels 0 to 1 (not limited) to OKLab/OKLCh (L 0 to 1) and back.
Triple srgbToOklab(const Triple &srgb);
Triple oklabToSrgb(const Triple &oklab);
Triple srgbToOklch(const Triple &srgb);
Triple oklchToSrgb(const Triple &oklch);

double deltaEOK(const Triple &oklab1, const Triple &oklab2);

// The CSS gamut mapping into sRGB: OKLCh chroma reduction until clipping differs by less than
// a just-noticeable difference. Returns sRGB channels within 0 to 1.
Triple gamutMapOklch(const Triple &oklch);

// Channels 0 to 1 times 255, limited, nearest integer with halves to even.
Rgb8 toBytes(const Triple &srgb);
Triple fromBytes(const Rgb8 &color);

struct Reading
{
    bool ok = false;
    Rgb8 color;
    double alpha = 1;        // as read, 0 to 1
    bool gamutMapped = false;
    // Refusal: the 1-based column of the offending character, and what is wrong there.
    int column = 0;
    QString message;
    // For a refusal: message with its column; for a reading: what was changed (gamut mapped),
    // empty when nothing was.
    QStringList notes() const;
    QString refusal() const;
};

Reading read(QStringView text);

enum class Notation { hex, rgb, percent, hsl, hwb, lab, lch, oklab, oklch, p3 };

// The names the command line takes, in the order "all" prints them.
const std::array<Notation, 10> &allNotations();
QString notationName(Notation notation);
std::optional<Notation> notationFromName(QStringView name);

// The color in the notation with as few decimals as reading it back to the same bytes needs;
// the hue of a grey is "none". An alpha below 1 follows as the notation writes it: two more hex
// digits, or " / A" with at most three decimals; one that rounds to 1 there is left out.
QString print(const Rgb8 &color, Notation notation, double alpha = 1);
// The same text appended to out (it is ASCII), for printing many colors.
void appendPrinted(std::string &out, const Rgb8 &color, Notation notation, double alpha = 1);
// A number with the decimals given, trailing zeros dropped, never "-0".
std::string shortDecimal(double value, int decimals);

} // namespace cssColor
