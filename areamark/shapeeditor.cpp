// The shape editor: drawing with the rectangle, circle and polygon tools; selecting, dragging,
// reshaping and nudging with the select tool; the history of changes.

#include "shapeeditor.h"

#include "hittest.h"
#include "modmisc.h"
#include "outlines.h"

#include <QUndoCommand>

#include <algorithm>
#include <utility>

namespace {


// Supplies the noun of a step's text, as in "Move Circle". Kinds other than rectangle and circle
// come out as Polygon.
QString kindName(ShapeKind kind)
{
    switch (kind) {
    case ShapeKind::Rectangle:
        return QStringLiteral("Rectangle");
    case ShapeKind::Circle:
        return QStringLiteral("Circle");
    default:
        return QStringLiteral("Polygon");
    }
}

} // namespace

// One step of the history. A step made by the mouse is already in the store when it is
// pushed, so its first redo has nothing left to do. Moves by the arrow keys that follow each
// other on one shape are one step, as a key held down gives dozens of them.
class ShapeEditor::Step : public QUndoCommand
{
public:
    // A missing before means the step adds the shape, a missing after means it removes it, and
    // with both present it replaces one by the other; applyChange reads the pair the same way. The
    // index is a place in the shape list as it stands when the step runs, so steps must be undone
    // and redone in stack order.
    Step(ShapeEditor &editor, const QString &text, int index, const std::optional<Shape> &before,
         const std::optional<Shape> &after, bool done, bool nudge)
        : QUndoCommand(text), editor(editor), index(index), before(before), after(after), skipRedo(done),
          nudge(nudge)
    {
    }

    // QUndoStack offers a step for merging when its id equals that of the step before it, and -1
    // rules merging out. As 1 is given by nudges alone, the cast in mergeWith holds.
    int id() const override { return nudge ? 1 : -1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const Step *>(other);
        if (next->index != index)
            return false;
        after = next->after;
        // One nudge right and one left bring the shape back to before; the stack then drops the
        // merged step, so no undo is left that changes nothing.
        setObsolete(after == before);
        return true;
    }

    void undo() override { editor.applyChange(index, after, before); }
    void redo() override
    {
        // QUndoStack::push calls redo at once. For a shape just drawn, running applyChange there
        // would insert it a second time. Later redos, after an undo, do the full work.
        if (skipRedo)
            skipRedo = false;
        else
            editor.applyChange(index, before, after);
    }

private:
    ShapeEditor &editor;
    int index;
    std::optional<Shape> before;
    std::optional<Shape> after;
    bool skipRedo;
    bool nudge;
};

// A shape moved to another place of the list: where areas overlap, the first one wins.
class ShapeEditor::Reorder : public QUndoCommand
{
public:
    Reorder(ShapeEditor &editor, const QString &text, int from, int to)
        : QUndoCommand(text), editor(editor), from(from), to(to)
    {
    }

    // The places swap roles: a shape moved from 1 to 2 is taken out of 2 and put in again at 1.
    void undo() override { editor.applyMove(to, from); }
    void redo() override { editor.applyMove(from, to); }

private:
    ShapeEditor &editor;
    int from;
    int to;
};

ShapeEditor::Change ShapeEditor::take()
{
    // The helpers gather their effects in pending, and the input handlers end here. Emptying it
    // with the same call keeps one input's repaint region or refusal from showing up again in the
    // next Change.
    return std::exchange(pending, Change{});
}

std::optional<Shape> ShapeEditor::selectedShape() const
{
    // Covers -1 for no selection as well as an index past the end, so callers can test the
    // optional instead of the range.
    if (selection < 0 || selection >= shapes.shapeCount)
        return std::nullopt;
    return modMisc::shapeAt(shapes, selection);
}

void ShapeEditor::redrawShapes()
{
    // The picture area paints the picture and every shape of the store over it. Between two
    // emptyings of the store only the shapes in progress change, so only their old and new
    // places need painting.
    const QRegion live = modMisc::liveRegion(shapes);
    // Both regions are needed: the old one wipes the shape where it was, the new one shows it
    // where it is now.
    pending.repaint += live + lastLive;
    lastLive = live;
}

