#include "modmisc.h"

#include "toolkit.h"

#include <QImage>
#include <QPainter>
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

qint16 &countOf(ShapeStore &store, int kind)
{
    return kind == 1 ? store.rectCount : kind == 2 ? store.circleCount : store.polyCount;
}

int slotsOf(int kind)
{
    return kind == 1 ? rectSlots : kind == 2 ? circleSlots : polySlots;
}

// Makes room at slot; the slot after the count (a shape in progress) moves up with the rest
// while the array has room for it.
template <typename Array>
void openSlot(Array &cells, int slot, int count)
{
    const int last = std::min(count, int(cells.size()) - 2);
    if (last >= slot)
        std::move_backward(cells.begin() + slot, cells.begin() + last + 1, cells.begin() + last + 2);
}

template <typename Array>
void closeSlot(Array &cells, int slot, int count)
{
    const int last = std::min(count, int(cells.size()) - 1);
    std::move(cells.begin() + slot + 1, cells.begin() + last + 1, cells.begin() + slot);
    cells[size_t(last)] = {};
}

// The entry at index, whose shape is in the given slot of its kind.
Shape shapeInSlot(const ShapeStore &store, int index, int slot)
{
    const ShapeEntry &entry = store.shapes[size_t(index)];
    Shape shape;
    shape.kind = entry.kind;
    shape.link = entry.link;
    shape.alt = entry.alt;
    shape.source = entry.source;
    if (entry.kind == 1)
        shape.rect = store.rects[size_t(slot)];
    else if (entry.kind == 2)
        shape.circle = store.circles[size_t(slot)];
    else if (entry.kind == 3)
        shape.poly = store.polys[size_t(slot)];
    return shape;
}

// Every finished shape in list order, each taken out once.
QList<Shape> allShapes(const ShapeStore &store)
{
    QList<Shape> all;
    all.reserve(store.shapeCount);
    int next[4] = {0, 0, 0, 0};
    for (int i = 0; i < store.shapeCount; ++i) {
        const int kind = std::clamp(store.shapes[size_t(i)].kind, 0, 3);
        all.append(shapeInSlot(store, i, next[kind]++));
    }
    return all;
}

bool fitsInt16(int value)
{
    return value >= int16Min && value <= int16Max;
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

constexpr int handleHalf = 3;        // handles are 7 pixels square
constexpr int selectionReach = 2;    // how far the selection's outline reaches past the shape's

int placedPoints(const PolyShape &points)
{
    int n = 0;
    while (n < pointSlots && points[size_t(n)].used)
        ++n;
    return n;
}

QPolygon mapPolygon(const PolyShape &points)
{
    QPolygon polygon;
    for (int j = 0, n = placedPoints(points); j < n; ++j)
        polygon << QPoint(points[size_t(j)].x, points[size_t(j)].y);
    return polygon;
}

double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    double t = length2 > 0 ? QPointF::dotProduct(p - a, ab) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

double outlineDistance(const QPolygon &closed, const QPoint &point)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < closed.size(); ++i)
        best = std::min(best, segmentDistance(point, closed.at(i), closed.at((i + 1) % closed.size())));
    return best;
}

// Even-odd rule, with pixel centres tested as browsers test the pointer's position.
bool insidePolygon(const QPolygon &polygon, const QPoint &point)
{
    return polygon.size() >= 3 && polygon.containsPoint(point, Qt::OddEvenFill);
}

QPolygon rectCorners(const RectShape &r)
{
    return QPolygon({QPoint(r.x1, r.y1), QPoint(r.x2, r.y1), QPoint(r.x2, r.y2), QPoint(r.x1, r.y2)});
}

bool contains(const Shape &shape, const QPoint &p)
{
    switch (shape.kind) {
    case 1: {
        const RectShape &r = shape.rect;
        return p.x() >= std::min(r.x1, r.x2) && p.x() <= std::max(r.x1, r.x2) && p.y() >= std::min(r.y1, r.y2)
            && p.y() <= std::max(r.y1, r.y2);
    }
    case 2:
        return std::hypot(p.x() - shape.circle.x, p.y() - shape.circle.y) <= shape.circle.r;
    case 3:
        return insidePolygon(mapPolygon(shape.poly), p);
    default:
        return false;
    }
}

double distanceToOutline(const Shape &shape, const QPoint &p)
{
    switch (shape.kind) {
    case 1:
        return outlineDistance(rectCorners(shape.rect), p);
    case 2:
        return std::abs(std::hypot(p.x() - shape.circle.x, p.y() - shape.circle.y) - shape.circle.r);
    case 3:
        return outlineDistance(mapPolygon(shape.poly), p);
    default:
        return std::numeric_limits<double>::max();
    }
}

qint16 clampedCoordinate(int value)
{
    return qint16(std::clamp(value, int16Min, int16Max));
}

// The largest move towards (dx, dy) that keeps every value within 16 bits.
int limitedMove(int delta, int low, int high)
{
    return std::clamp(delta, int16Min - low, int16Max - high);
}

