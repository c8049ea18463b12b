#pragma once

// The shape editor: the shape store with the current tool, the selection, the shape being drawn
// or dragged and the history of changes. It takes the mouse and the keys in picture coordinates
// and tells what each of them changed; it shows nothing itself, so the window shows the changes
// and asks what needs asking.

#include "shapestore.h"

#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QUndoStack>

#include <optional>

// The tools of the Edit menu, with the numbers the shape kinds share.
enum class Tool { None = 0, Rectangle = 1, Circle = 2, Polygon = 3, Select = 4 };

class ShapeEditor
{
public:
    // What one input did.
    struct Change
    {
        QRegion repaint;                        // the picture pixels to paint again
        bool items = false;                     // the selection or the polygon in progress changed
        ShapeKind finished = ShapeKind::None;   // a shape is finished and waits for its link
        QString refusal;                        // the store is full: the message that says so
        bool properties = false;                // the selected shape was double-clicked
        bool used = false;                      // the key had a meaning here
        bool pointer = false;                   // the keyboard pointer moved
    };

    ShapeEditor() = default;
    ShapeEditor(const ShapeEditor &) = delete;
    ShapeEditor &operator=(const ShapeEditor &) = delete;

    const ShapeStore &store() const { return shapes; }
    Tool tool() const { return current; }
    // The selected shape's place in the shape list, or -1.
    int selected() const { return selection; }
    std::optional<Shape> selectedShape() const;
    // The changes to the shapes; emptied with the store.
    const QUndoStack &undoStack() const { return history; }

    // The mouse on the picture, with the button bits 1 left, 2 right, 4 middle: a press and a
    // release give the button that changed, a move the buttons held.
    Change press(int button, double x, double y);
    Change move(int button, double x, double y);
    Change release(int button, double x, double y);
    // Stands for the second press of a double click with the left button.
    Change doubleClick();
    // A key pressed on the picture; shift bit 1 is the Shift key, 2 Ctrl, 4 Alt. With a drawing
    // tool the arrows move the keyboard pointer and Space draws at it as the left button does;
    // Return closes a polygon. With the select tool Tab and Shift+Tab (Backtab) go from shape to
    // shape in list order, the arrows move the selected shape and Alt+arrow its last-used handle.
    Change key(int keyCode, int shift);
    // The keyboard pointer: a picture pixel, the top left one after every emptying of the store.
    QPoint keyPointer() const { return pointer; }
    // The picture's size in the shapes' pixels, which the keyboard pointer stays within.
    void setPictureSize(const QSize &size);

    // The link and alternative text given to the shape that a change reported finished: the
    // shape becomes the next entry of the list and a step of the history.
    Change addLink(ShapeKind kind, const QString &link, const QString &alt = QString());
    Change chooseTool(Tool tool);
    // A polygon in progress takes back its last point first.
    Change undo();
    Change redo();
    Change deleteSelected();
    Change setProperties(const QString &link, const QString &alt);
    // The selected shape takes the link, alternative text, title, target, other attributes and
    // coordinates of the given one (its kind stays), as one step.
    Change setProperties(const Shape &changed);
    // A copy of the selected shape, modMisc::duplicateOf it, goes after the last shape of its
    // kind and is selected; the refusal says why when the store has no room for it.
    Change duplicateSelected(const QSize &picture);
    // A shape being dragged goes back where the drag began.
    Change cancelDrag();
    // Selects the shape by its place in the list (-1 for none); the select tool must be in use.
    Change selectShape(int index);
    // The selected shape changes places with the one before (by -1) or after it (by 1) in the
    // list, and stays selected.
    Change moveInList(int by);

    // How close to an outline, a handle or a polygon's first point a click must come, in picture
    // pixels: 4 screen pixels at the zoom the picture is shown at.
    void setTolerance(int pixels) { pickTolerance = pixels; }

    // Empties the store and its history.
    void clear();
    // The areas become the shapes, in their order, after emptying the store; returns how many
    // were taken.
    int setMap(const QList<MapArea> &areas);
    // The finished shapes of the given store become the shapes, after emptying the store.
    void setShapes(const ShapeStore &finished);
    // The page area each shape now stands for, in list order; the history keeps the ones it holds.
    void setSources(const QList<int> &sources);

private:
    class Step;
    class Reorder;

    Change take();
    void redrawShapes();
    bool roomFor(ShapeKind kind);
    void closePolygon();
    void finish(ShapeKind kind);
    void abandonPolygon();
    void undoPoint();
    void select(int index);
    QRegion selectionRegion() const;
    void selectDown(const QPoint &at);
    void selectUp(const QPoint &at);
    void dragTo(const QPoint &to);
    void dropDrag();
    void moveSelected(int dx, int dy);
    bool drawKey(int keyCode, int step);
    bool selectKey(int keyCode, int shift, int step);
    void movePointer(int dx, int dy);
    void placePoint(qint16 px, qint16 py, bool closeNear);
    int handleToMove() const;
    void push(const QString &step, int index, const std::optional<Shape> &before,
              const std::optional<Shape> &after, bool done, bool nudge = false);
    void applyChange(int index, const std::optional<Shape> &from, const std::optional<Shape> &to);
    void applyMove(int from, int to);

    ShapeStore shapes;
    Tool current = Tool::None;
    int pickTolerance = 4;
    int selection = -1;
    QUndoStack history;
    Change pending;                       // what the input being handled has changed so far

    ShapeKind dragKind = ShapeKind::None; // the rectangle or circle a left press has started
    bool releaseAfterDblClick = false;    // the release that ends a double click places nothing
    QRegion lastLive;                     // where the shapes in progress were at the last redraw
    int shapeDrag = 0;                    // select tool: 1 pressed on a shape, 2 dragging it
    int dragHandle = -1;                  // the handle being dragged, -1 when the whole shape moves
    Shape dragStart;                      // the dragged shape as it was at the press
    QPoint dragAnchor;                    // where the press was
    QPoint pointer;                       // the keyboard pointer, in picture pixels
    QSize pictureSize;
    bool keyDrag = false;                 // the rectangle or circle being drawn was begun by Space
    int lastHandle = -1;                  // the selected shape's handle last dragged, -1 for none
};