bool ShapeEditor::roomFor(ShapeKind kind)
{
    // An open polygon already holds a place in the shape list.
    const int waiting = kind != ShapeKind::Polygon && shapes.polyOpen ? 1 : 0;
    QString full;
    // With one entry free and a polygon open, shapeCount + 1 reaches shapeSlots, so a rectangle is
    // refused and the polygon keeps its place. The total is tested before the limits by kind, so
    // its message wins when both are reached.
    if (shapes.shapeCount + waiting >= shapeSlots)
        full = QStringLiteral("No more shapes: a map holds at most 301 shapes.");
    else if (kind == ShapeKind::Rectangle && shapes.rectCount >= rectSlots)
        full = QStringLiteral("No more rectangles: a picture holds at most 101 rectangles.");
    else if (kind == ShapeKind::Circle && shapes.circleCount >= circleSlots)
        full = QStringLiteral("No more circles: a picture holds at most 101 circles.");
    else if (kind == ShapeKind::Polygon && shapes.polyCount >= polySlots)
        full = QStringLiteral("No more polygons: a picture holds at most 101 polygons.");
    // Stored even when empty, so a check that finds room also clears a refusal set earlier in the
    // same input.
    pending.refusal = full;
    return full.isEmpty();
}

ShapeEditor::Change ShapeEditor::press(int button, double x, double y)
{
    if (button != 1)
        return take();
    // A new press ends whatever the last one left behind: the flag of a double click whose release
    // never came, and a rectangle or circle still in progress.
    releaseAfterDblClick = false;
    dragKind = ShapeKind::None;
    keyDrag = false;
    const qint16 px = modMisc::toCoordinate(x);
    const qint16 py = modMisc::toCoordinate(y);
    // The keys go on from where the mouse was last pressed.
    if (pictureSize.isValid()) {
        // A press may land outside the picture, so the keyboard pointer is held to its pixels: x =
        // 250 in a picture 200 wide becomes 199. The shape drawn below takes px and py without
        // this limit.
        const QPoint at(std::clamp(int(px), 0, pictureSize.width() - 1), std::clamp(int(py), 0, pictureSize.height() - 1));
        pending.pointer = at != pointer;
        pointer = at;
    }
    if (current == Tool::Select) {
        selectDown(QPoint(px, py));
    } else if (current == Tool::Rectangle) {
        if (roomFor(ShapeKind::Rectangle)) {
            // Both corners start at the press, so a paint before the first move shows no stale corner.
            shapes.rects[size_t(shapes.rectCount)] = RectShape{px, py, px, py, true};
            // Set when there is room and not otherwise: after a refused press dragKind stays None,
            // and the move and release that follow leave the slot alone.
            dragKind = ShapeKind::Rectangle;
        }
    } else if (current == Tool::Circle) {
        if (roomFor(ShapeKind::Circle)) {
            // The slot at circleCount lies just past the finished circles. It becomes a finished
            // one when release raises the count.
            shapes.circles[size_t(shapes.circleCount)] = CircleShape{px, py, 0, true};
            dragKind = ShapeKind::Circle;
        }
    }
    return take();
}

ShapeEditor::Change ShapeEditor::move(int button, double x, double y)
{
    const qint16 px = modMisc::toCoordinate(x);
    const qint16 py = modMisc::toCoordinate(y);
    if (current == Tool::Select) {
        if (button == 1 && shapeDrag)
            dragTo(QPoint(px, py));
    } else if (button == 1 && current == Tool::Rectangle && dragKind == ShapeKind::Rectangle) {
        RectShape &r = shapes.rects[size_t(shapes.rectCount)];
        r.x2 = px;
        r.y2 = py;
        redrawShapes();
    } else if (button == 1 && current == Tool::Circle && dragKind == ShapeKind::Circle) {
        CircleShape &c = shapes.circles[size_t(shapes.circleCount)];
        c.r = modMisc::maxDistance(c.x, c.y, px, py);
        redrawShapes();
    } else if (shapes.polyOpen && current == Tool::Polygon && button != 1 && button != 2) {
        // pointIndex is the last point placed, and the slot after it holds the rubber band, the
        // loose end that follows the pointer. movePointer passes button 0 to get to this branch.
        PolyPoint &band = shapes.polys[size_t(shapes.polyCount)][size_t(shapes.pointIndex + 1)];
        band.x = px;
        band.y = py;
        redrawShapes();
    }
    return take();
}

