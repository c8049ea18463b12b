#pragma once

// The map markup: the client-side image map that the finished shapes of the store make.

#include "shapestore.h"

#include <QSize>

namespace modMisc {

// The client-side image map of the finished shapes, lines joined by CR LF, no line end at the end.
QString mapMarkup(const ShapeStore &store, const QString &mapName);

// The picture with its map as one inline SVG for a page, lines joined by CR LF: a comment on
// sizing it, then the picture as an image titled with the title (the image's name when empty)
// and every finished shape in map order as a link around it (a no-link area as a shape alone),
// a shape that meets earlier ones as a path without them, all in the picture's pixels, so that
// it scales with its width. Every text is escaped for XML.
QString svgMarkup(const ShapeStore &store, const QSize &picture, const QString &imageName,
                  const QString &title = QString());

} // namespace modMisc
