#include "areamark.h"

// Stands in for the map built from the shape store until the editor is merged: the map of an
// empty store.
QString Areamark::mapMarkup() const
{
    return QLatin1String("<map name=\"") + mapName + QLatin1String("\">\r\n</map>");
}