ShapeEditor::Change ShapeEditor::release(int button, double x, double y)
{
    if (button != 1)
        return take();
    // A double click arrives as press, release, doubleClick, release. Without this test the last
    // release would go on to placePoint after the double click had closed the polygon.
    if (releaseAfterDblClick) {
        releaseAfterDblClick = false;
        return take();
    }
    // The kind must match the tool as well: if the tool was changed during the drag, the release
    // finishes neither a rectangle nor a circle.
    const ShapeKind started = dragKind;
    dragKind = ShapeKind::None;
    const qint16 px = modMisc::toCoordinate(x);
    const qint16 py = modMisc::toCoordinate(y);
    if (current == Tool::Select) {
        selectUp(QPoint(px, py));
    } else if (current == Tool::Rectangle && started == ShapeKind::Rectangle) {
        RectShape &r = shapes.rects[size_t(shapes.rectCount)];
        r.x2 = px;
        r.y2 = py;
        // The redraw comes before the count goes up, because afterwards rectCount names the next
        // slot and no longer the rectangle just drawn.
        redrawShapes();
        ++shapes.rectCount;
        finish(ShapeKind::Rectangle);
    } else if (current == Tool::Circle && started == ShapeKind::Circle) {
        CircleShape &c = shapes.circles[size_t(shapes.circleCount)];
        c.r = modMisc::maxDistance(c.x, c.y, px, py);
        redrawShapes();
        ++shapes.circleCount;
        finish(ShapeKind::Circle);
    } else if (current == Tool::Polygon) {
        // Polygon points are placed by the release, not the press; a press with this tool moves
        // the keyboard pointer and draws nothing.
        placePoint(px, py, true);
    }
    return take();
}

// Starts a polygon, closes it or adds a point. The mouse passes closeNear as true, so a click near
// the first point closes the outline; Space passes false and can place a point there, as Return
// does the closing.
void ShapeEditor::placePoint(qint16 px, qint16 py, bool closeNear)
{
    PolyShape &points = shapes.polys[size_t(shapes.polyCount)];
    if (!shapes.polyOpen) {
        if (!roomFor(ShapeKind::Polygon))
            return;
        // pointIndex is 0 here, since closing and abandoning a polygon both reset it. The second
        // slot is the rubber band, marked as not used until a point is placed in it.
        points[size_t(shapes.pointIndex)] = PolyPoint{px, py, true};
        points[size_t(shapes.pointIndex + 1)] = PolyPoint{px, py, false};
        shapes.polyOpen = true;
        pending.items = true;
        // With the mouse the first point shows with the first move; with the keys at once.
        redrawShapes();
    } else if (closeNear && modMisc::isNear(qint16(pickTolerance), px, py, points[0].x, points[0].y)) {
        closePolygon();
    } else if (shapes.pointIndex + 1 >= pointSlots - 1) {
        // A new point goes to pointIndex + 1 and the rubber band to pointIndex + 2, which must
        // still be inside the array. One slot is therefore kept back for the band, and the polygon
        // stays open to be closed.
        pending.refusal = QStringLiteral("No more points: a polygon holds at most 40 points.");
    } else {
        points[size_t(shapes.pointIndex + 1)] = PolyPoint{px, py, true};
        redrawShapes();
        ++shapes.pointIndex;
        // The new rubber-band point starts where the mouse is.
        points[size_t(shapes.pointIndex + 1)] = PolyPoint{px, py, false};
    }
}

ShapeEditor::Change ShapeEditor::doubleClick()
{
    // This call takes the place of the second press, so its release is still to come and must be
    // ignored.
    releaseAfterDblClick = true;
    if (current == Tool::Polygon && shapes.polyOpen)
        closePolygon();
    else if (current == Tool::Select && selection >= 0)
        pending.properties = true;
    return take();
}

void ShapeEditor::closePolygon()
{
    // The next polygon starts counting its points from 0 again.
    shapes.pointIndex = 0;
    redrawShapes();
    // polyCount now names the next slot while polyOpen stays true, so roomFor goes on reserving a
    // list entry for the closed polygon until addLink clears the flag.
    ++shapes.polyCount;
    // The polygon stays open until its link is given.
    finish(ShapeKind::Polygon);
}

