// The map markup: one area line per finished shape in list order, coordinates as stored, the
// link and the alternative text in double quotes.

#include "mapmarkup.h"

#include "modmap.h"

#include <QPainterPath>
#include <QPoint>
#include <QPolygonF>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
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

// The SVG is read as XML as well as HTML: every markup character becomes a reference, except the
// references XML itself knows, which mean the same in a page and so are kept as typed. Controls
// XML does not allow are left out; line breaks and tabs keep their meaning as references.
QString xmlText(const QString &text)
{
    static const QRegularExpression known(QStringLiteral("^&(?:amp|lt|gt|quot|apos|#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6});"));
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '&':
            out += known.match(QStringView(text).mid(i, 12)).hasMatch() ? QStringLiteral("&") : QStringLiteral("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\t':
        case '\n':
        case '\r':
            out += QLatin1String("&#") + QString::number(c.unicode()) + QLatin1Char(';');
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                break;
            if (c.isSurrogate()) {
                // Only a whole pair is a character.
                if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                    out += c;
                    out += text.at(++i);
                }
                break;
            }
            out += c;
        }
    }
    return out;
}

// The inside of a shape as the SVG fills it: a rectangle from its smaller corner, a circle, the
// polygon through its placed points with the nonzero rule that an SVG polygon has.
QPainterPath shapePath(const Shape &shape)
{
    QPainterPath path;
    if (shape.kind == ShapeKind::Rectangle) {
        const RectShape &r = shape.rect;
        path.addRect(QRectF(std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::abs(r.x2 - r.x1), std::abs(r.y2 - r.y1)));
    } else if (shape.kind == ShapeKind::Circle) {
        path.addEllipse(QPointF(shape.circle.x, shape.circle.y), shape.circle.r, shape.circle.r);
    } else {
        path.setFillRule(Qt::WindingFill);
        path.addPolygon(QPolygonF(mapPolygon(shape.poly)));
        path.closeSubpath();
    }
    return path;
}

QString pathNumber(qreal value)
{
    // A hundredth of a pixel is finer than any screen shows the picture.
    QString text = QString::number(std::round(value * 100) / 100, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString pathData(const QPainterPath &path)
{
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString point = pathNumber(e.x) + QLatin1Char(' ') + pathNumber(e.y);
        if (e.isMoveTo()) {
            if (!parts.isEmpty())
                parts << QStringLiteral("Z");
            parts << QLatin1String("M") + point;
        } else if (e.isLineTo()) {
            parts << QLatin1String("L") + point;
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
            parts << QLatin1String("C") + point + QLatin1Char(' ') + pathNumber(c2.x) + QLatin1Char(' ')
                    + pathNumber(c2.y) + QLatin1Char(' ') + pathNumber(to.x) + QLatin1Char(' ') + pathNumber(to.y);
            i += 2;
        }
    }
    if (!parts.isEmpty())
        parts << QStringLiteral("Z");
    return parts.join(QLatin1Char(' '));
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

QString svgMarkup(const ShapeStore &store, const QSize &picture, const QString &imageName, const QString &title)
{
    const QString w = QString::number(picture.width()), h = QString::number(picture.height());
    QStringList lines;
    // role="img" on the svg itself would hide the links inside it from screen readers, so the
    // picture is the image.
    lines << QStringLiteral("<!-- The picture and its links scale together with the width the svg is given; "
                            "style=\"max-width: 100%; height: auto\" shrinks it to its container as an img "
                            "would. Set width (in CSS or as the attribute) to size it; the height follows. -->")
          << QLatin1String("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ") + w + QLatin1Char(' ') + h
                 + QLatin1String("\" width=\"") + w + QLatin1String("\" height=\"") + h
                 + QLatin1String("\" style=\"max-width: 100%; height: auto\">")
          << QLatin1String("<image href=\"") + xmlText(imageName) + QLatin1String("\" width=\"") + w
                 + QLatin1String("\" height=\"") + h + QLatin1String("\" preserveAspectRatio=\"none\" role=\"img\"><title>")
                 + xmlText(title.isEmpty() ? imageName : title) + QLatin1String("</title></image>");
    // In map order, so that the document, the Tab key and a screen reader meet the links as the
    // map has them. Where areas overlap a map follows the first, so each shape is cut by the
    // ones before it and none lies over another.
    QPainterPath covered;
    for (const Shape &shape : allShapes(store)) {
        const QPainterPath own = shapePath(shape);
        QString element;
        if (!covered.isEmpty() && covered.intersects(own)) {
            const QPainterPath cut = own.subtracted(covered);
            element = svgShape(QStringLiteral("path"), QLatin1String("d=\"") + pathData(cut) + QLatin1Char('"')
                                   + (cut.fillRule() == Qt::OddEvenFill ? QLatin1String(" fill-rule=\"evenodd\"")
                                                                        : QLatin1String()));
        } else if (shape.kind == ShapeKind::Rectangle) {
            const RectShape &r = shape.rect;
            element = svgShape(QStringLiteral("rect"),
                               QLatin1String("x=") + quotedNumber(std::min(r.x1, r.x2)) + QLatin1String(" y=")
                                   + quotedNumber(std::min(r.y1, r.y2)) + QLatin1String(" width=")
                                   + quotedNumber(std::abs(r.x2 - r.x1)) + QLatin1String(" height=")
                                   + quotedNumber(std::abs(r.y2 - r.y1)));
        } else if (shape.kind == ShapeKind::Circle) {
            const CircleShape &c = shape.circle;
            element = svgShape(QStringLiteral("circle"), QLatin1String("cx=") + quotedNumber(c.x)
                                   + QLatin1String(" cy=") + quotedNumber(c.y) + QLatin1String(" r=")
                                   + quotedNumber(c.r));
        } else {
            QString points;
            for (const QPoint &point : mapPolygon(shape.poly)) {
                if (!points.isEmpty())
                    points += QLatin1Char(' ');
                points += QString::number(point.x()) + QLatin1Char(',') + QString::number(point.y());
            }
            element = svgShape(QStringLiteral("polygon"), QLatin1String("points=\"") + points + QLatin1Char('"'));
        }
        covered = covered.isEmpty() ? own : covered.united(own);
        if (shape.link.isEmpty()) {
            lines << element;
            continue;
        }
        // A link without alternative text gets no name made up: Check Map lists it.
        QString link = QLatin1String("<a href=\"") + xmlText(shape.link) + QLatin1Char('"');
        if (!shape.alt.isEmpty())
            link += QLatin1String(" aria-label=\"") + xmlText(shape.alt) + QLatin1Char('"');
        lines << link + QLatin1Char('>') + element + QLatin1String("</a>");
    }
    lines << QStringLiteral("</svg>");
    return lines.join(QLatin1String("\r\n"));
}

QSize pageScale(const QSize &natural, const QSize &coords, const modPage::PageSize &page)
{
    if (!page.found || coords.isEmpty())
        return QSize();
    const QSize shown = modMap::shownSize(natural, page.width, page.height);
    return shown == coords ? QSize() : shown;
}

QString scaledMessage(const QSize &size)
{
    return QStringLiteral("Coordinates scaled to the page's size, ") + QString::number(size.width()) + QStringLiteral(" x ")
        + QString::number(size.height()) + QLatin1Char('.');
}

} // namespace modMisc
