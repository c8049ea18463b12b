#pragma once

// The shape store: the finished shapes of a map, their links, and the operations that put
// shapes in, take them out and change them while the slots of each kind stay in list order.

#include <QList>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QtGlobal>

#include <array>

class QSize;

// The kinds of shape, with the numbers a shape entry and the tools give them.
enum class ShapeKind { None = 0, Rectangle = 1, Circle = 2, Polygon = 3 };

// Corners as pressed and released, never reordered.
struct RectShape
{
    qint16 x1 = 0;
    qint16 y1 = 0;
    qint16 x2 = 0;
    qint16 y2 = 0;
    bool visible = false;

    bool operator==(const RectShape &) const = default;
};

struct CircleShape
{
    qint16 x = 0;
    qint16 y = 0;
    qint16 r = 0;
    bool visible = false;

    bool operator==(const CircleShape &) const = default;
};

struct PolyPoint
{
    qint16 x = 0;
    qint16 y = 0;
    bool used = false;

    bool operator==(const PolyPoint &) const = default;
};

// An attribute of an area beyond its shape, coordinates, link, alternative text, title and
// target: its name as the page spells it, its value as the page writes it (character references
// kept), without quotes.
struct AreaAttribute
{
    QString name;
    QString value;

    bool operator==(const AreaAttribute &) const = default;
};

using AreaAttributes = QList<AreaAttribute>;

struct ShapeEntry
{
    // The texts after the first ones may be left out.
    ShapeEntry(ShapeKind kind = ShapeKind::None, const QString &link = {}, const QString &alt = {}, int source = -1,
               const QString &title = {}, const QString &target = {}, const AreaAttributes &attributes = {})
        : kind(kind), link(link), alt(alt), source(source), title(title), target(target), attributes(attributes)
    {
    }

    ShapeKind kind = ShapeKind::None;
    QString link;
    QString alt;        // alternative text; empty writes no alt attribute
    int source = -1;    // the id of the page's area it was read from; -1 for a shape drawn here
    QString title;      // the tool tip; empty writes none
    QString target;     // the window the link opens in; empty writes none
    AreaAttributes attributes;

    bool operator==(const ShapeEntry &) const = default;
};

constexpr int rectSlots = 101;
constexpr int circleSlots = 101;
constexpr int polySlots = 101;
constexpr int pointSlots = 41;       // the last one is kept for the rubber-band point
constexpr int shapeSlots = 301;

using PolyShape = std::array<PolyPoint, pointSlots>;

// The counts are also the slot of the next shape of their kind (or the one being drawn).
struct ShapeStore
{
    std::array<RectShape, rectSlots> rects{};
    std::array<CircleShape, circleSlots> circles{};
    std::array<PolyShape, polySlots> polys{};
    qint16 rectCount = 0;
    qint16 circleCount = 0;
    qint16 polyCount = 0;
    qint16 pointIndex = 0;
    bool polyOpen = false;
    std::array<ShapeEntry, shapeSlots> shapes{};
    qint16 shapeCount = 0;

    bool operator==(const ShapeStore &) const = default;
};

// One finished shape with everything its slot and its entry hold, the rubber-band point of a
// polygon included, so that taking it out and putting it back leaves the store as it was.
struct Shape
{
    ShapeKind kind = ShapeKind::None;
    RectShape rect;
    CircleShape circle;
    PolyShape poly{};
    QString link;
    QString alt;
    int source = -1;    // as in ShapeEntry; replaceShape keeps the entry's own
    QString title;
    QString target;
    AreaAttributes attributes;

    bool operator==(const Shape &) const = default;
};

// A finished area as a page's map gives it: a rectangle (x1,y1,x2,y2), a circle (x,y,r) or a
// polygon (x,y of each point, 1 to 40 points); an empty link is a no-link area.
struct MapArea
{
    MapArea(ShapeKind kind = ShapeKind::None, const QList<int> &coords = {}, const QString &link = {},
            const QString &alt = {}, const QString &title = {}, const QString &target = {},
            const AreaAttributes &attributes = {})
        : kind(kind), coords(coords), link(link), alt(alt), title(title), target(target), attributes(attributes)
    {
    }