void ShapeEditor::finish(ShapeKind kind)
{
    // With an entry free, the caller learns the kind through finished and answers with addLink.
    // The shape is not in the list until then.
    if (shapes.shapeCount < shapeSlots) {
        pending.finished = kind;
        return;
    }
    // No entry is left for its link: the shape is drawn, but never part of the map.
    if (kind == ShapeKind::Polygon) {
        // No addLink will follow, so the flag is cleared here; otherwise the next click would be
        // taken as a further point of this polygon.
        shapes.polyOpen = false;
        pending.items = true;
    }
}

ShapeEditor::Change ShapeEditor::addLink(ShapeKind kind, const QString &link, const QString &alt)
{
    if (shapes.shapeCount < shapeSlots) {
        // The coordinates already lie in the slot that release or closePolygon counted. The entry
        // adds the kind and the texts in list order.
        ShapeEntry &entry = shapes.shapes[size_t(shapes.shapeCount)];
        entry.kind = kind;
        entry.link = link;
        entry.alt = alt;
        ++shapes.shapeCount;
        const int index = shapes.shapeCount - 1;
        // The count is raised first so that shapeAt can read the new entry. The step is pushed as
        // done, because the shape is in the store already.
        push(QStringLiteral("Draw"), index, std::nullopt, modMisc::shapeAt(shapes, index), true);
    }
    if (kind == ShapeKind::Polygon) {
        shapes.polyOpen = false;
        pending.items = true;
    }
    return take();
}

ShapeEditor::Change ShapeEditor::chooseTool(Tool tool)
{
    if (tool != Tool::Select) {
        // The drag must be dropped before the selection goes, as dropDrag puts the shape back at
        // the selected index. An open polygon is left as it is when the tool changes.
        dropDrag();
        select(-1);
    }
    current = tool;
    return take();
}

void ShapeEditor::setPictureSize(const QSize &size)
{
    pictureSize = size;
    // The old position could lie outside a smaller picture.
    pointer = QPoint(0, 0);
}

void ShapeEditor::clear()
{
    // The tool, the pick tolerance and the picture size outlast the emptying; the rest belongs to
    // the old shapes. The history has to go with the store, since its steps name places in the old
    // list.
    shapes = ShapeStore{};
    pointer = QPoint(0, 0);
    keyDrag = false;
    lastHandle = -1;
    dragKind = ShapeKind::None;
    releaseAfterDblClick = false;
    lastLive = QRegion();
    shapeDrag = 0;
    selection = -1;
    history.clear();
    pending = Change{};
}

int ShapeEditor::setMap(const QList<MapArea> &areas)
{
    clear();
    // The areas enter without a step, so undo cannot take them away again.
    return modMisc::appendAreas(shapes, areas);
}

void ShapeEditor::setShapes(const ShapeStore &finished)
{
    // The given store must not be the one store() returns: it would be emptied here before it is
    // copied.
    clear();
    shapes = finished;
}

void ShapeEditor::setSources(const QList<int> &sources)
{
    // The shorter of the two lists sets the end: surplus sources are ignored, and shapes beyond
    // the list keep the source they had.
    for (qsizetype i = 0; i < sources.size() && i < shapes.shapeCount; ++i)
        shapes.shapes[size_t(i)].source = sources[i];
}

void ShapeEditor::push(const QString &step, int index, const std::optional<Shape> &before,
                       const std::optional<Shape> &after, bool done, bool nudge)
{
    // At least one of before and after must hold a shape, as the kind for the step's text comes
    // from it.
    const ShapeKind kind = before ? before->kind : after->kind;
    // The stack owns the step, discards any undone steps above it and runs its redo right away.
    // With done false, that redo is what changes the store, through applyChange.
    history.push(new Step(*this, step + QLatin1Char(' ') + kindName(kind), index, before, after, done, nudge));
}

