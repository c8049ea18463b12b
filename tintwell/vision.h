#pragma once

// The sample page as readers with a color-vision deficiency see it: the dichromacies by the
// model of Machado, Oliveira and Fernandes (2009) at full severity, applied to linear sRGB, and
// achromatopsia as the grey of the color's relative luminance.

#include "colortables.h"

#include <QString>

namespace vision {

using Rgb = colorTables::PaletteColor;

enum class Deficiency { Normal, Protanopia, Deuteranopia, Tritanopia, Achromatopsia };

// "Protanopia" and so on, as the menu and the contrast texts name it; "Normal Vision" for none.
QString name(Deficiency deficiency);

// The color as that reader sees it, in sRGB bytes; Normal gives the color itself.
Rgb simulate(const Rgb &color, Deficiency deficiency);

} // namespace vision
