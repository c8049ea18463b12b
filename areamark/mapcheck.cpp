/*
 * Goes through the areas in the store's order and lists, as text, what it finds against each one.
 * The order carries meaning: a click goes to the first area that holds it, so an area is compared
 * with those before it for cover, copies and equal places, but with those on both sides for the
 * distance between small targets. Places are measured in picture pixels on a list read from the
 * store once, and the store is left as it is.
 */
#include "mapcheck.h"

#include "arearow.h"
#include "hittest.h"

#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace modMisc {

namespace {

// The smallest target a pointer hits well, in CSS pixels; the picture's own pixels at its size.
constexpr int targetSize = 24;

// A QRect made from two corners holds both of them, so x from 10 to 110 gives a width of 101. The
// corners are sorted so that a rectangle stored from either end gives the same box.
QRect boundsOf(const Shape &shape)
{
    switch (shape.kind) {
    case ShapeKind::Rectangle:
        return QRect(QPoint(std::min(shape.rect.x1, shape.rect.x2), std::min(shape.rect.y1, shape.rect.y2)),
                     QPoint(std::max(shape.rect.x1, shape.rect.x2), std::max(shape.rect.y1, shape.rect.y2)));
    case ShapeKind::Circle: {
        const CircleShape &c = shape.circle;
        return QRect(QPoint(c.x - c.r, c.y - c.r), QPoint(c.x + c.r, c.y + c.r));
    }
    default:
        return mapPolygon(shape.poly).boundingRect();
    }
}

// A rectangle's width and height as the browser measures them: from edge to edge.
QSize extentOf(const Shape &shape)
{
    // From 10 to 34 the bounds are 25 wide and the extent 24, which just passes targetSize.
    const QRect bounds = boundsOf(shape);
    return QSize(bounds.width() - 1, bounds.height() - 1);
}

// Zero anywhere inside: by the outline alone, the middle of a 200 pixel square would count as 100
// away from it.
double distanceTo(const Shape &shape, const QPoint &point)
{
    return contains(shape, point) ? 0 : distanceToOutline(shape, point);
}

bool outsidePicture(const Shape &shape, const QSize &picture)
{
    const QRect inside(0, 0, picture.width(), picture.height());
    if (!boundsOf(shape).intersects(inside))
        return true;
    if (shape.kind != ShapeKind::Circle)
        return false;
    const CircleShape &c = shape.circle;
    // A circle's box can reach over a corner that the circle itself misses, so the nearest picture
    // pixel decides. In a 100 x 100 picture a circle at 110,110 of radius 12 is nearest to 99,99,
    // about 15.6 away, and so lies outside.
    const int nx = std::clamp<int>(c.x, 0, picture.width() - 1);
    const int ny = std::clamp<int>(c.y, 0, picture.height() - 1);
    return std::hypot(c.x - nx, c.y - ny) > c.r;
}

// Every point of the area lies in one of the areas before it; a large area is looked at on a
// coarser grid of points.
bool coveredBefore(const QList<Shape> &shapes, int index)
{
    const Shape &shape = shapes.at(index);
    const QRect bounds = boundsOf(shape);
    // An area whose box misses this one's cannot cover any of it, so it is dropped before the
    // costly point tests.
    QList<const Shape *> before;
    for (int j = 0; j < index; ++j) {
        if (boundsOf(shapes.at(j)).intersects(bounds))
            before.append(&shapes.at(j));
    }
    if (before.isEmpty())
        return false;
    const double points = double(bounds.width()) * bounds.height();
    // A box of 1000 x 1000 points gives 4, whose root makes the stride 2; up to 250000 points the
    // stride is 1.
    const int stride = std::max(1, int(std::ceil(std::sqrt(points / 250000))));
    bool any = false;
    for (int y = bounds.top(); y <= bounds.bottom(); y += stride) {
        for (int x = bounds.left(); x <= bounds.right(); x += stride) {
            const QPoint point(x, y);
            if (!contains(shape, point))
                continue;
            any = true;
            if (std::none_of(before.begin(), before.end(), [&](const Shape *other) { return contains(*other, point); }))
                return false;
        }
    }
    // Still false when no grid point fell inside the shape, so an area with nothing tested is not
    // reported as covered.
    return any;
}

// Rectangles are compared by their sorted bounds, so the same one stored from opposite corners
// matches; polygons must have the same points in the same order.
bool samePlace(const Shape &a, const Shape &b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == ShapeKind::Circle)
        return a.circle.x == b.circle.x && a.circle.y == b.circle.y && a.circle.r == b.circle.r;
    if (a.kind == ShapeKind::Rectangle)
        return boundsOf(a) == boundsOf(b);
    return mapPolygon(a.poly) == mapPolygon(b.poly);
}

} // namespace

