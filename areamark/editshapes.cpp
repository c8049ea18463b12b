// Correcting a map: the select tool, the keys on the picture area and the history of changes.

#include "areamark.h"

#include "hittest.h"
#include "modmisc.h"
#include "outlines.h"
#include "picturebox.h"
#include "toolkit.h"

#include <QAction>
#include <QKeyEvent>
#include <QUndoCommand>

namespace {

// How close to an outline or a handle a click must come, in pixels.
constexpr int pickTolerance = 4;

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

// One step of the history. A step made by the mouse is already in the store when it is
// pushed, so its first redo has nothing left to do. Moves by the arrow keys that follow each
// other on one shape are one step, as a key held down gives dozens of them.
class ShapeChange : public QUndoCommand
{
public:
    ShapeChange(Areamark &form, const QString &text, int index, const std::optional<Shape> &before,
                const std::optional<Shape> &after, bool done, bool nudge)
        : QUndoCommand(text), form(form), index(index), before(before), after(after), skipRedo(done),
          nudge(nudge)
    {
    }

    int id() const override { return nudge ? 1 : -1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const ShapeChange *>(other);
        if (next->index != index)
            return false;
        after = next->after;
        setObsolete(after == before);
        return true;
    }

    void undo() override { form.applyChange(index, after, before); }
    void redo() override
    {
        if (skipRedo)
            skipRedo = false;
        else
            form.applyChange(index, before, after);
    }

private:
    Areamark &form;
    int index;
    std::optional<Shape> before;
    std::optional<Shape> after;
    bool skipRedo;
    bool nudge;
};

} // namespace

void Areamark::pushChange(const QString &step, int index, const std::optional<Shape> &before,
                          const std::optional<Shape> &after, bool done, bool nudge)
{
    const ShapeKind kind = before ? before->kind : after->kind;
    undoStack.push(
        new ShapeChange(*this, step + QLatin1Char(' ') + kindName(kind), index, before, after, done, nudge));
}

void Areamark::applyChange(int index, const std::optional<Shape> &from, const std::optional<Shape> &to)
{
    QRegion dirty = selectionRegion();
    if (from && to)
        modMisc::replaceShape(*this, index, *to);
    else if (to)
        modMisc::insertShape(*this, index, *to);
    else if (from)
        modMisc::removeShape(*this, index);
    for (const std::optional<Shape> &shape : {from, to}) {
        if (shape)
            dirty += modMisc::shapeRegion(*shape);
    }
    // The shape a step changed is the one selected after it, while the select tool is in use.
    selected = to && tool == Tool::Select ? index : -1;
    picMap->setSelection(selected);
    dirty += selectionRegion();
    picMap->update(dirty);
    updateEditItems();
}

void Areamark::updateEditItems()
{
    // A polygon in progress is not yet a step: Undo takes back its last point, and nothing can
    // be redone over it.
    if (polyOpen) {
        mnuEditUndo->setText(QStringLiteral("&Undo Place Point"));
        mnuEditUndo->setEnabled(true);
        mnuEditRedo->setText(QStringLiteral("R&edo"));
        mnuEditRedo->setEnabled(false);
    } else {
        const bool undo = undoStack.canUndo(), redo = undoStack.canRedo();
        mnuEditUndo->setText(undo ? QStringLiteral("&Undo ") + undoStack.undoText() : QStringLiteral("&Undo"));
        mnuEditUndo->setEnabled(undo);
        mnuEditRedo->setText(redo ? QStringLiteral("R&edo ") + undoStack.redoText() : QStringLiteral("R&edo"));
        mnuEditRedo->setEnabled(redo);
    }
    mnuEditDelete->setEnabled(selected >= 0);
    mnuEditProperties->setEnabled(selected >= 0);
}

QRegion Areamark::selectionRegion() const
{
    if (selected < 0 || selected >= shapeCount)
        return QRegion();
    return modMisc::shapeRegion(modMisc::shapeAt(*this, selected));
}

void Areamark::selectShape(int index)
{
    if (index == selected)
        return;
    QRegion dirty = selectionRegion();
    selected = index;
    picMap->setSelection(index);
    dirty += selectionRegion();
    picMap->update(dirty);
    updateEditItems();
}

void Areamark::selectDown(const QPoint &at)
{
    shapeDrag = 0;
    if (selected >= 0) {
        const Shape current = modMisc::shapeAt(*this, selected);
        const int handle = modMisc::handleAt(current, at, pickTolerance);
        if (handle >= 0) {
            shapeDrag = 1;
            dragHandle = handle;
            dragStart = current;
            dragAnchor = at;
            return;
        }
    }
    const int picked = modMisc::shapeAtPoint(*this, at, pickTolerance);
    selectShape(picked);
    if (picked < 0)
        return;
    shapeDrag = 1;
    dragHandle = -1;
    dragStart = modMisc::shapeAt(*this, picked);
    dragAnchor = at;
}

