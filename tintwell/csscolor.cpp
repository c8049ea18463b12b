/*
 * Reads CSS color text into sRGB bytes with an alpha, and prints such bytes in ten notations.
 * Reading runs from Lexer to Parser, which fills a Parsed in the color's own space; convert() then
 * takes it through XYZ to sRGB and, where the result lies outside, through gamut mapping in OKLCH.
 * The first Failure ends the reading and becomes a column and a message. Printing hands the
 * rounded numbers it wrote to the same convert(), adding decimals until the original bytes come
 * back, so a change to the matrices or to the argument conversion acts on both directions.
 */
#include "csscolor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace cssColor {

namespace {

using Matrix = std::array<Triple, 3>;

// The matrix is stored by rows: each result component is one row times the column vector v.
Triple multiply(const Matrix &m, const Triple &v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The RGB matrices work on linear light, so the transfer curve must be undone before them and
// applied after their inverses. This one and the next are inverses of each other and must be
// changed together.
constexpr Matrix linearSrgbToXyz{{{0.41239079926595934, 0.357584339383878, 0.1804807884018343},
                                  {0.21263900587151027, 0.715168678767756, 0.07219231536073371},
                                  {0.01933081871559182, 0.11919477979462598, 0.9505321522496607}}};
constexpr Matrix xyzToLinearSrgb{{{3.2409699419045226, -1.537383177570094, -0.4986107602930034},
                                  {-0.9692436362808796, 1.8759675015077202, 0.04155505740717559},
                                  {0.05563007969699366, -0.20397695888897652, 1.0569715142428786}}};
// Only the reading of display-p3 uses this matrix; printing uses its inverse below, so the pair
// decides whether a printed p3 color reads back to the same bytes.
constexpr Matrix linearP3ToXyz{{{0.4865709486482162, 0.26566769316909306, 0.1982172852343625},
                                {0.2289745640697488, 0.6917385218365064, 0.079286914093745},
                                {0.0, 0.04511338185890264, 1.043944368900976}}};
constexpr Matrix xyzToLinearP3{{{2.493496911941425, -0.9313836179191239, -0.40271078445071684},
                                {-0.8294889695615747, 1.7626640603183463, 0.023624685841943577},
                                {0.03584583024378447, -0.07617238926804182, 0.9568845240076872}}};
constexpr Matrix linearA98ToXyz{{{0.5766690429101305, 0.1855582379065463, 0.1882286462349947},
                                 {0.29734497525053605, 0.6273635662554661, 0.07529145849399788},
                                 {0.02703136138641234, 0.07068885253582723, 0.9913375368376388}}};
// The result is relative to the D50 white, unlike that of the other RGB matrices here, so it has
// to pass through bradfordD50ToD65 before it can be mixed with them.
constexpr Matrix linearProphotoToXyzD50{{{0.7977604896723027, 0.13518583717574031, 0.0313493495815248},
                                         {0.2880711282292934, 0.7118432178101014, 0.00008565396060525902},
                                         {0.0, 0.0, 0.8251046025104601}}};
constexpr Matrix linearRec2020ToXyz{{{0.6369580483012914, 0.14461690358620832, 0.1688809751641721},
                                     {0.2627002120112671, 0.6779980715188708, 0.05930171646986196},
                                     {0.0, 0.028072693049087428, 1.060985057710791}}};
// Moves XYZ from the D65 white to the D50 white that Lab is defined on; the matrix after it goes
// back.
constexpr Matrix bradfordD65ToD50{{{1.0479297925449969, 0.022946870601609652, -0.05019226628920524},
                                   {0.02962780877005599, 0.9904344267538799, -0.017073799063418826},
                                   {-0.009243040646204504, 0.015055191490298152, 0.7518742814281371}}};
constexpr Matrix bradfordD50ToD65{{{0.955473421488075, -0.02309845494876471, 0.06325924320057072},
                                   {-0.0283697093338637, 1.0099953980813041, 0.021041441191917323},
                                   {0.012314014864481998, -0.020507649298898964, 1.330365926242124}}};
// OKLab is reached in two linear steps with a cube root between them: XYZ to LMS here, then the
// roots to Lab below. oklabToLms and lmsToXyz undo the two steps in reverse order, with a cube
// between them.
constexpr Matrix xyzToLms{{{0.8190224379967030, 0.3619062600528904, -0.1288737815209879},
                           {0.0329836539323885, 0.9292868615863434, 0.0361446663506424},
                           {0.0481771893596242, 0.2642395317527308, 0.6335478284694309}}};
constexpr Matrix lmsToOklab{{{0.2104542683093140, 0.7936177747023054, -0.0040720430116193},
                             {1.9779985324311684, -2.4285922420485799, 0.4505937096174110},
                             {0.0259040424655478, 0.7827717124575296, -0.8086757548480214}}};
constexpr Matrix oklabToLms{{{1.0, 0.3963377773761749, 0.2158037573099136},
                             {1.0, -0.1055613458156586, -0.0638541728258133},
                             {1.0, -0.0894841775298119, -1.2914855480194092}}};
constexpr Matrix lmsToXyz{{{1.2268798758459243, -0.5578149944602171, 0.2813910456659647},
                           {-0.0405757452148008, 1.1122868032803170, -0.0717110580655164},
                           {-0.0763729366746601, -0.4214933324022432, 1.5869240198367816}}};

// XYZ of the D50 white from its chromaticity x = 0.3457, y = 0.3585, scaled so that Y is 1: X = x
// / y and Z = (1 - x - y) / y.
constexpr Triple whiteD50{0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585};
// Below this share of white, Lab is a straight line instead of a cube root. Multiplied by labKappa
// it gives exactly 8, the lightness at which the two pieces meet.
constexpr double labEpsilon = 216.0 / 24389.0;
constexpr double labKappa = 24389.0 / 27.0;

// Applies f to the three components separately; f must therefore not depend on which channel it
// gets.
template<typename F>
Triple each(const Triple &v, F f)
{
    return {f(v[0]), f(v[1]), f(v[2])};
}

// The power is taken of the absolute value and the sign put back, because a negative base with a
// fractional exponent would give NaN. Negative channels do occur: colors outside a gamut have
// them.
double a98ToLinear(double c)
{
    return std::copysign(std::pow(std::abs(c), 563.0 / 256.0), c);
}

// A straight line near black, a power above it. The pieces meet at 1/32: 1/32 / 16 is 1/512, and
// so is (1/32) to the power 1.8.
double prophotoToLinear(double c)
{
    const double a = std::abs(c);
    return a <= 16.0 / 512.0 ? c / 16.0 : std::copysign(std::pow(a, 1.8), c);
}

// The display's gamma of 2.4 (BT.1886), as CSS Color 4 now defines rec2020, not the camera's curve.
double rec2020ToLinear(double c)
{
    // The sign is kept as in a98ToLinear, so channels below zero stay finite.
    return std::copysign(std::pow(std::abs(c), 2.4), c);
}

// Brings an angle into 0 up to but not including 360: -30 becomes 330 and 750 becomes 30.
double normalHue(double hue)
{
    double h = std::fmod(hue, 360.0);
    if (h < 0)
        h += 360.0;
    // A tiny negative angle such as -1e-20 rounds to exactly 360 when 360 is added, and would
    // otherwise leave the range.
    return h == 360.0 ? 0.0 : h;
}

// Limits the channels to 0..1. NaN is turned into 0 first, since std::clamp would let it through
// and its later conversion to int would be undefined.
Triple clip(const Triple &srgb)
{
    return each(srgb, [](double c) { return std::isnan(c) ? 0.0 : std::clamp(c, 0.0, 1.0); });
}

// True when the three channels lie within 0..1, widened by tolerance on both sides. A NaN fails
// both comparisons and so counts as outside.
bool inSrgbGamut(const Triple &srgb, double tolerance)
{
    return std::all_of(srgb.begin(), srgb.end(),
                       [tolerance](double c) { return c >= -tolerance && c <= 1 + tolerance; });
}

} // namespace

// Undoes the sRGB curve: 0.5 becomes about 0.214. The curve is mirrored for negative values, so
// colors outside sRGB pass through and come back unchanged in sign.
double srgbToLinear(double c)
{
    const double a = std::abs(c);
    return a <= 0.04045 ? c / 12.92 : std::copysign(std::pow((a + 0.055) / 1.055, 2.4), c);
}

// The inverse of srgbToLinear, mirrored around zero in the same way. Values above 1 are not cut
// here; clip() and gamutMap() deal with them.
double linearToSrgb(double c)
{
    const double a = std::abs(c);
    return a > 0.0031308 ? std::copysign(1.055 * std::pow(a, 1 / 2.4) - 0.055, c) : 12.92 * c;
}

Triple srgbToLinear(const Triple &srgb)
{
    return each(srgb, [](double c) { return srgbToLinear(c); });
}

Triple linearToSrgb(const Triple &linear)
{
    return each(linear, [](double c) { return linearToSrgb(c); });
}

Triple linearSrgbToXyzD65(const Triple &linear) { return multiply(linearSrgbToXyz, linear); }
Triple xyzD65ToLinearSrgb(const Triple &xyz) { return multiply(xyzToLinearSrgb, xyz); }
Triple xyzD65ToD50(const Triple &xyz) { return multiply(bradfordD65ToD50, xyz); }
Triple xyzD50ToD65(const Triple &xyz) { return multiply(bradfordD50ToD65, xyz); }

// The cube root is taken with std::cbrt, which also accepts the negative LMS values of colors far
// outside the visible range; std::pow would give NaN for them.
Triple xyzD65ToOklab(const Triple &xyz)
{
    return multiply(lmsToOklab, each(multiply(xyzToLms, xyz), [](double c) { return std::cbrt(c); }));
}

// Runs the steps of xyzD65ToOklab backwards, with the cube in place of the cube root.
Triple oklabToXyzD65(const Triple &oklab)
{
    return multiply(lmsToXyz, each(multiply(oklabToLms, oklab), [](double c) { return c * c * c; }));
}

// Takes XYZ relative to D50, so D65 values must go through xyzD65ToD50 first. White gives three
// ones in f, hence lightness 100 and a and b of 0.
Triple xyzD50ToLab(const Triple &xyz)
{
    Triple f;
    for (int i = 0; i < 3; ++i) {
        const double x = xyz[i] / whiteD50[i];
        // Near black the straight line is used, which also keeps the result defined for zero and
        // negative values.
        f[i] = x > labEpsilon ? std::cbrt(x) : (labKappa * x + 16) / 116;
    }
    return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

// The inverse of xyzD50ToLab, again relative to D50. Each component decides for itself between the
// cube and the straight line.
Triple labToXyzD50(const Triple &lab)
{
    const double f1 = (lab[0] + 16) / 116;
    const double f0 = lab[1] / 500 + f1;
    const double f2 = f1 - lab[2] / 200;
    const double x = f0 * f0 * f0 > labEpsilon ? f0 * f0 * f0 : (116 * f0 - 16) / labKappa;
    // Here the lightness itself is compared, with 8: lightness 50 takes the cube of 66 / 116,
    // lightness 4 is simply divided by labKappa.
    const double y = lab[0] > labKappa * labEpsilon ? f1 * f1 * f1 : lab[0] / labKappa;
    const double z = f2 * f2 * f2 > labEpsilon ? f2 * f2 * f2 : (116 * f2 - 16) / labKappa;
    return {x * whiteD50[0], y * whiteD50[1], z * whiteD50[2]};
}

Triple toPolar(const Triple &lab)
{
    return {lab[0], std::hypot(lab[1], lab[2]),
            normalHue(std::atan2(lab[2], lab[1]) * 180 / M_PI)};
}

// The inverse of toPolar. A hue outside 0..360 needs no treatment, as cosine and sine repeat.
Triple fromPolar(const Triple &lch)
{
    const double h = lch[2] * M_PI / 180;
    return {lch[0], lch[1] * std::cos(h), lch[1] * std::sin(h)};
}

Triple srgbToOklab(const Triple &srgb)
{
    return xyzD65ToOklab(linearSrgbToXyzD65(srgbToLinear(srgb)));
}

// The result is not limited: a color outside sRGB gives channels below 0 or above 1, which is how
// gamutMap() recognizes it.
Triple oklabToSrgb(const Triple &oklab)
{
    return linearToSrgb(xyzD65ToLinearSrgb(oklabToXyzD65(oklab)));
}

Triple srgbToOklch(const Triple &srgb) { return toPolar(srgbToOklab(srgb)); }
Triple oklchToSrgb(const Triple &oklch) { return oklabToSrgb(fromPolar(oklch)); }

// The straight distance of two OKLab colors, in lightness, a and b. Polar triples must not be
// passed, since their hue is an angle.
double deltaEOK(const Triple &a, const Triple &b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1])
                     + (a[2] - b[2]) * (a[2] - b[2]));
}

