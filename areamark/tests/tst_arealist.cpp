/*
 * Drives a whole Areamark window through its menus, mouse and keyboard to check that the list of
 * areas agrees with the picture, the map markup and what a screen reader is told. openScene draws
 * the same three shapes with the link prompts answered in advance, and the tests built on it
 * compare rows through rowsOf and the selection through currentRow. The selection lives both in
 * the form's editor and in the list, so tests change one side and read the other. Answers must be
 * queued before the action that asks for them. The settings file and the plain picture are shared
 * by the tests, while windows are built anew in each.
 */
#include <QAccessible>
#include <QDockWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "areamark.h"
#include "formtest.h"
#include "scene.h"
#include "testdouble.h"

using namespace toolkit;
using namespace formTest;

namespace {

// Joins the three columns of a row with " | ", so one string compares shape, link and alternative
// text together. An empty last column leaves a trailing blank after the second bar.
QStringList rowsOf(Areamark &form)
{
    QStringList texts;
    auto *list = form.findChild<QTreeWidget *>("lstAreas");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        texts << row->text(0) + " | " + row->text(1) + " | " + row->text(2);
    }
    return texts;
}

// A tree can keep a current item that is not selected, for instance after the selection is
// cleared. Such an item counts as no row here, so -1 means that nothing is chosen, not merely that
// the list is empty.
int currentRow(Areamark &form)
{
    auto *list = form.findChild<QTreeWidget *>("lstAreas");
    return list->currentItem() && list->currentItem()->isSelected() ? list->indexOfTopLevelItem(list->currentItem()) : -1;
}

// The button must be enabled, since click() does nothing on a disabled one and the test would then
// fail later for a less clear reason. A failed QVERIFY returns from this helper alone; the calling
// test runs on.
void press(Areamark &form, const char *button)
{
    QPushButton *found = form.findChild<QPushButton *>(button);
    QVERIFY(found && found->isEnabled());
    found->click();
}

// The rows of the scene as rowsOf gives them. They end in a blank because openScene gives no
// alternative text, and the circle's empty link is shown as "(no link)".
const QString rowRect = "Rectangle 10,20 - 60,60 | r.html | ";
const QString rowCircle = "Circle 120,50 radius 20 | (no link) | ";
const QString rowPoly = "Polygon 20,90 - 80,90 - 50,130 | #p | ";

} // namespace

// Slots run in the order they are declared, and the settings file is removed once before the first
// of them, not between tests. hiddenAtFirst therefore has to come before keptBetweenRuns, which
// closes windows in order to have their state kept.
class tst_AreaList : public QObject
{
    Q_OBJECT
private:
    // Holds the pictures and pages the tests write; the folder goes away with the test object.
    QTemporaryDir dir;
    // Path of the 200 by 150 picture, set by initTestCase before any test runs.
    QString plain;

    // The scene of three shapes drawn on a shown window, with the list of areas shown.
    void openScene(Areamark &form)
    {
        // The window has to be active and not just visible, because later steps in several tests
        // depend on keyboard focus.
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // loadPicture takes no argument: it reads the path from imagePath, which must be set
        // first.
        form.imagePath = plain;
        QVERIFY(form.loadPicture());
        // The item toggles, so it shows the list here only because a new window starts with the
        // list hidden.
        item(form, "mnuViewAreas")->trigger();
        QVERIFY(form.findChild<QDockWidget *>("dockAreas")->isVisible());
        QWidget *area = picMapOf(form);
        // One answer for each shape in the order of drawing. This fits because init turns the
        // question for alternative text off; with it on, the second answer would go to the
        // rectangle's text instead of the circle's link.
        testDouble::answerInput("r.html");
        testDouble::answerInput("");
        testDouble::answerInput("#p");
        // No tool is chosen first, as loading a picture selects the rectangle tool.
        drag(area, {10, 20}, {60, 60});
        item(form, "mnuEditCircle")->trigger();
        // Press at the centre, release on the edge: 140 - 120 gives the radius 20.
        drag(area, {120, 50}, {140, 50});
        item(form, "mnuEditPoly")->trigger();
        // Three clicks place points. The fourth, at 21,91, lies one pixel from the first point
        // 20,90 in both directions and closes the polygon without adding a point.
        for (const QPoint &at : {QPoint(20, 90), QPoint(80, 90), QPoint(50, 130), QPoint(21, 91)})
            click(area, at);
        // Guards the starting state that the tests build on, so a fault in drawing shows here
        // first.
        QCOMPARE(rowsOf(form), QStringList({rowRect, rowCircle, rowPoly}));
    }

private slots:
    void initTestCase()
    {
        // Test mode makes QStandardPaths answer with separate folders, so the settings of the
        // person running the tests stay untouched. It must come before any path is asked for.
        QStandardPaths::setTestModeEnabled(true);
        // A file left by an earlier run could open the window with the list already shown, and
        // openScene's toggle would then hide it.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/areamark.conf");
        plain = dir.filePath("plain.png");
        savePicture(plain, {200, 150}, QColor(0x40, 0x80, 0xC0));
    }

