#pragma once

// Hit testing: which shape, and which of its handles, a click on the picture picks.

#include "shapestore.h"

class QPoint;

namespace modMisc {

// Whether a click at the point follows the shape's link, as a browser's image map has it.
bool contains(const Shape &shape, const QPoint &p);
// How far the point lies from the shape's outline.
double distanceToOutline(const Shape &shape, const QPoint &p);
// The handle within tolerance of the point on both axes (the last one drawn, which lies on
// top), or -1.
int handleAt(const Shape &shape, const QPoint &point, int tolerance);
// The shape a click at the point picks: the first in the list that holds the point, as a
// browser follows it, else the first whose outline lies within tolerance (none when it is
// negative); -1 for none.
int shapeAtPoint(const ShapeStore &store, const QPoint &point, int tolerance);

} // namespace modMisc
