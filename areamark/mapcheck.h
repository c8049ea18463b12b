#pragma once

// The map check: what keeps areas from working for every visitor of a page.

#include "shapestore.h"

#include <QList>
#include <QSize>
#include <QString>

namespace modMisc {

struct MapFault
{
    int index;      // the area's place in the shape list
    QString text;

    bool operator==(const MapFault &) const = default;
};

// The faults of the finished areas on a picture of the given size, area by area in map order:
// a link without alternative text; a link smaller than 24 x 24 pixels too close to another link;
// an area that the areas before it cover entirely; an area wholly outside the picture; an area
// with the same shape and place as an earlier one.
QList<MapFault> checkMap(const ShapeStore &store, const QSize &picture);

} // namespace modMisc