    // With the question for alternative text off, a finished shape asks for its link alone, which
    // is what the queued answers of the tests count on.
    void init()
    {
        testDouble::enable();
        askAltText(false);
    }

    // The picture as a screen reader walks it: named after its file, one child per area in map
    // order, named as the list names it; a child's press chooses its area.
    void pictureForScreenReaders()
    {
        // Checks the tree from the top down first, then presses a child, then changes the map
        // while the same picture interface is still held, so stale children would be noticed.
        Areamark form;
        openScene(form);
        QWidget *area = picMapOf(form);
        QAccessibleInterface *picture = QAccessible::queryAccessibleInterface(area);
        QVERIFY(picture);
        QCOMPARE(picture->role(), QAccessible::Canvas);
        QCOMPARE(picture->text(QAccessible::Name), QString("Picture plain.png"));
        QCOMPARE(picture->childCount(), 3);
        QStringList names;
        QList<QAccessible::Role> roles;
        for (int i = 0; i < picture->childCount(); ++i) {
            QAccessibleInterface *child = picture->child(i);
            QVERIFY(child && child->isValid());
            // Parent and index must lead back to where the child was reached from, or a reader
            // could not step from one area to the next.
            QCOMPARE(child->parent(), picture);
            QCOMPARE(picture->indexOfChild(child), i);
            QVERIFY(child->state().selectable);
            // Drawing leaves nothing selected, so the state after the press further down is a real
            // change.
            QVERIFY(!child->state().selected);
            names << child->text(QAccessible::Name);
            roles << child->role();
        }
        QCOMPARE(names, QStringList({"Rectangle 10,20 - 60,60, r.html", "Circle 120,50 radius 20, (no link)",
                                     "Polygon 20,90 - 80,90 - 50,130, #p"}));
        // The role follows the link: an area with one is a Link, while the circle without one is a
        // Graphic.
        QCOMPARE(roles, QList<QAccessible::Role>({QAccessible::Link, QAccessible::Graphic, QAccessible::Link}));
        // childAt takes screen coordinates. The point 125,50 lies 5 pixels from the centre 120,50,
        // inside the radius 20, so it must hit the circle.
        QCOMPARE(picture->childAt(area->mapToGlobal(QPoint(125, 50)).x(), area->mapToGlobal(QPoint(125, 50)).y()),
                 picture->child(1));
        // Both edges count as part of the shape: 10 to 60 is 51 pixels wide and 20 to 60 is 41
        // high.
        QCOMPARE(picture->child(0)->rect(), QRect(area->mapToGlobal(QPoint(10, 20)), QSize(51, 41)));

        QAccessibleActionInterface *press = picture->child(1)->actionInterface();
        QVERIFY(press);
        QCOMPARE(press->actionNames(), QStringList({QAccessibleActionInterface::pressAction()}));
        // The press goes the same way as choosing a row: it switches to the select tool, selects
        // shape 1 in the editor and moves the list's current row along.
        press->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(form.editor.tool(), Tool::Select);
        QCOMPARE(form.editor.selected(), 1);
        QCOMPARE(currentRow(form), 1);
        QVERIFY(picture->child(1)->state().selected);
        QVERIFY(!picture->child(0)->state().selected);

        // A change of the map shows in the children at once: a text given, an area removed.
        testDouble::answerForm(QStringList({"c.html", "A round & <red> button"}));
        // Acts on the circle, still selected from the press. The text comes back with & and < as
        // they were typed, not escaped as in markup.
        item(form, "mnuEditProperties")->trigger();
        QCOMPARE(picture->child(1)->text(QAccessible::Name), QString("Circle 120,50 radius 20, c.html, A round & <red> button"));
        // Giving the area a link turns its role from Graphic into Link.
        QCOMPARE(picture->child(1)->role(), QAccessible::Link);
        // With the circle gone the polygon moves up from index 2 to index 1.
        item(form, "mnuEditDelete")->trigger();
        QCOMPARE(picture->childCount(), 2);
        QCOMPARE(picture->child(1)->text(QAccessible::Name), QString("Polygon 20,90 - 80,90 - 50,130, #p"));
    }

