// The shape store's operations: shapes by their place in the list, put in, taken out, changed,
// moved and reshaped, with the slots of each kind kept in list order.

#include "shapestore.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace modMisc {

namespace {

// Held as int, not qint16, so that std::clamp, std::min and std::max get arguments of one type and
// the sums near the limits are worked out in int.
constexpr int int16Min = std::numeric_limits<qint16>::min();
constexpr int int16Max = std::numeric_limits<qint16>::max();

// Returns a reference, so insertShape and removeShape change the store's own count through it. Any
// kind other than rectangle or circle ends at polyCount, which is why insertShape turns None away
// before calling.
qint16 &countOf(ShapeStore &store, ShapeKind kind)
{
    return kind == ShapeKind::Rectangle ? store.rectCount
        : kind == ShapeKind::Circle     ? store.circleCount
                                        : store.polyCount;
}

int slotsOf(ShapeKind kind)
{
    return kind == ShapeKind::Rectangle ? rectSlots : kind == ShapeKind::Circle ? circleSlots : polySlots;
}

// Makes room at slot; the slot after the count (a shape in progress) moves up with the rest
// while the array has room for it.
template <typename Array>
void openSlot(Array &cells, int slot, int count)
{
    // The last cell that can move up one place and still land inside the array. With 3 rectangles
    // and slot 1, cells 1 to 3 go to 2 to 4. With 100 in 101 cells, cell 99 goes to 100 and what
    // lay in 100 is overwritten.
    const int last = std::min(count, int(cells.size()) - 2);
    // When slot lies past the last movable cell there is nothing to shift. The ranges overlap with
    // the target above the source, so the copy has to run from the back. The cell at slot keeps
    // stale contents until the caller writes it.
    if (last >= slot)
        std::move_backward(cells.begin() + slot, cells.begin() + last + 1, cells.begin() + last + 2);
}

// Closes the gap at slot by moving cells slot+1 to count down one place. The count is the one
// before the removal, so a polygon in progress at cell count comes down to count-1, where the
// lowered count will look for it. With count 3 and slot 1, cells 2 and 3 go to 1 and 2, and cell 3
// is cleared.
template <typename Array>
void closeSlot(Array &cells, int slot, int count)
{
    const int last = std::min(count, int(cells.size()) - 1);
    std::move(cells.begin() + slot + 1, cells.begin() + last + 1, cells.begin() + slot);
    // The vacated cell goes back to its default state. The store's == compares unused cells too,
    // so leftovers would make two stores with the same shapes differ.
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
    shape.title = entry.title;
    shape.target = entry.target;
    shape.attributes = entry.attributes;
    // The entry's kind picks the array that slot refers to; the geometry members of the other
    // kinds keep their defaults.
    if (entry.kind == ShapeKind::Rectangle)
        shape.rect = store.rects[size_t(slot)];
    else if (entry.kind == ShapeKind::Circle)
        shape.circle = store.circles[size_t(slot)];
    else if (entry.kind == ShapeKind::Polygon)
        shape.poly = store.polys[size_t(slot)];
    return shape;
}

bool fitsInt16(int value)
{
    return value >= int16Min && value <= int16Max;
}

qint16 clampedCoordinate(int value)
{
    return qint16(std::clamp(value, int16Min, int16Max));
}

// The largest move towards (dx, dy) that keeps every value within 16 bits.
int limitedMove(int delta, int low, int high)
{
    // Expects low <= high, both within 16 bits, so the bounds enclose 0 and are in order for
    // std::clamp. With high 32760, a move of 20 becomes 7.
    return std::clamp(delta, int16Min - low, int16Max - high);
}

// Callers start with low at the maximum and high at the minimum, so the first value sets both. If
// low is still above high afterwards, no value was seen.
void growRange(int value, int &low, int &high)
{
    low = std::min(low, value);
    high = std::max(high, value);
}

// The slot of its kind that the entry at index describes.
int kindSlot(const ShapeStore &store, int index)
{
    // An entry stores no slot number: its slot is the number of entries of its kind before it. In
    // a list of rectangle, circle, rectangle, the entry at 2 has rectangle slot 1. This holds as
    // long as slots and list are changed together, as insertShape and removeShape do.
    const ShapeKind kind = store.shapes[size_t(index)].kind;
    int slot = 0;
    for (int i = 0; i < index; ++i) {
        if (store.shapes[size_t(i)].kind == kind)
            ++slot;
    }
    return slot;
}

// Counts up to the first unused point, so the placed points must lie without a gap from cell 0.
// The result is also the cell of the point after them, or pointSlots when all cells are used.
int placedPoints(const PolyShape &points)
{
    int n = 0;
    while (n < pointSlots && points[size_t(n)].used)
        ++n;
    return n;
}

} // namespace

