#pragma once

// The shape store of the editor and the plain functions around it: distances, the map text,
// the drawing of the outlines and the window size for a picture. Nothing here touches a window.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

class QImage;
class QPainter;
class QPoint;
class QRect;
class QRegion;
class QSize;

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

// kind: 0 empty, 1 rectangle, 2 circle, 3 polygon (the numbers of the tools).
struct ShapeEntry
{
    int kind = 0;
    QString link;
    QString alt;        // alternative text; empty writes no alt attribute
    int source = -1;    // the id of the page's area it was read from; -1 for a shape drawn here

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
    int kind = 0;
    RectShape rect;
    CircleShape circle;
    PolyShape poly{};
    QString link;
    QString alt;
    int source = -1;    // as in ShapeEntry; replaceShape keeps the entry's own

    bool operator==(const Shape &) const = default;
};

// A finished area as a page's map gives it: kind 1 rectangle (x1,y1,x2,y2), 2 circle (x,y,r) or
// 3 polygon (x,y of each point, 1 to 40 points); an empty link is a no-link area.
struct MapArea
{
    int kind = 0;
    QList<int> coords;
    QString link;
    QString alt;
};

namespace modMisc {

// The larger of |x1-x2| and |y1-y2|; a distance past the 16-bit range gives 32767.
qint16 maxDistance(qint16 x1, qint16 y1, qint16 x2, qint16 y2);

// True when both |x-px| and |y-py| are at most tolerance.
bool isNear(qint16 tolerance, qint16 x, qint16 y, qint16 px, qint16 py);

// A mouse coordinate as stored: nearest integer, ties to even, held within 16 bits.
qint16 toCoordinate(double value);

// True when the command line names a picture to open at start: it ends in ".jpg" or ".gif",
// in any letter case.
bool namesPicture(const QString &commandLine);

// The outer window size, in pixels, for a picture of the given pixel size: width W / 1.45 and
// height H in 1/1440 inch, where W and H are the picture's size in hundredths of a millimetre.
QSize outerWindowSize(const QSize &picture, double dpi);

// Finished shapes by their place in the shape list (0 to shapeCount-1). The slots of a kind stay
// in list order: putting a shape in or taking one out moves the later slots of its kind, and
// the slot after the finished ones (a polygon in progress) moves with them.
Shape shapeAt(const ShapeStore &store, int index);
// False, with the store unchanged, when the list or the shape's kind is full.
bool insertShape(ShapeStore &store, int index, const Shape &shape);
void removeShape(ShapeStore &store, int index);
// The shape at index becomes the given one, of the same kind.
void replaceShape(ShapeStore &store, int index, const Shape &shape);
// The slot of its kind that the entry at index describes.
int kindSlot(const ShapeStore &store, int index);

// Appends the areas in order as finished shapes; areas with the wrong number of coordinates,
// coordinates outside 16 bits, or no room left in the store are left out. Returns how many
// were taken.
int appendAreas(ShapeStore &store, const QList<MapArea> &areas);

// Selecting and changing finished shapes. Handles: the corners (x1,y1), (x2,y1), (x2,y2),
// (x1,y2) of a rectangle, the point (x+r, y) of a circle, every placed point of a polygon.
QList<QPoint> handlesOf(const Shape &shape);
// The handle within tolerance of the point on both axes (the last one drawn, which lies on
// top), or -1.
int handleAt(const Shape &shape, const QPoint &point, int tolerance);
// The shape a click at the point picks: the first in the list that holds the point, as a
// browser follows it, else the first whose outline lies within tolerance (none when it is
// negative); -1 for none.
int shapeAtPoint(const ShapeStore &store, const QPoint &point, int tolerance);
// The shape moved by whole pixels; the move stops where a coordinate would leave 16 bits.
Shape movedBy(const Shape &shape, int dx, int dy);
// The shape with one handle dragged to the point: the corner of a rectangle (its neighbours
// keep their other coordinate), the radius of a circle, one point of a polygon.
Shape withHandleAt(const Shape &shape, int handle, const QPoint &point);
// Every pixel that the shape's outline, its selection and its handles may cover.
QRegion shapeRegion(const Shape &shape);
// Draws the selection of the shape with the painter, in picture coordinates: its outline in
// black on a white edge and its handles as white squares framed in black, which stand out on
// any picture.
void drawSelection(QPainter &painter, const Shape &shape);

// The client-side image map of the finished shapes, lines joined by CR LF, no line end at the end.
QString mapMarkup(const ShapeStore &store, const QString &mapName);

// Where the shapes still being drawn lie (the rectangle or circle being dragged, the open polygon
// with its rubber band): every pixel their outlines cover is inside. Only these shapes change
// between two mouse events.
QRegion liveRegion(const ShapeStore &store);

// Inverts the pixels under the outline of every visible shape of the store, the ones in progress
// included, drawn 2 pixels wide. The image (32 bits a pixel) holds the part of the picture whose
// top left corner is origin; pixels covered by two outlines return to their colour.
void drawShapes(QImage &image, const QPoint &origin, const ShapeStore &store);

} // namespace modMisc