void growRange(int value, int &low, int &high)
{
    low = std::min(low, value);
    high = std::max(high, value);
}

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
        text += linkPart(entry);
    }
    // A full list leaves no empty entry to end the map, so the end tag follows the last area.
    return text + QLatin1String("</map>");
}

int kindSlot(const ShapeStore &store, int index)
{
    const int kind = store.shapes[size_t(index)].kind;
    int slot = 0;
    for (int i = 0; i < index; ++i) {
        if (store.shapes[size_t(i)].kind == kind)
            ++slot;
    }
    return slot;
}

Shape shapeAt(const ShapeStore &store, int index)
{
    return shapeInSlot(store, index, kindSlot(store, index));
}

void replaceShape(ShapeStore &store, int index, const Shape &shape)
{
    ShapeEntry &entry = store.shapes[size_t(index)];
    entry.link = shape.link;
    entry.alt = shape.alt;
    const size_t slot = size_t(kindSlot(store, index));
    if (entry.kind == 1)
        store.rects[slot] = shape.rect;
    else if (entry.kind == 2)
        store.circles[slot] = shape.circle;
    else if (entry.kind == 3)
        store.polys[slot] = shape.poly;
}

bool insertShape(ShapeStore &store, int index, const Shape &shape)
{
    if (shape.kind < 1 || shape.kind > 3 || index < 0 || index > store.shapeCount)
        return false;
    qint16 &count = countOf(store, shape.kind);
    // An open polygon holds its place in the list and among the polygons.
    const int pending = store.polyOpen ? 1 : 0;
    if (store.shapeCount + pending >= shapeSlots
        || count + (shape.kind == 3 ? pending : 0) >= slotsOf(shape.kind))
        return false;
    int slot = 0;
    for (int i = 0; i < index; ++i) {
        if (store.shapes[size_t(i)].kind == shape.kind)
            ++slot;
    }
    if (shape.kind == 1) {
        openSlot(store.rects, slot, count);
        store.rects[size_t(slot)] = shape.rect;
    } else if (shape.kind == 2) {
        openSlot(store.circles, slot, count);
        store.circles[size_t(slot)] = shape.circle;
    } else {
        openSlot(store.polys, slot, count);
        store.polys[size_t(slot)] = shape.poly;
    }
    ++count;
    openSlot(store.shapes, index, store.shapeCount);
    store.shapes[size_t(index)] = ShapeEntry{shape.kind, shape.link, shape.alt, shape.source};
    ++store.shapeCount;
    return true;
}

void removeShape(ShapeStore &store, int index)
{
    if (index < 0 || index >= store.shapeCount)
        return;
    const int kind = store.shapes[size_t(index)].kind;
    const int slot = kindSlot(store, index);
    qint16 &count = countOf(store, kind);
    if (kind == 1)
        closeSlot(store.rects, slot, count);
    else if (kind == 2)
        closeSlot(store.circles, slot, count);
    else
        closeSlot(store.polys, slot, count);
    --count;
    closeSlot(store.shapes, index, store.shapeCount - 1);
    --store.shapeCount;
}

int appendAreas(ShapeStore &store, const QList<MapArea> &areas)
{
    int taken = 0;
    for (const MapArea &area : areas) {
        const QList<int> &c = area.coords;
        if (!std::all_of(c.begin(), c.end(), fitsInt16))
            continue;
        Shape shape;
        shape.kind = area.kind;
        shape.link = area.link;
        shape.alt = area.alt;
        if (area.kind == 1 && c.size() == 4) {
            shape.rect = RectShape{qint16(c[0]), qint16(c[1]), qint16(c[2]), qint16(c[3]), true};
        } else if (area.kind == 2 && c.size() == 3 && c[2] >= 0) {
            shape.circle = CircleShape{qint16(c[0]), qint16(c[1]), qint16(c[2]), true};
        } else if (area.kind == 3 && !c.isEmpty() && c.size() % 2 == 0 && c.size() <= 2 * (pointSlots - 1)) {
            const int points = int(c.size()) / 2;
            for (int j = 0; j < points; ++j)
                shape.poly[size_t(j)] = PolyPoint{qint16(c[2 * j]), qint16(c[2 * j + 1]), true};
            // The outline runs through the point after the placed ones: at the first point it
            // closes the polygon as the map does.
            shape.poly[size_t(points)] = PolyPoint{qint16(c[0]), qint16(c[1]), false};
        } else {
            continue;
        }
        if (insertShape(store, store.shapeCount, shape))
            ++taken;
    }
    return taken;
}

QList<QPoint> handlesOf(const Shape &shape)
{
    switch (shape.kind) {
    case 1:
        return rectCorners(shape.rect).toList();
    case 2:
        return {QPoint(shape.circle.x + shape.circle.r, shape.circle.y)};
    case 3:
        return mapPolygon(shape.poly).toList();
    default:
        return {};
    }
}

int handleAt(const Shape &shape, const QPoint &point, int tolerance)
{
    const QList<QPoint> handles = handlesOf(shape);
    for (int i = int(handles.size()) - 1; i >= 0; --i) {
        if (isNear(qint16(tolerance), qint16(point.x()), qint16(point.y()), qint16(handles[i].x()),
                   qint16(handles[i].y())))
            return i;
    }
    return -1;
}

