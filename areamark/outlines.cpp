// The drawn outlines: every shape inverted 2 pixels wide over the picture, in spans that cover
// each pixel of one outline once; the selection drawn over them; the regions all of them cover.

#include "outlines.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace modMisc {

namespace {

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
QRect rectOutline(const RectShape &r, double zoom = 1)
{
    const auto at = [zoom](int v) { return zoom == 1 ? v : int(std::lround(v * zoom)); };
    const int left = at(std::min(r.x1, r.x2)), right = at(std::max(r.x1, r.x2));
    const int top = at(std::min(r.y1, r.y2)), bottom = at(std::max(r.y1, r.y2));
    return QRect(QPoint(left - 1, top - 1), QPoint(right, bottom));
}

QRect circleOutline(const CircleShape &c)
{
    return QRect(QPoint(c.x - c.r - 1, c.y - c.r - 1), QPoint(c.x + c.r + 1, c.y + c.r + 1));
}

// A circle on the screen: its centre and radius scaled, the pen as wide as at 100%.
struct ShownCircle
{
    double x;
    double y;
    double r;
};

ShownCircle shownCircle(const CircleShape &c, double zoom)
{
    return ShownCircle{c.x * zoom, c.y * zoom, c.r * zoom};
}

QRect shownCircleOutline(const ShownCircle &c)
{
    return QRect(QPoint(int(std::floor(c.x - c.r)) - 2, int(std::floor(c.y - c.r)) - 2),
                 QPoint(int(std::ceil(c.x + c.r)) + 2, int(std::ceil(c.y + c.r)) + 2));
}

// Segment ends reach 1 pixel past their points, and the pen 1 pixel to either side.
QRect polyOutlineBounds(const QPolygon &outline)
{
    if (outline.isEmpty())
        return QRect();
    return outline.boundingRect().adjusted(-2, -2, 2, 2);
}

// The same bounds from the points alone, without building the outline.
QRect polyPointsBounds(const PolyShape &points)
{
    int left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (int j = 1; j < pointSlots; ++j) {
        const PolyPoint &p = points[size_t(j)];
        left = std::min<int>(left, p.x);
        right = std::max<int>(right, p.x);
        top = std::min<int>(top, p.y);
        bottom = std::max<int>(bottom, p.y);
        if (!p.used)
            break;
    }
    return QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-2, -2, 2, 2);
}

QRect scaled(const QRect &rect, double zoom)
{
    return QRect(QPoint(int(std::floor(rect.left() * zoom)), int(std::floor(rect.top() * zoom))),
                 QPoint(int(std::ceil((rect.right() + 1) * zoom)), int(std::ceil((rect.bottom() + 1) * zoom))));
}

QPolygonF scaled(QPolygonF polygon, double zoom)
{
    if (zoom != 1) {
        for (QPointF &point : polygon)
            point *= zoom;
    }
    return polygon;
}

void drawRect(const Target &target, const QRect &full)
{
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

void drawCircle(const Target &target, const ShownCircle &c)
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

void drawPolyline(const Target &target, const QPolygonF &outline)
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

constexpr int handleHalf = 3;        // handles are 7 pixels square
constexpr int selectionReach = 2;    // how far the selection's outline reaches past the shape's

// A ring of horizontal bands for a circle's outline: a large circle repaints its edge, not its
// inside.
QRegion circleRing(int cx, int cy, double outer, double inner)
{
    QRegion ring;
    // Every band is painted on its own: fewer, taller bands for larger circles.
    const int band = std::clamp(int(outer) / 4, 8, 64);
    const int top = int(std::floor(cy - outer)) - 1;
    const int bottom = int(std::ceil(cy + outer)) + 1;
    for (int y0 = top; y0 <= bottom; y0 += band) {
        const int y1 = std::min(y0 + band - 1, bottom);
        // The widest row of the band for the outer edge, the narrowest for the inner one.
        const double nearest = (y0 <= cy && cy <= y1) ? 0 : std::min(std::abs(y0 - cy), std::abs(y1 + 1 - cy));
        const double farthest = std::max(std::abs(y0 - cy), std::abs(y1 + 1 - cy));
        const double reach = outer * outer - nearest * nearest;
        if (reach < 0)
            continue;
        const int a = int(std::ceil(std::sqrt(reach))) + 1;
        const double hollow = inner > 0 ? inner * inner - farthest * farthest : -1;
        const int b = hollow > 0 ? int(std::floor(std::sqrt(hollow))) - 1 : -1;
        if (b <= 0) {
            ring += QRect(QPoint(cx - a, y0), QPoint(cx + a, y1));
        } else {
            ring += QRect(QPoint(cx - a, y0), QPoint(cx - b, y1));
            ring += QRect(QPoint(cx + b, y0), QPoint(cx + a, y1));
        }
    }
    return ring;
}

} // namespace