void Areamark::shapeDragTo(const QPoint &to)
{
    // The hand's tremble in a click is not a move.
    if (shapeDrag == 1 && modMisc::isNear(1, qint16(to.x()), qint16(to.y()), qint16(dragAnchor.x()), qint16(dragAnchor.y())))
        return;
    shapeDrag = 2;
    const QPoint delta = to - dragAnchor;
    const Shape after = dragHandle >= 0
        ? modMisc::withHandleAt(dragStart, dragHandle, modMisc::handlesOf(dragStart).at(dragHandle) + delta)
        : modMisc::movedBy(dragStart, delta.x(), delta.y());
    const Shape before = modMisc::shapeAt(*this, selected);
    if (after == before)
        return;
    modMisc::replaceShape(*this, selected, after);
    picMap->update(modMisc::shapeRegion(before) + modMisc::shapeRegion(after));
}

void Areamark::selectUp(const QPoint &at)
{
    if (!shapeDrag)
        return;
    shapeDragTo(at);
    const Shape now = modMisc::shapeAt(*this, selected);
    // A handle dragged away and back is no step, though a polygon's outline point has moved.
    if (modMisc::handlesOf(now) == modMisc::handlesOf(dragStart)) {
        cancelShapeDrag();
        return;
    }
    shapeDrag = 0;
    pushChange(dragHandle >= 0 ? QStringLiteral("Reshape") : QStringLiteral("Move"), selected, dragStart, now, true);
}

void Areamark::cancelShapeDrag()
{
    if (!shapeDrag)
        return;
    shapeDrag = 0;
    const Shape now = modMisc::shapeAt(*this, selected);
    modMisc::replaceShape(*this, selected, dragStart);
    picMap->update(modMisc::shapeRegion(now) + modMisc::shapeRegion(dragStart));
}

void Areamark::moveSelected(int dx, int dy)
{
    const Shape before = modMisc::shapeAt(*this, selected);
    const Shape after = modMisc::movedBy(before, dx, dy);
    if (after != before)
        pushChange(QStringLiteral("Move"), selected, before, after, false, true);
}

void Areamark::abandonPolygon()
{
    polys[size_t(polyCount)] = PolyShape{};
    pointIndex = 0;
    polyOpen = false;
    redrawShapes();
    updateEditItems();
}

void Areamark::undoPoint()
{
    if (pointIndex == 0) {
        abandonPolygon();
        return;
    }
    PolyShape &points = polys[size_t(polyCount)];
    points[size_t(pointIndex + 1)] = PolyPoint{};
    // The point taken back holds the rubber band until the mouse moves.
    points[size_t(pointIndex)].used = false;
    --pointIndex;
    redrawShapes();
}

void Areamark::mnuEditUndo_Click()
{
    // A shape being dragged is finished or dropped first; this key press only drops it.
    if (shapeDrag) {
        cancelShapeDrag();
        return;
    }
    if (dragKind != ShapeKind::None)
        return;
    if (polyOpen)
        undoPoint();
    else
        undoStack.undo();
}

void Areamark::mnuEditRedo_Click()
{
    if (shapeDrag) {
        cancelShapeDrag();
        return;
    }
    if (dragKind != ShapeKind::None || polyOpen)
        return;
    undoStack.redo();
}

void Areamark::mnuEditDelete_Click()
{
    cancelShapeDrag();
    if (selected < 0)
        return;
    pushChange(QStringLiteral("Delete"), selected, modMisc::shapeAt(*this, selected), std::nullopt, false);
}

void Areamark::mnuEditProperties_Click()
{
    cancelShapeDrag();
    if (selected < 0)
        return;
    const Shape before = modMisc::shapeAt(*this, selected);
    const std::optional<QStringList> answer = toolkit::formDialog(
        QStringLiteral("Areamark"),
        {{QStringLiteral("&Link:"), before.link}, {QStringLiteral("&Alternative text:"), before.alt}});
    if (!answer || answer->size() != 2)
        return;
    Shape after = before;
    after.link = answer->at(0);
    after.alt = answer->at(1);
    if (after != before)
        pushChange(QStringLiteral("Change Properties of"), selected, before, after, false);
}

bool Areamark::picMap_KeyDown(int keyCode, int shift)
{
    if (keyCode == Qt::Key_Escape) {
        if (shapeDrag) {
            cancelShapeDrag();
        } else if (dragKind != ShapeKind::None) {
            // The rectangle or circle being dragged is dropped; its release makes nothing.
            (dragKind == ShapeKind::Rectangle ? rects[size_t(rectCount)].visible : circles[size_t(circleCount)].visible) = false;
            dragKind = ShapeKind::None;
            redrawShapes();
        } else if (polyOpen) {
            abandonPolygon();
        } else if (selected >= 0) {
            selectShape(-1);
        } else {
            return false;
        }
        return true;
    }
    if (tool != Tool::Select || selected < 0)
        return false;
    const int step = (shift & 1) ? 10 : 1;
    int dx = 0, dy = 0;
    switch (keyCode) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    default:
        return false;
    }
    if (!shapeDrag)
        moveSelected(dx, dy);
    return true;
}

bool Areamark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == picMap && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (picMap_KeyDown(key->key(), key->modifiers() & Qt::ShiftModifier ? 1 : 0))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
