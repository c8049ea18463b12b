/*
 * Drives an Areamark window with synthetic mouse and key events and checks the result in three
 * places: the shape store, the map markup and the painted pixels. Tests build their own window on
 * the stack, load a picture, and many start from the same three drawn shapes, so expected indices,
 * coordinates and step counts rest on that scene. Questions, pop-ups and file choices are answered
 * by the test double, and the answers are queued before the gesture that asks for them. A slot
 * ending in _data supplies rows that the slot of the same name fetches by column name. One test
 * also gives the markup to a real browser and compares what lies under a grid of points.
 */
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "areamark.h"
#include "formtest.h"
#include "hittest.h"
#include "scene.h"
#include "testdouble.h"

using namespace toolkit;
using namespace formTest;

namespace {

const QColor paper(0x40, 0x80, 0xC0);
// The bitwise complement of paper, channel by channel: 0xFF - 0x40 = 0xBF, 0xFF - 0x80 = 0x7F,
// 0xFF - 0xC0 = 0x3F. An outline drawn by inverting plain paper has exactly this colour, so the
// two must be changed together.
const QColor inverted(0xBF, 0x7F, 0x3F);
// Inverting 0x80 gives 0x7F, one level away, so an inverted line on this colour is practically
// invisible.
const QColor grey(0x80, 0x80, 0x80);

// Returns a reference to the live store, which changes with the next edit. A test that wants a
// before and after comparison must copy it into a ShapeStore value, as the callers that keep one
// do.
const ShapeStore &storeOf(const Areamark &form)
{
    return form.editor.store();
}

// The expected lists compare these lines in order, so a test checks the position of an area in the
// map as well as its text.
QStringList areaLines(const Areamark &form)
{
    return scene::areaLines(form.mapMarkup());
}

const QString sceneRect = scene::rect;
const QString sceneCircle = scene::circle;
const QString scenePoly = scene::poly;

// A rectangle, a circle and a triangle drawn with the mouse, each with its link.
void drawScene(Areamark &form)
{
    // The three answers are used up in drawing order: the rectangle gets r.html, the circle an
    // empty link, which is written as nohref, and the triangle #p. They are queued first because
    // the question comes up while the shape is being finished.
    QWidget *area = picMapOf(form);
    testDouble::answerInput("r.html");
    testDouble::answerInput("");
    testDouble::answerInput("#p");
    item(form, "mnuEditRect")->trigger();
    drag(area, {10, 20}, {60, 60});
    item(form, "mnuEditCircle")->trigger();
    // The drag starts at the centre and ends on the outline, so the radius is 140 - 120 = 20.
    drag(area, {120, 50}, {140, 50});
    item(form, "mnuEditPoly")->trigger();
    // Three clicks place the corners. The fourth, at 21,91, is one pixel off the first corner at
    // 20,90, so it closes the triangle instead of adding a corner. The polygon tool stays chosen
    // afterwards, and openPolygon relies on that.
    click(area, {20, 90});
    click(area, {80, 90});
    click(area, {50, 130});
    click(area, {21, 91});
}

// Sends the key to the picture widget, as if it had the focus. Tests of window-wide shortcuts such
// as Ctrl+Z send the key to the form itself instead.
void key(Areamark &form, Qt::Key k, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(picMapOf(form), k, modifiers);
}

} // namespace

// Private slots run as tests, apart from initTestCase, init, cleanup and the _data slots, which Qt
// Test calls around them. Only the temporary folder and the two picture paths are shared between
// tests; windows are local, so no shape or undo step passes from one test to the next.
class tst_EditShapes : public QObject
{
    Q_OBJECT
private:
    // The folder is deleted with the test object, so the pictures last for the whole run.
    QTemporaryDir dir;
    QString plain, mid;

    // A shown, active window with the plain picture loaded.
    void open(Areamark &form, const QString &picture = QString())
    {
        // Window shortcuts are only delivered to the active window, so the wait has to come before
        // a test sends Ctrl+Z or Return. A failed check in this helper marks the test as failed
        // but returns only from the helper.
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.imagePath = picture.isEmpty() ? plain : picture;
        QVERIFY(form.loadPicture());
    }

