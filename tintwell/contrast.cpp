/*
 * Computes the contrast ratio of two colors and words it for the sample page's tool tips and for a
 * report. ratio builds on relativeLuminance, and the lines of text come from pairLines, which
 * joins a role, the ratio as text and the verdict of the level function it is given. The verdicts
 * are taken from the exact ratio and ratioText cuts the shown number to match, so number and
 * verdict agree.
 */
#include "contrast.h"

#include <QStringList>

#include <cmath>

namespace contrast {

namespace {

double linear(quint8 channel)
{
    // The straight part covers the channels 0 to 10 (10 / 255 is 0.0392); from 11 on the power
    // curve applies.
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QString line(const QString &role, const QString &pair, double ratio, QString (*levels)(double))
{
    return role + pair + ratioText(ratio) + QStringLiteral(", ") + levels(ratio);
}

// The pair's line, and below it the line of the simulated pair when a deficiency is given.
QStringList pairLines(const QString &role, const QString &pair, const Rgb &a, const Rgb &b,
                      QString (*levels)(double), vision::Deficiency seen)
{
    QStringList lines{line(role, pair, ratio(a, b), levels)};
    // Both colors are simulated before the ratio is taken and the levels are judged anew, so a
    // pair may pass in its first line and fail in the second.
    if (seen != vision::Deficiency::Normal)
        lines.append(line(vision::name(seen), QStringLiteral(": "),
                          ratio(vision::simulate(a, seen), vision::simulate(b, seen)), levels));
    return lines;
}

QStringList backgroundLines(const QString &role, const Rgb &color, const Rgb &back,
                            vision::Deficiency seen)
{
    return pairLines(role, QStringLiteral(" on the background: "), color, back, textLevels, seen);
}

QStringList besideTextLines(const QString &role, const Rgb &link, const Rgb &text,
                            vision::Deficiency seen)
{
    return pairLines(role, QStringLiteral(" beside the text: "), link, text, linkLevels, seen);
}

} // namespace

double relativeLuminance(const Rgb &color)
{
    // The weights add up to 1, so white gives exactly the top of the range, up to rounding.
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

double ratio(const Rgb &a, const Rgb &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    const double lighter = std::max(la, lb);
    const double darker = std::min(la, lb);
    // Black and white give 1.05 / 0.05 = 21, equal colors 1. The added 0.05 also keeps the divisor
    // above zero for black.
    return (lighter + 0.05) / (darker + 0.05);
}

QString ratioText(double ratio)
{
    // A whole ratio such as 21 may come out a hair below itself in binary.
    long hundredths = long(std::floor(ratio * 100 + 1e-6));
    // The small addition above can lift a ratio just under a level onto it: 4.499999999 becomes
    // 450 hundredths. As it is below 4.5, it is set back to 449 and shown as "4.49:1".
    for (const double level : {linkFromText, textAA, textAAA}) {
        const long shown = std::lround(level * 100);
        if (ratio < level && hundredths >= shown)
            hundredths = shown - 1;
    }
    // The remainder is padded to two digits, so 405 hundredths read "4.05:1" and not "4.5:1".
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

QString textTip(const Rgb &text, const Rgb &back, vision::Deficiency seen)
{
    return backgroundLines(QStringLiteral("Text"), text, back, seen).join(QLatin1Char('\n'));
}

QString linkTip(const QString &role, const Rgb &link, const Rgb &text, const Rgb &back,
                vision::Deficiency seen)
{
    return (backgroundLines(role, link, back, seen) + besideTextLines(role, link, text, seen))
        .join(QLatin1Char('\n'));
}

QString report(const Rgb &text, const Rgb &back, const Rgb &link, const Rgb &vlink,
               vision::Deficiency seen)
{
    const QString linkRole = QStringLiteral("Link");
    const QString vlinkRole = QStringLiteral("Visited link");
    return (backgroundLines(QStringLiteral("Text"), text, back, seen)
            + backgroundLines(linkRole, link, back, seen) + backgroundLines(vlinkRole, vlink, back, seen)
            + besideTextLines(linkRole, link, text, seen) + besideTextLines(vlinkRole, vlink, text, seen))
        .join(QStringLiteral("\r\n"));
}

} // namespace contrast
