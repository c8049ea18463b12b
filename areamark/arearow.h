#pragma once

// The texts of a shape in the list of areas, which the map check names areas by too.

#include "shapestore.h"

#include <QStringList>

namespace modMisc {

// The row of a shape: its kind and place ("Rectangle 10,20 - 110,80"), its link or "(no link)",
// its alternative text, its title.
QStringList areaRow(const Shape &shape);

} // namespace modMisc
