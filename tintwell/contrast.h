#pragma once

// Contrast of the sample page by WCAG 2.2: relative luminance of an sRGB color, the contrast
// ratio of two colors and the levels a ratio passes. Nothing here touches a widget.

#include "colortables.h"
#include "vision.h"

#include <QString>

namespace contrast {

using Rgb = colorTables::PaletteColor;

// Normal-size text: AA asks for 4.5:1, AAA for 7:1; a link must stand out from the text
// around it by 3:1.
constexpr double textAA = 4.5;
constexpr double textAAA = 7.0;
constexpr double linkFromText = 3.0;

// 0 for black to 1 for white.
double relativeLuminance(const Rgb &color);

// (L1 + 0.05) / (L2 + 0.05), L1 the lighter: 1 to 21, whichever color comes first.
double ratio(const Rgb &a, const Rgb &b);

// The ratio cut (never rounded up) to two decimals, as "4.49:1": a ratio that fails a level
// never shows the number of that level.
QString ratioText(double ratio);

// "passes AA and AAA", "passes AA" or "fails AA".
QString textLevels(double ratio);

// "stands out from the text (3:1)" or "does not stand out from the text (3:1)".
QString linkLevels(double ratio);

// The tool tips of the three sample labels. With a deficiency each line is followed by the
// ratio as that reader sees it: "Deuteranopia: 2.91:1, fails AA".
QString textTip(const Rgb &text, const Rgb &back, vision::Deficiency seen = vision::Deficiency::Normal);
QString linkTip(const QString &role, const Rgb &link, const Rgb &text, const Rgb &back,
                vision::Deficiency seen = vision::Deficiency::Normal);

// One line a pair, lines separated by CR LF: text, link and visited link on the background,
// then link and visited link beside the text; with a deficiency, each followed by its line.
QString report(const Rgb &text, const Rgb &back, const Rgb &link, const Rgb &vlink,
               vision::Deficiency seen = vision::Deficiency::Normal);

} // namespace contrast