    // Runs one kind of step on the scene.
    void doStep(Areamark &form, const QString &step)
    {
        QWidget *area = picMapOf(form);
        if (step.startsWith("draw")) {
            testDouble::answerInput("new");
            if (step == "draw rectangle") {
                item(form, "mnuEditRect")->trigger();
                drag(area, {150, 100}, {190, 140});
            } else if (step == "draw circle") {
                item(form, "mnuEditCircle")->trigger();
                // The end point is 5 across and 10 up from the centre, and the expected radius is
                // 10: the larger of the two distances, not the straight one of about 11.2.
                drag(area, {170, 120}, {175, 110});
            } else {
                item(form, "mnuEditPoly")->trigger();
                click(area, {150, 100});
                click(area, {190, 100});
                // The double-click falls on the second point and ends the polygon there. The
                // expected coordinates hold 190,100 once, so neither press of the double-click may
                // leave a further point. The release is sent separately so that the gesture ends
                // with the button up.
                QTest::mouseDClick(area, Qt::LeftButton, {}, {190, 100});
                QTest::mouseRelease(area, Qt::LeftButton, {}, {190, 100});
            }
            return;
        }
        // The remaining steps work on existing shapes and need the Select tool, because drawScene
        // leaves the polygon tool active.
        item(form, "mnuEditSelect")->trigger();
        if (step == "move rectangle") {
            // Pressing inside a shape that is not yet selected moves it in the same drag. The
            // shift is 20 across and 5 down, which turns 10,20,60,60 into 30,25,80,65.
            drag(area, {30, 40}, {50, 45});
        } else if (step == "move circle past the left edge") {
            drag(area, {120, 50}, {-30, 50});
        } else if (step == "move polygon") {
            drag(area, {50, 110}, {60, 100});
        } else if (step == "reshape rectangle corner") {
            // The click selects first, because the corner can only be dragged as a handle once the
            // shape is selected. The opposite corner at 10,20 stays put.
            click(area, {30, 40});
            drag(area, {60, 60}, {70, 75});
        } else if (step == "reshape circle radius") {
            click(area, {120, 50});
            // The radius handle is at 140,50 but is grabbed one pixel off, at 141,51. The expected
            // radius is 30, not 31, so the handle must keep that grab offset: 151,51 less 1,1 is
            // 150,50, which is 30 from the centre.
            drag(area, {141, 51}, {151, 51});
        } else if (step == "reshape polygon point") {
            click(area, {50, 110});
            drag(area, {50, 130}, {50, 145});
        } else if (step == "polygon point past the edge") {
            click(area, {50, 110});
            // Coordinates outside the picture must be kept, not clamped: the point ends at -15,-8
            // in the markup.
            drag(area, {80, 90}, {-15, -8});
        } else if (step == "delete polygon") {
            click(area, {50, 110});
            key(form, Qt::Key_Delete);
        } else if (step == "backspace deletes rectangle") {
            click(area, {30, 40});
            key(form, Qt::Key_Backspace);
        } else if (step == "shift right arrow moves circle") {
            click(area, {120, 50});
            // With Shift an arrow key moves by 10 pixels, so the centre goes from 120 to 130.
            // Without Shift, as in the polygon step below, it moves by one.
            key(form, Qt::Key_Right, Qt::ShiftModifier);
        } else if (step == "up arrow moves polygon") {
            click(area, {50, 110});
            key(form, Qt::Key_Up);
        } else if (step == "properties of circle") {
            click(area, {120, 50});
            // The values fill the form from the top, link first and alternative text second. The
            // quotes in the text must reach the markup as &quot;.
            testDouble::answerForm(QStringList({"c.html", "Round \"one\""}));
            QTest::mouseDClick(area, Qt::LeftButton, {}, {120, 50});
            QTest::mouseRelease(area, Qt::LeftButton, {}, {120, 50});
        } else {
            QFAIL(qPrintable("no such step: " + step));
        }
    }

private slots:
    // Runs once before the tests. Both pictures are a single flat colour of 200 by 150 pixels, so
    // a pixel that differs from that colour was drawn by the form, and coordinates above 199 or
    // 149 lie outside the picture.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        plain = dir.filePath("plain.png");
        mid = dir.filePath("grey.png");
        savePicture(plain, {200, 150}, paper);
        savePicture(mid, {200, 150}, grey);
    }
    void init()
    {
        // Done afresh for each test and row, and undone in cleanup, so that the double is in place
        // before a window exists.
        testDouble::enable();
        // Drawing a shape must ask for its link alone: drawScene queues one answer per shape, and
        // undoAndRedoEveryStep counts three input boxes for the scene.
        askAltText(false);
    }
    void cleanup() { testDouble::disable(); }

    void editMenu()
    {
        Areamark form;
        QStringList items;
        for (QAction *action : form.findChild<QMenu *>("mnuEdit")->actions())
            items << action->objectName() + (action->isSeparator() ? "-" : " " + action->text());
        // Compares name, text and order in one go. A separator appears as its name followed by a
        // minus sign, the other items as name and text, so an item that is added, moved or renamed
        // has to be changed here too.
        QCOMPARE(items, QStringList({"mnuEditRect &Rectangle", "mnuEditCircle &Circle", "mnuEditPoly &Polygon",
                                     "mnuEditSelect &Select", "mnuEditDummy1-", "mnuEditUndo &Undo",
                                     "mnuEditRedo R&edo", "mnuEditDummy2-", "mnuEditDelete &Delete",
                                     "mnuEditProperties Pr&operties...",
                                     "mnuEditDuplicate Dup&licate", "mnuEditDummy3-",
                                     "mnuEditCopySvg Copy as S&VG", "mnuEditCheckMap Check &Map...",
                                     "mnuEditAskAlt Ask for &Alternative Text"}));
        // Collects the letter after the ampersand, in lower case: in "R&edo" the ampersand is at
        // index 1, so the character at index 2, e, is taken. Fifteen entries less three separators
        // leave twelve, and a set of twelve proves that no two items share a letter.
        QSet<QChar> keys;
        for (QAction *action : form.findChild<QMenu *>("mnuEdit")->actions()) {
            if (!action->isSeparator())
                keys.insert(action->text().at(action->text().indexOf('&') + 1).toLower());
        }
        QCOMPARE(keys.size(), 12);
        QCOMPARE(item(form, "mnuEditUndo")->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+Z")}));
        QCOMPARE(item(form, "mnuEditRedo")->shortcuts(),
                 QList<QKeySequence>({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
        QCOMPARE(item(form, "mnuEditDelete")->shortcuts(),
                 QList<QKeySequence>({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));
        QVERIFY(item(form, "mnuEditSelect")->isCheckable());
        // Before a picture is loaded there is nothing to select, undo or delete, so these start
        // disabled.
        for (const char *name : {"mnuEditSelect", "mnuEditUndo", "mnuEditRedo", "mnuEditDelete", "mnuEditProperties"})
            QVERIFY(!item(form, name)->isEnabled());
        form.imagePath = plain;
        QVERIFY(form.loadPicture());
        QVERIFY(item(form, "mnuEditSelect")->isEnabled());
        item(form, "mnuEditSelect")->trigger();
        QCOMPARE(form.editor.tool(), Tool::Select);
        // The tool items exclude one another: choosing one has to uncheck the one before it.
        QVERIFY(item(form, "mnuEditSelect")->isChecked());
        QVERIFY(!item(form, "mnuEditRect")->isChecked());
        item(form, "mnuEditPoly")->trigger();
        QVERIFY(!item(form, "mnuEditSelect")->isChecked());
        // The pop-up menu is the Edit menu with its new items.
        testDouble::answerPopup("mnuEditSelect");
        // The choice was queued just above, before the right click that opens the menu, and it
        // must switch the tool just as the menu bar does.
        QTest::mouseClick(picMapOf(form), Qt::RightButton, {}, {10, 10});
        QCOMPARE(form.editor.tool(), Tool::Select);
    }

    // Each row names a step for doStep, the complete list of areas it must leave, and the caption
    // that the Undo and Redo items must show. The unchanged areas are listed as well, which proves
    // that a step touches one shape and keeps the order of the others.
    void undoAndRedoEveryStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("areas");
        QTest::addColumn<QString>("caption");
        const QStringList scene = {sceneRect, sceneCircle, scenePoly};
        QTest::newRow("draw rectangle")
            << "draw rectangle" << (scene + QStringList("<area shape=rect coords=\"150,100,190,140\" href=\"new\">"))
            << "Draw Rectangle";
        // The radius of 10 comes from the drag in doStep, 170,120 to 175,110.
        QTest::newRow("draw circle") << "draw circle"
                                     << (scene + QStringList("<area shape=circle coords=\"170,120,10\" href=\"new\">"))
                                     << "Draw Circle";
        QTest::newRow("draw polygon") << "draw polygon"
                                      << (scene + QStringList("<area shape=poly coords=\"150,100,190,100\" href=\"new\">"))
                                      << "Draw Polygon";
        QTest::newRow("move rectangle")
            << "move rectangle"
            << QStringList({"<area shape=rect coords=\"30,25,80,65\" href=\"r.html\">", sceneCircle, scenePoly})
            << "Move Rectangle";
        // Only the centre moves, by 150 to the left, to x = -30. The radius stays at 20 even
        // though part of the circle leaves the picture.
        QTest::newRow("move circle past the left edge")
            << "move circle past the left edge"
            << QStringList({sceneRect, "<area shape=circle coords=\"-30,50,20\" nohref>", scenePoly}) << "Move Circle";
        QTest::newRow("move polygon")
            << "move polygon"
            << QStringList({sceneRect, sceneCircle, "<area shape=poly coords=\"30,80,90,80,60,120\" href=\"#p\">"})
            << "Move Polygon";
        QTest::newRow("reshape rectangle corner")
            << "reshape rectangle corner"
            << QStringList({"<area shape=rect coords=\"10,20,70,75\" href=\"r.html\">", sceneCircle, scenePoly})
            << "Reshape Rectangle";
        QTest::newRow("reshape circle radius")
            << "reshape circle radius"
            << QStringList({sceneRect, "<area shape=circle coords=\"120,50,30\" nohref>", scenePoly}) << "Reshape Circle";
        QTest::newRow("reshape polygon point")
            << "reshape polygon point"
            << QStringList({sceneRect, sceneCircle, "<area shape=poly coords=\"20,90,80,90,50,145\" href=\"#p\">"})
            << "Reshape Polygon";
        QTest::newRow("polygon point past the edge")
            << "polygon point past the edge"
            << QStringList({sceneRect, sceneCircle, "<area shape=poly coords=\"20,90,-15,-8,50,130\" href=\"#p\">"})
            << "Reshape Polygon";
        QTest::newRow("delete polygon") << "delete polygon" << QStringList({sceneRect, sceneCircle}) << "Delete Polygon";
        QTest::newRow("backspace deletes rectangle")
            << "backspace deletes rectangle" << QStringList({sceneCircle, scenePoly}) << "Delete Rectangle";
        QTest::newRow("shift right arrow moves circle")
            << "shift right arrow moves circle"
            << QStringList({sceneRect, "<area shape=circle coords=\"130,50,20\" nohref>", scenePoly}) << "Move Circle";
        QTest::newRow("up arrow moves polygon")
            << "up arrow moves polygon"
            << QStringList({sceneRect, sceneCircle, "<area shape=poly coords=\"20,89,80,89,50,129\" href=\"#p\">"})
            << "Move Polygon";
        QTest::newRow("properties of circle")
            << "properties of circle"
            << QStringList({sceneRect, "<area shape=circle coords=\"120,50,20\" href=\"c.html\" alt=\"Round &quot;one&quot;\">",
                            scenePoly})
            << "Change Properties of Circle";
    }
    // Takes one step through undo, redo, undo and redo again, then runs the history to both ends.
    // Store and markup are compared with copies taken before and after the step, so undo has to
    // restore the exact state, not merely one that looks alike.
    void undoAndRedoEveryStep()
    {
        QFETCH(QString, step);
        QFETCH(QStringList, areas);
        QFETCH(QString, caption);
        Areamark form;
        open(form);
        drawScene(form);
        QCOMPARE(areaLines(form), QStringList({sceneRect, sceneCircle, scenePoly}));
        // A copy on purpose: a reference to the live store would change with the step, and the
        // comparison after undo would prove nothing.
        const ShapeStore before = storeOf(form);
        const QString beforeMap = form.mapMarkup();
        const int steps = form.editor.undoStack().count();
        // Three shapes give three steps; the four clicks of the triangle count as one step once it
        // is closed.
        QCOMPARE(steps, 3);

        doStep(form, step);
        QCOMPARE(areaLines(form), areas);
        QCOMPARE(form.editor.undoStack().count(), steps + 1);
        const ShapeStore after = storeOf(form);
        const QString afterMap = form.mapMarkup();
        QCOMPARE(item(form, "mnuEditUndo")->text(), "&Undo " + caption);
        QVERIFY(item(form, "mnuEditUndo")->isEnabled());
        // A new step leaves nothing to redo.
        QVERIFY(!item(form, "mnuEditRedo")->isEnabled());

        QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(storeOf(form) == before);
        QCOMPARE(form.mapMarkup(), beforeMap);
        QCOMPARE(item(form, "mnuEditRedo")->text(), "R&edo " + caption);
        QVERIFY(item(form, "mnuEditRedo")->isEnabled());
        // Compares what the partial updates left in the window with a paint of the whole area,
        // which would show traces of a shape that undo has moved or removed.
        QCOMPARE(onScreen(picMapOf(form)), fullRepaint(picMapOf(form)));

        QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(storeOf(form) == after);
        QCOMPARE(form.mapMarkup(), afterMap);
        QCOMPARE(onScreen(picMapOf(form)), fullRepaint(picMapOf(form)));

        // Undoes and redoes once more so that the second redo shortcut, Ctrl+Y, is tried as well
        // as Ctrl+Shift+Z.
        QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&form, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(storeOf(form) == after);

        // Back to the empty map, and forward again to the same map.
        for (int i = 0; i <= steps; ++i)
            item(form, "mnuEditUndo")->trigger();
        // The loop runs steps + 1 = 4 times, once for each of the three drawn shapes and once for
        // the tested step, so the map is down to its bare tags.
        QCOMPARE(form.mapMarkup(), QString("<map name=\"imapa\">\r\n</map>"));
        QVERIFY(storeOf(form) == ShapeStore{});
        QVERIFY(!item(form, "mnuEditUndo")->isEnabled());
        QCOMPARE(item(form, "mnuEditUndo")->text(), QString("&Undo"));
        // Redo needs the same four rounds. With nothing left to redo, the item is disabled and its
        // text drops the caption.
        for (int i = 0; i <= steps; ++i)
            item(form, "mnuEditRedo")->trigger();
        QVERIFY(storeOf(form) == after);
        QVERIFY(!item(form, "mnuEditRedo")->isEnabled());
        QCOMPARE(item(form, "mnuEditRedo")->text(), QString("R&edo"));
        // Undo and redo ask nothing.
        QVERIFY(testDouble::shown(testDouble::Kind::InputBox).size() == (step.startsWith("draw") ? 4 : 3));
    }

    void loadingStartsAnEmptyHistory()
    {
        Areamark form;
        open(form);
        drawScene(form);
        item(form, "mnuEditSelect")->trigger();
        click(picMapOf(form), {30, 40});
        QCOMPARE(form.editor.selected(), 0);
        // Loading the same picture again still counts as a new start: shapes, steps and selection
        // must all go, and Ctrl+Z must not bring the old shapes back.
        form.imagePath = plain;
        QVERIFY(form.loadPicture());
        QCOMPARE(form.editor.undoStack().count(), 0);
        QCOMPARE(form.editor.selected(), -1);
        QVERIFY(!item(form, "mnuEditUndo")->isEnabled());
        QVERIFY(!item(form, "mnuEditDelete")->isEnabled());
        QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(storeOf(form) == ShapeStore{});
    }

    // The keys column is a small script, split at commas: esc, undo, close, or "click x y". The
    // steps column is the position in the undo history afterwards.
    void openPolygon_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("areas");
        QTest::addColumn<int>("steps");
        const QStringList scene = {sceneRect, sceneCircle, scenePoly};
        QTest::newRow("escape abandons it") << "esc" << scene << 3;
        QTest::newRow("undo takes back the last point, a new one follows")
            << "undo,click 100 140,close" << (scene + QStringList("<area shape=poly coords=\"150,20,190,20,100,140\" nohref>"))
            << 4;
        // Three points were placed, so the third undo takes away the first point and with it the
        // polygon. The history stands at the scene's three steps again.
        QTest::newRow("undo three times abandons it") << "undo,undo,undo" << scene << 3;
        // The fourth undo finds no open polygon and reaches the finished triangle, so only the
        // rectangle and the circle remain.
        QTest::newRow("undo four times then undoes the last step") << "undo,undo,undo,undo" << scene.mid(0, 2) << 2;
    }
    // While a polygon is open, undo works point by point; once it is closed, the whole polygon is
    // one step.
    void openPolygon()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, areas);
        QFETCH(int, steps);
        Areamark form;
        open(form);
        drawScene(form);
        const ShapeStore before = storeOf(form);
        QWidget *area = picMapOf(form);
        // No tool is chosen here, because drawScene ends with the polygon tool active. The move
        // after the third click leaves a line trailing to the pointer, which must be gone from the
        // screen at the end.
        click(area, {150, 20});
        click(area, {190, 20});
        click(area, {170, 60});
        move(area, {120, 100});
        QVERIFY(form.editor.store().polyOpen);
        QCOMPARE(item(form, "mnuEditUndo")->text(), QString("&Undo Place Point"));
        QVERIFY(!item(form, "mnuEditRedo")->isEnabled());
        // Forgets the input boxes of drawScene, so that the later check sees only questions asked
        // by the script.
        testDouble::reset();
        for (const QString &k : keys.split(',')) {
            if (k == "esc")
                key(form, Qt::Key_Escape);
            else if (k == "undo")
                QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
            else if (k == "close")
                click(area, {151, 21});
            else
                click(area, {k.section(' ', 1, 1).toInt(), k.section(' ', 2, 2).toInt()});
        }
        QCOMPARE(areaLines(form), areas);
        // Checks the index, not the count: undone steps stay available for redo, so after four
        // undos the index is 2 while the triangle's step can still be redone.
        QCOMPARE(form.editor.undoStack().index(), steps);
        QVERIFY(!form.editor.store().polyOpen);
        // Three areas mean that the new polygon was abandoned, which must leave no trace: the same
        // store, no question for a link, and the triangle as the next step to undo.
        if (areas.size() == 3) {
            QVERIFY(storeOf(form) == before);
            QVERIFY(testDouble::shown(testDouble::Kind::InputBox).isEmpty());
            QCOMPARE(item(form, "mnuEditUndo")->text(), QString("&Undo Draw Polygon"));
        }
        QCOMPARE(onScreen(area), fullRepaint(area));
    }

    void escapeDropsTheShapeBeingDrawn_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("rectangle") << "mnuEditRect";
        QTest::newRow("circle") << "mnuEditCircle";
    }
    // Escape comes between press and release, so the release that follows must not finish the
    // shape, ask for a link or add a step.
    void escapeDropsTheShapeBeingDrawn()
    {
        QFETCH(QString, tool);
        Areamark form;
        open(form);
        drawScene(form);
        const ShapeStore before = storeOf(form);
        // Taken before the press, this is the picture that the window must return to once the
        // half-drawn outline is wiped.
        const QImage shown = fullRepaint(picMapOf(form));
        QWidget *area = picMapOf(form);
        form.findChild<QAction *>(tool)->trigger();
        testDouble::reset();
        QTest::mousePress(area, Qt::LeftButton, {}, {150, 100});
        QTest::mouseMove(area, {190, 140});
        key(form, Qt::Key_Escape);
        QTest::mouseRelease(area, Qt::LeftButton, {}, {190, 140});
        QVERIFY(testDouble::shown(testDouble::Kind::InputBox).isEmpty());
        QCOMPARE(areaLines(form), QStringList({sceneRect, sceneCircle, scenePoly}));
        QCOMPARE(form.editor.undoStack().count(), 3);
        QCOMPARE(onScreen(area), shown);
        // The next one is drawn as ever.
        drag(area, {150, 100}, {160, 110});
        QCOMPARE(areaLines(form).size(), 4);
        QVERIFY(!(storeOf(form) == before));
    }

    // An invalid QVariant stands for Cancel, a list for OK with those field values. The steps
    // column is 4 when the answer changes the rectangle and 3 when it does not.
    void properties_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("area");
        QTest::addColumn<int>("steps");
        QTest::newRow("OK with link and alternative text")
            << QVariant(QStringList({"shop.html", "The shop"}))
            << "<area shape=rect coords=\"10,20,60,60\" href=\"shop.html\" alt=\"The shop\">" << 4;
        QTest::newRow("OK with an empty link keeps the alternative text")
            << QVariant(QStringList({"", "Nothing here"})) << "<area shape=rect coords=\"10,20,60,60\" nohref alt=\"Nothing here\">"
            << 4;
        // The typed quote would otherwise end the href value and turn the rest into an attribute
        // of its own. Written as &quot;, the text stays inside the value.
        QTest::newRow("quotes become &quot;")
            << QVariant(QStringList({"a.html\" onclick=\"evil()", "say \"hi\""}))
            << "<area shape=rect coords=\"10,20,60,60\" href=\"a.html&quot; onclick=&quot;evil()\" alt=\"say &quot;hi&quot;\">"
            << 4;
        // OK with the values already there must not add a step, or the next undo would seem to do
        // nothing.
        QTest::newRow("OK with nothing changed is no step") << QVariant(QStringList({"r.html", ""})) << sceneRect << 3;
        QTest::newRow("Cancel changes nothing") << QVariant() << sceneRect << 3;
    }
    void properties()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, area);
        QFETCH(int, steps);
        Areamark form;
        open(form);
        drawScene(form);
        item(form, "mnuEditSelect")->trigger();
        click(picMapOf(form), {30, 40});
        // Clears the record, so that the dialog opened below is entry 0 and the one opened by the
        // double-click is entry 1.
        testDouble::reset();
        if (answer.isValid())
            testDouble::answerForm(answer.toStringList());
        else
            testDouble::answerForm(std::nullopt);
        QTest::keyClick(&form, Qt::Key_Return);
        const QList<testDouble::Shown> dialogs = testDouble::shown(testDouble::Kind::FormDialog);
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.at(0).title, QString("Areamark"));
        // The link and alternative text come first; title, target and coordinates follow.
        QCOMPARE(dialogs.at(0).fields.size(), 5);
        QCOMPARE(dialogs.at(0).fields.at(0).label, QString("&Link:"));
        QCOMPARE(dialogs.at(0).fields.at(0).text, QString("r.html"));
        QCOMPARE(dialogs.at(0).fields.at(1).label, QString("&Alternative text:"));
        QCOMPARE(dialogs.at(0).fields.at(1).text, QString());
        QCOMPARE(areaLines(form).at(0), area);
        QCOMPARE(form.editor.undoStack().count(), steps);
        // The dialog opens again with what it gave.
        QTest::mouseDClick(picMapOf(form), Qt::LeftButton, {}, {30, 40});
        QTest::mouseRelease(picMapOf(form), Qt::LeftButton, {}, {30, 40});
        const testDouble::Shown again = testDouble::shown(testDouble::Kind::FormDialog).at(1);
        const QStringList now = answer.isValid() ? answer.toStringList() : QStringList({"r.html", ""});
        // The fields must show the text as it was typed, with plain quotes, and not the &quot;
        // form used in the markup.
        QCOMPARE(again.fields.at(0).text, now.at(0));
        QCOMPARE(again.fields.at(1).text, now.at(1));
    }

    void clipboardAndPage_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("alt");
        QTest::addColumn<QString>("area");
        QTest::newRow("only drawn, as ever") << "folder/file.html" << "" << "<area shape=rect coords=\"10,20,110,80\" href=\"folder/file.html\">";
        QTest::newRow("alternative text") << "folder/file.html" << "Our shop"
                                          << "<area shape=rect coords=\"10,20,110,80\" href=\"folder/file.html\" alt=\"Our shop\">";
        QTest::newRow("no link, alternative text") << "" << "Just a picture"
                                                   << "<area shape=rect coords=\"10,20,110,80\" nohref alt=\"Just a picture\">";
        QTest::newRow("quotes cannot end the attributes")
            << "a.html\" onmouseover=\"steal()" << "5\" tall"
            << "<area shape=rect coords=\"10,20,110,80\" href=\"a.html&quot; onmouseover=&quot;steal()\" alt=\"5&quot; tall\">";
        // Only the double quote is encoded. Ampersands, entities and the less-than sign pass
        // through unchanged, so a link typed with &amp; is not encoded twice.
        QTest::newRow("entities and ampersands stay as typed")
            << "x.html?a=1&amp;b=2&c" << "Tom &amp; Jerry <3"
            << "<area shape=rect coords=\"10,20,110,80\" href=\"x.html?a=1&amp;b=2&c\" alt=\"Tom &amp; Jerry <3\">";
    }
    void clipboardAndPage()
    {
        QFETCH(QString, link);
        QFETCH(QString, alt);
        QFETCH(QString, area);
        Areamark form;
        open(form);
        testDouble::answerInput(link);
        // No tool is triggered first: with a fresh picture, a drag draws a rectangle.
        drag(picMapOf(form), {10, 20}, {110, 80});
        // A row without alternative text skips the dialog, and so checks the markup of a shape
        // that was merely drawn. The other rows give the link again, because OK sets both fields.
        if (!alt.isEmpty()) {
            item(form, "mnuEditSelect")->trigger();
            click(picMapOf(form), {50, 50});
            testDouble::answerForm(QStringList({link, alt}));
            item(form, "mnuEditProperties")->trigger();
        }
        const QString map = "<map name=\"imapa\">\r\n" + area + "\r\n</map>";
        QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(testDouble::clipboard(), map);

        const QString page = dir.filePath("page.htm");
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written without text mode, so that the line ends are exactly CR LF on any platform and
        // can be compared byte for byte below. The file is closed before the form is asked to
        // save, which flushes it to disk.
        file.write("<img src=\"plain.png\">\r\n</body>\r\n");
        file.close();
        testDouble::answerFile(page);
        item(form, "mnuFileSaveHTML")->trigger();
        QVERIFY(testDouble::messages().isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Saving edits the page in place: the image tag gains a usemap attribute pointing at the
        // map's name, and the map goes in before the closing body tag with a line end on either
        // side.
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 "<img src=\"plain.png\" usemap=\"#imapa\">\r\n\r\n" + map + "\r\n</body>\r\n");
    }

    void browserFollowsTheSameShapes()
    {
        // The map as written, read back by a browser: every area keeps its attributes whole,
        // and at each point of a grid the browser follows the shape a click there picks.
        const QString chromium = QStandardPaths::findExecutable("chromium");
        if (chromium.isEmpty())
            QSKIP("chromium is not installed (scripts/setup installs it)");
        Areamark form;
        open(form);
        // The shapes are chosen for the hard cases. The last rectangle has its left and right
        // sides swapped, 120 before 30, and overlaps the first rectangle and the circle, so the
        // order of areas decides there. The fourth shape is a five-pointed star whose lines cross,
        // so its middle depends on the fill rule.
        const QList<MapArea> areas = {{ShapeKind::Rectangle, {10, 10, 60, 60}, "r\".html\" onclick=\"x", "zero"},
                                      {ShapeKind::Circle, {60, 60, 20}, "c.html", "one \"1\""},
                                      {ShapeKind::Polygon, {100, 10, 180, 10, 140, 60}, "", "two"},
                                      {ShapeKind::Polygon, {150, 80, 168, 134, 121, 101, 179, 101, 132, 134}, "s.html", ""},
                                      {ShapeKind::Rectangle, {120, 40, 30, 100}, "&amp;", "under"}};
        QCOMPARE(form.setMap(areas), 5);
        QTemporaryDir web;
        QFile page(web.filePath("map.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        // No margin and a block image put the picture's corner at 0,0 of the page, so page and
        // picture coordinates agree. The width and height give the area its size, because x.png is
        // never written.
        page.write("<!DOCTYPE html><html><body style=\"margin:0\"><img src=\"x.png\" usemap=\"#imapa\" "
                   "width=\"200\" height=\"150\" style=\"display:block\">\r\n");
        page.write(form.mapMarkup().toUtf8());
        // The script prints one A line per area with its attributes as parsed, and one P line per
        // grid point with the index of the area there, or -1. Grid values of x end in 2 or 7 and
        // those of y in 3 or 8, so no point falls on the side of a rectangle, whose coordinates
        // all end in 0.
        page.write("\r\n<pre id=\"out\"></pre><script>\n"
                   "const areas = [...document.querySelectorAll('area')]; let out = '';\n"
                   "for (const a of areas) out += 'A ' + [...a.attributes].map(t => t.name + '=' + t.value).join('|') + '\\n';\n"
                   "for (let y = 3; y < 150; y += 5) for (let x = 2; x < 200; x += 5) {\n"
                   "  const e = document.elementFromPoint(x, y);\n"
                   "  out += 'P ' + x + ' ' + y + ' ' + (e && e.tagName == 'AREA' ? areas.indexOf(e) : -1) + '\\n'; }\n"
                   "document.getElementById('out').textContent = out;\n</script></body></html>\n");
        page.close();
        QProcess browser;
        browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--dump-dom",
                                 QUrl::fromLocalFile(page.fileName()).toString()});
        QVERIFY(browser.waitForFinished(120000));
        const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
        // The dump writes the text as HTML does.
        const QString out = dom.section("<pre id=\"out\">", 1)
                                .section("</pre>", 0, 0)
                                .replace("&lt;", "<")
                                .replace("&gt;", ">")
                                .replace("&amp;", "&");
        QStringList attributes;
        int points = 0;
        for (const QString &line : out.split('\n', Qt::SkipEmptyParts)) {
            if (line.startsWith("A ")) {
                attributes << line.mid(2);
                continue;
            }
            const QStringList f = line.split(' ');
            QCOMPARE(f.size(), 4);
            const QPoint at(f[1].toInt(), f[2].toInt());
            // Both sides number the areas in map order from 0 and use -1 for no shape, so the two
            // indices can be compared directly.
            const int picked = modMisc::shapeAtPoint(form.editor.store(), at, -1);
            QVERIFY2(picked == f[3].toInt(), qPrintable(QString("at %1,%2 the browser follows %3, a click picks %4")
                                                            .arg(at.x()).arg(at.y()).arg(f[3]).arg(picked)));
            ++points;
        }
        // x runs from 2 to 197 in 40 steps and y from 3 to 148 in 30. The count guards against an
        // empty or cut-off dump, which would pass the loop above without a single comparison.
        QCOMPARE(points, 40 * 30);
        // The browser gives back the decoded values: &quot; has become a plain quote again, and
        // the link typed as &amp; reads as a single ampersand. An empty link shows as nohref, and
        // an empty alternative text gives no attribute.
        QCOMPARE(attributes, QStringList({"shape=rect|coords=10,10,60,60|href=r\".html\" onclick=\"x|alt=zero",
                                          "shape=circle|coords=60,60,20|href=c.html|alt=one \"1\"",
                                          "shape=poly|coords=100,10,180,10,140,60|nohref=|alt=two",
                                          "shape=poly|coords=150,80,168,134,121,101,179,101,132,134|href=s.html",
                                          "shape=rect|coords=120,40,30,100|href=&|alt=under"}));
    }

    void editItemsFollowTheSelection()
    {
        Areamark form;
        open(form);
        drawScene(form);
        item(form, "mnuEditSelect")->trigger();
        // The empty spot at 190,140 comes between two hits, so the items are seen to turn on, off
        // and on again.
        for (const QPoint &at : {QPoint(30, 40), QPoint(190, 140), QPoint(120, 50)}) {
            click(picMapOf(form), at);
            const bool picked = form.editor.selected() >= 0;
            QCOMPARE(picked, at != QPoint(190, 140));
            QCOMPARE(item(form, "mnuEditDelete")->isEnabled(), picked);
            QCOMPARE(item(form, "mnuEditProperties")->isEnabled(), picked);
        }
    }

    void keysWithoutSelectionDoNothing()
    {
        Areamark form;
        open(form);
        drawScene(form);
        const ShapeStore before = storeOf(form);
        item(form, "mnuEditSelect")->trigger();
        // Return would open the properties and an arrow key would move the shape, so without a
        // selection neither may do anything or add a step.
        for (Qt::Key k : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Return})
            key(form, k);
        QVERIFY(storeOf(form) == before);
        QVERIFY(testDouble::shown(testDouble::Kind::FormDialog).isEmpty());
        QCOMPARE(form.editor.undoStack().count(), 3);
    }

    void repaintFollowsTheDrag_data()
    {
        // The start point decides what is dragged: a point in the body moves the shape, a point on
        // a handle reshapes it.
        QTest::addColumn<QPoint>("from");
        QTest::newRow("rectangle body") << QPoint(30, 40);
        QTest::newRow("rectangle corner") << QPoint(60, 60);
        QTest::newRow("circle body") << QPoint(115, 45);
        QTest::newRow("circle radius") << QPoint(140, 50);
        QTest::newRow("polygon body") << QPoint(50, 110);
        QTest::newRow("polygon point") << QPoint(80, 90);
    }
    void repaintFollowsTheDrag()
    {
        // Each step repaints only where the shape and its handles were and are; the window
        // must still show what a paint of the whole area gives.
        QFETCH(QPoint, from);
        Areamark form;
        open(form);
        drawScene(form);
        QWidget *area = picMapOf(form);
        item(form, "mnuEditSelect")->trigger();
        // A click inside selects; the handles sit on the outline.
        const QPoint inside = from == QPoint(60, 60) ? QPoint(30, 40)
            : from == QPoint(140, 50)                ? QPoint(120, 50)
            : from == QPoint(80, 90)                 ? QPoint(50, 110)
                                                     : from;
        // Selecting first matters for the handle rows, since the corner, radius and point handles
        // belong to the selected shape.
        click(area, inside);
        QVERIFY(form.editor.selected() >= 0);
        QCOMPARE(onScreen(area), fullRepaint(area));
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        // The targets force awkward repaints: a move down and right, a jump back past the left
        // edge, then two far corners. For the rectangle's corner, 60,60 less 70 gives x = -10,
        // which is left of the fixed corner at x = 10, so the rectangle turns over.
        for (const QPoint &to : {from + QPoint(40, 30), from + QPoint(-70, 10), QPoint(-5, 140), QPoint(195, 3)}) {
            QTest::mouseMove(area, to);
            QCOMPARE(onScreen(area), fullRepaint(area));
        }
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(195, 3));
        QCOMPARE(onScreen(area), fullRepaint(area));
        key(form, Qt::Key_Delete);
        QCOMPARE(onScreen(area), fullRepaint(area));
        // The first undo brings back the deleted shape, the second takes back the drag.
        QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(onScreen(area), fullRepaint(area));
    }

    void selectionShowsOnGrey()
    {
        // On mid-grey the invert pen all but vanishes; the selection is black on white.
        Areamark form;
        open(form, mid);
        form.setMap({{ShapeKind::Rectangle, {40, 30, 140, 100}, "a", ""}});
        QWidget *area = picMapOf(form);
        const QImage unselected = fullRepaint(area);
        item(form, "mnuEditSelect")->trigger();
        click(area, {90, 60});
        const QImage shown = fullRepaint(area);
        // The top side runs along y = 30, and x = 90 is halfway between the corners at 40 and 140,
        // clear of the handles. Black on the line with white just above and below shows on any
        // background.
        QCOMPARE(QColor(shown.pixel(90, 30)), QColor(Qt::black));
        QCOMPARE(QColor(shown.pixel(90, 29)), QColor(Qt::white));
        QCOMPARE(QColor(shown.pixel(90, 31)), QColor(Qt::white));
        // Handles: white squares framed in black on every corner.
        for (const QPoint &corner : {QPoint(40, 30), QPoint(140, 30), QPoint(140, 100), QPoint(40, 100)}) {
            QCOMPARE(QColor(shown.pixel(corner + QPoint(1, 1))), QColor(Qt::white));
            // The frame lies 3 pixels from the corner and the inside is white, so a handle reaches
            // 3 pixels to each side and is 7 wide.
            QCOMPARE(QColor(shown.pixel(corner + QPoint(-3, 2))), QColor(Qt::black));
            QCOMPARE(QColor(shown.pixel(corner + QPoint(3, -3))), QColor(Qt::black));
        }
        QCOMPARE(QColor(shown.pixel(90, 60)), grey);
        // Selecting is only a matter of display: the inside keeps the picture's colour and the
        // markup is unchanged.
        QCOMPARE(form.mapMarkup(), QString("<map name=\"imapa\">\r\n<area shape=rect coords=\"40,30,140,100\" href=\"a\">\r\n</map>"));
        key(form, Qt::Key_Escape);
        QCOMPARE(form.editor.selected(), -1);
        QCOMPARE(fullRepaint(area), unselected);
        QCOMPARE(onScreen(area), unselected);
    }

    void anotherToolDropsTheSelection()
    {
        Areamark form;
        open(form);
        drawScene(form);
        QWidget *area = picMapOf(form);
        const QImage unselected = fullRepaint(area);
        item(form, "mnuEditSelect")->trigger();
        click(area, {120, 50});
        QCOMPARE(form.editor.selected(), 1);
        item(form, "mnuEditRect")->trigger();
        QCOMPARE(form.editor.selected(), -1);
        // Compared with the picture taken before selecting, so the handles must be wiped as soon
        // as the tool changes, not at the next full paint.
        QCOMPARE(onScreen(area), unselected);
        // Undo with another tool selects nothing.
        QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form.editor.selected(), -1);
        QCOMPARE(areaLines(form), QStringList({sceneRect, sceneCircle}));
    }

    void setMapReplacesEverything()
    {
        Areamark form;
        open(form);
        QWidget *area = picMapOf(form);
        drag(area, {10, 20}, {110, 80});
        item(form, "mnuEditPoly")->trigger();
        // Leaves a polygon open after two points, so that setMap has to clear an unfinished shape
        // as well as the finished rectangle.
        click(area, {20, 20});
        click(area, {60, 20});
        QVERIFY(form.editor.store().polyOpen);
        // The third area is a rectangle with a single coordinate. It is left out without spoiling
        // the others, and the result is the number of areas taken, here 2.
        const int taken = form.setMap({{ShapeKind::Circle, {50, 60, 10}, "", "Ball"}, {ShapeKind::Rectangle, {0, 0, 5, 5}, "x\"y", ""}, {ShapeKind::Rectangle, {1}, "", ""}});
        QCOMPARE(taken, 2);
        QVERIFY(!form.editor.store().polyOpen);
        QCOMPARE(form.editor.undoStack().count(), 0);
        QCOMPARE(form.mapMarkup(), QString("<map name=\"imapa\">\r\n<area shape=circle coords=\"50,60,10\" nohref alt=\"Ball\">\r\n"
                                           "<area shape=rect coords=\"0,0,5,5\" href=\"x&quot;y\">\r\n</map>"));
        // The point 60,60 is on the new circle's outline, 10 right of its centre at 50,60. The
        // point 110,50 was on the right side of the old rectangle and must be paper again.
        QCOMPARE(pixel(area, {60, 60}), inverted);
        QCOMPARE(pixel(area, {110, 50}), paper);
        // Drawing goes on after the areas taken.
        item(form, "mnuEditRect")->trigger();
        drag(area, {100, 100}, {120, 120});
        // The shapes list counts all kinds together, so the new one is at index 2. Rectangles have
        // a list of their own, where it comes second, at index 1, because the circle is not in it.
        QCOMPARE(form.editor.store().shapes[2].kind, ShapeKind::Rectangle);
        QCOMPARE(QPoint(form.editor.store().rects[1].x1, form.editor.store().rects[1].y1), QPoint(100, 100));
    }

};

// Supplies the main function with the application object that widgets need. The moc file is
// included after it because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(tst_EditShapes)
#include "tst_editshapes.moc"
