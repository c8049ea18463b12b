// The map markup: one area line per finished shape in list order, coordinates as stored, the
// link and the alternative text in double quotes.

#include "mapmarkup.h"

namespace modMisc {

namespace {

// A double quote would end the attribute early; everything else stays as typed, so that links
// already written with entities are not escaped twice.
QString attributeValue(QString text)
{
    return text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

QString linkPart(const ShapeEntry &entry)
{
    QString part = entry.link.isEmpty()
        ? QStringLiteral(" nohref")
        : QLatin1String(" href=\"") + attributeValue(entry.link) + QLatin1Char('"');
    if (!entry.alt.isEmpty())
        part += QLatin1String(" alt=\"") + attributeValue(entry.alt) + QLatin1Char('"');
    return part + QLatin1Char('>');
}

QString numbers(std::initializer_list<int> values)
{
    QString text;
    for (int value : values) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += QString::number(value);
    }
    return text;
}

QString polyCoords(const PolyShape &points)
{
    QString text;
    for (const PolyPoint &point : points) {
        if (!point.used)
            break;
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += numbers({point.x, point.y});
    }
    return text;
}

} // namespace

QString mapMarkup(const ShapeStore &store, const QString &mapName)
{
    QString text = QLatin1String("<map name=\"") + mapName + QLatin1String("\">");
    int rect = 0;
    int circle = 0;
    int poly = 0;
    for (const ShapeEntry &entry : store.shapes) {
        text += QLatin1String("\r\n");
        switch (entry.kind) {
        case ShapeKind::Rectangle: {
            const RectShape &r = store.rects[size_t(rect++)];
            text += QLatin1String("<area shape=rect coords=\"") + numbers({r.x1, r.y1, r.x2, r.y2})
                + QLatin1Char('"');
            break;
        }
        case ShapeKind::Circle: {
            const CircleShape &c = store.circles[size_t(circle++)];
            text += QLatin1String("<area shape=circle coords=\"") + numbers({c.x, c.y, c.r})
                + QLatin1Char('"');
            break;
        }
        case ShapeKind::Polygon:
            text += QLatin1String("<area shape=poly coords=\"") + polyCoords(store.polys[size_t(poly++)])
                + QLatin1Char('"');
            break;
        default:
            return text + QLatin1String("</map>");
        }
        text += linkPart(entry);
    }
    // A full list leaves no empty entry to end the map, so the end tag follows the last area.
    return text + QLatin1String("</map>");
}

} // namespace modMisc