void ShapeEditor::applyChange(int index, const std::optional<Shape> &from, const std::optional<Shape> &to)
{
    // Taken before the store changes, because afterwards the same index may name another shape or
    // none.
    QRegion dirty = selectionRegion();
    if (from && to)
        modMisc::replaceShape(shapes, index, *to);
    else if (to)
        modMisc::insertShape(shapes, index, *to);
    else if (from)
        modMisc::removeShape(shapes, index);
    for (const std::optional<Shape> &shape : {from, to}) {
        if (shape)
            dirty += modMisc::shapeRegion(*shape);
    }
    // The shape a step changed is the one selected after it, while the select tool is in use.
    const int now = to && current == Tool::Select ? index : -1;
    // When the selection stays on the same index, as in undoing a reshape, the handle is
    // remembered and Alt+arrow carries on with it.
    if (now != selection)
        lastHandle = -1;
    selection = now;
    dirty += selectionRegion();
    pending.repaint += dirty;
    pending.items = true;
}

QRegion ShapeEditor::selectionRegion() const
{
    const std::optional<Shape> shape = selectedShape();
    return shape ? modMisc::shapeRegion(*shape) : QRegion();
}

void ShapeEditor::select(int index)
{
    if (index == selection)
        return;
    // Old and new selection are both painted again, one to lose its marks and the other to gain
    // them.
    QRegion dirty = selectionRegion();
    selection = index;
    lastHandle = -1;
    dirty += selectionRegion();
    pending.repaint += dirty;
    pending.items = true;
}

void ShapeEditor::selectDown(const QPoint &at)
{
    shapeDrag = 0;
    // The selected shape's handles are tried before any outline, so a handle can be grabbed even
    // where another shape lies. Inside this block current is that shape and hides the tool.
    if (const std::optional<Shape> current = selectedShape()) {
        const int handle = modMisc::handleAt(*current, at, pickTolerance);
        if (handle >= 0) {
            shapeDrag = 1;
            dragHandle = handle;
            dragStart = *current;
            dragAnchor = at;
            return;
        }
    }
    const int picked = modMisc::shapeAtPoint(shapes, at, pickTolerance);
    // A press on empty ground gives -1, which clears the selection and starts no drag.
    select(picked);
    if (picked < 0)
        return;
    shapeDrag = 1;
    dragHandle = -1;
    dragStart = modMisc::shapeAt(shapes, picked);
    dragAnchor = at;
}

void ShapeEditor::dragTo(const QPoint &to)
{
    // The hand's tremble in a click is not a move.
    if (shapeDrag == 1
        && modMisc::isNear(1, qint16(to.x()), qint16(to.y()), qint16(dragAnchor.x()), qint16(dragAnchor.y())))
        return;
    shapeDrag = 2;
    // The offset is measured from the press and applied to dragStart, not to the last position, so
    // nothing adds up over many moves. A handle at 100,50 grabbed at 102,51 and pulled to 112,51
    // ends at 110,50: it keeps its distance from the mouse.
    const QPoint delta = to - dragAnchor;
    const Shape after = dragHandle >= 0
        ? modMisc::withHandleAt(dragStart, dragHandle, modMisc::handlesOf(dragStart).at(dragHandle) + delta)
        : modMisc::movedBy(dragStart, delta.x(), delta.y());
    const Shape before = modMisc::shapeAt(shapes, selection);
    if (after == before)
        return;
    modMisc::replaceShape(shapes, selection, after);
    pending.repaint += modMisc::shapeRegion(before) + modMisc::shapeRegion(after);
}

void ShapeEditor::selectUp(const QPoint &at)
{
    if (!shapeDrag)
        return;
    // Takes in the release position, which may differ from the last move. For a plain click dragTo
    // returns early, the handles compare equal below and no step is made.
    dragTo(at);
    const Shape now = modMisc::shapeAt(shapes, selection);
    // A handle dragged away and back is no step, though a polygon's outline point has moved.
    if (modMisc::handlesOf(now) == modMisc::handlesOf(dragStart)) {
        dropDrag();
        return;
    }
    shapeDrag = 0;
    if (dragHandle >= 0)
        lastHandle = dragHandle;
    // Pushed as done, because dragTo has already put the new shape into the store; dragStart is
    // what undo goes back to.
    push(dragHandle >= 0 ? QStringLiteral("Reshape") : QStringLiteral("Move"), selection, dragStart, now, true);
}

void ShapeEditor::dropDrag()
{
    // Callers may call this without checking for a drag. No step is pushed, so the history knows
    // nothing of a dropped drag.
    if (!shapeDrag)
        return;
    shapeDrag = 0;
    const Shape now = modMisc::shapeAt(shapes, selection);
    modMisc::replaceShape(shapes, selection, dragStart);
    pending.repaint += modMisc::shapeRegion(now) + modMisc::shapeRegion(dragStart);
}