// The index is not checked here; it must be from 0 to shapeCount-1.
Shape shapeAt(const ShapeStore &store, int index)
{
    return shapeInSlot(store, index, kindSlot(store, index));
}

QList<Shape> allShapes(const ShapeStore &store)
{
    QList<Shape> all;
    all.reserve(store.shapeCount);
    // One running slot number for each kind value replaces a kindSlot search for each shape, so
    // the list is walked once. Rectangle, circle, rectangle get slots 0, 0 and 1.
    int next[4] = {0, 0, 0, 0};
    for (int i = 0; i < store.shapeCount; ++i) {
        // The kind is used as an array index, so it is held to the four cells of next.
        const int kind = std::clamp(int(store.shapes[size_t(i)].kind), 0, 3);
        all.append(shapeInSlot(store, i, next[kind]++));
    }
    return all;
}

// The entry keeps its kind and source, and no slot moves. The entry's kind decides which geometry
// is copied and shape.kind is not read, so a shape of another kind would bring in a geometry
// member it never filled.
void replaceShape(ShapeStore &store, int index, const Shape &shape)
{
    ShapeEntry &entry = store.shapes[size_t(index)];
    entry.link = shape.link;
    entry.alt = shape.alt;
    entry.title = shape.title;
    entry.target = shape.target;
    entry.attributes = shape.attributes;
    const size_t slot = size_t(kindSlot(store, index));
    if (entry.kind == ShapeKind::Rectangle)
        store.rects[slot] = shape.rect;
    else if (entry.kind == ShapeKind::Circle)
        store.circles[slot] = shape.circle;
    else if (entry.kind == ShapeKind::Polygon)
        store.polys[slot] = shape.poly;
}

bool insertShape(ShapeStore &store, int index, const Shape &shape)
{
    // An index equal to shapeCount is allowed and appends.
    if (shape.kind == ShapeKind::None || int(shape.kind) > 3 || index < 0 || index > store.shapeCount)
        return false;
    qint16 &count = countOf(store, shape.kind);
    // An open polygon holds its place in the list and among the polygons.
    const int pending = store.polyOpen ? 1 : 0;
    // Both limits are tested before the first write, so a refusal leaves the store as it was. With
    // 100 polygons finished and one open, a further polygon is refused (100 + 1 >= 101), while a
    // rectangle needs only its own slot and a place in the list.
    if (store.shapeCount + pending >= shapeSlots
        || count + (shape.kind == ShapeKind::Polygon ? pending : 0) >= slotsOf(shape.kind))
        return false;
    // Counts the shapes of this kind before index, since the entry now at index may be of another
    // kind or not exist. Inserting a rectangle at 1 into rectangle, polygon, rectangle gives slot
    // 1, and the later rectangle moves to slot 2.
    int slot = 0;
    for (int i = 0; i < index; ++i) {
        if (store.shapes[size_t(i)].kind == shape.kind)
            ++slot;
    }
    if (shape.kind == ShapeKind::Rectangle) {
        openSlot(store.rects, slot, count);
        store.rects[size_t(slot)] = shape.rect;
    } else if (shape.kind == ShapeKind::Circle) {
        openSlot(store.circles, slot, count);
        store.circles[size_t(slot)] = shape.circle;
    } else {
        // An open polygon sits at cell polyCount. It moves up with the finished ones here, and the
        // raised count then points at it again.
        openSlot(store.polys, slot, count);
        store.polys[size_t(slot)] = shape.poly;
    }
    // Raised after openSlot, which needs the old count to know how far the cells reach; shapeCount
    // below follows the same order.
    ++count;
    openSlot(store.shapes, index, store.shapeCount);
    store.shapes[size_t(index)] = ShapeEntry{shape.kind, shape.link, shape.alt, shape.source, shape.title,
                                                shape.target, shape.attributes};
    ++store.shapeCount;
    return true;
}