    // View > Areas puts the keys on the current row; with none, on the first, as the list
    // does when it takes the keys.
    void areasTakeTheFocusOnARow_data()
    {
        // selected is the row chosen beforehand, -1 for none; focusRow is the row expected to be
        // current afterwards. rowName has no link, as a row's accessible name is its first column.
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("focusRow");
        QTest::addColumn<QString>("rowName");
        QTest::newRow("a shape selected") << 2 << 2 << "Polygon 20,90 - 80,90 - 50,130";
        QTest::newRow("none selected") << -1 << 0 << "Rectangle 10,20 - 60,60";
    }

    void areasTakeTheFocusOnARow()
    {
        Areamark form;
        openScene(form);
        QFETCH(int, selected);
        if (selected >= 0)
            form.findChild<QTreeWidget *>("lstAreas")->setCurrentItem(
                form.findChild<QTreeWidget *>("lstAreas")->topLevelItem(selected));
        // openScene left the list shown, so the first trigger hides it. The focus is then put on
        // the picture, so that the second trigger has to bring it back to the list.
        item(form, "mnuViewAreas")->trigger();
        picMapOf(form)->setFocus();
        item(form, "mnuViewAreas")->trigger();
        auto *list = form.findChild<QTreeWidget *>("lstAreas");
        // Polls for a while, as the focus may arrive only when the events of showing the list have
        // been handled.
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QFETCH(int, focusRow);
        QCOMPARE(currentRow(form), focusRow);
        // The editor follows too: with no shape selected beforehand, taking the focus selects
        // shape 0 and not just a row.
        QCOMPARE(form.editor.selected(), focusRow);
        QAccessibleInterface *focused = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(focused->text(QAccessible::Name), QString("Areas"));
        // The list itself has the focus, and it must name the current row as its focused child for
        // a reader to speak it.
        QAccessibleInterface *row = focused->focusChild();
        QVERIFY(row);
        QFETCH(QString, rowName);
        QCOMPARE(row->text(QAccessible::Name), rowName);
    }

    // Within each menu every item has an access key of its own.
    void accessKeysUnique()
    {
        Areamark form;
        const QList<QMenu *> menus = form.findChildren<QMenu *>();
        // File, Save Map, Edit, View and the help menu make five; without this check the loop
        // could pass by finding no menus.
        QVERIFY(menus.size() >= 5);
        for (const QMenu *menu : menus) {
            // The set drops duplicates, so two items sharing a letter leave it smaller than the
            // count of items.
            QSet<QChar> keys;
            int items = 0;
            for (const QAction *action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                const qsizetype amp = action->text().indexOf('&');
                QVERIFY2(amp >= 0, qPrintable(action->text()));
                // The letter after the first ampersand is the key, in lower case because access
                // keys ignore case: "E&xit" gives x.
                keys.insert(action->text().at(amp + 1).toLower());
                ++items;
            }
            QVERIFY2(keys.size() == items, qPrintable(menu->objectName()));
        }
        QCOMPARE(item(form, "mnuViewAreas")->text(), QString("A&reas"));
    }