ShapeEditor::Change ShapeEditor::cancelDrag()
{
    dropDrag();
    return take();
}

void ShapeEditor::moveSelected(int dx, int dy)
{
    // Needs a selected shape, which selectKey has checked. Thirty presses of Right in a row merge
    // into one step, and a single undo takes the shape back 30 pixels.
    const Shape before = modMisc::shapeAt(shapes, selection);
    const Shape after = modMisc::movedBy(before, dx, dy);
    if (after != before)
        push(QStringLiteral("Move"), selection, before, after, false, true);
}

void ShapeEditor::abandonPolygon()
{
    // polyCount was not raised for the open polygon, so the next one reuses this slot and has to
    // find it empty.
    shapes.polys[size_t(shapes.polyCount)] = PolyShape{};
    shapes.pointIndex = 0;
    shapes.polyOpen = false;
    redrawShapes();
    pending.items = true;
}

void ShapeEditor::undoPoint()
{
    // Just the first point is placed, so taking it back ends the polygon.
    if (shapes.pointIndex == 0) {
        abandonPolygon();
        return;
    }
    PolyShape &points = shapes.polys[size_t(shapes.polyCount)];
    // With points in slots 0 to 2 and the band in 3, slot 3 is emptied, slot 2 becomes the band
    // and pointIndex drops from 2 to 1.
    points[size_t(shapes.pointIndex + 1)] = PolyPoint{};
    // The point taken back holds the rubber band until the mouse moves.
    points[size_t(shapes.pointIndex)].used = false;
    --shapes.pointIndex;
    redrawShapes();
}

ShapeEditor::Change ShapeEditor::undo()
{
    // A shape being dragged is finished or dropped first; this key press only drops it.
    if (shapeDrag)
        dropDrag();
    else if (dragKind == ShapeKind::None && shapes.polyOpen)
        undoPoint();
    else if (dragKind == ShapeKind::None)
        history.undo();
    return take();
}

ShapeEditor::Change ShapeEditor::redo()
{
    // While a rectangle or circle is being drawn or a polygon is open, the history is left alone.
    if (shapeDrag)
        dropDrag();
    else if (dragKind == ShapeKind::None && !shapes.polyOpen)
        history.redo();
    return take();
}

ShapeEditor::Change ShapeEditor::deleteSelected()
{
    // Dropping the drag first makes the step hold the shape where it was before the drag, so undo
    // brings it back there.
    dropDrag();
    if (selection >= 0)
        push(QStringLiteral("Delete"), selection, modMisc::shapeAt(shapes, selection), std::nullopt, false);
    return take();
}

ShapeEditor::Change ShapeEditor::setProperties(const QString &link, const QString &alt)
{
    dropDrag();
    if (const std::optional<Shape> before = selectedShape()) {
        Shape after = *before;
        after.link = link;
        after.alt = alt;
        // Confirming unchanged texts adds no step, and so keeps the steps that could still be
        // redone.
        if (after != *before)
            push(QStringLiteral("Change Properties of"), selection, *before, after, false);
    }
    return take();
}

ShapeEditor::Change ShapeEditor::setProperties(const Shape &changed)
{
    dropDrag();
    if (const std::optional<Shape> before = selectedShape()) {
        // Starting from the shape as it is keeps the fields not copied below, its source among
        // them. Coordinates of another kind are ignored.
        Shape after = *before;
        after.link = changed.link;
        after.alt = changed.alt;
        after.title = changed.title;
        after.target = changed.target;
        after.attributes = changed.attributes;
        if (changed.kind == before->kind)
            after = modMisc::withCoords(after, modMisc::coordsOf(changed));
        if (after != *before)
            push(QStringLiteral("Change Properties of"), selection, *before, after, false);
    }
    return take();
}

ShapeEditor::Change ShapeEditor::duplicateSelected(const QSize &picture)
{
    dropDrag();
    if (const std::optional<Shape> shape = selectedShape()) {
        pending.refusal = modMisc::roomProblem(shapes, shape->kind);
        // The missing before makes this an insertion, and applyChange selects the copy when the
        // step runs.
        if (pending.refusal.isEmpty())
            push(QStringLiteral("Duplicate"), modMisc::duplicatePlace(shapes, shape->kind), std::nullopt,
                 modMisc::duplicateOf(*shape, picture), false);
    }
    return take();
}

