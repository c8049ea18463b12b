#include "modmisc.h"

#include "toolkit.h"

#include <QImage>
#include <QPointF>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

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

// The outlines are drawn with a pen 2 pixels wide: a pixel is covered when its centre lies within
// 1 pixel of the line. Each shape is turned into horizontal spans that never overlap, so every
// pixel of one outline is inverted once, and pixels where outlines cross are inverted again.
struct Span
{
    int y;
    int x0;
    int x1;
    bool operator<(const Span &other) const { return y != other.y ? y < other.y : x0 < other.x0; }
};

// The part of the picture being painted: image pixel (0, 0) is picture pixel (left, top).
class Target
{
public:
    Target(QImage &image, const QPoint &origin)
        : bits(image.bits()), stride(image.bytesPerLine()), width(image.width()), height(image.height()),
          left(origin.x()), top(origin.y())
    {
    }

    int firstRow() const { return top; }
    int lastRow() const { return top + height - 1; }
    QRect bounds() const { return QRect(left, top, width, height); }

    void invert(int y, int x0, int x1) const
    {
        const int row = y - top;
        if (row < 0 || row >= height)
            return;
        const int from = std::max(x0 - left, 0);
        const int to = std::min(x1 - left, width - 1);
        auto *line = reinterpret_cast<quint32 *>(bits + qsizetype(row) * stride);
        for (int x = from; x <= to; ++x)
            line[x] ^= 0x00FFFFFFu;
    }

private:
    uchar *bits;
    qsizetype stride;
    int width;
    int height;
    int left;
    int top;
};

// Pixels whose centres lie between from and to.
int firstPixel(double from)
{
    return int(std::ceil(from - 0.5));
}

int lastPixel(double to)
{
    return int(std::floor(to - 0.5));
}

// The outline of a rectangle covers the columns x-1 and x at each vertical edge x, and the
// rows y-1 and y at each horizontal edge y.
QRect rectOutline(const RectShape &r)
{
    const int left = std::min(r.x1, r.x2), right = std::max(r.x1, r.x2);
    const int top = std::min(r.y1, r.y2), bottom = std::max(r.y1, r.y2);
    return QRect(QPoint(left - 1, top - 1), QPoint(right, bottom));
}

QRect circleOutline(const CircleShape &c)
{
    return QRect(QPoint(c.x - c.r - 1, c.y - c.r - 1), QPoint(c.x + c.r + 1, c.y + c.r + 1));
}

// Segment ends reach 1 pixel past their points, and the pen 1 pixel to either side.
QRect polyOutlineBounds(const QPolygon &outline)
{
    if (outline.isEmpty())
        return QRect();
    return outline.boundingRect().adjusted(-2, -2, 2, 2);
}

void drawRect(const Target &target, const RectShape &r)
{
    const QRect full = rectOutline(r);
    const QRect inner = full.adjusted(2, 2, -2, -2);
    const QRect shown = full & target.bounds();
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        if (inner.isEmpty() || y < inner.top() || y > inner.bottom()) {
            target.invert(y, full.left(), full.right());
        } else {
            target.invert(y, full.left(), full.left() + 1);
            target.invert(y, full.right() - 1, full.right());
        }
    }
}

void drawCircle(const Target &target, const CircleShape &c)
{
    const double outer = double(c.r) + 1;
    const double inner = double(c.r) - 1;
    const int top = std::max(target.firstRow(), firstPixel(c.y - outer));
    const int bottom = std::min(target.lastRow(), lastPixel(c.y + outer));
    for (int y = top; y <= bottom; ++y) {
        const double dy = y + 0.5 - c.y;
        const double reach = outer * outer - dy * dy;
        if (reach < 0)
            continue;
        const double a = std::sqrt(reach);
        const int left = firstPixel(c.x - a), right = lastPixel(c.x + a);
        const double hollow = inner > 0 ? inner * inner - dy * dy : -1;
        if (hollow <= 0) {
            target.invert(y, left, right);
            continue;
        }
        // Centres strictly inside the inner circle stay as they are.
        const double b = std::sqrt(hollow);
        const int holeLeft = int(std::floor(c.x - b - 0.5)) + 1;
        const int holeRight = int(std::ceil(c.x + b - 0.5)) - 1;
        target.invert(y, left, std::min(right, holeLeft - 1));
        target.invert(y, std::max(left, holeRight + 1), right);
    }
}

