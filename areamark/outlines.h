#pragma once

// The drawn outlines: the shapes inverted over the picture, the selection drawn over them, and
// the parts of the picture each of them covers.

#include "shapestore.h"

class QImage;
class QPainter;
class QPoint;
class QRegion;

namespace modMisc {

// Every pixel that the shape's outline, its selection and its handles may cover.
QRegion shapeRegion(const Shape &shape);
// Draws the selection of the shape with the painter, on the picture shown at the zoom: its
// outline in black on a white edge and its handles as white squares framed in black, which
// stand out on any picture.
void drawSelection(QPainter &painter, const Shape &shape, double zoom = 1);
// How far past a picture region, in screen pixels, the selection's pens and handles reach.
constexpr int screenReach = 6;

// Where the shapes still being drawn lie (the rectangle or circle being dragged, the open polygon
// with its rubber band): every pixel their outlines cover is inside. Only these shapes change
// between two mouse events.
QRegion liveRegion(const ShapeStore &store);

// Inverts the pixels under the outline of every visible shape of the store, the ones in progress
// included, drawn 2 pixels wide whatever the zoom. The image (32 bits a pixel) holds the part of
// the picture shown at the zoom whose top left corner is origin, in screen pixels; pixels covered
// by two outlines return to their colour.
void drawShapes(QImage &image, const QPoint &origin, const ShapeStore &store, double zoom = 1);

} // namespace modMisc