namespace {

// reduced: the mapping did more than clip a color a just-noticeable difference from the gamut.
Triple gamutMap(const Triple &origin, bool &reduced)
{
    // Set before the early returns for white and black, so that these count as a real change of
    // the color; it is cleared again once neither applies.
    reduced = true;
    // A clipped color nearer than this to the wanted one is taken as looking the same; epsilon
    // below is how closely the search pins down the chroma.
    constexpr double jnd = 0.02;
    constexpr double epsilon = 0.0001;
    // At full lightness only white is possible and at none only black, whatever the chroma, so no
    // search is needed.
    if (origin[0] >= 1)
        return {1, 1, 1};
    if (origin[0] <= 0)
        return {0, 0, 0};
    const Triple direct = oklchToSrgb(origin);
    reduced = false;
    if (inSrgbGamut(direct, 0))
        return direct;
    // The hue stays: each chroma tried is a point on one line in OKLab.
    const double h = origin[2] * M_PI / 180;
    const double cosine = std::cos(h);
    const double sine = std::sin(h);
    auto at = [&](double chroma) { return Triple{origin[0], chroma * cosine, chroma * sine}; };
    Triple clipped = clip(direct);
    // If plain clipping already lands within the just-noticeable difference, it is the answer, and
    // reduced stays false.
    if (deltaEOK(srgbToOklab(clipped), at(origin[1])) < jnd)
        return clipped;
    // From here the chroma is halved between 0 and that of the color, while lightness and hue
    // stay. The search looks for the largest chroma whose clipped form is just under jnd away. A
    // chroma of 0.4 needs at most 12 halvings to get the interval below epsilon.
    reduced = true;
    double min = 0;
    double max = origin[1];
    bool minInGamut = true;
    // A chroma far beyond any gamut still halves down in a bounded number of steps.
    for (int step = 0; max - min > epsilon && step < 2100; ++step) {
        const double chroma = (min + max) / 2;
        const Triple current = at(chroma);
        const Triple srgb = oklabToSrgb(current);
        // As long as the lower end lies inside the gamut, a middle that is inside too raises it
        // without a clip. Once the lower end has been set to a color outside, this test is left
        // out and the distance alone decides.
        if (minInGamut && inSrgbGamut(srgb, 0)) {
            min = chroma;
            continue;
        }
        clipped = clip(srgb);
        const double e = deltaEOK(srgbToOklab(clipped), current);
        // The clip is still invisible, so more chroma may be kept: either the distance is close
        // enough to jnd to stop, or the lower end moves up.
        if (e < jnd) {
            if (jnd - e < epsilon)
                return clipped;
            minInGamut = false;
            min = chroma;
        } else {
            // The clip would be visible at this chroma, so the upper end comes down.
            max = chroma;
        }
    }
    return clipped;
}

} // namespace

// The public form, for callers who do not need to know whether the chroma was reduced; origin is
// lightness, chroma and hue in degrees.
Triple gamutMapOklch(const Triple &origin)
{
    bool reduced = false;
    return gamutMap(origin, reduced);
}

// Channels are limited before the scaling, so the bytes are 0..255 for out-of-range or NaN input
// too. nearbyint follows the current rounding mode, by default ties to even: 0.5 gives 127.5 and
// so 128.
Rgb8 toBytes(const Triple &srgb)
{
    const Triple c = clip(srgb);
    return {int(std::nearbyint(c[0] * 255)), int(std::nearbyint(c[1] * 255)),
            int(std::nearbyint(c[2] * 255))};
}

// Exact counterpart of toBytes: each byte divided by 255 rounds back to itself.
Triple fromBytes(const Rgb8 &color)
{
    return {color.red / 255.0, color.green / 255.0, color.blue / 255.0};
}