void removeShape(ShapeStore &store, int index)
{
    if (index < 0 || index >= store.shapeCount)
        return;
    // Kind and slot are read while the entry is still in the list; once the list closes up, index
    // stands for the next shape.
    const ShapeKind kind = store.shapes[size_t(index)].kind;
    const int slot = kindSlot(store, index);
    qint16 &count = countOf(store, kind);
    if (kind == ShapeKind::Rectangle)
        closeSlot(store.rects, slot, count);
    else if (kind == ShapeKind::Circle)
        closeSlot(store.circles, slot, count);
    else
        closeSlot(store.polys, slot, count);
    // Lowered after closeSlot, which works with the count before the removal.
    --count;
    // Here the last cell to move is the last finished entry, at shapeCount-1, and that cell is
    // then cleared.
    closeSlot(store.shapes, index, store.shapeCount - 1);
    --store.shapeCount;
}

int appendAreas(ShapeStore &store, const QList<MapArea> &areas)
{
    int taken = 0;
    for (const MapArea &area : areas) {
        const QList<int> &c = area.coords;
        // Checked before the casts to qint16 below, which would otherwise change a value such as
        // 40000 without notice.
        if (!std::all_of(c.begin(), c.end(), fitsInt16))
            continue;
        Shape shape;
        shape.kind = area.kind;
        shape.link = area.link;
        shape.alt = area.alt;
        shape.title = area.title;
        shape.target = area.target;
        shape.attributes = area.attributes;
        // The kind and the number of coordinates must agree. An area that matches none of the
        // branches is skipped, and the loop goes on with the next.
        if (area.kind == ShapeKind::Rectangle && c.size() == 4) {
            shape.rect = RectShape{qint16(c[0]), qint16(c[1]), qint16(c[2]), qint16(c[3]), true};
        } else if (area.kind == ShapeKind::Circle && c.size() == 3 && c[2] >= 0) {
            shape.circle = CircleShape{qint16(c[0]), qint16(c[1]), qint16(c[2]), true};
        } else if (area.kind == ShapeKind::Polygon && !c.isEmpty() && c.size() % 2 == 0
                   && c.size() <= 2 * (pointSlots - 1)) {
            // At most 40 points get this far, so the closing point at cell points is at most cell
            // 40, the last of the 41.
            const int points = int(c.size()) / 2;
            for (int j = 0; j < points; ++j)
                shape.poly[size_t(j)] = PolyPoint{qint16(c[2 * j]), qint16(c[2 * j + 1]), true};
            // The outline runs through the point after the placed ones: at the first point it
            // closes the polygon as the map does.
            shape.poly[size_t(points)] = PolyPoint{qint16(c[0]), qint16(c[1]), false};
        } else {
            continue;
        }
        // A refusal does not end the loop: when one kind is full, a later area of another kind may
        // still find room.
        if (insertShape(store, store.shapeCount, shape))
            ++taken;
    }
    return taken;
}

