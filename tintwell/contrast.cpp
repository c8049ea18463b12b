#include "contrast.h"

#include <cmath>

namespace contrast {

namespace {

double linear(quint8 channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QString backgroundLine(const QString &role, const Rgb &color, const Rgb &back)
{
    const double r = ratio(color, back);
    return role + QStringLiteral(" on the background: ") + ratioText(r) + QStringLiteral(", ")
           + textLevels(r);
}

QString besideTextLine(const QString &role, const Rgb &link, const Rgb &text)
{
    const double r = ratio(link, text);
    return role + QStringLiteral(" beside the text: ") + ratioText(r) + QStringLiteral(", ")
           + linkLevels(r);
}

} // namespace

double relativeLuminance(const Rgb &color)
{
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

double ratio(const Rgb &a, const Rgb &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    const double lighter = std::max(la, lb);
    const double darker = std::min(la, lb);
    return (lighter + 0.05) / (darker + 0.05);
}

QString ratioText(double ratio)
{
    // A whole ratio such as 21 may come out a hair below itself in binary.
    long hundredths = long(std::floor(ratio * 100 + 1e-6));
    for (const double level : {linkFromText, textAA, textAAA}) {
        const long shown = std::lround(level * 100);
        if (ratio < level && hundredths >= shown)
            hundredths = shown - 1;
    }
    return QStringLiteral("%1.%2:1").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString textLevels(double ratio)
{
    if (ratio >= textAAA)
        return QStringLiteral("passes AA and AAA");
    if (ratio >= textAA)
        return QStringLiteral("passes AA");
    return QStringLiteral("fails AA");
}

QString linkLevels(double ratio)
{
    return ratio >= linkFromText ? QStringLiteral("stands out from the text (3:1)")
                                 : QStringLiteral("does not stand out from the text (3:1)");
}

QString textTip(const Rgb &text, const Rgb &back)
{
    return backgroundLine(QStringLiteral("Text"), text, back);
}

QString linkTip(const QString &role, const Rgb &link, const Rgb &text, const Rgb &back)
{
    return backgroundLine(role, link, back) + QLatin1Char('\n') + besideTextLine(role, link, text);
}

QString report(const Rgb &text, const Rgb &back, const Rgb &link, const Rgb &vlink)
{
    return backgroundLine(QStringLiteral("Text"), text, back) + QStringLiteral("\r\n")
           + backgroundLine(QStringLiteral("Link"), link, back) + QStringLiteral("\r\n")
           + backgroundLine(QStringLiteral("Visited link"), vlink, back) + QStringLiteral("\r\n")
           + besideTextLine(QStringLiteral("Link"), link, text) + QStringLiteral("\r\n")
           + besideTextLine(QStringLiteral("Visited link"), vlink, text);
}

} // namespace contrast
