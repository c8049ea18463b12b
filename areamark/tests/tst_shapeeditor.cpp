/*
 * Checks the shape editor without any window: mouse and key input goes straight into it as calls,
 * and the stored shapes, the map text written from them and the undo steps are compared with
 * expected values. Each test body owns a Session, which passes the input on and answers what the
 * editor asks for, so a test reads as a list of user actions. Many tests start from a common scene
 * of three shapes, which leaves three undo steps behind, and count their own steps from there. Key
 * tests write their input as a script of words.
 */
#include <QHash>
#include <QTest>

#include "mapmarkup.h"
#include "scene.h"
#include "shapeeditor.h"

namespace {

// The editor as the window drives it: every finished shape is given the next of the links
// (none when they run out), and what the editor asks for is written down.
struct Session
{
    ShapeEditor editor;
    // Taken from the front, one for each finished shape, so the order must be the order in which
    // the shapes are finished. An empty link and a missing one both show up as nohref in the map.
    QStringList links;
    QList<ShapeKind> asked;      // the shapes whose link was asked for, in order
    QStringList refusals;        // the messages of the limits reached
    int propertyRequests = 0;

    const ShapeStore &store() const { return editor.store(); }

    // Each Change the editor returns has to pass through here, or its refusal and its request for
    // a link are lost. A finished shape leads to addLink, whose own Change is handled by the same
    // function; the recursion ends at a Change that finishes nothing.
    void handle(const ShapeEditor::Change &change)
    {
        if (!change.refusal.isEmpty())
            refusals << change.refusal;
        if (change.properties)
            ++propertyRequests;
        if (change.finished != ShapeKind::None) {
            asked << change.finished;
            handle(editor.addLink(change.finished, links.isEmpty() ? QString() : links.takeFirst()));
        }
    }
    void use(Tool tool) { handle(editor.chooseTool(tool)); }
    void press(QPoint at) { handle(editor.press(1, at.x(), at.y())); }
    // The default 0 is a pointer that only hovers. A move between press and release must pass 1,
    // as drag() does, to tell the editor that the button is still held.
    void move(QPoint to, int buttons = 0) { handle(editor.move(buttons, to.x(), to.y())); }
    void release(QPoint at) { handle(editor.release(1, at.x(), at.y())); }
    void click(QPoint at)
    {
        press(at);
        release(at);
    }
    void drag(QPoint from, QPoint to)
    {
        press(from);
        move(to, 1);
        release(to);
    }
    // A click followed by a double click: the second press is the double click, and the
    // release after it is no click of its own.
    void doubleClick(QPoint at)
    {
        click(at);
        press(at);
        handle(editor.doubleClick());
        release(at);
    }
    // The modifiers are bits, 1 for Shift and 4 for Alt, so both together are 5. The result tells
    // whether the editor had a use for the key.
    bool key(Qt::Key k, int shift = 0)
    {
        const ShapeEditor::Change change = editor.key(k, shift);
        handle(change);
        return change.used;
    }
    void undo() { handle(editor.undo()); }
    void redo() { handle(editor.redo()); }
    QString map() const { return modMisc::mapMarkup(store(), QStringLiteral("imapa")); }
    QStringList areaLines() const { return scene::areaLines(map()); }
};

const QString sceneRect = scene::rect;
const QString sceneCircle = scene::circle;
const QString scenePoly = scene::poly;

// A rectangle, a circle and a triangle drawn with the mouse, each with its link.
void drawScene(Session &s)
{
    // Set before drawing, since a link is taken at the moment its shape is finished. The empty one
    // goes to the circle.
    s.links = QStringList({"r.html", "", "#p"});
    s.use(Tool::Rectangle);
    s.drag({10, 20}, {60, 60});
    s.use(Tool::Circle);
    s.drag({120, 50}, {140, 50});
    s.use(Tool::Polygon);
    s.click({20, 90});
    s.click({80, 90});
    s.click({50, 130});
    // One pixel from the first point on both axes, so this click closes the triangle and adds no
    // point. The polygon tool stays chosen afterwards, which polygonOpenWhileSelecting relies on.
    s.click({21, 91});
}

// Keys as a line of words: a tool ("rect", "circle", "poly", "select"), or a key ("Right",
// "Space", "Return", "Escape", "Tab", "Backtab", "Up", "Down", "Left") with "Shift+" or "Alt+"
// before it and "*N" after it for N presses. Returns false at the first key that had no use.
bool typeKeys(Session &s, const QString &script)
{
    static const QHash<QString, Qt::Key> keys = {
        {"Left", Qt::Key_Left},   {"Right", Qt::Key_Right},   {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},   {"Space", Qt::Key_Space},   {"Return", Qt::Key_Return},
        {"Escape", Qt::Key_Escape}, {"Tab", Qt::Key_Tab}, {"Backtab", Qt::Key_Backtab}};
    static const QHash<QString, Tool> tools = {
        {"rect", Tool::Rectangle}, {"circle", Tool::Circle}, {"poly", Tool::Polygon}, {"select", Tool::Select}};
    bool allUsed = true;
    // The word is a copy, because the count and the prefixes are cut off it before the lookup.
    // "Alt+Shift+Down*2" first becomes "Alt+Shift+Down" with times 2, then "Down" with shift 4 | 1
    // = 5.
    for (QString word : script.split(' ', Qt::SkipEmptyParts)) {
        if (tools.contains(word)) {
            s.use(tools.value(word));
            continue;
        }
        int times = 1;
        if (const qsizetype star = word.indexOf('*'); star > 0) {
            times = word.mid(star + 1).toInt();
            word.truncate(star);
        }
        int shift = 0;
        for (;;) {
            if (word.startsWith("Shift+"))
                shift |= 1;
            else if (word.startsWith("Alt+"))
                shift |= 4;
            else
                break;
            word.remove(0, word.indexOf('+') + 1);
        }
        // Ends the whole test program, so that a misspelt word in a script cannot pass for a key
        // without effect.
        if (!keys.contains(word))
            qFatal("no key %s", qPrintable(word));
        // The call stands to the left of &&, so the remaining presses are still sent after one
        // that had no use, while the result stays false from then on.
        for (int i = 0; i < times; ++i)
            allUsed = s.key(keys.value(word), shift) && allUsed;
    }
    return allUsed;
}

} // namespace

