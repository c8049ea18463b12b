#pragma once

// Shape stores filled by hand for the tests of the store and of the map markup.

#include <QString>
#include <QStringList>

#include "shapestore.h"

namespace storeFill {

struct Point
{
    int x;
    int y;
};

inline void addRect(ShapeStore &store, int x1, int y1, int x2, int y2, const QString &link)
{
    store.rects[size_t(store.rectCount++)] = RectShape{qint16(x1), qint16(y1), qint16(x2), qint16(y2), true};
    store.shapes[size_t(store.shapeCount++)] = ShapeEntry{ShapeKind::Rectangle, link, QString()};
}

inline void addCircle(ShapeStore &store, int x, int y, int r, const QString &link)
{
    store.circles[size_t(store.circleCount++)] = CircleShape{qint16(x), qint16(y), qint16(r), true};
    store.shapes[size_t(store.shapeCount++)] = ShapeEntry{ShapeKind::Circle, link, QString()};
}

// The point after the placed ones holds a rubber-band position, as a finished polygon does.
inline void addPoly(ShapeStore &store, std::initializer_list<Point> points, const QString &link, bool finished = true)
{
    PolyShape &poly = store.polys[size_t(store.polyCount)];
    size_t j = 0;
    for (const Point &p : points)
        poly[j++] = PolyPoint{qint16(p.x), qint16(p.y), true};
    poly[j] = PolyPoint{777, 888, false};
    if (!finished) {
        store.polyOpen = true;
        store.pointIndex = qint16(j - 1);
        return;
    }
    ++store.polyCount;
    store.shapes[size_t(store.shapeCount++)] = ShapeEntry{ShapeKind::Polygon, link, QString()};
}

inline QString lines(const QStringList &list)
{
    return list.join(QStringLiteral("\r\n"));
}

// Two shapes of each kind, interleaved, and a polygon in progress after them.
inline ShapeStore mixedStore()
{
    ShapeStore store;
    addRect(store, 1, 2, 3, 4, "r0");
    addPoly(store, {{10, 10}, {20, 10}, {15, 20}}, "p0");
    addCircle(store, 50, 50, 5, "c0");
    addRect(store, 5, 6, 7, 8, "");
    addCircle(store, 60, 60, 6, "");
    store.shapes[4].alt = "c1 alt";
    addPoly(store, {{30, 30}, {40, 40}}, "p1");
    addPoly(store, {{70, 70}, {80, 70}}, "", false);
    return store;
}

} // namespace storeFill