    ShapeKind kind = ShapeKind::None;
    QList<int> coords;
    QString link;
    QString alt;
    QString title;
    QString target;
    AreaAttributes attributes;
};

namespace modMisc {

// Finished shapes by their place in the shape list (0 to shapeCount-1). The slots of a kind stay
// in list order: putting a shape in or taking one out moves the later slots of its kind, and
// the slot after the finished ones (a polygon in progress) moves with them.
Shape shapeAt(const ShapeStore &store, int index);
// Every finished shape in list order.
QList<Shape> allShapes(const ShapeStore &store);
// False, with the store unchanged, when the list or the shape's kind is full.
bool insertShape(ShapeStore &store, int index, const Shape &shape);
void removeShape(ShapeStore &store, int index);
// The shape at index becomes the given one, of the same kind.
void replaceShape(ShapeStore &store, int index, const Shape &shape);

// Appends the areas in order as finished shapes; areas with the wrong number of coordinates,
// coordinates outside 16 bits, or no room left in the store are left out. Returns how many
// were taken.
int appendAreas(ShapeStore &store, const QList<MapArea> &areas);

// The polygon through the placed points, as the map gives it.
QPolygon mapPolygon(const PolyShape &points);
// The corners (x1,y1), (x2,y1), (x2,y2), (x1,y2) of a rectangle.
QPolygon rectCorners(const RectShape &r);

// The numbers the map writes for the shape: x1,y1,x2,y2 of a rectangle, x,y,r of a circle, x,y
// of every placed point of a polygon.
QList<int> coordsOf(const Shape &shape);
// The same as the map's text: "10,20,110,80".
QString coordsText(const Shape &shape);

// Coordinates typed for a shape of the given kind: whole numbers within 16 bits, separated by
// commas (blanks around them allowed), four for a rectangle, three with a radius of 0 or more for
// a circle, a pair for each of 1 to 40 points of a polygon. The problem says why a text does not
// fit; empty when it does.
struct CoordsRead
{
    QList<int> coords;
    QString problem;
};
CoordsRead readCoords(ShapeKind kind, const QString &text);
// The shape with coordinates that readCoords took for its kind.
Shape withCoords(const Shape &shape, const QList<int> &coords);

// Why the store takes no further shape of the kind (the shape list or the kind's slots are full,
// a polygon in progress holding its place); empty when it has room.
QString roomProblem(const ShapeStore &store, ShapeKind kind);

// Why a name cannot be one of an area's other attributes (empty, not a name HTML reads as one,
// or one of the attributes the editor writes itself); empty for a good one.
QString attributeNameProblem(const QString &name);

// Duplicate: the copy of a shape 10 pixels right and down, the move made smaller on an axis
// where the copy would leave the picture (none where the shape does not fit it). The copy keeps
// the link, the alternative text, the title and the target, not the other attributes (an id
// must stay unique), and is a shape drawn here.
constexpr int duplicateStep = 10;
QPoint duplicateOffset(const Shape &shape, const QSize &picture);
Shape duplicateOf(const Shape &shape, const QSize &picture);
// Where a duplicate of a shape of the kind goes in the list: after the last shape of its kind.
int duplicatePlace(const ShapeStore &store, ShapeKind kind);

// Handles: the corners of a rectangle in rectCorners' order, the point (x+r, y) of a circle,
// every placed point of a polygon.
QList<QPoint> handlesOf(const Shape &shape);
// The finished shapes with x scaled by sx and y by sy (a radius by the smaller, so a circle
// stays inside what was drawn), each coordinate rounded to the nearest integer, a half to the
// even one, and kept within 16 bits.
ShapeStore scaledStore(const ShapeStore &store, double sx, double sy);

// The shape moved by whole pixels; the move stops where a coordinate would leave 16 bits.
Shape movedBy(const Shape &shape, int dx, int dy);
// The shape with one handle dragged to the point: the corner of a rectangle (its neighbours
// keep their other coordinate), the radius of a circle, one point of a polygon.
Shape withHandleAt(const Shape &shape, int handle, const QPoint &point);

} // namespace modMisc