    // Opening the list widens the window by it, so that the picture keeps its size.
    void windowGrowsForTheList()
    {
        Areamark form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.imagePath = plain;
        QVERIFY(form.loadPicture());
        // Lets pending layout and resize events run, so that the sizes taken next are settled
        // ones.
        QCoreApplication::processEvents();
        const QWidget *view = form.findChild<QScrollArea *>("picMapScroll")->viewport();
        const QSize before = view->size(), window = form.size();
        item(form, "mnuViewAreas")->trigger();
        QTRY_VERIFY(form.width() > window.width());
        const QSize picture = picMapOf(form)->size();
        QCOMPARE(picture, QSize(200, 150));
        // The picture must have fitted before the list opened, or the comparison that follows
        // would say nothing about the list.
        QVERIFY(before.width() >= picture.width() && before.height() >= picture.height());
        QTRY_VERIFY2(view->width() >= picture.width() && view->height() >= picture.height(),
                     qPrintable(QString("%1x%2 now").arg(view->width()).arg(view->height())));
        // The window may grow only as far as the right edge of the usable screen.
        QVERIFY(form.frameGeometry().right() <= form.screen()->availableGeometry().right());
    }

    void hiddenAtFirst()
    {
        Areamark form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.findChild<QDockWidget *>("dockAreas")->isVisible());
        // Checkable and unchecked: the menu item mirrors whether the list is shown.
        QVERIFY(item(form, "mnuViewAreas")->isCheckable());
        QVERIFY(!item(form, "mnuViewAreas")->isChecked());
    }

    void selectionBothWays()
    {
        Areamark form;
        openScene(form);
        auto *list = form.findChild<QTreeWidget *>("lstAreas");
        // From list to editor: choosing a row also leaves the drawing tool, so the next click on
        // the picture selects instead of drawing.
        list->setCurrentItem(list->topLevelItem(1));
        QCOMPARE(form.editor.tool(), Tool::Select);
        QVERIFY(item(form, "mnuEditSelect")->isChecked());
        QCOMPARE(form.editor.selected(), 1);
        // From editor to list: 30,40 lies inside the rectangle 10,20 - 60,60, so shape 0 is
        // selected and its row follows.
        click(picMapOf(form), {30, 40});
        QCOMPARE(form.editor.selected(), 0);
        QCOMPARE(currentRow(form), 0);
        // Escape clears the selection, and currentRow must report that as -1 even if the tree
        // still has a current item.
        QTest::keyClick(picMapOf(form), Qt::Key_Escape);
        QCOMPARE(currentRow(form), -1);
    }

    void rowScrollsShapeIntoView()
    {
        const QString large = dir.filePath("large.png");
        savePicture(large, {3000, 2400}, QColor(0x40, 0x80, 0xC0));
        Areamark form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.imagePath = large;
        QVERIFY(form.loadPicture());
        // A picture this large is first shown reduced. At actual size a scroll bar's value is also
        // a picture pixel, which the check below needs.
        item(form, "mnuViewActualSize")->trigger();
        item(form, "mnuViewAreas")->trigger();
        form.setMap({{ShapeKind::Rectangle, {10, 10, 50, 50}, "a.html", ""},
                     {ShapeKind::Circle, {2500, 2000, 30}, "b.html", ""}});
        auto *list = form.findChild<QTreeWidget *>("lstAreas");
        QCOMPARE(list->topLevelItemCount(), 2);
        list->setCurrentItem(list->topLevelItem(1));
        auto *scroll = form.findChild<QScrollArea *>("picMapScroll");
        // The visible part of the picture: the scroll bars give its top left corner, the viewport
        // its size.
        const QRect view(QPoint(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value()),
                         scroll->viewport()->size());
        // The circle's bounds with both edges: 2500 - 30 = 2470 and 2000 - 30 = 1970, and 2 * 30 +
        // 1 = 61 pixels each way.
        QVERIFY(view.contains(QRect(2470, 1970, 61, 61)));
    }

    void panelSteps_data()
    {
        // row is chosen in the list before button is pressed; after holds the rows expected then,
        // and undoText what the Undo item must offer.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("undoText");
        QTest::newRow("move up") << 1 << "cmdAreaUp" << QStringList({rowCircle, rowRect, rowPoly})
                                 << "&Undo Move Area Up";
        QTest::newRow("move down") << 1 << "cmdAreaDown" << QStringList({rowRect, rowPoly, rowCircle})
                                   << "&Undo Move Area Down";
        QTest::newRow("delete") << 2 << "cmdAreaDelete" << QStringList({rowRect, rowCircle}) << "&Undo Delete Polygon";
        QTest::newRow("properties") << 0 << "cmdAreaProperties"
                                    << QStringList({"Rectangle 10,20 - 60,60 | s.html | Shop", rowCircle, rowPoly})
                                    << "&Undo Change Properties of Rectangle";
    }

    void panelSteps()
    {
        QFETCH(int, row);
        QFETCH(QString, button);
        QFETCH(QStringList, after);
        QFETCH(QString, undoText);
        Areamark form;
        openScene(form);
        const QString map = form.mapMarkup();
        auto *list = form.findChild<QTreeWidget *>("lstAreas");
        list->setCurrentItem(list->topLevelItem(row));
        // Queued for all data rows, though its texts turn up only in what the properties row
        // expects.
        testDouble::answerForm(QStringList({"s.html", "Shop"}));
        press(form, qPrintable(button));
        QCOMPARE(rowsOf(form), after);
        QCOMPARE(item(form, "mnuEditUndo")->text(), undoText);
        // Delete is left out because the chosen area no longer has a place, and at() must not be
        // given -1.
        if (button != "cmdAreaDelete") {
            // The area keeps its selection in its new place.
            QCOMPARE(rowsOf(form).at(currentRow(form)), rowsOf(form).at(form.editor.selected()));
            // Compares the first word of the row, the kind of shape, which stays the same when an
            // area is moved or its properties change.
            QCOMPARE(after.at(form.editor.selected()).section(' ', 0, 0), rowsOf(form).at(form.editor.selected()).section(' ', 0, 0));
        }
        // One undo must restore the order, the texts and the markup together; the redo after it
        // must give the same rows as the button did.
        item(form, "mnuEditUndo")->trigger();
        QCOMPARE(rowsOf(form), QStringList({rowRect, rowCircle, rowPoly}));
        QCOMPARE(form.mapMarkup(), map);
        item(form, "mnuEditRedo")->trigger();
        QCOMPARE(rowsOf(form), after);
    }

    void movedAreaComesFirstInMap()
    {
        Areamark form;
        openScene(form);
        auto *list = form.findChild<QTreeWidget *>("lstAreas");
        list->setCurrentItem(list->topLevelItem(2));
        // Pressing twice works only if the selection travels with the polygon: rect, circle, poly
        // becomes rect, poly, circle and then poly, rect, circle. The markup must list the areas
        // in that order.
        press(form, "cmdAreaUp");
        press(form, "cmdAreaUp");
        QCOMPARE(scene::areaLines(form.mapMarkup()), QStringList({scene::poly, scene::rect, scene::circle}));
    }

    void byKeyboard()
    {
        Areamark form;
        openScene(form);
        auto *list = form.findChild<QTreeWidget *>("lstAreas");
        // The first trigger hides the list that openScene showed; the second shows it again and
        // gives it the keys.
        item(form, "mnuViewAreas")->trigger();
        item(form, "mnuViewAreas")->trigger();
        QCOMPARE(QApplication::focusWidget(), list);
        QTest::keyClick(list, Qt::Key_Home);
        QCOMPARE(form.editor.selected(), 0);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(form.editor.selected(), 1);
        // Alt+Up moves the area, while plain Up would move only the current row. The circle goes
        // from row 1 to row 0 and stays selected.
        QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(rowsOf(form), QStringList({rowCircle, rowRect, rowPoly}));
        QCOMPARE(form.editor.selected(), 0);
        QCOMPARE(currentRow(form), 0);
        // Removes the circle now at row 0, leaving the rectangle and the polygon.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(rowsOf(form), QStringList({rowRect, rowPoly}));
        testDouble::answerForm(QStringList({"k.html", ""}));
        list->setFocus();
        // Home and Down give a known row whatever was selected after the deletion.
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(form.editor.selected(), 1);
        QTest::keyClick(list, Qt::Key_Return);
        // One press of Return must open the properties form once, not a second time through
        // another route.
        QCOMPARE(testDouble::shown(testDouble::Kind::FormDialog).size(), 1);
        QCOMPARE(rowsOf(form).at(1), QString("Polygon 20,90 - 80,90 - 50,130 | k.html | "));
        QCOMPARE(testDouble::shown(testDouble::Kind::FormDialog).size(), 1);
    }

    // Open Map from Page fills the list at once, shown before or after, with the texts as
    // readers see them.
    void filledByOpenMap_data()
    {
        QTest::addColumn<bool>("shownFirst");
        QTest::newRow("list shown before") << true;
        QTest::newRow("list shown after") << false;
    }
    void filledByOpenMap()
    {
        QFETCH(bool, shownFirst);
        const QString page = dir.filePath("cafe.htm");
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Raw bytes with no charset named: \xE9 is the single Latin-1 byte for an accented e, and
        // the blank after it ends the hex escape. The second area writes the same letter as an
        // entity, and the link holds &amp;, so the rows show whether both are decoded.
        file.write("<HTML><BODY>\r\n<IMG SRC=\"plain.png\" USEMAP=\"#m\">\r\n<MAP NAME=\"m\">\r\n"
                   "<AREA SHAPE=RECT COORDS=\"10,20,60,60\" HREF=\"a.cgi?x=1&amp;b=2\" ALT=\"Caf\xE9 du coin\">\r\n"
                   "<AREA SHAPE=CIRCLE COORDS=\"120,50,20\" NOHREF ALT=\"About &eacute;quipe\">\r\n</MAP>\r\n</BODY></HTML>\r\n");
        // Closing writes out what is still buffered, before the form reads the page.
        file.close();
        Areamark form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        if (shownFirst)
            item(form, "mnuViewAreas")->trigger();
        testDouble::answerFile(page);
        item(form, "mnuFileOpenMap")->trigger();
        if (!shownFirst)
            item(form, "mnuViewAreas")->trigger();
        QVERIFY(form.findChild<QDockWidget *>("dockAreas")->isVisible());
        // Opening a page whose map can be read and whose picture lies beside it must not bring up
        // a message.
        QCOMPARE(testDouble::messages(), QStringList());
        QCOMPARE(rowsOf(form), QStringList({"Rectangle 10,20 - 60,60 | a.cgi?x=1&b=2 | Caf\u00E9 du coin",
                                            "Circle 120,50 radius 20 | (no link) | About \u00E9quipe"}));
    }

    void keptBetweenRuns()
    {
        {
            // The block ends this window before the next is built, like a program that has exited.
            Areamark form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            item(form, "mnuViewAreas")->trigger();
            auto *dock = form.findChild<QDockWidget *>("dockAreas");
            form.addDockWidget(Qt::LeftDockWidgetArea, dock);
            QVERIFY(dock->isVisible());
            form.close();
        }
        Areamark again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        auto *dock = again.findChild<QDockWidget *>("dockAreas");
        QVERIFY(dock->isVisible());
        QVERIFY(item(again, "mnuViewAreas")->isChecked());
        QCOMPARE(again.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
        // Both positions are taken in the window's coordinates, so this shows the list really lies
        // left of the picture and is not just recorded as docked there.
        QVERIFY(dock->x() < picMapOf(again)->mapTo(&again, QPoint(0, 0)).x());
        dock->hide();
        again.close();
        // again is closed but still exists here, so the hidden state must have been kept by the
        // time it closed, not when it is destroyed.
        Areamark hidden;
        hidden.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hidden));
        QVERIFY(!hidden.findChild<QDockWidget *>("dockAreas")->isVisible());
    }
};

// Supplies main with a QApplication, needed for widgets. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_AreaList)
#include "tst_arealist.moc"