QList<MapFault> checkMap(const ShapeStore &store, const QSize &picture)
{
    const QList<Shape> shapes = allShapes(store);
    // One short side is enough: a link of 60 x 20 counts as small. Areas without a link are left
    // out.
    const auto undersized = [&](int i) {
        const QSize extent = extentOf(shapes.at(i));
        return !shapes.at(i).link.isEmpty() && (extent.width() < targetSize || extent.height() < targetSize);
    };
    const auto centreOf = [&](int i) { return boundsOf(shapes.at(i)).center(); };

    QList<MapFault> faults;
    // The fault keeps the index from 0, while its text counts from 1.
    for (int i = 0; i < shapes.size(); ++i) {
        const Shape &shape = shapes.at(i);
        const QString name = QStringLiteral("Area ") + QString::number(i + 1) + QStringLiteral(" (")
            + areaRow(shape).first() + QStringLiteral("): ");
        const auto fault = [&](const QString &text) { faults.append(MapFault{i, name + text}); };

        if (!shape.link.isEmpty() && shape.alt.isEmpty())
            fault(QStringLiteral("a link without alternative text (WCAG 1.1.1)."));
        if (undersized(i)) {
            // A circle of 24 pixels about its middle must meet no other link, nor the circle of
            // another small one.
            const QPoint centre = centreOf(i);
            for (int j = 0; j < shapes.size(); ++j) {
                if (j == i || shapes.at(j).link.isEmpty())
                    continue;
                const QPoint other = centreOf(j);
                // Both tests are needed: of two linked circles of radius 6 with centres 20 apart,
                // each outline is 14 from the other's centre and passes the 12, but the centres
                // are closer than 24.
                const bool tooClose = distanceTo(shapes.at(j), centre) < targetSize / 2.0
                    || (undersized(j) && std::hypot(centre.x() - other.x(), centre.y() - other.y()) < targetSize);
                if (tooClose) {
                    fault(QStringLiteral("smaller than 24 x 24 pixels and less than 12 pixels from area ")
                          + QString::number(j + 1) + QStringLiteral(" (WCAG 2.5.8)."));
                    // One message for a small area is enough, so only the first neighbour found is
                    // named.
                    break;
                }
            }
        }
        if (i > 0 && coveredBefore(shapes, i))
            fault(QStringLiteral("the areas before it cover it entirely, so it can never be clicked."));
        if (outsidePicture(shape, picture))
            fault(QStringLiteral("wholly outside the picture."));
        bool duplicated = false;
        for (int j = 0; j < i && !duplicated; ++j) {
            const Shape &earlier = shapes.at(j);
            // The copy is made anew from the earlier area and compared by its coordinates, so the
            // check follows duplicateOf if its rule changes. The alternative text is not compared.
            if (earlier.kind == shape.kind && earlier.link == shape.link && earlier.title == shape.title
                && coordsOf(duplicateOf(earlier, picture)) == coordsOf(shape)) {
                const QPoint offset = duplicateOffset(earlier, picture);
                fault(QStringLiteral("the link and title of area ") + QString::number(j + 1)
                      + QStringLiteral(", its shape moved by ") + QString::number(offset.x()) + QLatin1Char(',')
                      + QString::number(offset.y()) + QStringLiteral(" pixels (duplicated, not yet moved)."));
                duplicated = true;
            }
        }
        // Reached only when no copy was found, and links play no part here. Of three equal areas
        // the third names only the first.
        for (int j = 0; j < i && !duplicated; ++j) {
            if (samePlace(shapes.at(j), shape)) {
                fault(QStringLiteral("the same shape and place as area ") + QString::number(j + 1)
                      + QLatin1Char('.'));
                break;
            }
        }
    }
    return faults;
}

} // namespace modMisc