QList<int> coordsOf(const Shape &shape)
{
    switch (shape.kind) {
    case ShapeKind::Rectangle:
        return {shape.rect.x1, shape.rect.y1, shape.rect.x2, shape.rect.y2};
    case ShapeKind::Circle:
        return {shape.circle.x, shape.circle.y, shape.circle.r};
    case ShapeKind::Polygon: {
        QList<int> coords;
        // mapPolygon stops at the first unused point, so the closing or rubber-band point is not
        // among the numbers.
        for (const QPoint &point : mapPolygon(shape.poly))
            coords << point.x() << point.y();
        return coords;
    }
    default:
        return {};
    }
}

QString coordsText(const Shape &shape)
{
    QString text;
    for (int n : coordsOf(shape)) {
        // The text is empty just before the first number, so commas come between numbers and not
        // at the ends.
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += QString::number(n);
    }
    return text;
}

CoordsRead readCoords(ShapeKind kind, const QString &text)
{
    CoordsRead read;
    // Empty fields are kept, so "1,,2" and a comma at either end are reported as a missing number.
    // An empty text gives one empty field and fails the same way, so the counts below start from
    // at least one number.
    const QStringList fields = text.split(QLatin1Char(','));
    for (const QString &field : fields) {
        const QString number = field.trimmed();
        // Stricter than toInt: ASCII digits with an optional minus in front, so "+5", "1.5" and a
        // lone "-" are refused.
        bool digits = !number.isEmpty();
        for (qsizetype i = 0; i < number.size(); ++i) {
            const QChar c = number.at(i);
            if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !(i == 0 && c == QLatin1Char('-') && number.size() > 1))
                digits = false;
        }
        if (!digits) {
            read.problem = number.isEmpty() ? QStringLiteral("A number is missing between two commas, or at an end.")
                                            : QLatin1Char('"') + number + QStringLiteral("\" is not a whole number.");
            read.coords.clear();
            return read;
        }
        bool ok = false;
        const int value = number.toInt(&ok);
        // Covers two cases with one message: a number too large for int, where ok is false, and
        // one that fits int but not 16 bits, such as 40000.
        if (!ok || !fitsInt16(value)) {
            read.problem = number + QStringLiteral(" is past the coordinates' range, -32768 to 32767.");
            read.coords.clear();
            return read;
        }
        read.coords.append(value);
    }
    // The checks run in order: the radius is looked at after the count is known to be 3, so
    // coords[2] exists. The limits named in the messages are written out as text and must be
    // changed along with pointSlots.
    const qsizetype count = read.coords.size();
    if (kind == ShapeKind::Rectangle && count != 4)
        read.problem = QStringLiteral("A rectangle takes 4 numbers, x1,y1,x2,y2; these are ") + QString::number(count)
            + QLatin1Char('.');
    else if (kind == ShapeKind::Circle && count != 3)
        read.problem = QStringLiteral("A circle takes 3 numbers, x,y,r; these are ") + QString::number(count)
            + QLatin1Char('.');
    else if (kind == ShapeKind::Circle && read.coords[2] < 0)
        read.problem = QStringLiteral("The radius cannot be under 0.");
    else if (kind == ShapeKind::Polygon && (count % 2 != 0 || count > 2 * (pointSlots - 1)))
        read.problem = QStringLiteral("A polygon takes a pair of numbers, x,y, for each of 1 to 40 points; these are ")
            + QString::number(count) + QLatin1Char('.');
    // A problem and coordinates are never returned together, so a caller can test either one.
    if (!read.problem.isEmpty())
        read.coords.clear();
    return read;
}

