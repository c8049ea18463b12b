/*
 * Runs the Areamark window as a user would, from loading a picture through drawing shapes to
 * copying the finished map, and checks its menus, messages, tool tips and pixels on the way. The
 * tests set a path or queue an answer with testDouble, trigger a menu item or send mouse and key
 * events, then read the result from the form's editor, its markup or the painted area. A picture
 * has to be loaded before shapes can be drawn, and loading one empties the store and selects the
 * rectangle tool. Test pictures are written once by initTestCase and shared; dialogs are answered
 * and recorded by testDouble, which is switched on before each test and off after it.
 */
#include <QAction>
#include <QSettings>
#include <QStandardPaths>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "areamark.h"
#include "formtest.h"
#include "maker.h"
#include "modmisc.h"
#include "testdouble.h"

using namespace toolkit;
using namespace formTest;

namespace {

// The plain pictures have this one colour, so any pixel that differs was drawn by the form.
const QColor paper(0x40, 0x80, 0xC0);
// Each channel of paper taken from 0xFF: 0x40 gives 0xBF, 0x80 gives 0x7F and 0xC0 gives 0x3F.
// Outlines are drawn by inverting, so this is their colour on paper.
const QColor inverted(0xBF, 0x7F, 0x3F);
const QString promptAlone = "Enter a link or leave empty to declare shape as no-link area";
// The first link prompt of a window carries the examples; linkPrompt checks that later ones do
// without them.
const QString promptWithExamples =
    promptAlone + "\rExamples:\r       folder/file.html\r       #anchor";

// A drop from the desktop: the drag enters the area, then lets go over it.
void drop(QWidget *area, QMimeData *data)
{
    // sendEvent delivers at once and does not take over the event, so the events and the caller's
    // data can live on the stack.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(area, &event);
}

} // namespace

