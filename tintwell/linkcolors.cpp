#include "linkcolors.h"

#include "contrast.h"
#include "csscolor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

namespace linkColors {

namespace {

constexpr double onBackground = contrast::textAA;
constexpr double besideText = contrast::linkFromText;
// Steps of the search in OKLCH: finer than one step of a byte channel anywhere in sRGB.
constexpr double lightnessStep = 0.001;
constexpr double chromaStep = 0.0005;

// Linear sRGB, and OKLab's lightness, a and b.
using Linear = cssColor::Triple;
using Lab = cssColor::Triple;

Lab oklabOf(const Rgb &color)
{
    return cssColor::srgbToOklab(cssColor::fromBytes({color.red, color.green, color.blue}));
}

Linear linearOf(const Lab &lab)
{
    return cssColor::xyzD65ToLinearSrgb(cssColor::oklabToXyzD65(lab));
}

double luminance(const Linear &c)
{
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

bool inGamut(const Linear &c)
{
    constexpr double slack = 1e-9;
    return std::all_of(c.begin(), c.end(), [](double v) { return v >= -slack && v <= 1 + slack; });
}

Rgb bytesOf(const Linear &c)
{
    const cssColor::Rgb8 bytes = cssColor::toBytes(cssColor::linearToSrgb(c));
    return Rgb{quint8(bytes.red), quint8(bytes.green), quint8(bytes.blue)};
}

// Luminances as unions of closed spans.
struct Span
{
    double low;
    double high;
};
using Spans = std::vector<Span>;

// The luminances that stand at least level:1 against luminance y, darker or lighter.
Spans contrasting(double y, double level)
{
    Spans spans;
    const double darker = (y + 0.05) / level - 0.05;
    if (darker >= 0)
        spans.push_back({0, darker});
    const double lighter = level * (y + 0.05) - 0.05;
    if (lighter <= 1)
        spans.push_back({lighter, 1});
    return spans;
}

Spans intersect(const Spans &a, const Spans &b)
{
    Spans both;
    for (const Span &x : a) {
        for (const Span &y : b) {
            const double low = std::max(x.low, y.low);
            const double high = std::min(x.high, y.high);
            if (low <= high)
                both.push_back({low, high});
        }
    }
    return both;
}

bool contains(const Spans &spans, double y)
{
    return std::any_of(spans.begin(), spans.end(), [y](const Span &s) { return y >= s.low && y <= s.high; });
}

bool overlaps(const Spans &spans, double low, double high)
{
    return std::any_of(spans.begin(), spans.end(),
                       [low, high](const Span &s) { return s.low <= high && s.high >= low; });
}

// The colors of one OKLCH hue: lightness and chroma on the plane of that hue.
class Hue
{
public:
    explicit Hue(const Lab &lab) : chroma(std::hypot(lab[1], lab[2]))
    {
        // A grey has no hue of its own: its nearest colors are greys.
        const bool grey = chroma < 1e-6;
        cosine = grey ? 1 : lab[1] / chroma;
        sine = grey ? 0 : lab[2] / chroma;
        if (grey)
            chroma = 0;
    }

    double chroma;

    Linear at(double lightness, double c) const { return linearOf(Lab{lightness, c * cosine, c * sine}); }

    // The largest chroma inside sRGB at that lightness.
    double maxChroma(double lightness) const
    {
        if (lightness <= 0 || lightness >= 1)
            return 0;
        double inside = 0;
        double outside = 0.5;
        for (int i = 0; i < 18; ++i) {
            const double mid = (inside + outside) / 2;
            (inGamut(at(lightness, mid)) ? inside : outside) = mid;
        }
        return inside;
    }

    // The luminances of the chromas 0 to most at that lightness. Along a line through the grey
    // axis, the cone responses grow linearly, so luminance is a cubic in the chroma: four
    // samples give it, and its extremes lie at the ends or where its derivative is zero.
    std::pair<double, double> luminanceRange(double lightness, double most) const
    {
        double y[4];
        for (int i = 0; i < 4; ++i)
            y[i] = luminance(at(lightness, most * i / 3));
        double low = std::min(y[0], y[3]);
        double high = std::max(y[0], y[3]);
        // Newton's forward differences in s = 3 t, t the share of most; p'(s) = A s^2 + B s + C.
        const double d1 = y[1] - y[0];
        const double d2 = y[2] - 2 * y[1] + y[0];
        const double d3 = y[3] - 3 * y[2] + 3 * y[1] - y[0];
        const double A = d3 / 2;
        const double B = d2 - d3;
        const double C = d1 - d2 / 2 + d3 / 3;
        std::vector<double> roots;
        if (std::abs(A) > 1e-15) {
            const double disc = B * B - 4 * A * C;
            if (disc >= 0) {
                roots.push_back((-B + std::sqrt(disc)) / (2 * A));
                roots.push_back((-B - std::sqrt(disc)) / (2 * A));
            }
        } else if (std::abs(B) > 1e-15) {
            roots.push_back(-C / B);
        }
        for (const double s : roots) {
            if (s > 0 && s < 3) {
                const double v = luminance(at(lightness, most * s / 3));
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        return {low, high};
    }

private:
    double cosine = 1;
    double sine = 0;
};

struct Found
{
    Rgb color;
    double chromaChange;
};

// At one lightness, the chroma nearest the hue's own whose color lies in wanted and passes.
std::optional<Found> atLightness(const Hue &hue, double lightness, const Spans &wanted,
                                 const std::function<bool(const Rgb &)> &pass)
{
    const double most = hue.maxChroma(lightness);
    const auto [low, high] = hue.luminanceRange(lightness, most);
    if (!overlaps(wanted, low, high))
        return std::nullopt;
    const double start = std::min(hue.chroma, most);
    for (int step = 0;; ++step) {
        bool inside = false;
        for (const double c : {start - step * chromaStep, start + step * chromaStep}) {
            if (c < 0 || c > most)
                continue;
            inside = true;
            const Linear color = hue.at(lightness, c);
            if (!contains(wanted, luminance(color)))
                continue;
            const Rgb bytes = bytesOf(color);
            if (pass(bytes))
                return Found{bytes, std::abs(c - hue.chroma)};
        }
        if (!inside)
            return std::nullopt;
    }
}

enum class Way { Both, Darker, Lighter };

// The lightnesses from start outwards, a step at a time, each side in turn.
template<typename Try>
std::optional<Rgb> outwards(double start, Way way, Try attempt)
{
    const int steps = int(std::ceil(1 / lightnessStep));
    for (int step = 0; step <= steps; ++step) {
        std::optional<Found> best;
        for (const double side : {-1.0, 1.0}) {
            if ((step == 0 && side > 0) || (way == Way::Lighter && side < 0 && step > 0)
                || (way == Way::Darker && side > 0))
                continue;
            const double lightness = start + side * step * lightnessStep;
            if (lightness < 0 || lightness > 1)
                continue;
            const std::optional<Found> found = attempt(lightness);
            if (found && (!best || found->chromaChange < best->chromaChange))
                best = found;
        }
        if (best)
            return best->color;
    }
    return std::nullopt;
}

// The color of the hue of start whose luminance lies in wanted and whose bytes pass, the least
// change of lightness first: at each lightness the chroma stays as it is, or as near as sRGB
// allows. Only when no lightness does with that chroma is the chroma changed as well.
std::optional<Rgb> nearestOfHue(const Rgb &start, const Spans &wanted,
                                const std::function<bool(const Rgb &)> &pass, Way way = Way::Both)
{
    if (wanted.empty())
        return std::nullopt;
    const Lab lab = oklabOf(start);
    const Hue hue(lab);
    const auto keptChroma = [&](double lightness) -> std::optional<Found> {
        const double c = std::min(hue.chroma, hue.maxChroma(lightness));
        const Linear color = hue.at(lightness, c);
        if (!contains(wanted, luminance(color)) || !pass(bytesOf(color)))
            return std::nullopt;
        return Found{bytesOf(color), hue.chroma - c};
    };
    if (const std::optional<Rgb> found = outwards(lab[0], way, keptChroma))
        return found;
    return outwards(lab[0], way, [&](double lightness) { return atLightness(hue, lightness, wanted, pass); });
}

Spans linkLuminances(const Rgb &text, const Rgb &back)
{
    return intersect(contrasting(contrast::relativeLuminance(back), onBackground),
                     contrasting(contrast::relativeLuminance(text), besideText));
}

} // namespace

bool passes(const Rgb &link, const Rgb &text, const Rgb &back)
{
    return contrast::ratio(link, back) >= onBackground && contrast::ratio(link, text) >= besideText;
}

std::optional<Rgb> nearestLink(const Rgb &link, const Rgb &text, const Rgb &back)
{
    if (passes(link, text, back))
        return link;
    return nearestOfHue(link, linkLuminances(text, back),
                        [&](const Rgb &color) { return passes(color, text, back); });
}

std::optional<Room> nearestRoom(const Rgb &text, const Rgb &back, const Rgb &link, const Rgb &vlink)
{
    // A text leaves room when a link luminance that passes on the background stands 3:1 from
    // it; the ends of each span of those are the ones that stand farthest.
    const Spans onBack = contrasting(contrast::relativeLuminance(back), onBackground);
    Spans room;
    for (const Span &span : onBack) {
        for (const double end : {span.low, span.high}) {
            const Spans beside = contrasting(end, besideText);
            room.insert(room.end(), beside.begin(), beside.end());
        }
    }
    std::optional<Room> found;
    const auto makesRoom = [&](const Rgb &candidate) {
        if (contrast::ratio(candidate, back) < onBackground)
            return false;
        const std::optional<Rgb> newLink = nearestLink(link, candidate, back);
        const std::optional<Rgb> newVLink = newLink ? nearestLink(vlink, candidate, back) : std::nullopt;
        if (newVLink)
            found = Room{candidate, *newLink, *newVLink};
        return newVLink.has_value();
    };
    // Away from the background first, so that the links find room between the two, as they
    // stand on most pages.
    const bool lightBack = contrast::relativeLuminance(back) >= contrast::relativeLuminance(text);
    const Spans wanted = intersect(onBack, room);
    if (!nearestOfHue(text, wanted, makesRoom, lightBack ? Way::Darker : Way::Lighter))
        nearestOfHue(text, wanted, makesRoom);
    return found;
}

Suggestion suggest(const Rgb &text, const Rgb &back, const Rgb &link, const Rgb &vlink)
{
    const std::optional<Rgb> newLink = nearestLink(link, text, back);
    const std::optional<Rgb> newVLink = newLink ? nearestLink(vlink, text, back) : std::nullopt;
    if (newVLink)
        return {Suggestion::Links, {text, *newLink, *newVLink}};
    if (const std::optional<Room> room = nearestRoom(text, back, link, vlink))
        return {Suggestion::Text, *room};
    return {Suggestion::None, {text, link, vlink}};
}

} // namespace linkColors