Shape withCoords(const Shape &shape, const QList<int> &c)
{
    // If the count does not suit the kind, this copy is returned unchanged. The values are cast to
    // qint16 without a check, so they must already be within range, as those from readCoords are.
    Shape changed = shape;
    if (shape.kind == ShapeKind::Rectangle && c.size() == 4) {
        changed.rect = RectShape{qint16(c[0]), qint16(c[1]), qint16(c[2]), qint16(c[3]), shape.rect.visible};
    } else if (shape.kind == ShapeKind::Circle && c.size() == 3) {
        changed.circle = CircleShape{qint16(c[0]), qint16(c[1]), qint16(c[2]), shape.circle.visible};
    } else if (shape.kind == ShapeKind::Polygon && !c.isEmpty() && c.size() % 2 == 0
               && c.size() <= 2 * (pointSlots - 1)) {
        // Points that stay where they were keep the polygon as it was, the point after them too.
        if (c == coordsOf(shape))
            return changed;
        // Starts from blank points, so that going from 5 points to 3 leaves none of the old ones
        // behind the closing point.
        changed.poly = PolyShape{};
        const int points = int(c.size()) / 2;
        for (int j = 0; j < points; ++j)
            changed.poly[size_t(j)] = PolyPoint{qint16(c[2 * j]), qint16(c[2 * j + 1]), true};
        changed.poly[size_t(points)] = PolyPoint{qint16(c[0]), qint16(c[1]), false};
    }
    return changed;
}

QString roomProblem(const ShapeStore &store, ShapeKind kind)
{
    // An open polygon already holds a place in the shape list and among the polygons.
    const int waiting = store.polyOpen ? 1 : 0;
    // These tests mirror the ones in insertShape and must change with them. The full list is
    // reported before a full kind, and the numbers in the messages repeat shapeSlots and the slot
    // constants by hand.
    if (store.shapeCount + waiting >= shapeSlots)
        return QStringLiteral("No more shapes: a map holds at most 301 shapes.");
    if (kind == ShapeKind::Rectangle && store.rectCount >= rectSlots)
        return QStringLiteral("No more rectangles: a picture holds at most 101 rectangles.");
    if (kind == ShapeKind::Circle && store.circleCount >= circleSlots)
        return QStringLiteral("No more circles: a picture holds at most 101 circles.");
    if (kind == ShapeKind::Polygon && store.polyCount + waiting >= polySlots)
        return QStringLiteral("No more polygons: a picture holds at most 101 polygons.");
    return QString();
}

QString attributeNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("An attribute needs a name.");
    for (const QChar c : name) {
        if (c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('=')
            || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('/') || c == QLatin1Char('`')
            || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QLatin1Char('"') + name
                + QStringLiteral("\" cannot be an attribute's name: it holds a blank, a quote, =, <, >, / or `.");
    }
    // HTML attribute names do not depend on case, so "HREF" is refused just like "href".
    const QString lower = name.toLower();
    for (const char *own : {"shape", "coords", "href", "nohref", "alt", "title", "target"}) {
        if (lower == QLatin1String(own))
            return QLatin1Char('"') + name + QStringLiteral("\" has a field of its own above.");
    }
    return QString();
}