ShapeEditor::Change ShapeEditor::selectShape(int index)
{
    dropDrag();
    if (current == Tool::Select && index >= -1 && index < shapes.shapeCount)
        select(index);
    // Set even if the index was refused or already selected, so the caller reads the actual
    // selection again.
    pending.items = true;
    return take();
}

ShapeEditor::Change ShapeEditor::moveInList(int by)
{
    dropDrag();
    const int to = selection + by;
    // Moving the first area up gives -1 and the last one down gives shapeCount; both are turned
    // away without a step.
    if (selection >= 0 && to >= 0 && to < shapes.shapeCount && by != 0)
        history.push(new Reorder(*this, by < 0 ? QStringLiteral("Move Area Up") : QStringLiteral("Move Area Down"),
                                 selection, to));
    return take();
}

void ShapeEditor::applyMove(int from, int to)
{
    // The target counts places after the removal. In A B C D, moving from 1 to 2 takes out B,
    // leaving A C D, and puts it back at 2: A C B D.
    const Shape shape = modMisc::shapeAt(shapes, from);
    modMisc::removeShape(shapes, from);
    modMisc::insertShape(shapes, to, shape);
    // The outline is where it was; what changes is which one lies first, and the selection.
    pending.repaint += selectionRegion() + modMisc::shapeRegion(shape);
    selection = current == Tool::Select ? to : -1;
    pending.items = true;
}

ShapeEditor::Change ShapeEditor::key(int keyCode, int shift)
{
    if (keyCode == Qt::Key_Escape) {
        // One press of Escape cancels one thing, the most immediate first. With nothing to cancel,
        // used goes back to false and the window may give the key another meaning.
        pending.used = true;
        if (shapeDrag) {
            dropDrag();
        } else if (dragKind != ShapeKind::None) {
            // The rectangle or circle being dragged is dropped; its release makes nothing.
            (dragKind == ShapeKind::Rectangle ? shapes.rects[size_t(shapes.rectCount)].visible
                                              : shapes.circles[size_t(shapes.circleCount)].visible) = false;
            dragKind = ShapeKind::None;
            keyDrag = false;
            redrawShapes();
        } else if (shapes.polyOpen) {
            abandonPolygon();
        } else if (selection >= 0) {
            select(-1);
        } else {
            pending.used = false;
        }
        return take();
    }
    const int step = (shift & 1) ? 10 : 1;
    // The flag is stored after the helper returns, because drawKey may replace the whole of
    // pending with the Change that press, move or release gave back.
    if (current == Tool::Select)
        pending.used = selectKey(keyCode, shift, step);
    else if (current != Tool::None && !(shift & 4))
        pending.used = drawKey(keyCode, step);
    return take();
}

namespace {

// The arrow keys as a step of the given length; none for other keys.
std::optional<QPoint> arrowStep(int keyCode, int step)
{
    // Picture coordinates grow downwards, so Up is the negative direction.
    switch (keyCode) {
    case Qt::Key_Left:
        return QPoint(-step, 0);
    case Qt::Key_Right:
        return QPoint(step, 0);
    case Qt::Key_Up:
        return QPoint(0, -step);
    case Qt::Key_Down:
        return QPoint(0, step);
    default:
        return std::nullopt;
    }
}

} // namespace

void ShapeEditor::movePointer(int dx, int dy)
{
    if (!pictureSize.isValid())
        return;
    const QPoint to(std::clamp(pointer.x() + dx, 0, pictureSize.width() - 1),
                    std::clamp(pointer.y() + dy, 0, pictureSize.height() - 1));
    if (to == pointer)
        return;
    pointer = to;
    // Set before move is called: move hands pending back through take, and assigning its result
    // keeps this flag along with the new repaint region.
    pending.pointer = true;
    // The shape being drawn follows the pointer as it follows the mouse.
    if (dragKind != ShapeKind::None && keyDrag)
        pending = move(1, pointer.x(), pointer.y());
    else if (shapes.polyOpen && current == Tool::Polygon)
        pending = move(0, pointer.x(), pointer.y());
}

