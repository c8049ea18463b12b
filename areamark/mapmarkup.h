#pragma once

// The map markup: the client-side image map that the finished shapes of the store make.

#include "shapestore.h"

namespace modMisc {

// The client-side image map of the finished shapes, lines joined by CR LF, no line end at the end.
QString mapMarkup(const ShapeStore &store, const QString &mapName);

} // namespace modMisc