QRegion shapeRegion(const Shape &shape)
{
    constexpr int m = selectionReach + 1;
    QRegion region;
    if (shape.kind == ShapeKind::Rectangle) {
        const QRect outer = rectOutline(shape.rect).adjusted(-m, -m, m, m);
        region += QRegion(outer).subtracted(QRegion(outer.adjusted(2 + 2 * m, 2 + 2 * m, -2 - 2 * m, -2 - 2 * m)));
    } else if (shape.kind == ShapeKind::Circle) {
        const CircleShape &c = shape.circle;
        region += circleRing(c.x, c.y, c.r + 1.0 + m, c.r - 1.0 - m);
    } else if (shape.kind == ShapeKind::Polygon) {
        QPolygon outline = polyOutline(shape.poly);
        // The selection closes the map's polygon, which the drawn outline may not.
        const QPolygon map = mapPolygon(shape.poly);
        if (!map.isEmpty())
            outline << map.first();
        for (int i = 0; i + 1 < outline.size(); ++i)
            region += polyOutlineBounds(QPolygon({outline.at(i), outline.at(i + 1)})).adjusted(-m, -m, m, m);
    }
    for (const QPoint &handle : handlesOf(shape))
        region += QRect(handle - QPoint(handleHalf + 1, handleHalf + 1), QSize(2 * handleHalf + 3, 2 * handleHalf + 3));
    return region;
}

void drawSelection(QPainter &painter, const Shape &shape, double zoom)
{
    // The outline follows the zoom; the pens and the handles keep their size on the screen.
    const QTransform toScreen = QTransform::fromScale(zoom, zoom);
    const auto at = [zoom](int v) { return zoom == 1 ? v : int(std::lround(v * zoom)); };
    painter.save();
    const auto outline = [&](const QPen &pen) {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (shape.kind == ShapeKind::Rectangle) {
            painter.drawPolygon(toScreen.map(rectCorners(shape.rect)));
        } else if (shape.kind == ShapeKind::Circle) {
            painter.drawEllipse(QPoint(at(shape.circle.x), at(shape.circle.y)), at(shape.circle.r), at(shape.circle.r));
        } else {
            const QPolygon map = toScreen.map(mapPolygon(shape.poly));
            if (map.size() > 1)
                painter.drawPolygon(map);
        }
    };
    outline(QPen(Qt::white, 3));
    outline(QPen(Qt::black, 1));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    for (const QPoint &handle : toScreen.map(QPolygon(handlesOf(shape))))
        painter.drawRect(QRect(handle - QPoint(handleHalf, handleHalf), QSize(2 * handleHalf, 2 * handleHalf)));
    painter.restore();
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

void drawShapes(QImage &image, const QPoint &origin, const ShapeStore &store, double zoom)
{
    const Target target(image, origin);
    // Shapes outside the painted part cost nothing.
    const QRect reach = target.bounds();

    const int lastRect = std::min<int>(store.rectCount, rectSlots - 1);
    for (int i = 0; i <= lastRect; ++i) {
        const RectShape &r = store.rects[size_t(i)];
        if (!r.visible)
            continue;
        const QRect full = rectOutline(r, zoom);
        if (full.intersects(reach))
            drawRect(target, full);
    }
    const int lastCircle = std::min<int>(store.circleCount, circleSlots - 1);
    for (int i = 0; i <= lastCircle; ++i) {
        const CircleShape &c = store.circles[size_t(i)];
        if (!c.visible)
            continue;
        const ShownCircle shown = shownCircle(c, zoom);
        if (shownCircleOutline(shown).intersects(reach))
            drawCircle(target, shown);
    }
    const int lastPoly = std::min<int>(store.polyCount, polySlots - 1);
    for (int i = 0; i <= lastPoly; ++i) {
        const PolyShape &points = store.polys[size_t(i)];
        if (!points[0].used)
            continue;
        const QRect bounds = polyPointsBounds(points);
        if (zoom == 1 ? bounds.intersects(reach) : scaled(bounds, zoom).adjusted(-2, -2, 2, 2).intersects(reach))
            drawPolyline(target, scaled(QPolygonF(polyOutline(points)), zoom));
    }
}

} // namespace modMisc
