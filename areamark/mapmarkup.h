#pragma once

// The map markup: the client-side image map that the finished shapes of the store make.

#include "shapestore.h"

#include "modpage.h"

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

// The size into HTML writes the map in when the page shows the picture (natural, its own size)
// at another size than the coordinates' (coords): the page's size from the img's width and
// height, one of them alone keeping the proportions; empty when no scaling is due, also where
// the page's reference was not found.
QSize pageScale(const QSize &natural, const QSize &coords, const modPage::PageSize &page);

// What into HTML says when it wrote the map scaled.
QString scaledMessage(const QSize &size);

} // namespace modMisc