class tst_ShapeEditor : public QObject
{
    Q_OBJECT
private slots:
    void rectangle_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("click without movement gives equal corners") << QPoint(30, 40) << QPoint(30, 40);
        QTest::newRow("dragged up and left keeps the press point first") << QPoint(110, 80) << QPoint(10, 20);
        QTest::newRow("past the left and top edge") << QPoint(12, 8) << QPoint(-3, -40);
    }
    // The corners are kept in the order of press and release, neither sorted nor cut off at the
    // picture's edge: from (110,80) to (10,20) gives x1 = 110 and x2 = 10. Code that reads a
    // rectangle therefore cannot count on x1 <= x2.
    void rectangle()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        Session s;
        s.use(Tool::Rectangle);
        s.drag(from, to);
        QCOMPARE(int(s.store().rectCount), 1);
        QCOMPARE(int(s.store().shapeCount), 1);
        QCOMPARE(s.store().shapes[0].kind, ShapeKind::Rectangle);
        const RectShape &r = s.store().rects[0];
        QCOMPARE(QPoint(r.x1, r.y1), from);
        QCOMPARE(QPoint(r.x2, r.y2), to);
        QCOMPARE(s.asked, QList<ShapeKind>({ShapeKind::Rectangle}));
    }

    void circle_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("radius");
        QTest::newRow("30 right and 10 down gives 30") << QPoint(130, 110) << 30;
        QTest::newRow("5 right and 40 up gives 40") << QPoint(105, 60) << 40;
        QTest::newRow("click gives 0") << QPoint(100, 100) << 0;
    }
    // The radius is the larger of the two distances along the axes, not the straight line: 30
    // right and 10 down gives 30, where the straight line would be about 31.6.
    void circle()
    {
        QFETCH(QPoint, to);
        QFETCH(int, radius);
        Session s;
        s.use(Tool::Circle);
        QCOMPARE(s.editor.tool(), Tool::Circle);
        s.drag({100, 100}, to);
        QCOMPARE(int(s.store().circleCount), 1);
        QCOMPARE(int(s.store().circles[0].r), radius);
        QCOMPARE(s.store().shapes[0].kind, ShapeKind::Circle);
    }

    void polygonClosing_data()
    {
        QTest::addColumn<QPoint>("last");
        QTest::addColumn<bool>("closes");
        QTest::newRow("4 pixels away on both axes closes") << QPoint(14, 6) << true;
        QTest::newRow("5 pixels away on x adds a point") << QPoint(15, 10) << false;
        QTest::newRow("5 pixels away on y adds a point") << QPoint(10, 5) << false;
    }
    // To close, a click must be at most 4 pixels from the first point on both axes. From (10,10),
    // the point (14,6) is 4 away on each and closes; (15,10) has the same y but is 5 away on x, so
    // it becomes a fourth point.
    void polygonClosing()
    {
        QFETCH(QPoint, last);
        QFETCH(bool, closes);
        Session s;
        s.use(Tool::Polygon);
        s.click({10, 10});
        s.click({100, 10});
        s.click({60, 90});
        QVERIFY(s.store().polyOpen);
        QVERIFY(s.asked.isEmpty());
        s.click(last);
        // Both counts take in finished polygons only. While the polygon is open they stay at 0,
        // although its points already stand in polys[0].
        QCOMPARE(s.store().polyOpen, !closes);
        QCOMPARE(int(s.store().polyCount), closes ? 1 : 0);
        QCOMPARE(int(s.store().shapeCount), closes ? 1 : 0);
        // Index 3 is the fourth point. The closing click is not stored as a point, so this place
        // is free after closing and taken when the polygon goes on.
        QCOMPARE(s.store().polys[0][3].used, !closes);
        if (closes)
            QCOMPARE(s.areaLines().at(0), QString("<area shape=poly coords=\"10,10,100,10,60,90\" nohref>"));
    }

    void doubleClick_data()
    {
        QTest::addColumn<Tool>("tool");
        QTest::newRow("rectangle") << Tool::Rectangle;
        QTest::newRow("circle") << Tool::Circle;
        QTest::newRow("polygon gives a one-point polygon") << Tool::Polygon;
    }
    // With the rectangle and circle tools the first click already finishes a shape without size,
    // so the double click after it must add no second one. With the polygon tool the first click
    // only sets a point, and the double click closes the polygon with it.
    void doubleClick()
    {
        QFETCH(Tool, tool);
        Session s;
        s.use(tool);
        s.doubleClick({50, 60});
        QCOMPARE(int(s.store().shapeCount), 1);
        QCOMPARE(int(s.store().rectCount + s.store().circleCount + s.store().polyCount), 1);
        QCOMPARE(s.asked.size(), 1);
        QVERIFY(!s.store().polyOpen);
        if (tool == Tool::Polygon)
            QCOMPARE(s.areaLines().at(0), QString("<area shape=poly coords=\"50,60\" nohref>"));
    }

    // The double click takes back the press before it, so the release that follows finishes no
    // rectangle. That must hold for this one release only, or the next click would be lost as
    // well.
    void doubleClickWithoutPolygonDoesNothingElse()
    {
        Session s;
        s.use(Tool::Rectangle);
        s.press({50, 60});
        s.handle(s.editor.doubleClick());
        s.release({50, 60});
        QCOMPARE(int(s.store().shapeCount), 0);
        // The next click is a click of its own again.
        s.click({20, 20});
        QCOMPARE(int(s.store().shapeCount), 1);
    }

    void toolSwitchKeepsPolygon()
    {
        Session s;
        s.use(Tool::Polygon);
        s.click({10, 10});
        s.click({100, 10});
        s.use(Tool::Circle);
        QVERIFY(s.store().polyOpen);
        s.drag({50, 50}, {60, 50});
        s.use(Tool::Polygon);
        s.click({100, 100});
        s.click({12, 12});
        QVERIFY(!s.store().polyOpen);
        // Shapes enter the map when they are finished, not when they are begun: the polygon had
        // two points before the circle was drawn but closes after it, so the circle comes first.
        QCOMPARE(s.map(), QString("<map name=\"imapa\">\r\n<area shape=circle coords=\"50,50,10\" nohref>\r\n"
                                  "<area shape=poly coords=\"10,10,100,10,100,100\" nohref>\r\n</map>"));
    }

    void limits_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("message");
        QTest::newRow("102nd rectangle") << "rectangle" << "No more rectangles: a picture holds at most 101 rectangles.";
        QTest::newRow("102nd circle") << "circle" << "No more circles: a picture holds at most 101 circles.";
        QTest::newRow("102nd polygon") << "polygon" << "No more polygons: a picture holds at most 101 polygons.";
        QTest::newRow("302nd shape") << "all" << "No more shapes: a map holds at most 301 shapes.";
        QTest::newRow("last place held by an open polygon") << "open" << "No more shapes: a map holds at most 301 shapes.";
    }
    void limits()
    {
        QFETCH(QString, tool);
        QFETCH(QString, message);
        Session s;
        if (tool == "all" || tool == "open") {
            // Circles up to the last free place of the list.
            s.use(Tool::Circle);
            // "all" fills 101 + 101 + 99 = 301 places. "open" draws one circle fewer, so 300
            // shapes are finished and one place is left for the open polygon.
            const int circles = tool == "all" ? 101 : 100;
            for (int i = 0; i < circles; ++i)
                s.drag({50, 50}, {55, 50});
            s.use(Tool::Rectangle);
            for (int i = 0; i < 101; ++i)
                s.drag({10, 10}, {20, 20});
            s.use(Tool::Polygon);
            // 99 polygons stay below their own limit of 101, so that in the "all" row the refusal
            // can only come from the limit on shapes.
            for (int i = 0; i < 99; ++i) {
                s.click({100, 100});
                s.click({101, 101});
            }
            if (tool == "open") {
                s.click({100, 100});
                s.click({150, 100});
                QVERIFY(s.store().polyOpen);
                // The rectangles are at their own limit too, yet the message expected is the one
                // about shapes, so that limit has to be reported first. The open polygon already
                // holds the last place, although shapeCount is still 300.
                s.use(Tool::Rectangle);
            }
        } else {
            s.use(tool == "rectangle" ? Tool::Rectangle : tool == "circle" ? Tool::Circle : Tool::Polygon);
            for (int i = 0; i < 101; ++i) {
                s.click({100, 100});
                // One click is a whole rectangle or circle, but a polygon needs a second click on
                // its first point to close.
                if (s.editor.tool() == Tool::Polygon)
                    s.click({100, 100});
            }
        }
        const int before = s.store().shapeCount;
        const QString map = s.map();
        s.asked.clear();
        // Filling the store exactly up to the limit must not have been refused anywhere.
        QVERIFY(s.refusals.isEmpty());
        s.click({30, 30});
        s.click({30, 30});
        // The message comes for each click, not just the first. With the polygon tool the refused
        // first click must also leave no open polygon behind, or the second click would close it.
        QCOMPARE(s.refusals, QStringList({message, message}));
        QVERIFY(s.asked.isEmpty());
        QCOMPARE(int(s.store().shapeCount), before);
        QCOMPARE(s.map(), map);
        if (tool == "open") {
            s.use(Tool::Polygon);
            s.click({100, 100});
            QCOMPARE(int(s.store().shapeCount), shapeSlots);
            // With the last place taken, the final area is followed directly by the end tag; in
            // the shorter map of toolSwitchKeepsPolygon a line break stands between them.
            QVERIFY(s.map().endsWith("<area shape=poly coords=\"100,100,150,100\" nohref></map>"));
        }
    }

    void pick_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("picked");
        QTest::newRow("inside the rectangle") << QPoint(30, 30) << 0;
        QTest::newRow("where rectangle and circle overlap, the first in the map") << QPoint(55, 55) << 0;
        QTest::newRow("inside the circle only") << QPoint(70, 70) << 1;
        QTest::newRow("4 pixels right of the rectangle") << QPoint(64, 30) << 0;
        QTest::newRow("5 pixels right of the rectangle picks nothing") << QPoint(65, 30) << -1;
        QTest::newRow("3 pixels outside the circle") << QPoint(60, 83) << 1;
        QTest::newRow("inside the triangle") << QPoint(140, 30) << 2;
        QTest::newRow("in an arm of the star") << QPoint(150, 86) << 3;
        // The star is one line through five points that crosses itself, so its outline runs around
        // the middle twice. An even number of turns counts as outside.
        QTest::newRow("the star's middle is outside by even-odd") << QPoint(150, 112) << -1;
        QTest::newRow("nothing there") << QPoint(190, 140) << -1;
    }
    void pick()
    {
        QFETCH(QPoint, at);
        QFETCH(int, picked);
        Session s;
        QCOMPARE(s.editor.setMap({{ShapeKind::Rectangle, {10, 10, 60, 60}, "", ""},
                                  {ShapeKind::Circle, {60, 60, 20}, "", ""},
                                  {ShapeKind::Polygon, {100, 10, 180, 10, 140, 60}, "", ""},
                                  {ShapeKind::Polygon, {150, 80, 168, 134, 121, 101, 179, 101, 132, 134}, "", ""}}),
                 4);
        const QString map = s.map();
        s.use(Tool::Select);
        // Puts a selection in place first, so that the rows expecting -1 show that a click on
        // nothing ends it.
        s.click({30, 30});
        QCOMPARE(s.editor.selected(), 0);
        s.click(at);
        QCOMPARE(s.editor.selected(), picked);
        QCOMPARE(s.editor.selectedShape().has_value(), picked >= 0);
        // Picking is no step, and the selection never shows in the map.
        QCOMPARE(s.editor.undoStack().count(), 0);
        QCOMPARE(s.map(), map);
    }

    void dragStartsPastATremble()
    {
        Session s;
        drawScene(s);
        s.use(Tool::Select);
        s.drag({30, 40}, {31, 39});
        QCOMPARE(s.areaLines().at(0), sceneRect);
        QCOMPARE(s.editor.undoStack().count(), 3);
        // Two pixels are enough to start a drag, and the shape then moves by the full distance
        // from the press: x goes from 10 to 12, not by just the part beyond the threshold.
        s.drag({30, 40}, {32, 40});
        QCOMPARE(s.areaLines().at(0), QString("<area shape=rect coords=\"12,20,62,60\" href=\"r.html\">"));
    }

    void dragBackIsNoStep()
    {
        Session s;
        drawScene(s);
        const ShapeStore before = s.store();
        s.use(Tool::Select);
        s.click({50, 110});
        // The two presses start different drags on the selected triangle: (80,90) is one of its
        // corners and moves that corner alone, (50,110) lies inside and moves the whole shape.
        for (const QPoint &from : {QPoint(80, 90), QPoint(50, 110)}) {
            s.press(from);
            s.move(from + QPoint(30, 20), 1);
            s.move(from, 1);
            s.release(from);
        }
        QVERIFY(s.store() == before);
        QCOMPARE(s.editor.undoStack().count(), 3);
    }

    void handleOfTheSelectedShapeComesFirst()
    {
        // The rectangle's corner lies inside the circle, which comes first in the map: pressed
        // on the corner of the selected rectangle, the corner moves.
        Session s;
        s.editor.setMap({{ShapeKind::Circle, {50, 50, 30}, "", ""}, {ShapeKind::Rectangle, {70, 70, 120, 120}, "", ""}});
        s.use(Tool::Select);
        s.click({100, 100});
        QCOMPARE(s.editor.selected(), 1);
        // The press is one pixel off the corner at (70,70). The corner moves by the pointer's way
        // of (-10,-5) to (60,65); it does not jump to the pointer.
        s.drag({71, 71}, {61, 66});
        QCOMPARE(s.areaLines().at(1), QString("<area shape=rect coords=\"60,65,120,120\" nohref>"));
        QCOMPARE(s.editor.selected(), 1);
        // This point lies in both shapes and is 6 and 5 pixels from the corner now at (60,65), too
        // far to take the handle. So the map order decides again and the circle is picked.
        s.click({66, 70});
        QCOMPARE(s.editor.selected(), 0);
    }

    void escapeDuringADragPutsTheShapeBack()
    {
        Session s;
        drawScene(s);
        const ShapeStore before = s.store();
        s.use(Tool::Select);
        s.press({30, 40});
        s.move({90, 100}, 1);
        QVERIFY(!(s.store() == before));
        QVERIFY(s.key(Qt::Key_Escape));
        QVERIFY(s.store() == before);
        // The release still arrives after Escape has ended the drag. It must neither move the
        // shape again nor add a step.
        s.release({90, 100});
        QVERIFY(s.store() == before);
        QCOMPARE(s.editor.undoStack().count(), 3);
        QCOMPARE(s.editor.selected(), 0);
        // Escape drops one thing at a time: the first press ended the drag and kept the selection,
        // this one ends the selection.
        QVERIFY(s.key(Qt::Key_Escape));
        QCOMPARE(s.editor.selected(), -1);
        // With nothing left to drop, Escape is not the editor's.
        QVERIFY(!s.key(Qt::Key_Escape));
    }

    void polygonOpenWhileSelecting()
    {
        // A polygon left open under another tool stays the one after the finished ones when an
        // earlier polygon is deleted, and is closed as before.
        Session s;
        drawScene(s);
        // drawScene leaves the polygon tool chosen, so these two clicks begin a second polygon at
        // once.
        s.click({150, 20});
        s.click({190, 20});
        s.use(Tool::Select);
        s.click({50, 110});
        s.handle(s.editor.deleteSelected());
        QCOMPARE(s.areaLines(), QStringList({sceneRect, sceneCircle}));
        QVERIFY(s.store().polyOpen);
        QCOMPARE(int(s.store().polyCount), 0);
        s.use(Tool::Polygon);
        s.click({170, 60});
        s.click({150, 20});
        QCOMPARE(s.areaLines(), QStringList({sceneRect, sceneCircle, "<area shape=poly coords=\"150,20,190,20,170,60\" nohref>"}));
        // The first undo takes back the new polygon, the second the deletion, and the triangle
        // returns with its link.
        s.undo();
        s.undo();
        QCOMPARE(s.areaLines(), QStringList({sceneRect, sceneCircle, scenePoly}));
    }

    void arrowMovesInARowAreOneStep()
    {
        Session s;
        drawScene(s);
        const ShapeStore before = s.store();
        s.use(Tool::Select);
        s.click({120, 50});
        for (int i = 0; i < 5; ++i)
            s.key(Qt::Key_Right);
        // Shift makes the arrow ten pixels: 120 + 5 = 125 across and 50 + 10 = 60 down. All six
        // presses, in two directions, form one step on top of the scene's three.
        s.key(Qt::Key_Down, 1);
        QCOMPARE(s.areaLines().at(1), QString("<area shape=circle coords=\"125,60,20\" nohref>"));
        QCOMPARE(s.editor.undoStack().count(), 4);
        // Another shape, or the mouse in between, starts a step of its own.
        s.click({30, 40});
        s.key(Qt::Key_Left);
        s.drag({30, 40}, {30, 50});
        s.key(Qt::Key_Left);
        // The three new steps are arrow, drag, arrow: the two presses of Left do not join, because
        // the drag stands between them.
        QCOMPARE(s.editor.undoStack().count(), 7);
        for (int i = 0; i < 4; ++i)
            s.undo();
        QVERIFY(s.store() == before);
        // Moves that end where they began leave no step.
        s.click({120, 50});
        s.key(Qt::Key_Up);
        s.key(Qt::Key_Down);
        // The count is back at the scene's own three steps: the four undone ones are dropped once
        // something new is done, and the up and down moves cancel each other out.
        QCOMPARE(s.editor.undoStack().count(), 3);
        QVERIFY(s.store() == before);
    }

    // Drawing by keys alone on a 200 x 150 picture: the pointer starts at the top left pixel,
    // an arrow moves it a pixel, Shift+arrow ten, and stays on the picture.
    void drawByKeys_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("areas");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("open");
        QTest::newRow("rectangle") << "rect Shift+Right*2 Shift+Down Space Shift+Right*5 Down*3 Space"
                                   << QStringList({"<area shape=rect coords=\"20,10,70,13\" href=\"a\">"})
                                   << QPoint(70, 13) << 1 << false;
        QTest::newRow("rectangle up and left keeps its first corner")
            << "rect Shift+Right*5 Shift+Down*5 Space Shift+Left*2 Up*4 Space"
            << QStringList({"<area shape=rect coords=\"50,50,30,46\" href=\"a\">"}) << QPoint(30, 46) << 1 << false;
        QTest::newRow("circle") << "circle Shift+Right*10 Shift+Down*5 Space Shift+Right*3 Up*4 Space"
                                << QStringList({"<area shape=circle coords=\"100,50,30\" href=\"a\">"})
                                << QPoint(130, 46) << 1 << false;
        QTest::newRow("polygon of three points") << "poly Shift+Right Shift+Down Space Shift+Right*4 Space "
                                                    "Shift+Down*3 Shift+Left*2 Space Return"
                                                 << QStringList({"<area shape=poly coords=\"10,10,50,10,30,40\" href=\"a\">"})
                                                 << QPoint(30, 40) << 1 << false;
        // Unlike a mouse click near the first point, Space on that very point adds it once more;
        // by keys it is Return that closes. The third pair, 0,0, is that repeated point.
        QTest::newRow("a point on the first does not close it")
            << "poly Space Right*5 Space Left*5 Space Down*5 Space Return"
            << QStringList({"<area shape=poly coords=\"0,0,5,0,0,0,0,5\" href=\"a\">"}) << QPoint(0, 5) << 1 << false;
        QTest::newRow("return with two points closes nothing")
            << "poly Space Right*5 Space Return" << QStringList() << QPoint(5, 0) << 0 << true;
        // Escape drops the corner set at (0,0) but leaves the pointer at (9,0), so the next Space
        // starts there.
        QTest::newRow("escape drops the rectangle being drawn")
            << "rect Space Right*9 Escape Space Down Space"
            << QStringList({"<area shape=rect coords=\"9,0,9,1\" href=\"a\">"}) << QPoint(9, 1) << 1 << false;
        QTest::newRow("escape abandons the polygon")
            << "poly Space Right*9 Space Escape" << QStringList() << QPoint(9, 0) << 0 << false;
        // Thirty times ten pixels would lead to 300, but the last pixel of a 200 x 150 picture is
        // (199,149).
        QTest::newRow("the pointer stays on the picture")
            << "rect Left Up Space Shift+Right*30 Shift+Down*30 Right Space"
            << QStringList({"<area shape=rect coords=\"0,0,199,149\" href=\"a\">"}) << QPoint(199, 149) << 1 << false;
        // The pointer keeps its place when the tool changes: from (4,4) it goes 30 right to the
        // circle's centre, then 2 more for the radius.
        QTest::newRow("two shapes, each a step")
            << "rect Space Right*4 Down*4 Space circle Shift+Right*3 Space Right*2 Space"
            << QStringList({"<area shape=rect coords=\"0,0,4,4\" href=\"a\">",
                            "<area shape=circle coords=\"34,4,2\" href=\"b\">"})
            << QPoint(36, 4) << 2 << false;
    }

    void drawByKeys()
    {
        QFETCH(QString, script);
        Session s;
        s.editor.setPictureSize({200, 150});
        s.links = QStringList({"a", "b"});
        QCOMPARE(s.editor.keyPointer(), QPoint(0, 0));
        // A key without visible effect must count as used here too, such as an arrow at the
        // picture's edge or Return with just two points.
        QVERIFY(typeKeys(s, script));
        QFETCH(QStringList, areas);
        QCOMPARE(s.areaLines(), areas);
        QFETCH(QPoint, pointer);
        QCOMPARE(s.editor.keyPointer(), pointer);
        QFETCH(int, steps);
        QCOMPARE(s.editor.undoStack().count(), steps);
        QFETCH(bool, open);
        QCOMPARE(s.store().polyOpen, open);
    }

    // The drawn shapes of the scene, chosen and reshaped by keys in the select tool: Tab and
    // Shift+Tab in map order, Alt+arrow the last-used handle, each press a step of its own.
    void reshapeByKeys_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("areas");
        QTest::addColumn<int>("steps");
        QTest::newRow("tab goes in map order") << "select Tab Tab" << 1 << QStringList({sceneRect, sceneCircle, scenePoly}) << 3;
        QTest::newRow("shift+tab from none takes the last") << "select Backtab" << 2
                                                           << QStringList({sceneRect, sceneCircle, scenePoly}) << 3;
        // With no handle used before, Alt+arrow takes the lower right corner: 60 + 1 = 61 and 60 +
        // 10 = 70. The two presses do not join, so 3 + 2 = 5 steps.
        QTest::newRow("rectangle's lower right corner")
            << "select Tab Alt+Right Alt+Shift+Down" << 0
            << QStringList({"<area shape=rect coords=\"10,20,61,70\" href=\"r.html\">", sceneCircle, scenePoly}) << 5;
        // Right widens the circle, while Left and Down narrow it: 20 + 10 - 1 - 1 = 28.
        QTest::newRow("circle's radius") << "select Tab Tab Alt+Shift+Right Alt+Left Alt+Down" << 1
                                         << QStringList({sceneRect, "<area shape=circle coords=\"120,50,28\" nohref>",
                                                         scenePoly})
                                         << 6;
        QTest::newRow("polygon's last point") << "select Backtab Alt+Shift+Up Alt+Left" << 2
                                              << QStringList({sceneRect, sceneCircle,
                                                              "<area shape=poly coords=\"20,90,80,90,49,120\" href=\"#p\">"})
                                              << 5;
        // Without Alt the two presses join into one step, hence 4 and not 5.
        QTest::newRow("arrows still move the whole shape") << "select Tab Tab Tab Right*2" << 2
                                                           << QStringList({sceneRect, sceneCircle,
                                                                           "<area shape=poly coords=\"22,90,82,90,52,130\" href=\"#p\">"})
                                                           << 4;
    }

    void reshapeByKeys()
    {
        Session s;
        s.editor.setPictureSize({200, 150});
        drawScene(s);
        QFETCH(QString, script);
        QVERIFY(typeKeys(s, script));
        QFETCH(int, selected);
        QCOMPARE(s.editor.selected(), selected);
        QFETCH(QStringList, areas);
        QCOMPARE(s.areaLines(), areas);
        QFETCH(int, steps);
        QCOMPARE(s.editor.undoStack().count(), steps);
        // Every reshape is undone on its own.
        while (s.editor.undoStack().index() > 3)
            s.undo();
        QCOMPARE(s.areaLines(), QStringList({sceneRect, sceneCircle, scenePoly}));
    }

    // Past the last shape Tab is not used, so the focus goes on; the selection ends, so that
    // coming back starts at the first shape again.
    void tabPastTheEndLeaves()
    {
        Session s;
        drawScene(s);
        s.use(Tool::Select);
        QVERIFY(typeKeys(s, "Tab Tab Tab"));
        QCOMPARE(s.editor.selected(), 2);
        QVERIFY(!s.key(Qt::Key_Tab));
        QCOMPARE(s.editor.selected(), -1);
        QVERIFY(typeKeys(s, "Tab"));
        QCOMPARE(s.editor.selected(), 0);
        // The same holds backwards: before the first shape the key is not used either, and the
        // selection ends.
        QVERIFY(!s.key(Qt::Key_Backtab, 1));
        QCOMPARE(s.editor.selected(), -1);
    }

    // A handle dragged with the mouse is the one Alt+arrow moves after it.
    void altArrowMovesTheHandleLastDragged()
    {
        Session s;
        drawScene(s);
        s.use(Tool::Select);
        // This is on the top edge but far from both corners, so the click selects the rectangle
        // without touching a handle.
        s.click({35, 20});
        QCOMPARE(s.editor.selected(), 0);
        s.drag({10, 20}, {12, 25});
        QCOMPARE(s.areaLines().at(0), QString("<area shape=rect coords=\"12,25,60,60\" href=\"r.html\">"));
        // Without the drag before them these keys would move the lower right corner, as in
        // reshapeByKeys. The steps are three for the scene, one for the drag and two for the keys.
        QVERIFY(typeKeys(s, "Alt+Left Alt+Up"));
        QCOMPARE(s.areaLines().at(0), QString("<area shape=rect coords=\"11,24,60,60\" href=\"r.html\">"));
        QCOMPARE(s.editor.undoStack().count(), 6);
    }

    // The keys do not draw in the select tool, and arrows do not select.
    void drawingKeysNeedADrawingTool()
    {
        Session s;
        s.editor.setPictureSize({200, 150});
        s.use(Tool::Select);
        // Nothing is selected, so there is no shape for the arrow to move, and the drawing pointer
        // must not move in its place.
        QVERIFY(!s.key(Qt::Key_Right));
        QVERIFY(!s.key(Qt::Key_Return));
        QCOMPARE(s.editor.keyPointer(), QPoint(0, 0));
        QCOMPARE(int(s.store().shapeCount), 0);
    }

    void moveStopsAtTheCoordinateRange()
    {
        Session s;
        s.editor.setMap({{ShapeKind::Rectangle, {-32760, 10, -32700, 20}, "", ""}});
        s.use(Tool::Select);
        s.click({-32730, 15});
        QCOMPARE(s.editor.selected(), 0);
        // Each press asks for ten pixels to the left. The first is cut to 8, because x1 may not
        // pass -32768, and both corners move by those 8, which keeps the width at 60. The other
        // two presses move nothing and add no step.
        for (int i = 0; i < 3; ++i)
            s.key(Qt::Key_Left, 1);
        QCOMPARE(s.areaLines().at(0), QString("<area shape=rect coords=\"-32768,10,-32708,20\" nohref>"));
        QCOMPARE(s.editor.undoStack().count(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_ShapeEditor)
#include "tst_shapeeditor.moc"
