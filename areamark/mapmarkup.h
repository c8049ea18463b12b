#pragma once

// The map markup: the client-side image map that the finished shapes of the store make.

#include "shapestore.h"

#include <QSize>

namespace modMisc {

// The client-side image map of the finished shapes, lines joined by CR LF, no line end at the end.
QString mapMarkup(const ShapeStore &store, const QString &mapName);

// The picture with its map as one inline SVG for a page, lines joined by CR LF: a comment on
// sizing it, then the picture as an image and every finished shape as a link around it (a no-link
// area as a shape alone), all in the picture's pixels, so that it scales with its width.
QString svgMarkup(const ShapeStore &store, const QSize &picture, const QString &imageName);

} // namespace modMisc
