#include "modmisc.h"

#include "toolkit.h"

#include <QPainter>
#include <QPolygon>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace modMisc {

namespace {

constexpr int int16Min = std::numeric_limits<qint16>::min();
constexpr int int16Max = std::numeric_limits<qint16>::max();

QString linkPart(const QString &link)
{
    if (link.isEmpty())
        return QStringLiteral(" nohref>");
    return QLatin1String(" href=\"") + link + QLatin1String("\">");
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

// The outline through the placed points, the point after them and back to the first; with all
// 40 drawable points placed it ends at point 40 without closing.
QPolygon polyOutline(const PolyShape &points)
{
    QPolygon outline;
    if (!points[0].used)
        return outline;
    for (int j = 0; j < pointSlots - 1; ++j) {
        outline << QPoint(points[j].x, points[j].y);
        if (!points[j].used) {
            outline << QPoint(points[0].x, points[0].y);
            return outline;
        }
    }
    outline << QPoint(points[pointSlots - 1].x, points[pointSlots - 1].y);
    return outline;
}

} // namespace

qint16 maxDistance(qint16 x1, qint16 y1, qint16 x2, qint16 y2)
{
    const int distance = std::max(std::abs(int(x1) - int(x2)), std::abs(int(y1) - int(y2)));
    return qint16(std::min(distance, int16Max));
}

bool isNear(qint16 tolerance, qint16 x, qint16 y, qint16 px, qint16 py)
{
    return std::abs(int(x) - int(px)) <= tolerance && std::abs(int(y) - int(py)) <= tolerance;
}

qint16 toCoordinate(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(std::clamp(value, double(int16Min), double(int16Max)));
    return qint16(rounded);
}

bool namesPicture(const QString &commandLine)
{
    const QString ending = commandLine.right(4).toLower();
    return ending == QLatin1String(".jpg") || ending == QLatin1String(".gif");
}

QSize outerWindowSize(const QSize &picture, double dpi)
{
    const double width = std::nearbyint(toolkit::pixelsToHimetric(picture.width(), dpi));
    const double height = std::nearbyint(toolkit::pixelsToHimetric(picture.height(), dpi));
    return QSize(toolkit::twipsToPixels(width / 1.45, dpi), toolkit::twipsToPixels(height, dpi));
}

QString mapMarkup(const ShapeStore &store, const QString &mapName)
{
    QString text = QLatin1String("<map name=\"") + mapName + QLatin1String("\">");
    int rect = 0;
    int circle = 0;
    int poly = 0;
    for (const ShapeEntry &entry : store.shapes) {
        text += QLatin1String("\r\n");
        switch (entry.kind) {
        case 1: {
            const RectShape &r = store.rects[size_t(rect++)];
            text += QLatin1String("<area shape=rect coords=\"") + numbers({r.x1, r.y1, r.x2, r.y2})
                + QLatin1Char('"');
            break;
        }
        case 2: {
            const CircleShape &c = store.circles[size_t(circle++)];
            text += QLatin1String("<area shape=circle coords=\"") + numbers({c.x, c.y, c.r})
                + QLatin1Char('"');
            break;
        }
        case 3:
            text += QLatin1String("<area shape=poly coords=\"") + polyCoords(store.polys[size_t(poly++)])
                + QLatin1Char('"');
            break;
        default:
            return text + QLatin1String("</map>");
        }
        text += linkPart(entry.link);
    }
    // A full list leaves no empty entry to end the map, so the end tag follows the last area.
    return text + QLatin1String("</map>");
}

void drawShapes(QPainter &painter, const ShapeStore &store)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // XOR with white inverts the colour channels and leaves alpha alone.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);

    const int lastRect = std::min<int>(store.rectCount, rectSlots - 1);
    for (int i = 0; i <= lastRect; ++i) {
        const RectShape &r = store.rects[size_t(i)];
        if (r.visible)
            painter.drawPolygon(QPolygon({QPoint(r.x1, r.y1), QPoint(r.x2, r.y1), QPoint(r.x2, r.y2),
                                          QPoint(r.x1, r.y2)}));
    }
    const int lastCircle = std::min<int>(store.circleCount, circleSlots - 1);
    for (int i = 0; i <= lastCircle; ++i) {
        const CircleShape &c = store.circles[size_t(i)];
        if (c.visible)
            painter.drawEllipse(QPoint(c.x, c.y), int(c.r), int(c.r));
    }
    const int lastPoly = std::min<int>(store.polyCount, polySlots - 1);
    for (int i = 0; i <= lastPoly; ++i) {
        const QPolygon outline = polyOutline(store.polys[size_t(i)]);
        if (!outline.isEmpty())
            painter.drawPolyline(outline);
    }
    painter.restore();
}

} // namespace modMisc
