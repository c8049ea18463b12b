#pragma once

// The four sample colors as a CSS rule set or an HTML body start tag, one line each.

#include "colortables.h"
#include "csscolor.h"

#include <QString>

namespace styleExport {

using Rgb = colorTables::PaletteColor;

QString cssText(const Rgb &text, const Rgb &back, const Rgb &link, const Rgb &vlink);
QString htmlText(const Rgb &text, const Rgb &back, const Rgb &link, const Rgb &vlink);
// ":root { --text: ...; --background: ...; --link: ...; --visited: ...; }" in the notation.
QString customPropertiesText(const Rgb &text, const Rgb &back, const Rgb &link, const Rgb &vlink,
                             cssColor::Notation notation);

} // namespace styleExport
