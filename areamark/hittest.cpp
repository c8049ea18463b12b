// Hit testing: a shape holds a point as a browser's image map does; failing that, the nearest
// outline within reach is picked.

#include "hittest.h"

#include "modmisc.h"

#include <QPoint>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace modMisc {

namespace {

// Projects p onto the line through a and b and clamps the position t to 0..1, so past an end the
// distance is taken to that end point. From (0,0) to (10,0), the point (13,4) gives t = 1.3,
// clamped to 1, and a distance of 5.
double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    // Two equal points have length 0; t = 0 then measures to a instead of dividing by zero.
    double t = length2 > 0 ? QPointF::dotProduct(p - a, ab) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

double outlineDistance(const QPolygon &closed, const QPoint &point)
{
    double best = std::numeric_limits<double>::max();
    // The index wraps so that the last point joins the first. A polygon without points leaves best
    // at its huge start value, beyond any tolerance.
    for (int i = 0; i < closed.size(); ++i)
        best = std::min(best, segmentDistance(point, closed.at(i), closed.at((i + 1) % closed.size())));
    return best;
}

// Even-odd rule, with pixel centres tested as browsers test the pointer's position.
bool insidePolygon(const QPolygon &polygon, const QPoint &point)
{
    return polygon.size() >= 3 && polygon.containsPoint(point, Qt::OddEvenFill);
}

} // namespace

bool contains(const Shape &shape, const QPoint &p)
{
    switch (shape.kind) {
    case ShapeKind::Rectangle: {
        const RectShape &r = shape.rect;
        // The corners are not relied on to be in order, so min and max sort them; a point on the
        // edge counts as inside.
        return p.x() >= std::min(r.x1, r.x2) && p.x() <= std::max(r.x1, r.x2) && p.y() >= std::min(r.y1, r.y2)
            && p.y() <= std::max(r.y1, r.y2);
    }
    case ShapeKind::Circle:
        return std::hypot(p.x() - shape.circle.x, p.y() - shape.circle.y) <= shape.circle.r;
    case ShapeKind::Polygon:
        return insidePolygon(mapPolygon(shape.poly), p);
    default:
        return false;
    }
}

double distanceToOutline(const Shape &shape, const QPoint &p)
{
    switch (shape.kind) {
    case ShapeKind::Rectangle:
        return outlineDistance(rectCorners(shape.rect), p);
    case ShapeKind::Circle:
        // Positive on both sides of the line: the centre of a circle of radius 10 is 10 away.
        return std::abs(std::hypot(p.x() - shape.circle.x, p.y() - shape.circle.y) - shape.circle.r);
    case ShapeKind::Polygon:
        return outlineDistance(mapPolygon(shape.poly), p);
    default:
        return std::numeric_limits<double>::max();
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
    // Runs only when no shape holds the point, so a click inside shape 3 picks it even 2 pixels
    // from the outline of shape 0.
    for (int i = 0; i < all.size(); ++i) {
        if (distanceToOutline(all[i], point) <= tolerance)
            return i;
    }
    return -1;
}

} // namespace modMisc