// A segment 2 pixels wide whose ends reach 1 pixel past its points, so that segments meeting at
// a point join without a notch.
void segmentSpans(QPointF p, QPointF q, int top, int bottom, std::vector<Span> &spans)
{
    QPointF along(q - p);
    const double length = std::hypot(along.x(), along.y());
    along = length > 0 ? along / length : QPointF(1, 0);
    QPointF across(-along.y(), along.x());
    if (length == 0)
        across = QPointF(0, 1);
    const QPointF corners[4] = {p - along + across, p - along - across, q + along - across, q + along + across};
    double minY = corners[0].y(), maxY = corners[0].y();
    for (const QPointF &corner : corners) {
        minY = std::min(minY, corner.y());
        maxY = std::max(maxY, corner.y());
    }
    const int first = std::max(top, firstPixel(minY));
    const int last = std::min(bottom, lastPixel(maxY));
    for (int y = first; y <= last; ++y) {
        const double centre = y + 0.5;
        double left = std::numeric_limits<double>::max();
        double right = std::numeric_limits<double>::lowest();
        for (int i = 0; i < 4; ++i) {
            const QPointF &a = corners[i];
            const QPointF &b = corners[(i + 1) % 4];
            if ((a.y() - centre) * (b.y() - centre) > 0)
                continue;
            if (a.y() == b.y()) {
                left = std::min({left, a.x(), b.x()});
                right = std::max({right, a.x(), b.x()});
            } else {
                const double x = a.x() + (centre - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (left <= right)
            spans.push_back(Span{y, firstPixel(left), lastPixel(right)});
    }
}

void drawPolyline(const Target &target, const QPolygon &outline)
{
    std::vector<Span> spans;
    for (int i = 0; i + 1 < outline.size(); ++i)
        segmentSpans(outline.at(i), outline.at(i + 1), target.firstRow(), target.lastRow(), spans);
    std::sort(spans.begin(), spans.end());
    // Where segments overlap, the outline is still inverted only once.
    for (size_t i = 0; i < spans.size();) {
        Span merged = spans[i++];
        while (i < spans.size() && spans[i].y == merged.y && spans[i].x0 <= merged.x1 + 1)
            merged.x1 = std::max(merged.x1, spans[i++].x1);
        target.invert(merged.y, merged.x0, merged.x1);
    }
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

QRegion liveRegion(const ShapeStore &store)
{
    QRegion region;
    if (store.rectCount < rectSlots && store.rects[size_t(store.rectCount)].visible) {
        // The outline only: a large rectangle being dragged leaves its inside alone.
        const QRect outer = rectOutline(store.rects[size_t(store.rectCount)]);
        region += QRegion(outer).subtracted(QRegion(outer.adjusted(2, 2, -2, -2)));
    }
    if (store.circleCount < circleSlots && store.circles[size_t(store.circleCount)].visible)
        region += circleOutline(store.circles[size_t(store.circleCount)]);
    if (store.polyCount < polySlots) {
        const QPolygon outline = polyOutline(store.polys[size_t(store.polyCount)]);
        for (int i = 0; i + 1 < outline.size(); ++i)
            region += polyOutlineBounds(QPolygon({outline.at(i), outline.at(i + 1)}));
    }
    return region;
}

void drawShapes(QImage &image, const QPoint &origin, const ShapeStore &store)
{
    const Target target(image, origin);
    // Shapes outside the painted part cost nothing.
    const QRect reach = target.bounds();

    const int lastRect = std::min<int>(store.rectCount, rectSlots - 1);
    for (int i = 0; i <= lastRect; ++i) {
        const RectShape &r = store.rects[size_t(i)];
        if (r.visible && rectOutline(r).intersects(reach))
            drawRect(target, r);
    }
    const int lastCircle = std::min<int>(store.circleCount, circleSlots - 1);
    for (int i = 0; i <= lastCircle; ++i) {
        const CircleShape &c = store.circles[size_t(i)];
        if (c.visible && circleOutline(c).intersects(reach))
            drawCircle(target, c);
    }
    const int lastPoly = std::min<int>(store.polyCount, polySlots - 1);
    for (int i = 0; i <= lastPoly; ++i) {
        const QPolygon outline = polyOutline(store.polys[size_t(i)]);
        if (!outline.isEmpty() && polyOutlineBounds(outline).intersects(reach))
            drawPolyline(target, outline);
    }
}

} // namespace modMisc
