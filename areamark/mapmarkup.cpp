// The map markup: one area line per finished shape in list order, coordinates as stored, the
// link and the alternative text in double quotes.

#include "mapmarkup.h"

#include <QPoint>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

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
    if (!entry.title.isEmpty())
        part += QLatin1String(" title=\"") + attributeValue(entry.title) + QLatin1Char('"');
    if (!entry.target.isEmpty())
        part += QLatin1String(" target=\"") + attributeValue(entry.target) + QLatin1Char('"');
    for (const AreaAttribute &attribute : entry.attributes)
        part += QLatin1Char(' ') + attribute.name + QLatin1String("=\"") + attributeValue(attribute.value) + QLatin1Char('"');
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

// A shape in the SVG: invisible, but taking the pointer over its whole inside, as an area does.
QString svgShape(const QString &element, const QString &attributes)
{
    return QLatin1Char('<') + element + QLatin1Char(' ') + attributes
        + QLatin1String(" fill=\"none\" pointer-events=\"all\"/>");
}

QString quotedNumber(int value)
{
    return QLatin1Char('"') + QString::number(value) + QLatin1Char('"');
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

QString svgMarkup(const ShapeStore &store, const QSize &picture, const QString &imageName)
{
    const QString w = QString::number(picture.width()), h = QString::number(picture.height());
    QStringList lines;
    lines << QStringLiteral("<!-- The picture and its links scale together with the width the svg is given; "
                            "style=\"max-width: 100%; height: auto\" shrinks it to its container as an img "
                            "would. Set width (in CSS or as the attribute) to size it; the height follows. -->")
          << QLatin1String("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ") + w + QLatin1Char(' ') + h
                 + QLatin1String("\" width=\"") + w + QLatin1String("\" height=\"") + h
                 + QLatin1String("\" style=\"max-width: 100%; height: auto\">")
          << QLatin1String("<image href=\"") + attributeValue(imageName) + QLatin1String("\" width=\"") + w
                 + QLatin1String("\" height=\"") + h + QLatin1String("\" preserveAspectRatio=\"none\"/>");
    // Where areas overlap, a map follows the first; in an SVG the last drawn lies on top, so the
    // areas come last to first.
    const QList<Shape> shapes = allShapes(store);
    for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape) {
        QString element;
        if (shape->kind == ShapeKind::Rectangle) {
            const RectShape &r = shape->rect;
            element = svgShape(QStringLiteral("rect"),
                               QLatin1String("x=") + quotedNumber(std::min(r.x1, r.x2)) + QLatin1String(" y=")
                                   + quotedNumber(std::min(r.y1, r.y2)) + QLatin1String(" width=")
                                   + quotedNumber(std::abs(r.x2 - r.x1)) + QLatin1String(" height=")
                                   + quotedNumber(std::abs(r.y2 - r.y1)));
        } else if (shape->kind == ShapeKind::Circle) {
            const CircleShape &c = shape->circle;
            element = svgShape(QStringLiteral("circle"), QLatin1String("cx=") + quotedNumber(c.x)
                                   + QLatin1String(" cy=") + quotedNumber(c.y) + QLatin1String(" r=")
                                   + quotedNumber(c.r));
        } else {
            QString points;
            for (const QPoint &point : mapPolygon(shape->poly)) {
                if (!points.isEmpty())
                    points += QLatin1Char(' ');
                points += QString::number(point.x()) + QLatin1Char(',') + QString::number(point.y());
            }
            element = svgShape(QStringLiteral("polygon"), QLatin1String("points=\"") + points + QLatin1Char('"'));
        }
        if (shape->link.isEmpty()) {
            lines << element;
            continue;
        }
        QString link = QLatin1String("<a href=\"") + attributeValue(shape->link) + QLatin1Char('"');
        if (!shape->alt.isEmpty())
            link += QLatin1String(" aria-label=\"") + attributeValue(shape->alt) + QLatin1Char('"');
        lines << link + QLatin1Char('>') + element + QLatin1String("</a>");
    }
    lines << QStringLiteral("</svg>");
    return lines.join(QLatin1String("\r\n"));
}

} // namespace modMisc
