#pragma once

// What the tests of colors share: a color written as its hex number, 0xE60000, and colors as
// columns of data tables.

#include <QMetaType>

#include "colortables.h"

Q_DECLARE_METATYPE(colorTables::PaletteColor)

namespace rgbTest {

inline colorTables::PaletteColor hex(quint32 value)
{
    return colorTables::PaletteColor{quint8(value >> 16), quint8(value >> 8), quint8(value)};
}

} // namespace rgbTest