int shapeAtPoint(const ShapeStore &store, const QPoint &point, int tolerance)
{
    const QList<Shape> all = allShapes(store);
    for (int i = 0; i < all.size(); ++i) {
        if (contains(all[i], point))
            return i;
    }
    for (int i = 0; i < all.size(); ++i) {
        if (distanceToOutline(all[i], point) <= tolerance)
            return i;
    }
    return -1;
}

Shape movedBy(const Shape &shape, int dx, int dy)
{
    Shape moved = shape;
    int lowX = int16Max, highX = int16Min, lowY = int16Max, highY = int16Min;
    if (shape.kind == 1) {
        for (int x : {shape.rect.x1, shape.rect.x2})
            growRange(x, lowX, highX);
        for (int y : {shape.rect.y1, shape.rect.y2})
            growRange(y, lowY, highY);
    } else if (shape.kind == 2) {
        growRange(shape.circle.x, lowX, highX);
        growRange(shape.circle.y, lowY, highY);
    } else if (shape.kind == 3) {
        // The point after the placed ones goes along, as the outline runs through it.
        for (int j = 0, n = std::min(placedPoints(shape.poly) + 1, pointSlots); j < n; ++j) {
            growRange(shape.poly[size_t(j)].x, lowX, highX);
            growRange(shape.poly[size_t(j)].y, lowY, highY);
        }
    }
    if (lowX > highX)
        return moved;
    dx = limitedMove(dx, lowX, highX);
    dy = limitedMove(dy, lowY, highY);
    if (shape.kind == 1) {
        moved.rect.x1 = qint16(shape.rect.x1 + dx);
        moved.rect.x2 = qint16(shape.rect.x2 + dx);
        moved.rect.y1 = qint16(shape.rect.y1 + dy);
        moved.rect.y2 = qint16(shape.rect.y2 + dy);
    } else if (shape.kind == 2) {
        moved.circle.x = qint16(shape.circle.x + dx);
        moved.circle.y = qint16(shape.circle.y + dy);
    } else {
        for (int j = 0, n = std::min(placedPoints(shape.poly) + 1, pointSlots); j < n; ++j) {
            moved.poly[size_t(j)].x = qint16(shape.poly[size_t(j)].x + dx);
            moved.poly[size_t(j)].y = qint16(shape.poly[size_t(j)].y + dy);
        }
    }
    return moved;
}

Shape withHandleAt(const Shape &shape, int handle, const QPoint &point)
{
    Shape changed = shape;
    const qint16 x = clampedCoordinate(point.x());
    const qint16 y = clampedCoordinate(point.y());
    if (shape.kind == 1) {
        RectShape &r = changed.rect;
        (handle == 0 || handle == 3 ? r.x1 : r.x2) = x;
        (handle == 0 || handle == 1 ? r.y1 : r.y2) = y;
    } else if (shape.kind == 2) {
        const double distance = std::hypot(double(x) - shape.circle.x, double(y) - shape.circle.y);
        changed.circle.r = qint16(std::min(std::nearbyint(distance), double(int16Max)));
    } else if (shape.kind == 3 && handle >= 0 && handle < placedPoints(shape.poly)) {
        PolyShape &points = changed.poly;
        points[size_t(handle)].x = x;
        points[size_t(handle)].y = y;
        // The outline runs through the point after the placed ones; at the first point it
        // closes the polygon as the map does.
        const int after = placedPoints(points);
        if (after < pointSlots)
            points[size_t(after)] = PolyPoint{points[0].x, points[0].y, false};
    }
    return changed;
}

QRegion shapeRegion(const Shape &shape)
{
    constexpr int m = selectionReach + 1;
    QRegion region;
    if (shape.kind == 1) {
        const QRect outer = rectOutline(shape.rect).adjusted(-m, -m, m, m);
        region += QRegion(outer).subtracted(QRegion(outer.adjusted(2 + 2 * m, 2 + 2 * m, -2 - 2 * m, -2 - 2 * m)));
    } else if (shape.kind == 2) {
        const CircleShape &c = shape.circle;
        region += circleRing(c.x, c.y, c.r + 1.0 + m, c.r - 1.0 - m);
    } else if (shape.kind == 3) {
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

void drawSelection(QPainter &painter, const Shape &shape)
{
    painter.save();
    const auto outline = [&](const QPen &pen) {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (shape.kind == 1) {
            painter.drawPolygon(rectCorners(shape.rect));
        } else if (shape.kind == 2) {
            painter.drawEllipse(QPoint(shape.circle.x, shape.circle.y), shape.circle.r, shape.circle.r);
        } else {
            const QPolygon map = mapPolygon(shape.poly);
            if (map.size() > 1)
                painter.drawPolygon(map);
        }
    };
    outline(QPen(Qt::white, 3));
    outline(QPen(Qt::black, 1));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    for (const QPoint &handle : handlesOf(shape))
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
        const PolyShape &points = store.polys[size_t(i)];
        if (points[0].used && polyPointsBounds(points).intersects(reach))
            drawPolyline(target, polyOutline(points));
    }
}

} // namespace modMisc