namespace {

// ---- Reading ----

struct NamedColor
{
    const char16_t *name;
    int rgb;
};

// The named colors of CSS, lower case, sorted for a binary search.
constexpr NamedColor namedColors[] = {
    {u"aliceblue", 0xf0f8ff}, {u"antiquewhite", 0xfaebd7}, {u"aqua", 0x00ffff},
    {u"aquamarine", 0x7fffd4}, {u"azure", 0xf0ffff}, {u"beige", 0xf5f5dc}, {u"bisque", 0xffe4c4},
    {u"black", 0x000000}, {u"blanchedalmond", 0xffebcd}, {u"blue", 0x0000ff},
    {u"blueviolet", 0x8a2be2}, {u"brown", 0xa52a2a}, {u"burlywood", 0xdeb887},
    {u"cadetblue", 0x5f9ea0}, {u"chartreuse", 0x7fff00}, {u"chocolate", 0xd2691e},
    {u"coral", 0xff7f50}, {u"cornflowerblue", 0x6495ed}, {u"cornsilk", 0xfff8dc},
    {u"crimson", 0xdc143c}, {u"cyan", 0x00ffff}, {u"darkblue", 0x00008b}, {u"darkcyan", 0x008b8b},
    {u"darkgoldenrod", 0xb8860b}, {u"darkgray", 0xa9a9a9}, {u"darkgreen", 0x006400},
    {u"darkgrey", 0xa9a9a9}, {u"darkkhaki", 0xbdb76b}, {u"darkmagenta", 0x8b008b},
    {u"darkolivegreen", 0x556b2f}, {u"darkorange", 0xff8c00}, {u"darkorchid", 0x9932cc},
    {u"darkred", 0x8b0000}, {u"darksalmon", 0xe9967a}, {u"darkseagreen", 0x8fbc8f},
    {u"darkslateblue", 0x483d8b}, {u"darkslategray", 0x2f4f4f}, {u"darkslategrey", 0x2f4f4f},
    {u"darkturquoise", 0x00ced1}, {u"darkviolet", 0x9400d3}, {u"deeppink", 0xff1493},
    {u"deepskyblue", 0x00bfff}, {u"dimgray", 0x696969}, {u"dimgrey", 0x696969},
    {u"dodgerblue", 0x1e90ff}, {u"firebrick", 0xb22222}, {u"floralwhite", 0xfffaf0},
    {u"forestgreen", 0x228b22}, {u"fuchsia", 0xff00ff}, {u"gainsboro", 0xdcdcdc},
    {u"ghostwhite", 0xf8f8ff}, {u"gold", 0xffd700}, {u"goldenrod", 0xdaa520}, {u"gray", 0x808080},
    {u"green", 0x008000}, {u"greenyellow", 0xadff2f}, {u"grey", 0x808080}, {u"honeydew", 0xf0fff0},
    {u"hotpink", 0xff69b4}, {u"indianred", 0xcd5c5c}, {u"indigo", 0x4b0082}, {u"ivory", 0xfffff0},
    {u"khaki", 0xf0e68c}, {u"lavender", 0xe6e6fa}, {u"lavenderblush", 0xfff0f5},
    {u"lawngreen", 0x7cfc00}, {u"lemonchiffon", 0xfffacd}, {u"lightblue", 0xadd8e6},
    {u"lightcoral", 0xf08080}, {u"lightcyan", 0xe0ffff}, {u"lightgoldenrodyellow", 0xfafad2},
    {u"lightgray", 0xd3d3d3}, {u"lightgreen", 0x90ee90}, {u"lightgrey", 0xd3d3d3},
    {u"lightpink", 0xffb6c1}, {u"lightsalmon", 0xffa07a}, {u"lightseagreen", 0x20b2aa},
    {u"lightskyblue", 0x87cefa}, {u"lightslategray", 0x778899}, {u"lightslategrey", 0x778899},
    {u"lightsteelblue", 0xb0c4de}, {u"lightyellow", 0xffffe0}, {u"lime", 0x00ff00},
    {u"limegreen", 0x32cd32}, {u"linen", 0xfaf0e6}, {u"magenta", 0xff00ff}, {u"maroon", 0x800000},
    {u"mediumaquamarine", 0x66cdaa}, {u"mediumblue", 0x0000cd}, {u"mediumorchid", 0xba55d3},
    {u"mediumpurple", 0x9370db}, {u"mediumseagreen", 0x3cb371}, {u"mediumslateblue", 0x7b68ee},
    {u"mediumspringgreen", 0x00fa9a}, {u"mediumturquoise", 0x48d1cc},
    {u"mediumvioletred", 0xc71585}, {u"midnightblue", 0x191970}, {u"mintcream", 0xf5fffa},
    {u"mistyrose", 0xffe4e1}, {u"moccasin", 0xffe4b5}, {u"navajowhite", 0xffdead},
    {u"navy", 0x000080}, {u"oldlace", 0xfdf5e6}, {u"olive", 0x808000}, {u"olivedrab", 0x6b8e23},
    {u"orange", 0xffa500}, {u"orangered", 0xff4500}, {u"orchid", 0xda70d6},
    {u"palegoldenrod", 0xeee8aa}, {u"palegreen", 0x98fb98}, {u"paleturquoise", 0xafeeee},
    {u"palevioletred", 0xdb7093}, {u"papayawhip", 0xffefd5}, {u"peachpuff", 0xffdab9},
    {u"peru", 0xcd853f}, {u"pink", 0xffc0cb}, {u"plum", 0xdda0dd}, {u"powderblue", 0xb0e0e6},
    {u"purple", 0x800080}, {u"rebeccapurple", 0x663399}, {u"red", 0xff0000},
    {u"rosybrown", 0xbc8f8f}, {u"royalblue", 0x4169e1}, {u"saddlebrown", 0x8b4513},
    {u"salmon", 0xfa8072}, {u"sandybrown", 0xf4a460}, {u"seagreen", 0x2e8b57},
    {u"seashell", 0xfff5ee}, {u"sienna", 0xa0522d}, {u"silver", 0xc0c0c0}, {u"skyblue", 0x87ceeb},
    {u"slateblue", 0x6a5acd}, {u"slategray", 0x708090}, {u"slategrey", 0x708090},
    {u"snow", 0xfffafa}, {u"springgreen", 0x00ff7f}, {u"steelblue", 0x4682b4}, {u"tan", 0xd2b48c},
    {u"teal", 0x008080}, {u"thistle", 0xd8bfd8}, {u"tomato", 0xff6347}, {u"turquoise", 0x40e0d0},
    {u"violet", 0xee82ee}, {u"wheat", 0xf5deb3}, {u"white", 0xffffff}, {u"whitesmoke", 0xf5f5f5},
    {u"yellow", 0xffff00}, {u"yellowgreen", 0x9acd32},
};

// Known only to be refused with a message of their own rather than as unknown names. They are in
// lower case, like the names in Token they are compared with.
const char16_t *const systemColors[] = {
    u"accentcolor", u"accentcolortext", u"activeborder", u"activecaption", u"activetext",
    u"appworkspace", u"background", u"buttonborder", u"buttonface", u"buttonhighlight",
    u"buttonshadow", u"buttontext", u"canvas", u"canvastext", u"captiontext", u"field",
    u"fieldtext", u"graytext", u"highlight", u"highlighttext", u"inactiveborder",
    u"inactivecaption", u"inactivecaptiontext", u"infobackground", u"infotext", u"linktext",
    u"mark", u"marktext", u"menu", u"menutext", u"scrollbar", u"selecteditem",
    u"selecteditemtext", u"threeddarkshadow", u"threedface", u"threedhighlight",
    u"threedlightshadow", u"threedshadow", u"visitedtext", u"window", u"windowframe",
    u"windowtext"};

// Also for a better refusal only: these are recognized both in place of a color and inside one.
// Nothing is calculated.
const char16_t *const mathFunctions[] = {
    u"calc", u"min", u"max", u"clamp", u"round", u"mod", u"rem", u"sin", u"cos", u"tan",
    u"asin", u"acos", u"atan", u"atan2", u"pow", u"sqrt", u"hypot", u"log", u"exp", u"abs",
    u"sign", u"-webkit-calc", u"-moz-calc"};

// Functions that may stand where a color is expected but are not read; the refusal says so instead
// of calling them unknown.
const char16_t *const otherFunctions[] = {u"color-mix", u"var", u"env", u"attr", u"light-dark",
                                          u"device-cmyk", u"contrast-color"};

bool sameName(QStringView a, const char16_t *b)
{
    return a == QStringView(b);
}

// Looks through a list of names from start to end, taking its length from the array type. The
// lists need no order, and the name must already be in lower case.
template<size_t N>
bool among(QStringView name, const char16_t *const (&list)[N])
{
    return std::any_of(std::begin(list), std::end(list), [name](const char16_t *s) { return sameName(name, s); });
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Every code unit from 0x80 up counts as a letter, the halves of surrogate pairs included, so a
// name with such characters stays one token and is quoted whole in the refusal.
bool isNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}

bool isNameChar(char16_t c)
{
    return isNameStart(c) || isDigit(c) || c == u'-';
}

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit; parseHash relies on the -1 to
// find the wrong digit.
int hexValue(char16_t c)
{
    if (isDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The kinds of token the lexer tells apart. An opening parenthesis has none of its own: directly
// after a name it belongs to function, elsewhere it is other.
enum class Kind { ident, function, hash, number, percentage, dimension, comma, slash, close, end, other };

// One piece of the text. raw points into the text being read, so a token must not be used after
// that text is gone. name() points into the token itself and is valid only as long as that token.
struct Token
{
    Kind kind = Kind::end;
    int pos = 0;          // index of its first character
    int length = 0;
    double value = 0;
    QStringView raw;      // identifier, function name or unit as typed; the digits of a hash
    // The identifier in lower case; longer ones than any keyword are left empty.
    char16_t lower[32] = {};
    int lowerLength = 0;
    QStringView name() const { return QStringView(lower, lowerLength); }
};

// Where reading stopped and why. The position counts from 0; read() adds 1 to make it a column.
struct Failure
{
    int pos;
    QString message;
};

QString quoted(QStringView text)
{
    return u'"' + text.toString() + u'"';
}

// Splits the text into tokens, dropping blanks and comments between them. A successful run ends
// the list with a token of kind end, which Parser needs to stop safely at the end of the text.
class Lexer
{
public:
    explicit Lexer(QStringView text) : s(text) {}

    // Fails only on a comment left open.
    std::optional<Failure> run(std::vector<Token> &tokens)
    {
        for (;;) {
            if (auto failure = skipSpace())
                return failure;
            Token t = next();
            tokens.push_back(t);
            if (t.kind == Kind::end)
                return std::nullopt;
        }
    }

private:
    // Gives a zero character past the end, so the look-ahead by one or two characters below needs
    // no length checks of its own.
    char16_t at(qsizetype i) const { return i < s.size() ? s[i].unicode() : u'\0'; }

    std::optional<Failure> skipSpace()
    {
        for (;;) {
            while (i < s.size() && isSpace(at(i)))
                ++i;
            // Blanks and comments may follow each other in any number, so the loop starts again
            // after each comment.
            if (at(i) == u'/' && at(i + 1) == u'*') {
                const qsizetype close = s.indexOf(u"*/", i + 2);
                if (close < 0)
                    return Failure{int(i), QStringLiteral("the comment is not closed")};
                i = close + 2;
                continue;
            }
            return std::nullopt;
        }
    }

    // Looks ahead without moving: a digit, a point with a digit after it, or a sign followed by
    // either. So "-.5" starts a number, while "-" alone and "." alone do not.
    bool startsNumber(qsizetype k) const
    {
        if (isDigit(at(k)))
            return true;
        if (at(k) == u'.')
            return isDigit(at(k + 1));
        if (at(k) == u'+' || at(k) == u'-')
            return isDigit(at(k + 1)) || (at(k + 1) == u'.' && isDigit(at(k + 2)));
        return false;
    }

    // A leading dash starts a name only before a letter or a second dash, as in "-moz-calc" or
    // "--mine".
    bool startsName(qsizetype k) const
    {
        if (isNameStart(at(k)))
            return true;
        return at(k) == u'-' && (isNameStart(at(k + 1)) || at(k + 1) == u'-');
    }

    // Moves k behind the name. A name longer than 32 characters keeps its raw text but leaves
    // lowerLength at 0, so it matches no keyword; only A to Z are lowered.
    void nameAt(qsizetype &k, Token &t) const
    {
        const qsizetype from = k;
        while (k < s.size() && isNameChar(at(k)))
            ++k;
        t.raw = s.mid(from, k - from);
        if (t.raw.size() > qsizetype(std::size(t.lower)))
            return;
        for (const QChar c : t.raw) {
            const char16_t u = c.unicode();
            t.lower[t.lowerLength++] = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
        }
    }

    // Reads one token at i and moves past it. Each branch takes at least one character, so run()
    // comes to an end; past the text the token keeps its default kind, end.
    Token next()
    {
        Token t;
        t.pos = int(i);
        if (i >= s.size())
            return t;
        const char16_t c = at(i);
        // Numbers are tried before names, although both may start with a dash; the next characters
        // tell "-5" from "-moz-calc".
        if (startsNumber(i)) {
            number(t);
        } else if (startsName(i)) {
            nameAt(i, t);
            // The parenthesis must follow the name directly: "rgb(" is a function, while "rgb ("
            // gives an identifier and a token of kind other. The parenthesis is part of the
            // token's length but not of raw.
            if (at(i) == u'(') {
                ++i;
                t.kind = Kind::function;
            } else {
                t.kind = Kind::ident;
            }
        } else if (c == u'#') {
            // Takes all name characters, not just hexadecimal ones, so that a wrong digit stays
            // inside the token and parseHash can point at it.
            qsizetype k = i + 1;
            while (k < s.size() && isNameChar(at(k)))
                ++k;
            t.kind = Kind::hash;
            t.raw = s.mid(i + 1, k - i - 1);
            i = k;
        } else {
            t.kind = c == u',' ? Kind::comma : c == u'/' ? Kind::slash : c == u')' ? Kind::close : Kind::other;
            ++i;
        }
        t.length = int(i) - t.pos;
        return t;
    }

    // Finds the extent of the number by hand, converts it, then looks at what follows: "%" makes
    // it a percentage, a name makes it a dimension with that name as its unit.
    void number(Token &t)
    {
        const qsizetype from = i;
        if (at(i) == u'+' || at(i) == u'-')
            ++i;
        while (isDigit(at(i)))
            ++i;
        // The point belongs to the number only with a digit behind it: "1." is the number 1 and a
        // token of kind other.
        if (at(i) == u'.' && isDigit(at(i + 1))) {
            ++i;
            while (isDigit(at(i)))
                ++i;
        }
        // An "e" is an exponent only when digits follow, with or without a sign: "1e3" is 1000,
        // but "2em" is 2 with the unit "em".
        if ((at(i) == u'e' || at(i) == u'E')
            && (isDigit(at(i + 1)) || ((at(i + 1) == u'+' || at(i + 1) == u'-') && isDigit(at(i + 2))))) {
            i += 2;
            while (isDigit(at(i)))
                ++i;
        }
        char buffer[64] = {};
        const qsizetype length = std::min<qsizetype>(i - from, 63);
        qsizetype start = from;
        // std::from_chars takes a leading minus but not a plus, so the plus is skipped. It does
        // not depend on the locale: the point is the decimal sign everywhere.
        if (at(start) == u'+')
            ++start;
        int n = 0;
        for (qsizetype k = start; k < from + length; ++k)
            buffer[n++] = char(at(k));
        double value = 0;
        const auto result = std::from_chars(buffer, buffer + n, value);
        // Beyond a double's range: an infinity, refused later as too large; below it, zero.
        if (result.ec == std::errc::result_out_of_range || i - from > 63) {
            const char *e = std::find_if(buffer, buffer + n, [](char c) { return c == 'e' || c == 'E'; });
            // from_chars leaves value alone when the number is out of range, so the sign of the
            // exponent tells which way: "1e-999" becomes 0 and "1e999" an infinity, which
            // component() refuses.
            value = (e + 1 < buffer + n && e[1] == '-') ? 0.0 : HUGE_VAL;
        }
        t.value = value;
        if (at(i) == u'%') {
            ++i;
            t.kind = Kind::percentage;
        } else if (startsName(i)) {
            nameAt(i, t);
            t.kind = Kind::dimension;
        } else {
            t.kind = Kind::number;
        }
    }

    QStringView s;
    qsizetype i = 0;
};

// One argument of a color function: a number, a percentage, an angle (in degrees) or none.
struct Value
{
    // A default Value is none; conversion later counts it as 0, through numberOr().
    enum Type { number, percentage, angle, none } type = none;
    double value = 0;
};

// What each of the three components takes.
enum class Slot { numberOrPercent, hue };

// What stood between the parentheses, not yet converted for a certain function. The default alpha
// is opaque, so a color without one needs no special case; legacy records that commas were used.
struct Arguments
{
    std::array<Value, 3> components;
    Value alpha{Value::number, 1};
    bool legacy = false;
};

// Walks through the tokens and checks the grammar shared by the color functions. Its methods
// return an empty value or false after a problem and leave the reason in failure, so callers only
// have to pass the refusal on. Text and token list are referred to, not owned.
class Parser
{
public:
    Parser(QStringView text, std::vector<Token> &list) : text(text), tokens(list) {}

    std::optional<Failure> failure;

    const Token &peek() const { return tokens[position]; }
    // Never moves past the last token: at the end it gives the end token again and again, so a
    // text that stops early runs into a refusal, not out of the list. This needs a list that is
    // not empty.
    const Token &take() { return tokens[position < tokens.size() - 1 ? position++ : position]; }

    // The first problem wins; later ones are often only its consequences and are ignored.
    void fail(const Token &at, const QString &message)
    {
        if (!failure)
            failure = Failure{at.pos, message};
    }

    // The token as the user typed it, cut from the text, with sign, unit and case kept.
    QString shown(const Token &t) const
    {
        return quoted(text.mid(t.pos, t.length));
    }

    // Builds one sentence for both cases: the end token has no characters to quote, so it gets its
    // own wording.
    void unexpected(const Token &t, const QString &expected)
    {
        if (t.kind == Kind::end)
            fail(t, expected + ", but the text ends");
        else
            fail(t, expected + ", not " + shown(t));
    }

    // A function inside a color, or an identifier other than none.
    bool refuseNested(const Token &t)
    {
        // Names three cases apart, so the message fits what the user tried: a calculation, a
        // variable, or another function.
        if (t.kind == Kind::function) {
            if (among(t.name(), mathFunctions))
                fail(t, quoted(t.raw.toString() + QStringLiteral("()")) + ": calculations are not taken here");
            else if (t.name() == u"var" || t.name() == u"env" || t.name() == u"attr")
                fail(t, quoted(t.raw.toString() + QStringLiteral("()")) + ": variables are not taken here");
            else
                fail(t, quoted(t.raw.toString() + QStringLiteral("()")) + " cannot stand inside a color");
            return true;
        }
        // Of the identifiers only "from" is refused here; the others return false and are judged
        // by the caller.
        if (t.kind == Kind::ident && t.name() == u"from") {
            fail(t, "relative colors (\"from\") are not taken here");
            return true;
        }
        return false;
    }

    // Takes one token and turns it into a Value, or records why it does not fit the slot.
    // Percentages stay unscaled, because their meaning depends on the function.
    std::optional<Value> component(Slot slot, bool legacy)
    {
        const Token &t = take();
        if (refuseNested(t))
            return std::nullopt;
        // Catches the infinity that Lexer::number gives for numbers beyond a double. Tokens that
        // are no numbers have the value 0 and pass on to the switch.
        if (!std::isfinite(t.value)) {
            fail(t, shown(t) + " is too large a number");
            return std::nullopt;
        }
        switch (t.kind) {
        case Kind::number:
            return Value{Value::number, t.value};
        case Kind::percentage:
            if (slot == Slot::hue) {
                fail(t, "a hue is a number or an angle (deg, grad, rad, turn), not a percentage");
                return std::nullopt;
            }
            return Value{Value::percentage, t.value};
        case Kind::dimension:
            if (slot == Slot::hue) {
                // Angles are turned into degrees: 100grad, 0.25turn and about 1.5708rad all give
                // 90.
                if (t.name() == u"deg")
                    return Value{Value::angle, t.value};
                if (t.name() == u"grad")
                    return Value{Value::angle, t.value * 0.9};
                if (t.name() == u"rad")
                    return Value{Value::angle, t.value * 180 / M_PI};
                if (t.name() == u"turn")
                    return Value{Value::angle, t.value * 360};
                fail(t, quoted(t.raw) + " is not an angle unit; a hue takes deg, grad, rad or turn");
                return std::nullopt;
            }
            fail(t, shown(t) + ": a unit is not allowed here");
            return std::nullopt;
        case Kind::ident:
            if (t.name() == u"none") {
                // The comma syntax is older than "none" and does not know it. For the first
                // component the comma is not seen yet, so arguments() repeats this check.
                if (legacy) {
                    fail(t, "\"none\" is not allowed in the comma syntax");
                    return std::nullopt;
                }
                return Value{};
            }
            break;
        default:
            break;
        }
        unexpected(t, slot == Slot::hue ? QStringLiteral("expected a hue (a number, an angle or \"none\")")
                                        : QStringLiteral("expected a number, a percentage or \"none\""));
        return std::nullopt;
    }

    // Gives alpha as a plain share from 0 to 1: "50%" becomes 0.5, "none" 0, and 1.7 is cut to 1.
    std::optional<Value> alpha(bool legacy)
    {
        const Token &t = peek();
        // A unit is caught before component() does it, so that the message can name alpha.
        if (t.kind == Kind::dimension) {
            take();
            fail(t, shown(t) + ": alpha is a number or a percentage");
            return std::nullopt;
        }
        std::optional<Value> v = component(Slot::numberOrPercent, legacy);
        if (v && v->type == Value::none)
            v = Value{Value::number, 0};
        if (v)
            v->value = std::clamp(v->type == Value::percentage ? v->value / 100 : v->value, 0.0, 1.0);
        return v;
    }

    bool close()
    {
        const Token &t = take();
        if (t.kind == Kind::close)
            return true;
        unexpected(t, QStringLiteral("expected \")\""));
        return false;
    }

    // The three components and the alpha of a function whose name has been read. The comma
    // syntax is taken only where allowLegacy is set and a comma follows the first component.
    std::optional<Arguments> arguments(const std::array<Slot, 3> &kinds, bool allowLegacy)
    {
        Arguments a;
        for (int k = 0; k < 3; ++k) {
            // The first comma settles the syntax. In "rgb(255, 0, 0, 50%)" it is seen before the
            // second component, legacy is set, and from there each component needs a comma before
            // it and alpha too. In "rgb(255 0 0 / 50%)" no comma comes and the slash leads to
            // alpha.
            if (k == 1 && allowLegacy && peek().kind == Kind::comma) {
                a.legacy = true;
                if (a.components[0].type == Value::none) {
                    // The first component has just been taken, so its token is the one before the
                    // current position.
                    fail(tokens[position - 1], "\"none\" is not allowed in the comma syntax");
                    return std::nullopt;
                }
            }
            if (k > 0 && a.legacy && !expectComma())
                return std::nullopt;
            // Reached for a comma in a function that takes none, and for one that comes only after
            // the second component, as in "rgb(1 2, 3)".
            if (k > 0 && !a.legacy && peek().kind == Kind::comma) {
                fail(peek(), "expected a blank, not \",\": only rgb() and hsl() take commas");
                return std::nullopt;
            }
            std::optional<Value> v = component(kinds[k], a.legacy);
            if (!v)
                return std::nullopt;
            a.components[k] = *v;
        }
        const Token &t = peek();
        if (a.legacy && t.kind == Kind::comma) {
            take();
            std::optional<Value> v = alpha(true);
            if (!v)
                return std::nullopt;
            a.alpha = *v;
        } else if (!a.legacy && t.kind == Kind::slash) {
            take();
            std::optional<Value> v = alpha(false);
            if (!v)
                return std::nullopt;
            // alpha() has already limited the value, so the conversions below can copy it as it
            // is.
            a.alpha = *v;
        } else if (t.kind != Kind::close) {
            unexpected(t, a.legacy ? QStringLiteral("expected \",\" and an alpha, or \")\"")
                                   : QStringLiteral("expected \"/\" and an alpha, or \")\""));
            return std::nullopt;
        }
        if (!close())
            return std::nullopt;
        return a;
    }

    // Takes the token even when it is no comma; that does no harm, since the refusal ends the
    // reading.
    bool expectComma()
    {
        const Token &t = take();
        if (t.kind == Kind::comma)
            return true;
        unexpected(t, QStringLiteral("expected \",\" (the comma syntax separates every component)"));
        return false;
    }

    QStringView text;
    std::vector<Token> &tokens;
    size_t position = 0;
};

// What a color text stands for, before it becomes bytes.
struct Parsed
{
    // The space says in which units values stand: RGB spaces use 0..1 per channel, lab and lch a
    // lightness up to 100, oklab and oklch one up to 1, and polar spaces a hue in degrees last.
    // The default is opaque black in srgb.
    enum Space { srgb, srgbLinear, displayP3, a98, prophoto, rec2020, xyzD50, xyzD65, lab, lch, oklab, oklch } space = srgb;
    Triple values{0, 0, 0};
    double alpha = 1;
};

// Gives the plain number of a component, where 100% stands for percentScale: 50% with a scale of
// 0.4 is 0.2. Numbers and angles are not scaled, and none counts as 0.
double numberOr(const Value &v, double percentScale)
{
    if (v.type == Value::none)
        return 0;
    return v.type == Value::percentage ? v.value / 100 * percentScale : v.value;
}

// Saturation and lightness are shares from 0 to 1, the hue is in degrees. Each channel reads the
// same wave at another offset. For hue 120, saturation 1 and lightness 0.5, k is 4, 0 and 8 for
// red, green and blue, which gives 0, 1 and 0.
Triple hslToSrgb(double hue, double saturation, double lightness)
{
    const double h = normalHue(hue);
    auto f = [&](double n) {
        const double k = std::fmod(n + h / 30, 12);
        const double a = saturation * std::min(lightness, 1 - lightness);
        return lightness - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return {f(0), f(8), f(4)};
}

Triple hwbToSrgb(double hue, double white, double black)
{
    // White and black together fill the color, so no hue is left; their ratio gives the grey. With
    // 0.6 and 0.6 it is 0.5.
    if (white + black >= 1) {
        const double grey = white / (white + black);
        return {grey, grey, grey};
    }
    // The pure hue is squeezed into the room between white and black: red with white 0.2 and black
    // 0.4 becomes 0.6, 0.2, 0.2.
    Triple rgb = hslToSrgb(hue, 1, 0.5);
    for (double &c : rgb)
        c = c * (1 - white - black) + white;
    return rgb;
}

// Numbers run to 255 and percentages to 100, so 255 and 100% both give 1. Values outside are cut
// here, hence rgb() colors never reach gamut mapping.
void rgbFromArguments(const Arguments &a, Parsed &out)
{
    for (int k = 0; k < 3; ++k)
        out.values[k] = std::clamp(numberOr(a.components[k], 255) / 255, 0.0, 1.0);
    out.alpha = a.alpha.value;
}

// Shared by hsl() and hwb(), whose arguments look alike: the second and third are saturation and
// lightness in one, white and black in the other. A number and a percentage mean the same here, so
// 50 and 50% both give 0.5.
void hslFromArguments(const Arguments &a, Parsed &out, bool hwb)
{
    const double hue = numberOr(a.components[0], 0);
    const double s = std::clamp(numberOr(a.components[1], 100) / 100, 0.0, 1.0);
    const double l = std::clamp(numberOr(a.components[2], 100) / 100, 0.0, 1.0);
    out.values = hwb ? hwbToSrgb(hue, s, l) : hslToSrgb(hue, s, l);
    out.alpha = a.alpha.value;
}

void labFromArguments(const Arguments &a, Parsed &out, Parsed::Space space)
{
    const bool polar = space == Parsed::lch || space == Parsed::oklch;
    const bool ok = space == Parsed::oklab || space == Parsed::oklch;
    const double lightnessScale = ok ? 1 : 100;
    // What 100% means for a and b or for chroma differs by space: 0.4 in oklab and oklch, 150 in
    // lch, 125 in lab. So 50% chroma is 0.2 in oklch and 75 in lch.
    const double chromaScale = ok ? 0.4 : polar ? 150 : 125;
    out.space = space;
    // Lightness is limited to its range and a negative chroma raised to 0, while a, b and large
    // chromas stay as given; convert() brings those into the gamut.
    out.values[0] = std::clamp(numberOr(a.components[0], lightnessScale), 0.0, lightnessScale);
    out.values[1] = numberOr(a.components[1], chromaScale);
    out.values[2] = numberOr(a.components[2], polar ? 0 : chromaScale);
    if (polar)
        out.values[1] = std::max(out.values[1], 0.0);
    out.alpha = a.alpha.value;
}

// The space of color() is set before.
void colorFromArguments(const Arguments &a, Parsed &out)
{
    // Channels are not limited: color(srgb 1.2 0 0) keeps its 1.2 and is mapped into the gamut by
    // convert(), unlike an rgb() color.
    for (int k = 0; k < 3; ++k)
        out.values[k] = numberOr(a.components[k], 1);
    out.alpha = a.alpha.value;
}

bool parseRgb(Parser &p, Parsed &out)
{
    std::optional<Arguments> a = p.arguments({Slot::numberOrPercent, Slot::numberOrPercent, Slot::numberOrPercent}, true);
    if (!a)
        return false;
    // Mixing numbers and percentages is allowed with blanks only, so the check applies to the
    // comma syntax alone. The refusal points at the function name, since no single component is
    // the wrong one.
    if (a->legacy) {
        const Value::Type type = a->components[0].type;
        for (int k = 1; k < 3; ++k) {
            if (a->components[k].type != type) {
                p.fail(p.tokens[0], "the comma syntax takes three numbers or three percentages, not both");
                return false;
            }
        }
    }
    rgbFromArguments(*a, out);
    return true;
}

// hwb() has no comma syntax, hence allowLegacy is the opposite of hwb, and the percentage check
// below can only concern hsl().
bool parseHsl(Parser &p, Parsed &out, bool hwb)
{
    std::optional<Arguments> a = p.arguments({Slot::hue, Slot::numberOrPercent, Slot::numberOrPercent}, !hwb);
    if (!a)
        return false;
    if (a->legacy) {
        for (int k = 1; k < 3; ++k) {
            if (a->components[k].type != Value::percentage) {
                p.fail(p.tokens[0], "the comma syntax of hsl() takes percentages for saturation and lightness");
                return false;
            }
        }
    }
    hslFromArguments(*a, out, hwb);
    return true;
}

// Serves lab, lch, oklab and oklch; the polar two differ in their third component, which is a hue.
// Commas are refused for all four.
bool parseLab(Parser &p, Parsed &out, Parsed::Space space)
{
    const bool polar = space == Parsed::lch || space == Parsed::oklch;
    std::optional<Arguments> a = p.arguments({Slot::numberOrPercent, Slot::numberOrPercent,
                                              polar ? Slot::hue : Slot::numberOrPercent}, false);
    if (!a)
        return false;
    labFromArguments(*a, out, space);
    return true;
}

bool parseColorFunction(Parser &p, Parsed &out)
{
    const Token &t = p.take();
    if (p.refuseNested(t))
        return false;
    if (t.kind != Kind::ident) {
        p.unexpected(t, QStringLiteral("expected a color space (srgb, display-p3, rec2020, xyz, ...)"));
        return false;
    }
    // "xyz" is another name for xyz-d65.
    static const std::pair<const char16_t *, Parsed::Space> spaces[] = {
        {u"srgb", Parsed::srgb}, {u"srgb-linear", Parsed::srgbLinear},
        {u"display-p3", Parsed::displayP3}, {u"a98-rgb", Parsed::a98},
        {u"prophoto-rgb", Parsed::prophoto}, {u"rec2020", Parsed::rec2020},
        {u"xyz", Parsed::xyzD65}, {u"xyz-d65", Parsed::xyzD65}, {u"xyz-d50", Parsed::xyzD50}};
    const auto found = std::find_if(std::begin(spaces), std::end(spaces),
                                    [&](const auto &s) { return sameName(t.name(), s.first); });
    if (found == std::end(spaces)) {
        if (t.raw.startsWith(u"--"))
            p.fail(t, p.shown(t) + ": custom color spaces (@color-profile) are not taken here");
        else
            p.fail(t, p.shown(t) + " is not a color space of color()");
        return false;
    }
    // Must be set here, since colorFromArguments fills in the values and the alpha but not the
    // space.
    out.space = found->second;
    std::optional<Arguments> a = p.arguments({Slot::numberOrPercent, Slot::numberOrPercent, Slot::numberOrPercent}, false);
    if (!a)
        return false;
    colorFromArguments(*a, out);
    return true;
}

bool parseHash(Parser &p, const Token &t, Parsed &out)
{
    const QStringView digits = t.raw;
    for (qsizetype k = 0; k < digits.size(); ++k) {
        if (hexValue(digits[k].unicode()) < 0) {
            // Points at the wrong digit itself: the 1 stands for the "#". In "#12g" the position
            // is 3, which is reported as column 4.
            p.failure = Failure{int(t.pos + 1 + k), quoted(digits.mid(k, 1)) + " is not a hexadecimal digit"};
            return false;
        }
    }
    const qsizetype n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) {
        p.fail(t, p.shown(t) + " has " + QString::number(n) + (n == 1 ? " digit" : " digits")
                      + "; a hexadecimal color has 3, 4, 6 or 8");
        return false;
    }
    const bool shortForm = n <= 4;
    auto channel = [&](int k) {
        // A single digit stands for itself doubled, which is a multiplication by 17: "8" is 0x88,
        // or 136, and "f" is 255.
        if (shortForm)
            return hexValue(digits[k].unicode()) * 17;
        return hexValue(digits[2 * k].unicode()) * 16 + hexValue(digits[2 * k + 1].unicode());
    };
    for (int k = 0; k < 3; ++k)
        out.values[k] = channel(k) / 255.0;
    // Only the forms with 4 or 8 digits have a fourth channel; otherwise alpha keeps its default
    // of 1.
    if (n == 4 || n == 8)
        out.alpha = channel(3) / 255.0;
    return true;
}

bool parseName(Parser &p, const Token &t, Parsed &out)
{
    // Transparent is black with alpha 0; the black is already there as the default of Parsed.
    if (t.name() == u"transparent") {
        out.alpha = 0;
        return true;
    }
    const auto end = std::end(namedColors);
    const QStringView name = t.name();
    // Binary search, so the table must stay sorted by name. It gives the first name not less than
    // the one sought, which is why equality is still checked.
    const auto found = std::lower_bound(std::begin(namedColors), end, name,
                                        [](const NamedColor &c, QStringView n) { return QStringView(c.name) < n; });
    if (found != end && sameName(name, found->name)) {
        out.values = {(found->rgb >> 16) / 255.0, ((found->rgb >> 8) & 255) / 255.0, (found->rgb & 255) / 255.0};
        return true;
    }
    // Not found: the remaining branches only choose the message that tells the user most.
    if (t.name() == u"currentcolor")
        p.fail(t, "\"currentcolor\" is the color of the text around it, which is not known here");
    else if (among(t.name(), systemColors))
        p.fail(t, p.shown(t) + " is a system color, which is not taken here");
    else
        p.fail(t, p.shown(t) + " is not a CSS color name");
    return false;
}

// Chooses the reader by the lower-case name, so "RGB(" works too. "rgba" and "hsla" are read
// exactly like "rgb" and "hsl", with or without alpha.
bool parseFunction(Parser &p, const Token &t, Parsed &out)
{
    const QStringView name = t.name();
    if (name == u"rgb" || name == u"rgba")
        return parseRgb(p, out);
    if (name == u"hsl" || name == u"hsla")
        return parseHsl(p, out, false);
    if (name == u"hwb")
        return parseHsl(p, out, true);
    if (name == u"lab")
        return parseLab(p, out, Parsed::lab);
    if (name == u"lch")
        return parseLab(p, out, Parsed::lch);
    if (name == u"oklab")
        return parseLab(p, out, Parsed::oklab);
    if (name == u"oklch")
        return parseLab(p, out, Parsed::oklch);
    if (name == u"color")
        return parseColorFunction(p, out);
    if (among(name, mathFunctions))
        p.fail(t, quoted(t.raw.toString() + QStringLiteral("()")) + ": calculations are not taken here");
    else if (among(name, otherFunctions))
        p.fail(t, quoted(t.raw.toString() + QStringLiteral("()")) + " is not taken here");
    else
        p.fail(t, quoted(t.raw.toString() + QStringLiteral("()")) + " is not a CSS color function");
    return false;
}

std::optional<Failure> parse(QStringView text, Parsed &out)
{
    // Kept from one reading to the next: reading many colors allocates nothing for their tokens.
    thread_local std::vector<Token> tokens;
    // The tokens of the last reading point into a text that may be gone, so they are cleared
    // before anything looks at them.
    tokens.clear();
    // After a lexer failure the list has no end token, so it must not be given to a Parser.
    if (std::optional<Failure> failure = Lexer(text).run(tokens))
        return failure;
    Parser p(text, tokens);
    // A copy, because its name() points into the token itself and the parse functions use it while
    // they take further tokens.
    const Token first = p.take();
    bool ok = false;
    switch (first.kind) {
    case Kind::hash:
        ok = parseHash(p, first, out);
        break;
    case Kind::ident:
        ok = parseName(p, first, out);
        break;
    case Kind::function:
        ok = parseFunction(p, first, out);
        break;
    case Kind::end:
        p.fail(first, QStringLiteral("no color given"));
        break;
    default:
        p.unexpected(first, QStringLiteral("expected a color name, a hexadecimal color or a color function"));
        break;
    }
    // A complete color must be the whole text: "red blue" fails at "blue". After a refusal this
    // check is not needed, as failure is already set.
    if (ok && p.peek().kind != Kind::end)
        p.fail(p.peek(), "unexpected " + p.shown(p.peek()) + " after the color");
    return p.failure;
}

// XYZ D65 of a color of a space beyond sRGB's own channels.
Triple toXyzD65(const Parsed &c)
{
    const Triple &v = c.values;
    switch (c.space) {
    case Parsed::srgb:
        return linearSrgbToXyzD65(srgbToLinear(v));
    case Parsed::srgbLinear:
        return linearSrgbToXyzD65(v);
    case Parsed::displayP3:
        // display-p3 shares the transfer curve of sRGB and differs only in its primaries.
        return multiply(linearP3ToXyz, srgbToLinear(v));
    case Parsed::a98:
        return multiply(linearA98ToXyz, each(v, a98ToLinear));
    case Parsed::prophoto:
        return xyzD50ToD65(multiply(linearProphotoToXyzD50, each(v, prophotoToLinear)));
    case Parsed::rec2020:
        return multiply(linearRec2020ToXyz, each(v, rec2020ToLinear));
    case Parsed::xyzD50:
        return xyzD50ToD65(v);
    case Parsed::xyzD65:
        return v;
    case Parsed::lab:
        // lab and lch refer to the D50 white, so they are adapted to D65 here, like prophoto and
        // xyz-d50.
        return xyzD50ToD65(labToXyzD50(v));
    case Parsed::lch:
        return xyzD50ToD65(labToXyzD50(fromPolar(v)));
    case Parsed::oklab:
        return oklabToXyzD65(v);
    case Parsed::oklch:
        return oklabToXyzD65(fromPolar(v));
    }
    return v;
}

// The bytes of a color as read.
Reading convert(const Parsed &parsed)
{
    Reading r;
    // Colors already in sRGB skip the conversions, so their values reach the bytes without
    // rounding noise.
    Triple srgb = parsed.values;
    if (parsed.space != Parsed::srgb)
        srgb = linearToSrgb(xyzD65ToLinearSrgb(toXyzD65(parsed)));
    // Very large but finite input can overflow on the way; such a color is refused, since clipping
    // an infinity or NaN would give an arbitrary one. Column 1 stands for the color as a whole.
    if (std::any_of(srgb.begin(), srgb.end(), [](double c) { return !std::isfinite(c); })) {
        r.column = 1;
        r.message = QStringLiteral("the color lies too far out of range to be converted");
        return r;
    }
    // Rounding noise of the conversions is no step out of the gamut.
    if (inSrgbGamut(srgb, 1e-12)) {
        r.color = toBytes(srgb);
    } else {
        Triple oklab;
        // Colors given in OKLab or OKLCH are mapped from their own values, without a detour
        // through XYZ that would add rounding.
        if (parsed.space == Parsed::oklab)
            oklab = parsed.values;
        else if (parsed.space == Parsed::oklch)
            oklab = fromPolar(parsed.values);
        else
            oklab = xyzD65ToOklab(toXyzD65(parsed));
        bool reduced = false;
        r.color = toBytes(gamutMap(toPolar(oklab), reduced));
        // Less than half a byte out and a clip no one can see: not worth a word, and what the
        // printed forms of sRGB colors often are.
        r.gamutMapped = reduced || !inSrgbGamut(srgb, 0.5 / 255);
    }
    // Alpha takes no part in the conversion or the mapping.
    r.alpha = parsed.alpha;
    r.ok = true;
    return r;
}

} // namespace

// The one way in for color text. A refusal fills column and message and leaves ok and color at
// their defaults; otherwise convert() decides, which can still refuse a color that is too large.
Reading read(QStringView text)
{
    Parsed parsed;
    if (const std::optional<Failure> failure = parse(text, parsed)) {
        Reading r;
        r.column = failure->pos + 1;
        r.message = failure->message;
        return r;
    }
    return convert(parsed);
}

// Remarks on a color that was read; a refused one has none, as its message is in refusal().
QStringList Reading::notes() const
{
    QStringList list;
    if (!ok)
        return list;
    if (gamutMapped)
        list << QStringLiteral("outside sRGB: brought in by CSS gamut mapping (less chroma in OKLCH)");
    return list;
}

QString Reading::refusal() const
{
    return ok ? QString() : "column " + QString::number(column) + ": " + message;
}

namespace {

// ---- Printing ----

// Fixed decimals with trailing zeros dropped, never "-0". Returns the length written.
int shortChars(double value, int decimals, char *buffer, int size)
{
    // to_chars rounds to the given decimals and ignores the locale: 0.5 with 3 decimals is first
    // "0.500", then cut to "0.5" below.
    const auto result = std::to_chars(buffer, buffer + size, value, std::chars_format::fixed, decimals);
    char *end = result.ptr;
    // Zeros are dropped only behind a point; without this test "100" would shrink to "1".
    if (std::find(buffer, end, '.') != end) {
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    // A small negative value such as -0.0001 rounds to "-0.000", is cut to "-0" and becomes "0"
    // here.
    if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
        buffer[0] = '0';
        end = buffer + 1;
    }
    return int(end - buffer);
}

// A printed form and what reading it gives, made side by side: the numbers as written are the
// numbers the reader takes, so the bytes of the text are known without reading it again.
struct Form
{
    // text grows by add(), number() and hue(), while arguments collects the written components in
    // the same order. There is room for three of them, so one color may call number() and hue()
    // three times together.
    std::string text;
    Arguments arguments;
    int count = 0;

    void add(const char *piece) { text += piece; }

    // The digits of value x 10^decimals rounded to an integer, with the point put in: a
    // decimal that a double quotient gives exactly as the reader's conversion does.
    void number(double value, int decimals, Value::Type type = Value::number)
    {
        static constexpr double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
        const double scale = powers[std::clamp(decimals, 0, 12)];
        // Example with one decimal: 50.196 gives n = 502 and written = 50.2, which is what a
        // reader gets from "50.2". A value that rounds to 0 has n = 0 and so never shows a minus.
        long long n = std::llround(value * scale);
        const double written = double(n) / scale;
        if (count > 0)
            text += ' ';
        if (n < 0) {
            text += '-';
            n = -n;
        }
        char digits[24];
        int length = 0;
        int place = 0;
        bool significant = false;
        // Digits come out from the last to the first and are reversed afterwards. The condition on
        // place keeps the loop going past the point, so that 0.05 gets its leading zeros and 0 is
        // written as "0".
        for (; n > 0 || place <= decimals; ++place, n /= 10) {
            const int digit = int(n % 10);
            if (place < decimals && digit == 0 && !significant)
                continue;   // a trailing zero after the point
            // The point is put in only when a digit behind it was kept: 500 with one decimal gives
            // "50", not "50.".
            if (place == decimals && significant)
                digits[length++] = '.';
            significant = true;
            digits[length++] = char('0' + digit);
        }
        std::reverse(digits, digits + length);
        text.append(digits, size_t(length));
        if (type == Value::percentage)
            text += '%';
        arguments.components[size_t(count++)] = Value{type, written};
    }

    // A grey has no hue and gets "none", which reads back as 0. It is stored as an empty Value to
    // keep arguments in step with the text.
    void hue(double degrees, int decimals, bool grey)
    {
        if (!grey) {
            const double h = normalHue(degrees);
            // 359.999 rounds up to a whole turn, which is 0.
            number(h >= 360 - 0.5 * std::pow(10.0, -decimals) ? 0 : h, decimals);
            return;
        }
        if (count > 0)
            text += ' ';
        text += "none";
        arguments.components[size_t(count++)] = Value{};
    }
};

// The hue, and the maximum and minimum channel, as CSS computes them for hsl() and hwb().
struct HueParts
{
    double hue = 0;
    double max = 0;
    double min = 0;
};

// Expects channels in 0..1. The largest channel picks the sixth of the circle to count from. For
// 128, 0, 255 blue is largest: 128 / 255 + 4 is about 4.502, times 60 about 270.1 degrees.
HueParts hueParts(const Triple &rgb)
{
    HueParts p;
    p.max = std::max({rgb[0], rgb[1], rgb[2]});
    p.min = std::min({rgb[0], rgb[1], rgb[2]});
    const double d = p.max - p.min;
    if (d > 0) {
        if (p.max == rgb[0])
            p.hue = (rgb[1] - rgb[2]) / d + (rgb[1] < rgb[2] ? 6 : 0);
        else if (p.max == rgb[1])
            p.hue = (rgb[2] - rgb[0]) / d + 2;
        else
            p.hue = (rgb[0] - rgb[1]) / d + 4;
        p.hue *= 60;
    }
    return p;
}

// Linear light of each byte, made on first use.
const std::array<double, 256> &linearBytes()
{
    // A function-local static is filled once, also when several threads ask at the same time, and
    // is only read afterwards.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[size_t(v)] = srgbToLinear(v / 255.0);
        return t;
    }();
    return table;
}

std::string hexText(const Rgb8 &c)
{
    static const char digits[] = "0123456789abcdef";
    // Filled with seven "#" signs, of which the first stays and the other six are overwritten. The
    // channels must be 0..255, as they index the digits.
    std::string text(7, '#');
    const int channels[] = {c.red, c.green, c.blue};
    for (size_t k = 0; k < 3; ++k) {
        text[1 + 2 * k] = digits[channels[k] >> 4];
        text[2 + 2 * k] = digits[channels[k] & 15];
    }
    return text;
}

// The form with `extra` decimals more than a style sheet usually needs, and what it reads as.
Form printWith(const Rgb8 &color, Notation notation, int extra, Parsed &parsed)
{
    // For 128, 0, 255 in hsl with extra = 0 this gives "hsl(270.1 100% 50%)", whose numbers read
    // back as the same bytes. hex and rgb are exact as they stand and leave parsed untouched, so
    // the caller must not judge them by it.
    const Triple rgb = fromBytes(color);
    const auto &linearTable = linearBytes();
    const Triple linear{linearTable[size_t(color.red)], linearTable[size_t(color.green)],
                        linearTable[size_t(color.blue)]};
    const bool grey = color.red == color.green && color.green == color.blue;
    Form f;
    switch (notation) {
    case Notation::hex:
        f.text = hexText(color);
        break;
    case Notation::rgb:
        f.text = "rgb(" + std::to_string(color.red) + ' ' + std::to_string(color.green) + ' '
                 + std::to_string(color.blue) + ')';
        break;
    case Notation::percent:
        f.add("rgb(");
        for (double c : rgb)
            f.number(c * 100, 1 + extra, Value::percentage);
        f.add(")");
        rgbFromArguments(f.arguments, parsed);
        break;
    case Notation::hsl: {
        const HueParts p = hueParts(rgb);
        const double l = (p.max + p.min) / 2;
        // Black and white have no saturation, and the division would be by zero for them.
        const double s = (l == 0 || l == 1) ? 0 : (p.max - l) / std::min(l, 1 - l);
        f.add("hsl(");
        f.hue(p.hue, 1 + extra, grey);
        f.number(s * 100, 1 + extra, Value::percentage);
        f.number(l * 100, 1 + extra, Value::percentage);
        f.add(")");
        hslFromArguments(f.arguments, parsed, false);
        break;
    }
    case Notation::hwb: {
        const HueParts p = hueParts(rgb);
        f.add("hwb(");
        f.hue(p.hue, 1 + extra, grey);
        f.number(p.min * 100, 1 + extra, Value::percentage);
        f.number((1 - p.max) * 100, 1 + extra, Value::percentage);
        f.add(")");
        hslFromArguments(f.arguments, parsed, true);
        break;
    }
    case Notation::lab:
    case Notation::lch: {
        Triple lab = xyzD50ToLab(xyzD65ToD50(linearSrgbToXyzD65(linear)));
        // The matrices leave tiny remains in a and b of a grey, from which a meaningless hue would
        // follow; they are set to exactly 0.
        if (grey)
            lab[1] = lab[2] = 0;
        if (notation == Notation::lab) {
            f.add("lab(");
            for (double c : lab)
                f.number(c, 2 + extra);
            f.add(")");
            labFromArguments(f.arguments, parsed, Parsed::lab);
        } else {
            const Triple lch = toPolar(lab);
            f.add("lch(");
            f.number(lch[0], 2 + extra);
            f.number(lch[1], 2 + extra);
            f.hue(lch[2], 2 + extra, grey);
            f.add(")");
            labFromArguments(f.arguments, parsed, Parsed::lch);
        }
        break;
    }
    case Notation::oklab:
    case Notation::oklch: {
        // Here the D65 values are used directly; only lab and lch need the step to D50.
        Triple lab = xyzD65ToOklab(linearSrgbToXyzD65(linear));
        if (grey)
            lab[1] = lab[2] = 0;
        if (notation == Notation::oklab) {
            f.add("oklab(");
            f.number(lab[0] * 100, 1 + extra, Value::percentage);
            f.number(lab[1], 4 + extra);
            f.number(lab[2], 4 + extra);
            f.add(")");
            labFromArguments(f.arguments, parsed, Parsed::oklab);
        } else {
            const Triple lch = toPolar(lab);
            f.add("oklch(");
            f.number(lch[0] * 100, 1 + extra, Value::percentage);
            f.number(lch[1], 4 + extra);
            f.hue(lch[2], 2 + extra, grey);
            f.add(")");
            labFromArguments(f.arguments, parsed, Parsed::oklch);
        }
        break;
    }
    case Notation::p3: {
        // The linear values pass through XYZ to the P3 primaries; linearToSrgb then applies the
        // curve that both spaces share.
        const Triple p3 = linearToSrgb(multiply(xyzToLinearP3, linearSrgbToXyzD65(linear)));
        f.add("color(display-p3 ");
        for (double c : p3)
            f.number(c, 4 + extra);
        f.add(")");
        // Set by hand, because colorFromArguments leaves the space to its caller.
        parsed.space = Parsed::displayP3;
        colorFromArguments(f.arguments, parsed);
        break;
    }
    }
    return f;
}

} // namespace

std::string shortDecimal(double value, int decimals)
{
    char buffer[64];
    return std::string(buffer, size_t(shortChars(value, decimals, buffer, sizeof buffer)));
}

// The order here is the order in which the callers list and print the notations.
const std::array<Notation, 10> &allNotations()
{
    static constexpr std::array<Notation, 10> list{Notation::hex, Notation::rgb, Notation::percent,
                                                   Notation::hsl, Notation::hwb, Notation::lab,
                                                   Notation::lch, Notation::oklab, Notation::oklch,
                                                   Notation::p3};
    return list;
}

QString notationName(Notation notation)
{
    // Indexed by the value of the enumerator, so the names must stand in the order in which
    // Notation declares them.
    static const char *const names[] = {"hex", "rgb", "percent", "hsl", "hwb", "lab", "lch", "oklab", "oklch", "p3"};
    return QString::fromLatin1(names[int(notation)]);
}

std::optional<Notation> notationFromName(QStringView name)
{
    for (Notation n : allNotations()) {
        if (name.compare(notationName(n), Qt::CaseInsensitive) == 0)
            return n;
    }
    return std::nullopt;
}

void appendPrinted(std::string &out, const Rgb8 &color, Notation notation, double alpha)
{
    // The usual decimals keep every byte; more are added where a value lies near a rounding edge
    // or the rounded form would fall out of sRGB.
    Form form;
    // Starts with the short form and adds one decimal at a time. If even six more are not enough,
    // the last and most exact form is used.
    for (int extra = 0; extra <= 6; ++extra) {
        Parsed parsed;
        form = printWith(color, notation, extra, parsed);
        // These two write the bytes themselves, so there is nothing to check, and parsed was not
        // filled for them.
        if (notation == Notation::hex || notation == Notation::rgb)
            break;
        // The check uses the numbers as written, not the exact ones: the color must come back with
        // the same bytes and without a gamut mapping note.
        const Reading back = convert(parsed);
        if (back.ok && back.color == color && !back.gamutMapped)
            break;
    }
    // Written as a negation so that NaN counts as opaque too, along with 1 and above.
    if (!(alpha < 1)) {
        out += form.text;
        return;
    }
    alpha = std::max(alpha, 0.0);
    if (notation == Notation::hex) {
        // In hex, alpha is a byte: 0.5 gives 128 and so "80" at the end. An alpha that rounds to
        // 255 is left out, as it would say nothing.
        const int byte = int(std::nearbyint(std::min(alpha, 1.0) * 255));
        out += form.text;
        if (byte < 255) {
            static const char digits[] = "0123456789abcdef";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
        return;
    }
    char buffer[32];
    const int length = shortChars(alpha, 3, buffer, sizeof buffer);
    // Alpha just under 1, such as 0.9996, rounds to "1" with three decimals and is left out like a
    // full one.
    if (length == 1 && buffer[0] == '1') {
        out += form.text;
        return;
    }
    form.text.pop_back();   // the closing parenthesis
    out += form.text;
    out += " / ";
    out.append(buffer, size_t(length));
    out += ')';
}

// The printed forms contain only ASCII characters, so the conversion from Latin-1 is exact.
QString print(const Rgb8 &color, Notation notation, double alpha)
{
    std::string text;
    appendPrinted(text, color, notation, alpha);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace cssColor