namespace {

// The smallest and largest x and y the shape reaches.
QRect reach(const Shape &shape)
{
    // A circle's coordinates are a centre and a radius, not pairs of points, so its extent is
    // worked out apart from the pairwise loop below.
    if (shape.kind == ShapeKind::Circle) {
        const CircleShape &c = shape.circle;
        return QRect(QPoint(c.x - c.r, c.y - c.r), QPoint(c.x + c.r, c.y + c.r));
    }
    const QList<int> c = coordsOf(shape);
    if (c.isEmpty())
        return QRect();
    // Rectangles and polygons give whole x,y pairs, so a list that is not empty has c[1]. Taking
    // the minimum and maximum also copes with rectangles dragged right to left or upwards.
    int left = c[0], right = c[0], top = c[1], bottom = c[1];
    for (qsizetype i = 0; i + 1 < c.size(); i += 2) {
        left = std::min(left, c[i]);
        right = std::max(right, c[i]);
        top = std::min(top, c[i + 1]);
        bottom = std::max(bottom, c[i + 1]);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The step on one axis, made smaller where the shape would leave the room from 0 to size.
int stepWithin(int low, int high, int size)
{
    // The moves that keep low at 0 or more and high at size or less. With low 50, high 110 and
    // size 115 the step of 10 becomes 5; with high 120 it becomes -5, back into the picture. If
    // the shape is wider than the room, least exceeds most, which std::clamp does not allow, so
    // the step is 0.
    const int least = -low, most = size - high;
    if (least > most)
        return 0;
    return std::clamp(duplicateStep, least, most);
}

} // namespace

QPoint duplicateOffset(const Shape &shape, const QSize &picture)
{
    const QRect r = reach(shape);
    // A null rectangle means no coordinates at all. A shape of a single point has width and height
    // 1 in QRect's terms, so it still gets its offset.
    if (r.isNull())
        return QPoint();
    return QPoint(stepWithin(r.left(), r.right(), picture.width()), stepWithin(r.top(), r.bottom(), picture.height()));
}

Shape duplicateOf(const Shape &shape, const QSize &picture)
{
    const QPoint offset = duplicateOffset(shape, picture);
    Shape copy = movedBy(shape, offset.x(), offset.y());
    copy.attributes.clear();
    copy.source = -1;
    return copy;
}

int duplicatePlace(const ShapeStore &store, ShapeKind kind)
{
    // With no shape of the kind in the list, the copy goes to the end. For rectangles in
    // rectangle, circle, rectangle, polygon the place is 3: the copy takes the next rectangle slot
    // and the finished rectangles keep theirs.
    int place = store.shapeCount;
    for (int i = 0; i < store.shapeCount; ++i) {
        if (store.shapes[size_t(i)].kind == kind)
            place = i + 1;
    }
    return place;
}

QPolygon mapPolygon(const PolyShape &points)
{
    QPolygon polygon;
    for (int j = 0, n = placedPoints(points); j < n; ++j)
        polygon << QPoint(points[size_t(j)].x, points[size_t(j)].y);
    return polygon;
}

// The order is a contract with withHandleAt, whose handle numbers 0 to 3 are positions in this
// list. Corners are not sorted, so corner 0 need not be the top left one.
QPolygon rectCorners(const RectShape &r)
{
    return QPolygon({QPoint(r.x1, r.y1), QPoint(r.x2, r.y1), QPoint(r.x2, r.y2), QPoint(r.x1, r.y2)});
}

// The position of a point in the result is the handle number that withHandleAt takes.
QList<QPoint> handlesOf(const Shape &shape)
{
    switch (shape.kind) {
    case ShapeKind::Rectangle:
        return rectCorners(shape.rect).toList();
    case ShapeKind::Circle:
        return {QPoint(shape.circle.x + shape.circle.r, shape.circle.y)};
    case ShapeKind::Polygon:
        return mapPolygon(shape.poly).toList();
    default:
        return {};
    }
}

ShapeStore scaledStore(const ShapeStore &store, double sx, double sy)
{
    // Rounds 2.5 to 2 and 3.5 to 4. The limits are applied while the value is still a double,
    // because converting one outside the target's range is undefined in C++.
    auto scaled = [](qint16 value, double by) {
        const double v = std::nearbyint(value * by);   // the default rounding: a half to even
        return qint16(std::clamp(v, -32768.0, 32767.0));
    };
    // Works on a full copy, so entries, links and counts carry over, and the loops below touch no
    // slot at or past its kind's count.
    ShapeStore out = store;
    for (int i = 0; i < store.rectCount && i < rectSlots; ++i) {
        RectShape &r = out.rects[size_t(i)];
        r.x1 = scaled(r.x1, sx);
        r.y1 = scaled(r.y1, sy);
        r.x2 = scaled(r.x2, sx);
        r.y2 = scaled(r.y2, sy);
    }
    for (int i = 0; i < store.circleCount && i < circleSlots; ++i) {
        CircleShape &c = out.circles[size_t(i)];
        c.x = scaled(c.x, sx);
        c.y = scaled(c.y, sy);
        c.r = scaled(c.r, std::min(sx, sy));
    }
    for (int i = 0; i < store.polyCount && i < polySlots; ++i) {
        for (PolyPoint &point : out.polys[size_t(i)]) {
            if (!point.used)
                break;
            point.x = scaled(point.x, sx);
            point.y = scaled(point.y, sy);
        }
    }
    return out;
}

Shape movedBy(const Shape &shape, int dx, int dy)
{
    Shape moved = shape;
    // The range starts inside out, to be filled by growRange.
    int lowX = int16Max, highX = int16Min, lowY = int16Max, highY = int16Min;
    if (shape.kind == ShapeKind::Rectangle) {
        for (int x : {shape.rect.x1, shape.rect.x2})
            growRange(x, lowX, highX);
        for (int y : {shape.rect.y1, shape.rect.y2})
            growRange(y, lowY, highY);
    } else if (shape.kind == ShapeKind::Circle) {
        // The centre alone is limited, as the radius does not change; the rim may reach past 16
        // bits.
        growRange(shape.circle.x, lowX, highX);
        growRange(shape.circle.y, lowY, highY);
    } else if (shape.kind == ShapeKind::Polygon) {
        // The point after the placed ones goes along, as the outline runs through it.
        for (int j = 0, n = std::min(placedPoints(shape.poly) + 1, pointSlots); j < n; ++j) {
            growRange(shape.poly[size_t(j)].x, lowX, highX);
            growRange(shape.poly[size_t(j)].y, lowY, highY);
        }
    }
    // No branch above matched, so the shape has no coordinates to move. The final else below can
    // therefore take it for a polygon.
    if (lowX > highX)
        return moved;
    // One limit for the whole shape, so it stops as a piece and keeps its form: with x from 32700
    // to 32760 and dx 20, both sides move by 7. The casts below then lose nothing.
    dx = limitedMove(dx, lowX, highX);
    dy = limitedMove(dy, lowY, highY);
    if (shape.kind == ShapeKind::Rectangle) {
        moved.rect.x1 = qint16(shape.rect.x1 + dx);
        moved.rect.x2 = qint16(shape.rect.x2 + dx);
        moved.rect.y1 = qint16(shape.rect.y1 + dy);
        moved.rect.y2 = qint16(shape.rect.y2 + dy);
    } else if (shape.kind == ShapeKind::Circle) {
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
    // The mouse may be far outside the picture, so the point is brought into 16 bits before
    // anything is worked out from it.
    const qint16 x = clampedCoordinate(point.x());
    const qint16 y = clampedCoordinate(point.y());
    if (shape.kind == ShapeKind::Rectangle) {
        // Handle 0 is (x1,y1), 1 is (x2,y1), 2 is (x2,y2) and 3 is (x1,y2). Dragging handle 1 sets
        // x2 and y1, so corners 0 and 2 each follow on one axis. A corner dragged past its
        // opposite is not swapped, so its number stays valid during the drag.
        RectShape &r = changed.rect;
        (handle == 0 || handle == 3 ? r.x1 : r.x2) = x;
        (handle == 0 || handle == 1 ? r.y1 : r.y2) = y;
    } else if (shape.kind == ShapeKind::Circle) {
        // The handle number plays no part for a circle. With the centre at (10,10) and the point
        // at (13,14) the radius becomes 5. Between far corners of the 16-bit range the distance
        // can exceed 32767, hence the cap before the cast.
        const double distance = std::hypot(double(x) - shape.circle.x, double(y) - shape.circle.y);
        changed.circle.r = qint16(std::min(std::nearbyint(distance), double(int16Max)));
    } else if (shape.kind == ShapeKind::Polygon && handle >= 0 && handle < placedPoints(shape.poly)) {
        PolyShape &points = changed.poly;
        points[size_t(handle)].x = x;
        points[size_t(handle)].y = y;
        // The outline runs through the point after the placed ones; at the first point it
        // closes the polygon as the map does.
        const int after = placedPoints(points);
        // With all cells used there is none left for a closing point.
        if (after < pointSlots)
            points[size_t(after)] = PolyPoint{points[0].x, points[0].y, false};
    }
    return changed;
}

} // namespace modMisc