// The tests share nothing but the picture files and the settings; each starts with a window of its
// own.
class tst_Areamark : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;
    // Paths filled in by initTestCase, one for each way a picture can differ: size, format, case
    // of its ending, a blank in its name, or content that is no picture.
    QString plain, other, big, bmp, upperJpg, lowerJpg, broken;
    const QString gif = QStringLiteral(AREAMARK_TEST_DATA "/pic.gif");

    // imagePath must be set before loadPicture, which reads the path from there. A failed check
    // leaves this helper but not the test that called it.
    void load(Areamark &form, const QString &path)
    {
        form.imagePath = path;
        QVERIFY(form.loadPicture());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        plain = dir.filePath("plain.png");
        other = dir.filePath("other.png");
        big = dir.filePath("big.png");
        bmp = dir.filePath("pic.bmp");
        upperJpg = dir.filePath("shot.JPG");
        lowerJpg = dir.filePath("my shot.jpg");
        broken = dir.filePath("broken.gif");
        savePicture(plain, {200, 150}, paper);
        savePicture(other, {120, 90}, Qt::white);
        // Larger than the screen the tests expect, so that it has to be shown reduced or scrolled.
        savePicture(big, {1500, 1200}, paper);
        savePicture(bmp, {50, 40}, Qt::green);
        savePicture(upperJpg, {60, 40}, Qt::red, "JPG");
        savePicture(lowerJpg, {60, 40}, Qt::red, "JPG");
        QFile text(broken);
        QVERIFY(text.open(QIODevice::WriteOnly));
        // The name ends in .gif but the content is text: a check of the ending lets it pass, and
        // reading it as a picture must fail.
        text.write("not a picture\n");
    }
    void init()
    {
        testDouble::enable();
        // Keeps a finished shape to one prompt, the link; altTextPrompt and askAltTextKept set the
        // choice themselves.
        askAltText(false);
    }
    void cleanup() { testDouble::disable(); }

    void startUp()
    {
        Areamark form;
        QCOMPARE(form.windowTitle(), QString("Areamark"));
        QVERIFY(!form.windowIcon().pixmap(32).isNull());
        // The Rectangle item is checked at the start although no tool is active, so the check mark
        // alone does not mean that drawing is possible.
        QCOMPARE(form.editor.tool(), Tool::None);
        QVERIFY(!form.findChild<QMenu *>("mnuFileSave")->menuAction()->isEnabled());
        QVERIFY(!form.findChild<QMenu *>("mnuEdit")->menuAction()->isEnabled());
        QVERIFY(!item(form, "mnuFileSaveClipboard")->isEnabled());
        QVERIFY(!item(form, "mnuFileSaveHTML")->isEnabled());
        QVERIFY(item(form, "mnuEditRect")->isChecked());
        for (const char *name : {"mnuEditRect", "mnuEditCircle", "mnuEditPoly"})
            QVERIFY(!item(form, name)->isEnabled());
        QVERIFY(!item(form, "mnuEditCircle")->isChecked());
        QCOMPARE(picMapOf(form)->toolTip(), QString("The place to drag & drop a picture"));
        QVERIFY(!picMapOf(form)->accessibleName().isEmpty());
        // Building the window must not ask or report anything.
        QVERIFY(testDouble::shown().isEmpty());
    }

    void menus_data()
    {
        // An empty key sequence in a row stands for an item that must have no shortcut.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("open") << "mnuFileOpen" << "&Open Image" << QKeySequence();
        QTest::newRow("to clipboard") << "mnuFileSaveClipboard" << "to &Clipboard" << QKeySequence("Ctrl+C");
        QTest::newRow("into HTML") << "mnuFileSaveHTML" << "into &HTML" << QKeySequence("Ctrl+H");
        QTest::newRow("exit") << "mnuFileExit" << "E&xit" << QKeySequence();
        QTest::newRow("rectangle") << "mnuEditRect" << "&Rectangle" << QKeySequence();
        QTest::newRow("circle") << "mnuEditCircle" << "&Circle" << QKeySequence();
        QTest::newRow("polygon") << "mnuEditPoly" << "&Polygon" << QKeySequence();
        QTest::newRow("info") << "mnuHelpInfo" << "&Info" << QKeySequence("F1");
        QTest::newRow("about") << "mnuHelpAbout" << "&About" << QKeySequence();
    }
    void menus()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        Areamark form;
        QAction *action = form.findChild<QAction *>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), shortcut);
    }

    void menuBar()
    {
        Areamark form;
        QStringList captions, names;
        for (QAction *action : form.findChild<QMenuBar *>()->actions()) {
            captions << action->text();
            // The object name belongs to the menu, not to the action that opens it. For the same
            // reason "&Save Map" stands without a name in the File items below.
            names << action->menu()->objectName();
            QVERIFY(!action->menu()->accessibleName().isEmpty());
        }
        QCOMPARE(captions, QStringList({"&File", "&Edit", "&View", "&?"}));
        QCOMPARE(names, QStringList({"mnuFile", "mnuEdit", "mnuView", "mnuHelp"}));
        QStringList fileItems;
        for (QAction *action : form.findChild<QMenu *>("mnuFile")->actions())
            fileItems << action->objectName() + (action->isSeparator() ? "-" : action->text());
        // Items that came later follow the original ones, behind a separator.
        QCOMPARE(fileItems, QStringList({"mnuFileOpen&Open Image", "&Save Map", "mnuDummy-", "mnuFileExitE&xit",
                                         "mnuDummy2-", "mnuFileOpenMapOpen &Map from Page..."}));
        // Each item keeps an access key of its own: Alt+F, M opens a page's map.
        QSet<QChar> keys;
        for (QAction *action : form.findChild<QMenu *>("mnuFile")->actions()) {
            if (!action->isSeparator())
                keys.insert(action->text().at(action->text().indexOf('&') + 1).toLower());
        }
        // Four letters for four items: if two shared a letter, the set would have fewer members
        // and differ.
        QCOMPARE(keys, QSet<QChar>({'o', 's', 'x', 'm'}));
        QStringList saveItems;
        // Name, caption and shortcut are run together so that one comparison covers all three and
        // the order.
        for (QAction *action : form.findChild<QMenu *>("mnuFileSave")->actions())
            saveItems << action->objectName() + action->text() + "|" + action->shortcut().toString();
        QCOMPARE(saveItems, QStringList({"mnuFileSaveClipboardto &Clipboard|Ctrl+C", "mnuFileSaveHTMLinto &HTML|Ctrl+H",
                                         "mnuFileSavePageback into &Page|Ctrl+Shift+H"}));
    }

    void commandLine_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("hint");     // the end of the message, none when it loads
        // The text after the path in the message. It begins with the closing quote, because the
        // test puts the opening quote and the path in front.
        const QString why = "\" named on the command line is not opened: from the command line Areamark "
                            "opens GIF, JPEG, PNG and WebP pictures, whose names end in .gif, .jpg, .jpeg, "
                            ".jpe, .png or .webp.";
        // The ending is compared without regard to case.
        QTest::newRow("upper-case JPG loads") << "shot.JPG" << true << "";
        QTest::newRow("blanks stay in the path") << "my shot.jpg" << true << "";
        QTest::newRow("gif loads") << "GIF" << true << "";
        // BMP can be read, but not by this route, so the message goes on to name the two ways that
        // do open it.
        QTest::newRow("bmp is not opened, and says how it is")
            << "pic.bmp" << false << why + "\rA BMP picture opens with File, Open Image or when it is dropped on the window.";
        // initTestCase writes no file of this name, so the expected message shows that the ending
        // is judged before the file is looked for.
        QTest::newRow("text file is not opened") << "broken.txt" << false << why;
        // The quotes are taken as part of the name, which then ends in a quote and not in .JPG.
        QTest::newRow("quoted path is not opened") << "\"shot.JPG\"" << false << why;
    }
    void commandLine()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, loads);
        QFETCH(QString, hint);
        // "GIF" picks the picture from the test data folder; the other names are looked up among
        // the files of initTestCase.
        QString path = commandLine == "GIF" ? gif : dir.filePath(commandLine);
        // Builds the quotes around the full path, since passing the quoted name through filePath
        // would put the first quote in the middle.
        if (commandLine.startsWith('"'))
            path = '"' + dir.filePath("shot.JPG") + '"';
        Areamark form;
        form.commandLine = path;
        form.loadCommandLinePicture();
        QCOMPARE(form.editor.tool(), loads ? Tool::Rectangle : Tool::None);
        // After a refusal the path must stay empty, so that the form does not claim a picture it
        // has not loaded.
        QCOMPARE(form.imagePath, loads ? path : QString());
        QCOMPARE(testDouble::messages(), loads ? QStringList() : QStringList("The file \"" + path + hint));
        QCOMPARE(picMapOf(form)->toolTip(), QString(loads ? "The place to draw a shape" : "The place to drag & drop a picture"));
    }

    void todaysPictures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("way");
        // Four files by three ways make twelve rows. The endings cover both cases and the rarer
        // spellings of JPEG.
        for (const char *file : {"shot.png", "shot.webp", "shot.jpeg", "shot.JPE"}) {
            for (const char *way : {"open", "drop", "command line"})
                QTest::addRow("%s by %s", file, way) << QString(file) << QString(way);
        }
    }
    void todaysPictures()
    {
        QFETCH(QString, file);
        QFETCH(QString, way);
        const QString path = dir.filePath(file);
        // Chosen from the ending: shot.png gives PNG, shot.webp gives WEBP, and both shot.jpeg and
        // shot.JPE fall through to JPG.
        const QByteArray format = file.endsWith("png") ? "PNG" : file.endsWith("webp") ? "WEBP" : "JPG";
        QImage picture(90, 60, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // A missing image plugin would otherwise look like a fault of the form, so the failure
        // says where to look.
        QVERIFY2(picture.save(path, format), "Qt cannot write this format here (scripts/setup installs its plugins)");
        Areamark form;
        if (way == "open") {
            testDouble::answerFile(path);
            item(form, "mnuFileOpen")->trigger();
        } else if (way == "drop") {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            drop(picMapOf(form), &data);
        } else {
            form.commandLine = path;
            form.loadCommandLinePicture();
        }
        QVERIFY2(testDouble::messages().isEmpty(), qPrintable(testDouble::messages().join('|')));
        QCOMPARE(form.imagePath, path);
        // The size can only come from reading the picture, so it proves more than the path alone.
        QCOMPARE(picMapOf(form)->size(), QSize(90, 60));
        QCOMPARE(form.editor.tool(), Tool::Rectangle);
        // Goes on to draw one shape, to show that a picture in any of these formats leaves the
        // form ready for work.
        drag(picMapOf(form), {10, 20}, {40, 50});
        QCOMPARE(form.mapMarkup(), QString("<map name=\"imapa\">\r\n<area shape=rect coords=\"10,20,40,50\" nohref>\r\n</map>"));
    }

    void relativeCommandLine()
    {
        // The current folder belongs to the whole process, so it is kept here and put back below.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        Areamark form;
        form.commandLine = "my shot.jpg";
        form.loadCommandLinePicture();
        // Restored before the comparisons: a failed one returns at once and would leave later
        // tests in the wrong folder.
        QDir::setCurrent(before);
        QCOMPARE(form.editor.tool(), Tool::Rectangle);
        // The relative name has become an absolute path, which still holds after the folder has
        // changed.
        QCOMPARE(form.imagePath, dir.filePath("my shot.jpg"));
    }

    void loadPicture()
    {
        Areamark form;
        form.show();
        load(form, plain);
        QWidget *area = picMapOf(form);
        QCOMPARE(area->size(), QSize(200, 150));
        QCOMPARE(area->pos(), QPoint(0, 0));
        // The whole window, frame included, is sized from the picture and the screen's resolution
        // by the same function the test asks.
        QCOMPARE(form.frameGeometry().size(), modMisc::outerWindowSize({200, 150}, toolkit::logicalDpi()));
        QVERIFY(form.findChild<QMenu *>("mnuFileSave")->menuAction()->isEnabled());
        QVERIFY(form.findChild<QMenu *>("mnuEdit")->menuAction()->isEnabled());
        for (const char *name : {"mnuFileSaveClipboard", "mnuFileSaveHTML", "mnuEditRect", "mnuEditCircle", "mnuEditPoly"})
            QVERIFY(item(form, name)->isEnabled());
        QCOMPARE(form.editor.tool(), Tool::Rectangle);
        QCOMPARE(area->toolTip(), QString("The place to draw a shape"));
        QCOMPARE(form.mapName, QString("imapa"));
        // The centre still has the picture's own colour, so nothing has been drawn on it.
        QCOMPARE(pixel(area, {100, 75}), paper);
    }

    void pictureLargerThanScreen()
    {
        Areamark form;
        form.show();
        load(form, big);
        const QRect available = form.screen()->availableGeometry();
        // Even for a picture of 1500 by 1200 the window with its frame stays within the usable
        // screen.
        QVERIFY(available.contains(form.frameGeometry()));
        QWidget *area = picMapOf(form);
        // It opens whole in the window; at its own size it scrolls.
        QVERIFY(form.zoom() < 1);
        QVERIFY(area->width() <= available.width() && area->height() <= available.height());
        // At zoom 1 a pixel of the area is a pixel of the picture, which makes the coordinates
        // used below comparable.
        item(form, "mnuViewActualSize")->trigger();
        QCOMPARE(area->size(), QSize(1500, 1200));
        auto *scroll = form.findChild<QScrollArea *>();
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // Brings the spot into view first, as a user would have to before drawing there.
        scroll->ensureVisible(1400, 1100);
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        drag(area, {1400, 1100}, {1450, 1150});
        // The coordinates count from the picture's corner, not from the visible part's, so
        // scrolling does not shift them.
        QCOMPARE(form.mapMarkup().split("\r\n").at(1), QString("<area shape=rect coords=\"1400,1100,1450,1150\" nohref>"));
    }

    void toolItems()
    {
        // The tool chosen is the one checked in the Edit menu; the mouse draws with it.
        Areamark form;
        load(form, plain);
        item(form, "mnuEditCircle")->trigger();
        QCOMPARE(form.editor.tool(), Tool::Circle);
        QVERIFY(item(form, "mnuEditCircle")->isChecked());
        QVERIFY(!item(form, "mnuEditRect")->isChecked());
        QVERIFY(!item(form, "mnuEditPoly")->isChecked());
        // The pointer moves 30 across and 10 down, and the radius is 30: the larger of the two
        // distances, not the straight line of about 31.6.
        drag(picMapOf(form), {100, 100}, {130, 110});
        QCOMPARE(form.mapMarkup().split("\r\n").at(1), QString("<area shape=circle coords=\"100,100,30\" nohref>"));
        QCOMPARE(testDouble::shown(testDouble::Kind::InputBox).size(), 1);
    }

    void limitMessage()
    {
        Areamark form;
        load(form, plain);
        // A click without movement still stores a rectangle, here of no size, so 101 clicks fill
        // the store.
        for (int i = 0; i < 101; ++i)
            click(picMapOf(form), {100, 100});
        // Clears the prompts recorded so far, so that what follows concerns the next click alone.
        testDouble::reset();
        click(picMapOf(form), {30, 30});
        QCOMPARE(testDouble::messages(), QStringList("No more rectangles: a picture holds at most 101 rectangles."));
        // The refusal comes before the link prompt, so nobody types a link for a shape that is not
        // kept.
        QVERIFY(testDouble::shown(testDouble::Kind::InputBox).isEmpty());
    }

    void rubberBand()
    {
        Areamark form;
        load(form, plain);
        QWidget *area = picMapOf(form);
        item(form, "mnuEditPoly")->trigger();
        click(area, {10, 10});
        click(area, {100, 10});
        // Two points are placed at indexes 0 and 1, and the entry after them follows the mouse.
        // Held by reference, so the comparisons below read the store as it is at that moment.
        const PolyPoint &band = form.editor.store().polys[0][2];
        move(area, {70, 80});
        QCOMPARE(QPoint(band.x, band.y), QPoint(70, 80));
        // The band follows with no button, with the middle one, or with left and right together,
        // but stays put when left or right is held alone. That is why it still reads 72,82 after
        // the two moves to 5,5 and 6,6.
        move(area, {71, 81}, Qt::MiddleButton);
        QCOMPARE(QPoint(band.x, band.y), QPoint(71, 81));
        move(area, {72, 82}, Qt::LeftButton | Qt::RightButton);
        QCOMPARE(QPoint(band.x, band.y), QPoint(72, 82));
        move(area, {5, 5}, Qt::LeftButton);
        move(area, {6, 6}, Qt::RightButton);
        QCOMPARE(QPoint(band.x, band.y), QPoint(72, 82));
        // The entry holds a position but does not count as a placed point.
        QVERIFY(!band.used);
        // The outline runs from the last point to the mouse and back to the first point.
        QCOMPARE(pixel(area, {86, 46}), inverted);
        // Both pixels are midpoints of the moving sides: 100,10 to 72,82 has 86,46 in the middle,
        // and 72,82 to 10,10 has 41,46.
        QCOMPARE(pixel(area, {41, 46}), inverted);
        // Leaving the polygon tool stops the band: the move to 150,140 must not reach the
        // unfinished polygon.
        item(form, "mnuEditRect")->trigger();
        move(area, {150, 140});
        QCOMPARE(QPoint(band.x, band.y), QPoint(72, 82));
    }

    void linkPrompt()
    {
        Areamark form;
        load(form, plain);
        QWidget *area = picMapOf(form);
        testDouble::answerInput("folder/file.html");
        // Cancel counts as a prompt too, so the third prompt is the one that meets the second
        // picture.
        testDouble::answerInputCancel();
        testDouble::answerInput("#anchor");
        drag(area, {10, 20}, {110, 80});
        drag(area, {30, 30}, {40, 40});
        load(form, other);
        drag(area, {1, 2}, {3, 4});
        const QList<testDouble::Shown> prompts = testDouble::shown(testDouble::Kind::InputBox);
        QCOMPARE(prompts.size(), 3);
        QCOMPARE(prompts.at(0).text, promptWithExamples);
        QCOMPARE(prompts.at(1).text, promptAlone);
        // A new picture does not bring the examples back; they go with the window's first prompt.
        QCOMPARE(prompts.at(2).text, promptAlone);
        QCOMPARE(prompts.at(0).title, QString("Areamark"));
        // The shapes of the first picture are gone, and the link belongs to the shape drawn when
        // it was asked for.
        QCOMPARE(form.mapMarkup(), QString("<map name=\"imapa\">\r\n<area shape=rect coords=\"1,2,3,4\" href=\"#anchor\">\r\n</map>"));
    }

    // After a link, a second prompt asks for the alternative text, unless Edit > Ask for
    // Alternative Text is off; an empty answer or Cancel writes none.
    void altTextPrompt_data()
    {
        QTest::addColumn<bool>("asking");
        QTest::addColumn<QString>("link");
        // No value means that the prompt is cancelled, which is different from an empty answer
        // though both must write no alt.
        QTest::addColumn<std::optional<QString>>("alt");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("area");
        // The markup writes the quotes as &quot; because the value stands between quotes, while
        // the & followed by a blank stays as it is.
        QTest::newRow("link and text") << true << "a.html" << std::optional<QString>("Red & \"blue\"") << 2
                                       << "href=\"a.html\" alt=\"Red & &quot;blue&quot;\">";
        QTest::newRow("empty text") << true << "a.html" << std::optional<QString>("") << 2 << "href=\"a.html\">";
        QTest::newRow("cancel") << true << "a.html" << std::optional<QString>() << 2 << "href=\"a.html\">";
        // The text is queued but must not be asked for, so the word "unasked" may not appear in
        // the markup.
        QTest::newRow("no link, no second prompt") << true << "" << std::optional<QString>("unasked") << 1 << "nohref>";
        QTest::newRow("turned off") << false << "a.html" << std::optional<QString>("unasked") << 1 << "href=\"a.html\">";
    }

    void altTextPrompt()
    {
        QFETCH(bool, asking);
        QFETCH(QString, link);
        QFETCH(std::optional<QString>, alt);
        // Must come before the form is built, as the comparison below expects the menu item to
        // show the choice from the start.
        askAltText(asking);
        Areamark form;
        QCOMPARE(item(form, "mnuEditAskAlt")->isChecked(), asking);
        load(form, plain);
        testDouble::answerInput(link);
        if (alt)
            testDouble::answerInput(*alt);
        else
            testDouble::answerInputCancel();
        drag(picMapOf(form), {10, 20}, {110, 80});
        const QList<testDouble::Shown> prompts = testDouble::shown(testDouble::Kind::InputBox);
        QFETCH(int, count);
        QCOMPARE(prompts.size(), count);
        QCOMPARE(prompts.at(0).text, promptWithExamples);
        // The second prompt is looked at only when there is one, since at(1) would be out of
        // range.
        if (prompts.size() == 2) {
            QCOMPARE(prompts.at(1).text,
                     QString("Alternative text for this area (what a reader who cannot see the picture hears):"));
            QCOMPARE(prompts.at(1).title, QString("Areamark"));
        }
        QFETCH(QString, area);
        QCOMPARE(form.mapMarkup(),
                 "<map name=\"imapa\">\r\n<area shape=rect coords=\"10,20,110,80\" " + area + "\r\n</map>");
    }

    // The choice is kept for the next run; the menu's own check mark sets it.
    void askAltTextKept()
    {
        // Nothing kept yet: it asks.
        QSettings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/areamark.conf",
                  QSettings::IniFormat)
            .remove("edit");
        {
            // init has just turned the question off, so the kept choice had to be removed to see
            // the default. The temporary QSettings writes its change when its statement ends,
            // before this form is built.
            Areamark form;
            QAction *asking = item(form, "mnuEditAskAlt");
            QVERIFY(asking->isCheckable());
            QVERIFY(asking->isChecked());
            asking->trigger();
            QVERIFY(!asking->isChecked());
        }
        // The first form is gone by now; the choice it left behind has to come from the settings.
        Areamark next;
        QVERIFY(!item(next, "mnuEditAskAlt")->isChecked());
        item(next, "mnuEditAskAlt")->trigger();
        // next still exists here, so the choice must be kept as soon as the item is triggered and
        // not when the window closes.
        Areamark third;
        QVERIFY(item(third, "mnuEditAskAlt")->isChecked());
    }

    // A picture loaded takes the focus; the keyboard pointer starts at its top left pixel, the
    // status bar says where it is, and it shows as a crosshair once the keys move it, until the
    // mouse is pressed or the select tool chosen.
    void keyboardPointer()
    {
        Areamark form;
        form.show();
        // A window that is not active gives no widget the focus, and the check of hasFocus would
        // fail.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        load(form, plain);
        QWidget *area = picMapOf(form);
        QVERIFY(area->hasFocus());
        QVERIFY(area->focusPolicy() & Qt::TabFocus);
        const auto *label = form.findChild<QLabel *>("lblPointer");
        QVERIFY(label);
        QCOMPARE(label->accessibleName(), QString("Pointer"));
        QCOMPARE(label->text(), QString("Pointer: 0, 0 (picture pixels)"));
        // The pointer stands at 0,0, but no crosshair is drawn before a key has moved it.
        QCOMPARE(pixel(area, {3, 0}), paper);

        // Shift makes the step 10 pixels and a plain arrow key 1, which leads from 0,0 to 10,1.
        QTest::keyClick(area, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(area, Qt::Key_Down);
        QCOMPARE(label->text(), QString("Pointer: 10, 1 (picture pixels)"));
        // The centre and the ends of three arms, each 5 pixels away. The fourth arm would reach
        // above the picture.
        for (const QPoint &at : {QPoint(10, 1), QPoint(15, 1), QPoint(5, 1), QPoint(10, 6)})
            QCOMPARE(pixel(area, at), QColor(Qt::black));
        // A white pixel beside the black arm keeps the crosshair visible on dark pictures, while
        // 14,5 lies between the arms and stays untouched.
        QCOMPARE(pixel(area, {15, 2}), QColor(Qt::white));
        QCOMPARE(pixel(area, {14, 5}), paper);

        // The press hides the crosshair but does not move the keyboard's pointer to the mouse: the
        // label still says 10, 1.
        QTest::mouseClick(area, Qt::MiddleButton, Qt::NoModifier, {100, 100});
        QCOMPARE(pixel(area, {15, 1}), paper);
        QCOMPARE(label->text(), QString("Pointer: 10, 1 (picture pixels)"));
        // The next key brings the crosshair back, now centred on 9,1, so its right arm ends at
        // 14,1.
        QTest::keyClick(area, Qt::Key_Left);
        QCOMPARE(pixel(area, {14, 1}), QColor(Qt::black));
        item(form, "mnuEditSelect")->trigger();
        QCOMPARE(pixel(area, {14, 1}), paper);
        // Neither the moves nor the middle click may have stored a shape.
        QCOMPARE(int(form.editor.store().shapeCount), 0);
    }

    void cancelGivesNoLinkArea()
    {
        Areamark form;
        load(form, plain);
        testDouble::answerInputCancel();
        drag(picMapOf(form), {10, 20}, {110, 80});
        QCOMPARE(int(form.editor.store().shapeCount), 1);
        // Cancel keeps the shape and stores an empty link, which the markup turns into nohref.
        QCOMPARE(form.editor.store().shapes[0].link, QString());
        QVERIFY(form.mapMarkup().contains("coords=\"10,20,110,80\" nohref>"));
    }

    void secondPictureEmptiesStore()
    {
        Areamark form;
        form.show();
        load(form, plain);
        QWidget *area = picMapOf(form);
        drag(area, {10, 20}, {110, 80});
        // Leaves a polygon open with two points, so that the load has unfinished work to clear as
        // well as a finished shape.
        item(form, "mnuEditPoly")->trigger();
        click(area, {20, 20});
        click(area, {60, 20});
        form.mapName = "imapb";
        // The same file again: even then loading must empty the store, close the polygon and put
        // the default map name back.
        load(form, plain);
        QCOMPARE(int(form.editor.store().shapeCount), 0);
        QCOMPARE(int(form.editor.store().rectCount), 0);
        QVERIFY(!form.editor.store().polyOpen);
        QVERIFY(!form.editor.store().polys[0][0].used);
        QCOMPARE(form.editor.tool(), Tool::Rectangle);
        QCOMPARE(form.mapName, QString("imapa"));
        QCOMPARE(form.mapMarkup(), QString("<map name=\"imapa\">\r\n</map>"));
        // Converted because two images of different formats do not compare as equal, even with the
        // same colours.
        const QImage shown = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage expected(200, 150, QImage::Format_RGB32);
        expected.fill(paper);
        QCOMPARE(shown, expected);
    }

    void invertedOutline()
    {
        Areamark form;
        form.show();
        load(form, plain);
        QWidget *area = picMapOf(form);
        // The button stays down through the moves below, so the rectangle is still in progress.
        QTest::mousePress(area, Qt::LeftButton, {}, {20, 20});
        QTest::mouseMove(area, {120, 80});
        // Left, right and top edges are inverted, while a pixel inside and one beyond the right
        // edge keep the paper colour: only the outline is drawn.
        QCOMPARE(pixel(area, {20, 50}), inverted);
        QCOMPARE(pixel(area, {120, 50}), inverted);
        QCOMPARE(pixel(area, {70, 20}), inverted);
        QCOMPARE(pixel(area, {70, 50}), paper);
        QCOMPARE(pixel(area, {160, 50}), paper);

        // The next redraw starts from the picture: the old right edge is gone.
        QTest::mouseMove(area, {60, 40});
        QCOMPARE(pixel(area, {120, 50}), paper);
        QCOMPARE(pixel(area, {70, 20}), paper);
        // The right edge has moved to x = 60, between the top at 20 and the bottom at 40.
        QCOMPARE(pixel(area, {60, 30}), inverted);
        QTest::mouseRelease(area, Qt::LeftButton, {}, {60, 40});
        // A finished shape is painted again from the store on every paint.
        QCOMPARE(pixel(area, {60, 30}), inverted);
        // Reads the same pixel again: if a paint inverted what the one before had left, the
        // outline would vanish here.
        QCOMPARE(pixel(area, {60, 30}), inverted);
    }

    void screenFollowsEveryMove()
    {
        // Moves repaint only where the shapes in progress were and are; the window must still
        // show exactly what a paint of the whole area gives.
        Areamark form;
        form.show();
        // What the screen shows can only be compared once the window has really been put there.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        load(form, plain);
        QWidget *area = picMapOf(form);
        QCOMPARE(onScreen(area), fullRepaint(area));
        QTest::mousePress(area, Qt::LeftButton, {}, {20, 20});
        // Moves that shrink the shape, leave the picture on the left and cross above the starting
        // point, as these are where a repainted region is easily too small.
        for (const QPoint &to : {QPoint(120, 80), QPoint(60, 40), QPoint(-10, 140), QPoint(150, 5)}) {
            QTest::mouseMove(area, to);
            QCOMPARE(onScreen(area), fullRepaint(area));
        }
        QTest::mouseRelease(area, Qt::LeftButton, {}, {150, 5});
        item(form, "mnuEditCircle")->trigger();
        QTest::mousePress(area, Qt::LeftButton, {}, {100, 75});
        // The circle grows and then shrinks, so the larger outline has to be cleared away.
        for (const QPoint &to : {QPoint(160, 75), QPoint(110, 80)}) {
            QTest::mouseMove(area, to);
            QCOMPARE(onScreen(area), fullRepaint(area));
        }
        QTest::mouseRelease(area, Qt::LeftButton, {}, {110, 80});
        item(form, "mnuEditPoly")->trigger();
        click(area, {10, 10});     // the first point is not drawn before the mouse moves on
        click(area, {190, 20});
        for (const QPoint &to : {QPoint(100, 140), QPoint(20, 130), QPoint(195, 145)}) {
            move(area, to);
            QCOMPARE(onScreen(area), fullRepaint(area));
        }
        // Two pixels from the first point 10,10 in both directions, so it closes the polygon and
        // makes the third shape.
        click(area, {12, 12});
        QCOMPARE(onScreen(area), fullRepaint(area));
        QCOMPARE(int(form.editor.store().shapeCount), 3);
        load(form, plain);
        QImage expected(200, 150, QImage::Format_RGB32);
        expected.fill(paper);
        // Loading must also wipe the finished outlines from the screen, not just from the store.
        QCOMPARE(onScreen(area), expected);
    }

    void pixelCoveredTwiceReturns()
    {
        Areamark form;
        form.show();
        load(form, plain);
        QWidget *area = picMapOf(form);
        drag(area, {20, 20}, {120, 80});
        drag(area, {20, 20}, {120, 80});
        // Two equal outlines invert each pixel twice and give the picture back; the third makes
        // the count odd and the line shows again.
        QCOMPARE(pixel(area, {20, 50}), paper);
        drag(area, {20, 20}, {120, 80});
        QCOMPARE(pixel(area, {20, 50}), inverted);
    }

    void pointLimit()
    {
        Areamark form;
        load(form, plain);
        QWidget *area = picMapOf(form);
        item(form, "mnuEditPoly")->trigger();
        // A zigzag from 10,100 to 166,50. The nearest later point to the first is 18,100, still 8
        // pixels away, so none of these clicks closes the polygon.
        for (int j = 0; j < 40; ++j)
            click(area, {10 + 4 * j, 100 - (j % 2) * 50});
        // Points count from 0, so 39 is the index of the fortieth.
        QCOMPARE(int(form.editor.store().pointIndex), 39);
        QVERIFY(testDouble::messages().isEmpty());
        // The forty-first point is refused with a message and the index stays where it was.
        click(area, {190, 140});
        QCOMPARE(testDouble::messages(), QStringList("No more points: a polygon holds at most 40 points."));
        QCOMPARE(int(form.editor.store().pointIndex), 39);
        move(area, {180, 130});
        // The band takes the entry after the last point, index 40, so a polygon needs room for one
        // entry more than its 40 points.
        QCOMPARE(QPoint(form.editor.store().polys[0][40].x, form.editor.store().polys[0][40].y), QPoint(180, 130));
        // Closing stays possible at the limit, because a click on the first point adds none.
        click(area, {10, 100});
        QCOMPARE(int(form.editor.store().shapeCount), 1);
        // 40 points are 80 numbers, with 79 commas between them.
        QCOMPARE(form.mapMarkup().split("\r\n").at(1).count(','), 79);
    }

    void rightButtonPopup()
    {
        Areamark form;
        QWidget *area = picMapOf(form);
        // Without a picture the menu still opens, but the chosen item is disabled and the tool
        // stays None.
        testDouble::answerPopup("mnuEditCircle");
        QTest::mouseClick(area, Qt::RightButton, {}, {10, 10});
        QCOMPARE(testDouble::shown(testDouble::Kind::PopupMenu).size(), 1);
        QCOMPARE(testDouble::shown(testDouble::Kind::PopupMenu).at(0).menu, QString("mnuEdit"));
        QCOMPARE(form.editor.tool(), Tool::None);

        load(form, plain);
        // The same choice after loading does take effect, which shows that the picture made the
        // difference.
        testDouble::answerPopup("mnuEditCircle");
        QTest::mouseClick(area, Qt::RightButton, {}, {10, 10});
        QCOMPARE(form.editor.tool(), Tool::Circle);
        QVERIFY(item(form, "mnuEditCircle")->isChecked());
        // The right click opened the menu at 10,10 but must not have started a shape there.
        QCOMPARE(int(form.editor.store().circleCount), 0);
        QCOMPARE(int(form.editor.store().shapeCount), 0);
    }

    void pressClearsToolTip()
    {
        Areamark form;
        QWidget *area = picMapOf(form);
        click(area, {10, 10});
        // A press takes the hint away even when there is no picture to draw on.
        QCOMPARE(area->toolTip(), QString());
        QCOMPARE(int(form.editor.store().shapeCount), 0);
        load(form, plain);
        // Loading sets a hint anew, so the next press has something to clear.
        QCOMPARE(area->toolTip(), QString("The place to draw a shape"));
        QTest::mousePress(area, Qt::LeftButton, {}, {10, 10});
        QCOMPARE(area->toolTip(), QString());
        QTest::mouseRelease(area, Qt::LeftButton, {}, {10, 10});
    }

    void dropFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QSize>("size");
        // The sizes tell the files apart: 120 by 90 belongs to other.png, the first in the list.
        QTest::newRow("three files load the first") << QStringList({"other.png", "plain.png", "pic.bmp"}) << QSize(120, 90);
        QTest::newRow("a BMP loads on a drop") << QStringList({"pic.bmp"}) << QSize(50, 40);
    }
    void dropFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(QSize, size);
        Areamark form;
        QList<QUrl> urls;
        // The order of the list is kept, as the first file is the one that counts.
        for (const QString &file : files)
            urls << QUrl::fromLocalFile(dir.filePath(file));
        QMimeData data;
        data.setUrls(urls);
        drop(picMapOf(form), &data);
        QCOMPARE(form.imagePath, dir.filePath(files.first()));
        QCOMPARE(picMapOf(form)->size(), size);
        QCOMPARE(form.editor.tool(), Tool::Rectangle);
        // After a drop the hint speaks of the popup menu, unlike after the other ways of loading.
        QCOMPARE(picMapOf(form)->toolTip(), QString("The place where right-click opens the Edit popup menu"));
    }

    void dropWithoutFilesIsIgnored()
    {
        Areamark form;
        load(form, plain);
        // A shape is drawn first, so that a needless reload would show as an emptied store.
        drag(picMapOf(form), {1, 1}, {5, 5});
        QMimeData data;
        data.setText("just text");
        drop(picMapOf(form), &data);
        QCOMPARE(form.imagePath, plain);
        QCOMPARE(int(form.editor.store().shapeCount), 1);
        QVERIFY(testDouble::messages().isEmpty());
    }

    void unloadablePicture_data()
    {
        // Three ways in, and one expected message for all of them.
        QTest::addColumn<QString>("way");
        QTest::newRow("open image") << "open";
        QTest::newRow("drop") << "drop";
        QTest::newRow("command line") << "command line";
    }
    void unloadablePicture()
    {
        QFETCH(QString, way);
        Areamark form;
        // A picture with a shape on it comes first, to show that a failed load leaves path, size
        // and store as they were.
        load(form, plain);
        drag(picMapOf(form), {1, 1}, {5, 5});
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(broken)});
        if (way == "open") {
            testDouble::answerFile(broken);
            item(form, "mnuFileOpen")->trigger();
        } else if (way == "drop") {
            drop(picMapOf(form), &data);
        } else {
            form.commandLine = broken;
            form.loadCommandLinePicture();
        }
        QCOMPARE(testDouble::messages(), QStringList("The file " + broken + " cannot be shown as a picture."));
        QCOMPARE(testDouble::shown(testDouble::Kind::MessageBox).at(0).title, QString("Areamark"));
        QCOMPARE(form.imagePath, plain);
        QCOMPARE(picMapOf(form)->size(), QSize(200, 150));
        QCOMPARE(int(form.editor.store().shapeCount), 1);
        // The press of the drag cleared the hint, and the failed load must not set a new one.
        QCOMPARE(picMapOf(form)->toolTip(), QString());
    }

    void openImage()
    {
        Areamark form;
        testDouble::answerFile(gif);
        item(form, "mnuFileOpen")->trigger();
        const testDouble::Shown dialog = testDouble::shown(testDouble::Kind::OpenFile).at(0);
        // The choices of old first, as they were, then today's pictures.
        QCOMPARE(dialog.filter, QString("Supported Files|*.gif;*.jpg;*.bmp|All Files|*.*|JPEG|*.jpg|GIF|*.gif|BMP|*.bmp|"
                                        "All Pictures|*.gif;*.jpg;*.jpeg;*.jpe;*.png;*.webp;*.bmp|PNG|*.png|"
                                        "WebP|*.webp|JPEG (.jpeg, .jpe)|*.jpeg;*.jpe|"));
        // The dialog is given no folder of its own to start in.
        QCOMPARE(dialog.folder, QString());
        QCOMPARE(form.imagePath, gif);
        QCOMPARE(picMapOf(form)->size(), QSize(40, 30));
        QCOMPARE(picMapOf(form)->toolTip(), QString("The place to draw a shape"));

        drag(picMapOf(form), {1, 1}, {5, 5});
        // No value means that the dialog is cancelled: the picture and the shape drawn on it must
        // stay.
        testDouble::answerFile(std::nullopt);
        item(form, "mnuFileOpen")->trigger();
        QCOMPARE(form.imagePath, gif);
        QCOMPARE(int(form.editor.store().shapeCount), 1);
    }

    void copyMap()
    {
        Areamark form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The shortcut belongs to a menu item that is disabled until a picture is loaded, so the
        // clipboard stays untouched.
        QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(testDouble::shown(testDouble::Kind::Clipboard).isEmpty());

        load(form, plain);
        testDouble::answerInput("folder/file.html");
        drag(picMapOf(form), {10, 20}, {110, 80});
        item(form, "mnuEditCircle")->trigger();
        // Straight up by 40 pixels: the vertical distance alone gives the radius 40.
        drag(picMapOf(form), {50, 50}, {50, 10});
        QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
        const QList<testDouble::Shown> clipboard = testDouble::shown(testDouble::Kind::Clipboard);
        // Copying writes twice: the clipboard is emptied first and then given the map.
        QCOMPARE(clipboard.size(), 2);
        QCOMPARE(clipboard.at(0).text, QString());
        QCOMPARE(testDouble::clipboard(), QString("<map name=\"imapa\">\r\n"
                                                  "<area shape=rect coords=\"10,20,110,80\" href=\"folder/file.html\">\r\n"
                                                  "<area shape=circle coords=\"50,50,40\" nohref>\r\n</map>"));
    }

    void fiveLineExampleByMouse()
    {
        Areamark form;
        load(form, plain);
        QWidget *area = picMapOf(form);
        testDouble::answerInput("folder/file.html");
        testDouble::answerInput("");
        testDouble::answerInput("#anchor");
        drag(area, {10, 20}, {110, 80});
        item(form, "mnuEditCircle")->trigger();
        // The centre 200,150 is just past the last pixel 199,149 of the picture. The coordinates
        // go into the map as drawn, not cut to the picture's edge.
        drag(area, {200, 150}, {240, 170});
        item(form, "mnuEditPoly")->trigger();
        click(area, {5, 5});
        click(area, {60, 5});
        click(area, {30, 50});
        // Two pixels from the first point 5,5 in both directions: the polygon closes with three
        // points and 7,3 is not written.
        click(area, {7, 3});
        form.findChild<QAction *>("mnuFileSaveClipboard")->trigger();
        QCOMPARE(testDouble::clipboard(), QString("<map name=\"imapa\">\r\n"
                                                  "<area shape=rect coords=\"10,20,110,80\" href=\"folder/file.html\">\r\n"
                                                  "<area shape=circle coords=\"200,150,40\" nohref>\r\n"
                                                  "<area shape=poly coords=\"5,5,60,5,30,50\" href=\"#anchor\">\r\n"
                                                  "</map>"));
    }

    void info()
    {
        Areamark form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Sent to the window and not to the menu, so the shortcut itself is tested.
        QTest::keyClick(&form, Qt::Key_F1);
        const QString expected = QString(
            "This tool helps you making client side image maps (clickable images) for use in HTML webpage documents\r\r"
            "To start drawing a shape first load an image and then chose the appropriate option from the edit menu "
            "(this menu will also appear when you right-click the picture).To draw rectangles and circles, hold the "
            "left mouse-button down and move the mouse.To draw polygons, left-click once for each new point in the "
            "polygon and double-left-click to close the polygon.\r\r"
            "When you want to save the image map, you need to have a reference to it from the HTML document, then you "
            "can choose \"File/ Save/ Into HTML\" and look for that file.\r\r"
            "Note: You can also drag & drop a picture on the form.\r\r"
            "Questions to: ") + maker::email;
        // The whole list is compared, so a second message would fail as well as a changed text.
        QCOMPARE(testDouble::messages(), QStringList(expected));
        const testDouble::Shown box = testDouble::shown(testDouble::Kind::MessageBox).at(0);
        QCOMPARE(box.title, QString("Areamark"));
        QCOMPARE(box.buttons, Buttons::Ok);
    }

    void about()
    {
        Areamark form;
        item(form, "mnuHelpAbout")->trigger();
        // value(0) gives an empty string when no message came, so the count of lines fails instead
        // of the program stopping.
        const QStringList lines = testDouble::messages().value(0).split('\r');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).contains("Areamark"));
        QVERIFY(lines.at(0).contains("freeware"));
        // Looks for the parts and not the whole line, so the wording between them may change.
        QVERIFY(lines.at(0).contains(maker::years));
        QCOMPARE(lines.at(1), QString("For more freeware and other stuff visit:"));
        QCOMPARE(lines.at(2), QString(maker::webAddress));
    }

    void exitClosesWindow()
    {
        Areamark form;
        form.show();
        item(form, "mnuFileExit")->trigger();
        QVERIFY(!form.isVisible());
        // With nothing drawn, leaving must not ask a question first.
        QVERIFY(testDouble::shown().isEmpty());
    }
};

// Supplies main with a QApplication. The include below brings in the moc output that a Q_OBJECT
// class defined in a source file needs.
QTEST_MAIN(tst_Areamark)
#include "tst_areamark.moc"