bool ShapeEditor::drawKey(int keyCode, int step)
{
    if (const std::optional<QPoint> by = arrowStep(keyCode, step)) {
        movePointer(by->x(), by->y());
        return true;
    }
    const qint16 px = qint16(pointer.x()), py = qint16(pointer.y());
    if (keyCode == Qt::Key_Space) {
        if (current == Tool::Polygon) {
            placePoint(px, py, false);
        } else if (dragKind == ShapeKind::None) {
            // press clears keyDrag, so the flag is set after it, and dragKind tells whether there
            // was room to begin. The redraw shows the shape at once, where the mouse would wait
            // for its first move.
            pending = press(1, px, py);
            keyDrag = dragKind != ShapeKind::None;
            redrawShapes();
        } else if (keyDrag) {
            // The second Space finishes what the first began. A shape begun with the mouse has
            // keyDrag false and waits for the button's release.
            keyDrag = false;
            pending = release(1, px, py);
        }
        return true;
    }
    // pointIndex 2 means three points are placed. With fewer, Return closes nothing but still
    // counts as used.
    if ((keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter) && current == Tool::Polygon && shapes.polyOpen) {
        // A polygon of fewer than three points encloses nothing.
        if (shapes.pointIndex >= 2)
            closePolygon();
        return true;
    }
    return false;
}

int ShapeEditor::handleToMove() const
{
    const std::optional<Shape> shape = selectedShape();
    if (!shape)
        return -1;
    const QList<QPoint> handles = modMisc::handlesOf(*shape);
    // The remembered handle may be out of range if the shape has fewer handles now.
    if (lastHandle >= 0 && lastHandle < handles.size())
        return lastHandle;
    if (shape->kind != ShapeKind::Rectangle)
        return int(handles.size()) - 1;
    // The lower right corner, wherever the drag that made it began.
    int best = 0;
    // The largest sum of x and y marks the corner: for 10,10 and 50,10 and 50,40 and 10,40 the
    // sums are 20, 60, 90 and 50, so 50,40 is taken.
    for (int i = 1; i < handles.size(); ++i) {
        if (handles[i].x() + handles[i].y() > handles[best].x() + handles[best].y())
            best = i;
    }
    return best;
}

bool ShapeEditor::selectKey(int keyCode, int shift, int step)
{
    if (keyCode == Qt::Key_Tab || keyCode == Qt::Key_Backtab) {
        if (shapeDrag || (shift & 4))
            return false;
        // With three shapes, Tab goes from none to 0, 1 and 2 and then leaves; Backtab goes from
        // none to 2, 1 and 0. In an empty store both fall outside the range at once.
        const int next = keyCode == Qt::Key_Tab ? (selection < 0 ? 0 : selection + 1)
                                                : (selection < 0 ? shapes.shapeCount - 1 : selection - 1);
        if (next < 0 || next >= shapes.shapeCount) {
            // Past the last shape the focus goes on to the next control, and comes back to the first.
            select(-1);
            return false;
        }
        select(next);
        return true;
    }
    const std::optional<QPoint> by = arrowStep(keyCode, step);
    if (!by || selection < 0)
        return false;
    // The arrow is swallowed during a mouse drag, since a step made now would start from the
    // half-dragged shape.
    if (shapeDrag)
        return true;
    if (!(shift & 4)) {
        moveSelected(by->x(), by->y());
        return true;
    }
    const int handle = handleToMove();
    const Shape before = modMisc::shapeAt(shapes, selection);
    Shape after = modMisc::withHandleAt(before, handle, modMisc::handlesOf(before).at(handle) + *by);
    if (before.kind == ShapeKind::Circle) {
        // The radius handle moved up or down would hardly change it: Right and Up grow it, Left
        // and Down shrink it.
        after = before;
        // A radius of 20 with a step of 10 becomes 30 for Right or Up and 10 for Left or Down. The
        // limits keep it from going below 0 or past what qint16 holds.
        after.circle.r = qint16(std::clamp(before.circle.r + by->x() - by->y(), 0, 32767));
    }
    if (after != before) {
        push(QStringLiteral("Reshape"), selection, before, after, false);
        // Remembered so that the next Alt+arrow stays with this corner, even once it has passed
        // the opposite one and is no longer the lower right.
        lastHandle = handle;
    }
    return true;
}
