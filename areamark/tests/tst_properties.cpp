/*
 * Checks the editing of an area's properties and its duplication, from single functions up to the
 * window. The first group calls modMisc and modPageMap directly: coordinates as typed, attributes
 * rewritten in a page, markup, the duplicate's offset, faults and the fields a dialog offers. The
 * second group drives an Areamark form by menu items, keys and mouse, then compares its markup,
 * undo stack or saved page. Its dialogs are answered by testDouble, so answers are queued before
 * the action that opens a dialog. The window tests share one picture of 200 x 150 and one page
 * path, which initTestCase() sets up.
 */
#include <QAction>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "areamark.h"
#include "mapcheck.h"
#include "mapmarkup.h"
#include "modmap.h"
#include "modpagemap.h"
#include "pagefiles.h"
#include "properties.h"
#include "testdouble.h"

using namespace toolkit;
using namespace pageFiles;

namespace {

// Pages in other people's styles, each with the areas a Properties test edits.
const QByteArray handWritten =
    "<HTML><BODY>\r\n"
    "<IMG SRC=\"img/pic.png\" USEMAP=\"#plan\" WIDTH=200 HEIGHT=150>\r\n"
    "<MAP NAME=\"plan\">\r\n"
    "  <AREA SHAPE=RECT COORDS=\"10,10,60,60\" HREF=\"hall.html\" ALT=\"Hall\" TARGET=_top>\r\n"
    "  <AREA SHAPE=CIRCLE COORDS=100,50,20 HREF=tower.html TITLE='The tower' onMouseOver=\"show('tower')\">\r\n"
    "</MAP>\r\n"
    "</BODY></HTML>\r\n";

// Self-closed areas in two variants: one ends in " />" and the other in "/>", and the second has
// its shape and coords after the other attributes.
const QByteArray xhtml =
    "<p><img src=\"img/pic.png\" usemap=\"#m\" alt=\"Map\" /></p>\n"
    "<map name=\"m\" id=\"m\">\n"
    "\t<area shape=\"poly\" coords=\"10,10,50,10,30,40\" href=\"a.html\" alt=\"\" class=\"x\" data-k=\"1\" />\n"
    "\t<area href=\"b.html\" title=\"The B class.\" alt=\"B\" shape=\"rect\" coords=\"5,5,80,30\"/>\n"
    "</map>\n";

// No quotes and no line breaks, so an edit that drops a blank or leaves a value open runs into the
// next attribute.
const QByteArray oneLine = "<img src=img/pic.png usemap=#m><map name=m><area shape=rect coords=1,1,20,20 href=#a id=a1>"
                           "<area shape=rect coords=30,1,50,20 href=#b id=a2></map>\n";

// Makes the expected page from the original by one change. The piece must stand there exactly
// once: with none, the "expected" page would be the original, and with two a second spot would
// change as well. Either stops the program.
QByteArray with(const QByteArray &page, const QByteArray &from, const QByteArray &to)
{
    if (page.count(from) != 1)
        qFatal("the test's piece stands in the page %d times: %s", int(page.count(from)), from.constData());
    return QByteArray(page).replace(from, to);
}

// What a Properties dialog gives: the texts of its fields, then name=value of each row.
struct Given
{
    QString title;
    QString target;
    // The attributes without a field of their own, as the area has after the edit. This is the
    // full list, so one left out is taken from the page.
    AreaAttributes attributes;
};

// Follows an edit from page to page without a window: read the first map, change one shape,
// rewrite the map and put it back. Link, alternative text and coordinates stay as read. A page
// without a map or a refused replacement gives a text instead of a page, which the comparison then
// shows.
QByteArray writtenBack(const QByteArray &page, int area, const Given &given)
{
    const QList<modMap::PictureMap> pictures = modMap::pictureMaps(page);
    if (pictures.isEmpty())
        return "(no map)";
    modMap::MapPlace place = pictures.first().place;
    ShapeStore store;
    modPageMap::takeAreas(store, place);
    // Working on a copy of the shape as read keeps the members that the dialog's values do not
    // cover.
    Shape shape = modMisc::shapeAt(store, area);
    shape.title = given.title;
    shape.target = given.target;
    shape.attributes = given.attributes;
    modMisc::replaceShape(store, area, shape);
    const modPageMap::Rewritten rewritten = modPageMap::rewriteMap(place, store);
    const modMap::Replaced replaced = modMap::replaceElement(page, place, rewritten.element);
    return replaced.ok() ? replaced.page : replaced.problem.toUtf8();
}

Shape rectangle(int x1, int y1, int x2, int y2)
{
    Shape shape;
    shape.kind = ShapeKind::Rectangle;
    shape.rect = RectShape{qint16(x1), qint16(y1), qint16(x2), qint16(y2), true};
    return shape;
}

Shape circle(int x, int y, int r)
{
    Shape shape;
    shape.kind = ShapeKind::Circle;
    shape.circle = CircleShape{qint16(x), qint16(y), qint16(r), true};
    return shape;
}

// The point list is filled by withCoords() from x,y pairs; the kind is set first, on the shape
// handed to it.
Shape polygon(const QList<int> &coords)
{
    Shape shape;
    shape.kind = ShapeKind::Polygon;
    return modMisc::withCoords(shape, coords);
}

// Finds a menu item by its object name. findChild() gives null for a name that does not exist, so
// a renamed item makes the tests crash where they use it.
QAction *item(Areamark &form, const char *name)
{
    return form.findChild<QAction *>(name);
}

// Takes off the map's start and end tags, leaving one string for each area. This relies on markup
// that has no line break after </map>, as drawnAreaMarkup() checks.
QStringList areaLines(const QString &map)
{
    QStringList lines = map.split("\r\n");
    lines.removeFirst();
    lines.removeLast();
    return lines;
}

} // namespace

// Test data columns hold these types as meta types. The macro specializes a Qt template, so it has
// to stand at global scope, after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Given)
Q_DECLARE_METATYPE(Shape)
Q_DECLARE_METATYPE(MapArea)

class tst_Properties : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString picture;
    QString pagePath;

    // Keys sent by the tests reach the form's shortcuts only in an active window, hence the wait.
    // When a check fails in this or another helper, only the helper returns; the test records the
    // failure but goes on.
    void show(Areamark &form)
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

    // The picture open and a rectangle drawn on it with the link r.html, selected.
    void drawnAndSelected(Areamark &form)
    {
        show(form);
        form.imagePath = picture;
        QVERIFY(form.loadPicture());
        // Finishing the drag asks for the link, so the answer has to be waiting before the mouse
        // moves.
        testDouble::answerInput("r.html");
        QWidget *area = form.findChild<QWidget *>("picMap");
        // The drag runs from 10,20 to 60,60, which are the rectangle's coordinates in the tests
        // that follow.
        QTest::mousePress(area, Qt::LeftButton, {}, {10, 20});
        QTest::mouseMove(area, {60, 60});
        QTest::mouseRelease(area, Qt::LeftButton, {}, {60, 60});
        // The click that selects needs the select tool; it lands at 30,40, inside the new
        // rectangle.
        item(form, "mnuEditSelect")->trigger();
        QTest::mouseClick(area, Qt::LeftButton, {}, {30, 40});
        QCOMPARE(form.editor.selected(), 0);
    }

    // Chosen in the list of areas, as a user does.
    void selectRow(Areamark &form, int row)
    {
        // The item is triggered only while the dock is hidden, so a second call within a test
        // leaves the list open.
        if (!form.findChild<QWidget *>("dockAreas")->isVisible())
            item(form, "mnuViewAreas")->trigger();
        auto *list = form.findChild<QTreeWidget *>("lstAreas");
        list->setCurrentItem(list->topLevelItem(row));
        // A row of the list stands for the shape with the same index in the store.
        QCOMPARE(form.editor.selected(), row);
    }

    void openPage(Areamark &form, const QByteArray &page)
    {
        show(form);
        QVERIFY(writeAll(pagePath, page));
        testDouble::answerFile(pagePath);
        item(form, "mnuFileOpenMap")->trigger();
        // Stops here when opening left the form without a source page, since the tests that save
        // need one to write back to.
        QVERIFY(form.mapSource);
        item(form, "mnuEditSelect")->trigger();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // mkpath() makes the missing parent folder too. The page goes into site and the picture
        // into site/img, so the pages' relative address img/pic.png finds it.
        QVERIFY(QDir(dir.path()).mkpath("site/img"));
        picture = dir.filePath("site/img/pic.png");
        pagePath = dir.filePath("site/index.htm");
        // The size is used as a number throughout: the duplicates' offsets and the checks with
        // QSize(200, 150) depend on it.
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(Qt::white);
        QVERIFY(image.save(picture));
    }
    void init() { testDouble::enable(); }
    void cleanup() { testDouble::disable(); }

    void readCoords_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("coords");
        QTest::addColumn<QString>("problem");
        // The kinds travel through the table as int, which needs no meta type of its own;
        // readCoords() turns them back.
        const int rect = int(ShapeKind::Rectangle), circ = int(ShapeKind::Circle), poly = int(ShapeKind::Polygon);
        QTest::newRow("rectangle") << rect << "10,20,110,80" << QList<int>{10, 20, 110, 80} << "";
        QTest::newRow("blanks around the numbers, negative ones") << rect << " -3, 20 ,110,80 " << QList<int>{-3, 20, 110, 80} << "";
        QTest::newRow("a rectangle of three") << rect << "1,2,3" << QList<int>()
                                              << "A rectangle takes 4 numbers, x1,y1,x2,y2; these are 3.";
        // Four pieces pass the count, and the first one that is no number is named.
        QTest::newRow("not numbers") << rect << "a,b,c,d" << QList<int>() << "\"a\" is not a whole number.";
        QTest::newRow("a fraction") << rect << "1,2.5,3,4" << QList<int>() << "\"2.5\" is not a whole number.";
        QTest::newRow("a number missing") << rect << "1,2,,4" << QList<int>()
                                          << "A number is missing between two commas, or at an end.";
        // Shapes store coordinates as qint16, so 40000 would wrap to a negative number if it were
        // let through.
        QTest::newRow("past 16 bits") << rect << "1,2,3,40000" << QList<int>()
                                      << "40000 is past the coordinates' range, -32768 to 32767.";
        QTest::newRow("circle") << circ << "120,50,20" << QList<int>{120, 50, 20} << "";
        // The lowest radius taken is 0; the next row shows -1 refused.
        QTest::newRow("radius 0") << circ << "120,50,0" << QList<int>{120, 50, 0} << "";
        QTest::newRow("radius under 0") << circ << "120,50,-1" << QList<int>() << "The radius cannot be under 0.";
        QTest::newRow("a circle of four") << circ << "1,2,3,4" << QList<int>()
                                          << "A circle takes 3 numbers, x,y,r; these are 4.";
        QTest::newRow("triangle") << poly << "5,5,60,5,30,50" << QList<int>{5, 5, 60, 5, 30, 50} << "";
        // A polygon may have a single point: the rule asks for complete pairs and 1 to 40 points,
        // not for an area.
        QTest::newRow("one point") << poly << "5,5" << QList<int>{5, 5} << "";
        QTest::newRow("odd count") << poly << "5,5,60" << QList<int>()
                                   << "A polygon takes a pair of numbers, x,y, for each of 1 to 40 points; these are 3.";
        // Builds 41 pairs, one more than the limit of 40 points. The message counts numbers, not
        // points, so it says 82.
        QString many;
        for (int i = 0; i < 41; ++i)
            many += QString(many.isEmpty() ? "" : ",") + "1,2";
        QTest::newRow("41 points") << poly << many << QList<int>()
                                   << "A polygon takes a pair of numbers, x,y, for each of 1 to 40 points; these are 82.";
        // An empty text splits into one empty piece. It is told as a missing number rather than as
        // a wrong count of 1, so that check comes before the count.
        QTest::newRow("empty") << poly << "" << QList<int>() << "A number is missing between two commas, or at an end.";
    }
    void readCoords()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QList<int>, coords);
        QFETCH(QString, problem);
        const modMisc::CoordsRead read = modMisc::readCoords(ShapeKind(kind), text);
        // On a refused text the coordinates must be empty too, so a caller cannot take a list read
        // halfway.
        QCOMPARE(read.problem, problem);
        QCOMPARE(read.coords, coords);
    }

    // Each page compared whole after back into Page, and read again as it was given.
    void pageAreas_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<int>("area");
        QTest::addColumn<Given>("given");
        QTest::addColumn<QByteArray>("expected");

        // COORDS, HREF and ALT are quoted while SHAPE and TARGET are not: three of five, so the
        // new value gets quotes.
        QTest::newRow("upper case: a title added in the quotes most values have, a name in capitals")
            << handWritten << 0 << Given{"Hall way", "_top", {}}
            << with(handWritten, "TARGET=_top>", "TARGET=_top TITLE=\"Hall way\">");
        QTest::newRow("upper case: the target changed in place, unquoted")
            << handWritten << 0 << Given{"", "_blank", {}} << with(handWritten, "TARGET=_top", "TARGET=_blank");
        // The unchanged event attribute has to be in the list, or it would be taken out. Inside
        // single quotes an apostrophe would end the value, so it becomes &#39;.
        QTest::newRow("a title in single quotes: one of its own written as a reference")
            << handWritten << 1 << Given{"Bob's tower", "", {{"onMouseOver", "show('tower')"}}}
            << with(handWritten, "TITLE='The tower'", "TITLE='Bob&#39;s tower'");
        // Three of this area's five values are bare, so the new ones are bare as well. Its names
        // are not all in capitals, because of onMouseOver, and the new names come in lower case.
        QTest::newRow("mostly unquoted: a target added without quotes, a data- attribute added")
            << handWritten << 1 << Given{"The tower", "_blank", {{"onMouseOver", "show('tower')"}, {"data-floor", "3"}}}
            << with(handWritten, "onMouseOver=\"show('tower')\">", "onMouseOver=\"show('tower')\" target=_blank data-floor=3>");
        QTest::newRow("an event attribute taken out with its blank")
            << handWritten << 1 << Given{"The tower", "", {}} << with(handWritten, " onMouseOver=\"show('tower')\"", "");
        // The changed value keeps its position. The new attributes follow the last old one, the
        // target before the others, and the " />" stays at the end.
        QTest::newRow("XHTML: a data- value edited, one added, before the self-closing end")
            << xhtml << 0 << Given{"", "_blank", {{"class", "x"}, {"data-k", "2"}, {"data-new", "v w"}}}
            << with(xhtml, "data-k=\"1\" />", "data-k=\"2\" target=\"_blank\" data-new=\"v w\" />");
        QTest::newRow("XHTML: a title emptied goes")
            << xhtml << 1 << Given{"", "", {}} << with(xhtml, " title=\"The B class.\"", "");
        QTest::newRow("XHTML: a quote in a value")
            << xhtml << 1 << Given{"Say \"B\"", "", {}}
            << with(xhtml, "title=\"The B class.\"", "title=\"Say &quot;B&quot;\"");
        // The area's style is bare, but a value with blanks would end at the first of them, so
        // this title is quoted all the same. The id goes because the list no longer names it.
        QTest::newRow("one line: an id replaced by a title that cannot stand unquoted")
            << oneLine << 0 << Given{"A & B", "", {}}
            << with(oneLine, "href=#a id=a1>", "href=#a title=\"A &amp; B\">");
        // Of two attributes with one name a reader takes the first. With just id=a1 removed,
        // ID=again would come into force, and reading the page again would find an id that was
        // deleted.
        QTest::newRow("one line: an attribute taken out with the one of its name after it")
            << with(oneLine, "href=#a id=a1>", "href=#a id=a1 ID=again>") << 0 << Given{"", "", {}}
            << with(oneLine, "href=#a id=a1>", "href=#a>");
        // After a bare "href=" a reader skips blanks and takes what follows as the value, so an
        // added title=T would become the link. The empty value is therefore closed as href=""
        // first.
        QTest::newRow("after an attribute of an empty value without quotes")
            << QByteArray("<img src=p.png usemap=#m><map name=m><area coords=1,1,20,20 href=>\n</map>") << 0
            << Given{"T", "", {}} << QByteArray("<img src=p.png usemap=#m><map name=m><area coords=1,1,20,20 href=\"\" title=T>\n</map>");
        // The blank before the id has to stay. Without it the result would be
        // href=a.htmltitle='T', and the title would be lost in the link.
        QTest::newRow("one taken out between two without blanks")
            << QByteArray("<img src=p.png usemap=#m><map name=m><area coords=1,1,20,20 href=a.html id=\"x\"title='T'></map>") << 0
            << Given{"T", "", {}} << QByteArray("<img src=p.png usemap=#m><map name=m><area coords=1,1,20,20 href=a.html title='T'></map>");
        // No blank stands on either side of the id, so one is put in where it was, keeping the two
        // remaining attributes apart.
        QTest::newRow("one taken out after a quote, before another")
            << QByteArray("<img src=p.png usemap=#m><map name=m><area coords=\"1,1,20,20\"id=\"x\"title='T'></map>") << 0
            << Given{"T", "", {}} << QByteArray("<img src=p.png usemap=#m><map name=m><area coords=\"1,1,20,20\" title='T'></map>");
        // windows-1252: the bytes of the texts not edited stay as they are.
        const QByteArray latin = "<HTML><HEAD><META CHARSET=windows-1252></HEAD><BODY>\r\n"
                                 "<IMG SRC=\"img/pic.png\" USEMAP=\"#c\">\r\n<MAP NAME=\"c\">\r\n"
                                 "<AREA SHAPE=RECT COORDS=\"1,1,50,50\" HREF=\"caf\xe9.html\" ALT=\"Caf\xe9\">\r\n"
                                 "</MAP></BODY></HTML>\r\n";
        // The byte E9 is an e with an acute accent in windows-1252 but not valid UTF-8 on its own.
        // A page decoded and encoded again as UTF-8 would not match here.
        QTest::newRow("windows-1252: a title and a target added, the other texts' bytes kept")
            << latin << 0 << Given{"Menu", "_top", {}}
            << with(latin, "ALT=\"Caf\xe9\">", "ALT=\"Caf\xe9\" TITLE=\"Menu\" TARGET=\"_top\">");
        // Values equal to those in the page must leave its bytes alone, with no quotes added and
        // no blanks tidied.
        QTest::newRow("one line: nothing changed") << oneLine << 1 << Given{"", "", {{"id", "a2"}}} << oneLine;
    }
    void pageAreas()
    {
        QFETCH(QByteArray, page);
        QFETCH(int, area);
        QFETCH(Given, given);
        QFETCH(QByteArray, expected);
        const QByteArray written = writtenBack(page, area, given);
        QCOMPARE(written, expected);
        const QList<modMap::PictureMap> again = modMap::pictureMaps(written);
        // Comparing bytes shows the form, reading again shows the meaning: the title written as
        // Bob&#39;s tower has to come back as Bob's tower.
        QCOMPARE(again.size(), 1);
        const MapArea read = again.first().areas.at(area);
        QCOMPARE(read.title, given.title);
        QCOMPARE(read.target, given.target);
        QCOMPARE(read.attributes, given.attributes);
    }

    // The alternative text put in after such an empty link is not read as the link.
    void altAfterAnOpenLink()
    {
        const QByteArray page = "<img src=p.png usemap=#m><map name=m><AREA COORDS=1,1,20,20 HREF=></map>";
        const QList<modMap::PictureMap> pictures = modMap::pictureMaps(page);
        QCOMPARE(pictures.size(), 1);
        modMap::MapPlace place = pictures.first().place;
        ShapeStore store;
        // The link must be read as empty before the edit, or the test would not reach the case it
        // is about.
        QCOMPARE(modPageMap::takeAreas(store, place), 1);
        QVERIFY(modMisc::shapeAt(store, 0).link.isEmpty());
        Shape shape = modMisc::shapeAt(store, 0);
        shape.alt = "Nothing";
        modMisc::replaceShape(store, 0, shape);
        const modMap::Replaced replaced =
            modMap::replaceElement(page, place, modPageMap::rewriteMap(place, store).element);
        QVERIFY(replaced.ok());
        // The link is closed as HREF="" in the capitals it had, and the new alt comes after it,
        // here in lower case and quoted.
        QCOMPARE(replaced.page, QByteArray("<img src=p.png usemap=#m><map name=m><AREA COORDS=1,1,20,20 HREF=\"\" alt=\"Nothing\"></map>"));
        const MapArea read = modMap::pictureMaps(replaced.page).first().areas.first();
        QCOMPARE(read.link, QString());
        QCOMPARE(read.alt, QString("Nothing"));
    }

    void drawnAreaMarkup()
    {
        ShapeStore store;
        Shape shape = rectangle(10, 20, 110, 80);
        shape.link = "a.html";
        shape.alt = "Shop";
        shape.title = "Our \"shop\"";
        shape.target = "_blank";
        shape.attributes = {{"data-x", "1"}};
        QVERIFY(modMisc::insertShape(store, 0, shape));
        Shape plain = circle(5, 5, 3);
        QVERIFY(modMisc::insertShape(store, 1, plain));
        // Fixes the order: link, alternative text, title, target, then the other attributes. Empty
        // texts write nothing, an empty link gives a bare nohref, and no line break follows
        // </map>.
        QCOMPARE(modMisc::mapMarkup(store, "imapa"),
                 QString("<map name=\"imapa\">\r\n"
                         "<area shape=rect coords=\"10,20,110,80\" href=\"a.html\" alt=\"Shop\" title=\"Our &quot;shop&quot;\" "
                         "target=\"_blank\" data-x=\"1\">\r\n"
                         "<area shape=circle coords=\"5,5,3\" nohref>\r\n</map>"));
    }

    void duplicate_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("inside: 10 right and down") << rectangle(10, 20, 60, 60) << QPoint(10, 10);
        // The right side is at 195 in a picture 200 wide, which leaves 5 pixels; downwards there
        // is room for the full 10.
        QTest::newRow("near the right edge: as far as it goes") << rectangle(150, 20, 195, 60) << QPoint(5, 10);
        // The first corner is the lower right one here, so the room must be measured from the
        // larger coordinate and not from the second corner.
        QTest::newRow("at the right and bottom edges: stays") << rectangle(200, 150, 100, 100) << QPoint(0, 0);
        // The lowest point is 135 + 10 = 145, so 5 pixels are left above the bottom at 150.
        QTest::newRow("a circle near the bottom") << circle(100, 135, 10) << QPoint(10, 5);
        QTest::newRow("partly left of the picture: moves in") << rectangle(-5, 0, 20, 20) << QPoint(10, 10);
        // From -10 to 250 the shape is wider than 200 pixels, so no shift would fit it in, and x
        // stays as it is.
        QTest::newRow("wider than the picture: stays on that axis") << rectangle(-10, 0, 250, 20) << QPoint(0, 10);
        QTest::newRow("a polygon") << polygon({5, 5, 60, 5, 30, 145}) << QPoint(10, 5);
    }
    void duplicate()
    {
        QFETCH(Shape, shape);
        QFETCH(QPoint, offset);
        shape.link = "l.html";
        shape.alt = "A";
        shape.title = "T";
        shape.target = "_top";
        shape.attributes = {{"id", "one"}};
        // Both values are set so that their reset shows: the copy must have no attributes, since
        // an id may stand in a page just once, and a source of -1.
        shape.source = 3;
        QCOMPARE(modMisc::duplicateOffset(shape, QSize(200, 150)), offset);
        const Shape copy = modMisc::duplicateOf(shape, QSize(200, 150));
        Shape expected = modMisc::movedBy(shape, offset.x(), offset.y());
        expected.attributes.clear();
        expected.source = -1;
        QCOMPARE(copy, expected);
    }

    void checkMapTellsCopies_data()
    {
        QTest::addColumn<QList<int>>("second");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fault");
        // Messages count areas from 1, whereas the index of a fault counts from 0; the second
        // shape has index 1 and is called Area 2.
        const QString name = "Area 2 (Rectangle ";
        // Each corner is 10 further than 10,20 - 60,60, which is what a duplicate left where it
        // appeared looks like.
        QTest::newRow("a copy 10 pixels on") << QList<int>{20, 30, 70, 70} << "T"
                                             << name + "20,30 - 70,70): the link and title of area 1, its shape moved by 10,10 pixels (duplicated, not yet moved).";
        // The shift is now 15,10, no longer that of a fresh duplicate, so sharing link and title
        // is no fault.
        QTest::newRow("moved on by the user") << QList<int>{25, 30, 75, 70} << "T" << "";
        QTest::newRow("another title") << QList<int>{20, 30, 70, 70} << "U" << "";
        QTest::newRow("the same place, another title")
            << QList<int>{10, 20, 60, 60} << "U" << name + "10,20 - 60,60): the same shape and place as area 1.";
    }
    void checkMapTellsCopies()
    {
        QFETCH(QList<int>, second);
        QFETCH(QString, title);
        QFETCH(QString, fault);
        ShapeStore store;
        Shape first = rectangle(10, 20, 60, 60);
        first.link = "a.html";
        first.alt = "A";
        first.title = "T";
        // Starts from the first shape, so that link and alternative text agree and the rows vary
        // just in place and title.
        Shape other = modMisc::withCoords(first, second);
        other.title = title;
        QVERIFY(modMisc::insertShape(store, 0, first));
        QVERIFY(modMisc::insertShape(store, 1, other));
        QStringList texts;
        for (const modMisc::MapFault &each : modMisc::checkMap(store, QSize(200, 150))) {
            // The two rectangles overlap in each row, so faults about covering are left out, as
            // are those of the first shape.
            if (each.index == 1 && !each.text.contains("cover"))
                texts << each.text;
        }
        QCOMPARE(texts, fault.isEmpty() ? QStringList() : QStringList({fault}));
    }

    void fieldsOffered_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<QString>("coords");
        QTest::newRow("rectangle") << rectangle(10, 20, 110, 80) << "10,20,110,80";
        QTest::newRow("circle") << circle(120, 50, 20) << "120,50,20";
        QTest::newRow("polygon") << polygon({5, 5, 60, 5, 30, 50}) << "5,5,60,5,30,50";
    }
    void fieldsOffered()
    {
        QFETCH(Shape, shape);
        QFETCH(QString, coords);
        shape.link = "a.html";
        shape.alt = "A";
        shape.title = "T";
        shape.target = "_top";
        shape.attributes = {{"class", "x"}, {"data-k", "1"}};
        const QList<FormField> fields = modMisc::propertyFields(shape);
        QStringList labels, texts;
        for (const FormField &field : fields) {
            labels << field.label;
            texts << field.text;
        }
        // The order matters beyond this test: the lists given to answerForm() fill the fields by
        // position.
        QCOMPARE(labels, QStringList({"&Link:", "&Alternative text:", "&Title (tool tip):", "Tar&get:", "&Coordinates:"}));
        QCOMPARE(texts, QStringList({"a.html", "A", "T", "_top", coords}));
        QCOMPARE(fields.at(3).choices, QStringList({"_blank", "_self", "_parent", "_top"}));
        // The check is a stored function, so it is first seen to be set and then called. It gives
        // an empty text for good coordinates.
        QVERIFY(fields.at(4).check);
        QCOMPARE(fields.at(4).check(coords), QString());
        // A trailing comma leaves an empty last piece, which counts as a missing number.
        QVERIFY(!fields.at(4).check(coords + ",").isEmpty());
        const FormTable table = modMisc::attributeTable(shape);
        QCOMPARE(table.headings, QStringList({"Name", "Value"}));
        QCOMPARE(table.rows, QList<QStringList>({{"class", "x"}, {"data-k", "1"}}));
        QCOMPARE(table.check(table.rows), QString());
        // HTML attribute names do not depend on case, so data-k and DATA-K are the same attribute,
        // and the later one is named in the message.
        QCOMPARE(table.check({{"data-k", "1"}, {"DATA-K", "2"}}), QString("\"DATA-K\" stands twice; an area takes an attribute once."));
        // A title in the table would compete with the Title field for the same attribute, so names
        // with a field are refused here.
        QCOMPARE(table.check({{"title", "x"}}), QString("\"title\" has a field of its own above."));
        QCOMPARE(table.check({{"", "x"}}), QString("An attribute needs a name."));
        QCOMPARE(table.check({{"data x", "1"}}),
                 QString("\"data x\" cannot be an attribute's name: it holds a blank, a quote, =, <, >, / or `."));
    }

    void drawnAreaProperties()
    {
        Areamark form;
        drawnAndSelected(form);
        const QString before = form.mapMarkup();
        // The five texts follow the order of the fields, and the second list fills the table's
        // rows.
        testDouble::answerForm({"r.html", "Rooms", "Our rooms", "_blank", "12,20,70,80"}, {{"data-x", "1"}});
        QTest::keyClick(&form, Qt::Key_Return);
        const QList<testDouble::Shown> dialogs = testDouble::shown(testDouble::Kind::FormDialog);
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.at(0).fields.size(), 5);
        QCOMPARE(dialogs.at(0).fields.at(4).text, QString("10,20,60,60"));
        QVERIFY(dialogs.at(0).table);
        QVERIFY(dialogs.at(0).table->rows.isEmpty());
        const QString after = "<area shape=rect coords=\"12,20,70,80\" href=\"r.html\" alt=\"Rooms\" title=\"Our rooms\" "
                              "target=\"_blank\" data-x=\"1\">";
        QCOMPARE(areaLines(form.mapMarkup()), QStringList({after}));
        // One step for all of it.
        QCOMPARE(form.editor.undoStack().count(), 2);
        QCOMPARE(item(form, "mnuEditUndo")->text(), QString("&Undo Change Properties of Rectangle"));
        item(form, "mnuEditUndo")->trigger();
        QCOMPARE(form.mapMarkup(), before);
        item(form, "mnuEditRedo")->trigger();
        QCOMPARE(areaLines(form.mapMarkup()), QStringList({after}));
        // The list of areas shows the title.
        item(form, "mnuViewAreas")->trigger();
        auto *list = form.findChild<QTreeWidget *>("lstAreas");
        QCOMPARE(list->headerItem()->text(3), QString("Title"));
        QCOMPARE(list->topLevelItem(0)->text(3), QString("Our rooms"));
    }

    void refusedCoordinates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("typedAgain");
        // A refused entry keeps the dialog open and takes the next queued answer. Without one, as
        // in the next row, the dialog ends as cancelled.
        QTest::newRow("three numbers, then four") << "1,2,3" << "A rectangle takes 4 numbers, x1,y1,x2,y2; these are 3." << true;
        QTest::newRow("not numbers, then cancelled") << "a,b,c,d" << "\"a\" is not a whole number." << false;
    }
    void refusedCoordinates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        QFETCH(bool, typedAgain);
        Areamark form;
        drawnAndSelected(form);
        const QString before = form.mapMarkup();
        // The changed link shows whether a refusal is complete: after cancelling, s.html must not
        // have reached the map either.
        testDouble::answerForm({"s.html", "", "", "", typed}, {});
        if (typedAgain)
            testDouble::answerForm({"s.html", "", "", "", "1,2,3,4"}, {});
        item(form, "mnuEditProperties")->trigger();
        const QList<testDouble::Shown> dialogs = testDouble::shown(testDouble::Kind::FormDialog);
        // One dialog even when two answers were used, so the refusal did not close it and open
        // another.
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.at(0).refusals, QStringList({reason}));
        if (typedAgain) {
            QCOMPARE(areaLines(form.mapMarkup()), QStringList({"<area shape=rect coords=\"1,2,3,4\" href=\"s.html\">"}));
            QCOMPARE(form.editor.undoStack().count(), 2);
        } else {
            QCOMPARE(form.mapMarkup(), before);
            // Just the drawing is on the stack, since a cancelled dialog adds no step.
            QCOMPARE(form.editor.undoStack().count(), 1);
        }
    }

    void coordinatesByNumber_data()
    {
        QTest::addColumn<MapArea>("area");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        // The corners are kept in the order typed, not sorted into upper left and lower right.
        QTest::newRow("a rectangle turned over") << MapArea{ShapeKind::Rectangle, {10, 20, 60, 60}, "r.html"} << "60,60,10,20"
                                                 << "<area shape=rect coords=\"60,60,10,20\" href=\"r.html\">";
        // The blanks typed after the commas are accepted but not written.
        QTest::newRow("a circle's radius") << MapArea{ShapeKind::Circle, {50, 50, 20}, ""} << "50, 50, 0"
                                           << "<area shape=circle coords=\"50,50,0\" nohref>";
        // The number of points may change in both directions, so undo has to bring back the count
        // along with the coordinates.
        QTest::newRow("a triangle made a square") << MapArea{ShapeKind::Polygon, {5, 5, 60, 5, 30, 50}, "#p"}
                                                  << "5,5,60,5,60,60,5,60"
                                                  << "<area shape=poly coords=\"5,5,60,5,60,60,5,60\" href=\"#p\">";
        QTest::newRow("a square made a triangle") << MapArea{ShapeKind::Polygon, {5, 5, 60, 5, 60, 60, 5, 60}, "#p"}
                                                  << "5,5,60,5,30,50"
                                                  << "<area shape=poly coords=\"5,5,60,5,30,50\" href=\"#p\">";
    }
    void coordinatesByNumber()
    {
        QFETCH(MapArea, area);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        Areamark form;
        show(form);
        form.imagePath = picture;
        QVERIFY(form.loadPicture());
        QCOMPARE(form.setMap({area}), 1);
        const QString before = form.mapMarkup();
        selectRow(form, 0);
        testDouble::answerForm({area.link, "", "", "", typed}, {});
        QTest::keyClick(&form, Qt::Key_Return);
        QCOMPARE(areaLines(form.mapMarkup()), QStringList({line}));
        // The shape's value is bare, so the first quoted text of the line is the coords value.
        const QStringList numbers = line.section('"', 1, 1).split(',');
        QCOMPARE(form.editor.selected(), 0);
        item(form, "mnuEditUndo")->trigger();
        QCOMPARE(form.mapMarkup(), before);
        item(form, "mnuEditRedo")->trigger();
        QCOMPARE(areaLines(form.mapMarkup()), QStringList({line}));
        // Redone, the step selects its shape, which the dialog would offer with the numbers typed.
        QCOMPARE(modMisc::coordsText(*form.editor.selectedShape()), numbers.join(','));
    }

    void circleRadiusRefused()
    {
        Areamark form;
        show(form);
        form.imagePath = picture;
        QVERIFY(form.loadPicture());
        QCOMPARE(form.setMap({{ShapeKind::Circle, {50, 50, 20}, "c.html", ""}}), 1);
        selectRow(form, 0);
        testDouble::answerForm({"c.html", "", "", "", "50,50,-4"}, {});
        item(form, "mnuEditProperties")->trigger();
        QCOMPARE(testDouble::shown(testDouble::Kind::FormDialog).at(0).refusals, QStringList({"The radius cannot be under 0."}));
        // Areas given by setMap() are no undo step, so the stack is still empty after the refusal.
        QCOMPARE(form.editor.undoStack().count(), 0);
    }

    // An area of an opened page: title, target, a data- attribute edited and one added; the
    // page compared whole after back into Page, and again after undo.
    void pageAreaProperties()
    {
        Areamark form;
        openPage(form, xhtml);
        selectRow(form, 0);
        testDouble::answerForm({"a.html", "", "Start here", "_blank", "10,10,50,10,30,40"},
                               {{"class", "x"}, {"data-k", "2"}, {"data-new", "n"}});
        item(form, "mnuEditProperties")->trigger();
        // shown() returns its list by value, so the entry is copied; a reference into the
        // temporary list would dangle on the next line.
        const testDouble::Shown dialog = testDouble::shown(testDouble::Kind::FormDialog).at(0);
        // The table leaves out what has a field of its own, so link, alternative text and
        // coordinates are not among its rows.
        QCOMPARE(dialog.table->rows, QList<QStringList>({{"class", "x"}, {"data-k", "1"}}));
        item(form, "mnuFileSavePage")->trigger();
        QCOMPARE(testDouble::messages(), QStringList());
        const QByteArray changed =
            with(xhtml, "data-k=\"1\" />", "data-k=\"2\" title=\"Start here\" target=\"_blank\" data-new=\"n\" />");
        QCOMPARE(readAll(pagePath), changed);
        // The clipboard's map carries them too.
        QVERIFY(form.mapMarkup().contains("<area shape=poly coords=\"10,10,50,10,30,40\" href=\"a.html\" title=\"Start here\" "
                                          "target=\"_blank\" class=\"x\" data-k=\"2\" data-new=\"n\">"));
        item(form, "mnuEditUndo")->trigger();
        item(form, "mnuFileSavePage")->trigger();
        // After undo the saved page has to equal the original byte for byte, though the file held
        // the edited version in between. A value merely set back would not be enough if a quote or
        // blank differed.
        QCOMPARE(readAll(pagePath), xhtml);
        item(form, "mnuEditRedo")->trigger();
        item(form, "mnuFileSavePage")->trigger();
        QCOMPARE(readAll(pagePath), changed);
    }

    void duplicateInWindow_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QString>("copy");
        QTest::newRow("inside the picture") << QPoint(10, 20) << QPoint(60, 60) << "20,30,70,70";
        // 4 pixels are left to the right of 196 and none below 150, so the copy moves by 4,0.
        QTest::newRow("at the picture's edge") << QPoint(150, 100) << QPoint(196, 150) << "154,100,200,150";
    }
    void duplicateInWindow()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QString, copy);
        Areamark form;
        show(form);
        form.imagePath = picture;
        QVERIFY(form.loadPicture());
        // Two more shapes follow the one to be copied, so the test can tell a copy put at the end
        // from one put next to its original.
        QCOMPARE(form.setMap({{ShapeKind::Rectangle, {from.x(), from.y(), to.x(), to.y()}, "r.html", "R"},
                              {ShapeKind::Circle, {20, 120, 5}, "", ""},
                              {ShapeKind::Rectangle, {0, 0, 5, 5}, "", ""}}),
                 3);
        selectRow(form, 0);
        Shape titled = *form.editor.selectedShape();
        titled.title = "Tip";
        titled.target = "_top";
        titled.attributes = {{"id", "first"}};
        form.editor.setProperties(titled);
        // Taken after setProperties(), which is a step of its own, so undoing the duplicate must
        // come back to the titled shape and not to the one loaded.
        const QString before = form.mapMarkup();
        QAction *duplicate = item(form, "mnuEditDuplicate");
        QCOMPARE(duplicate->text(), QString("Dup&licate"));
        QCOMPARE(duplicate->shortcut(), QKeySequence("Ctrl+D"));
        QVERIFY(duplicate->isEnabled());
        QTest::keyClick(&form, Qt::Key_D, Qt::ControlModifier);
        const QString from0 = QString::number(from.x()) + "," + QString::number(from.y()) + "," + QString::number(to.x())
            + "," + QString::number(to.y());
        // The original keeps its id and the copy at the end has none.
        const QStringList after{
            "<area shape=rect coords=\"" + from0 + "\" href=\"r.html\" alt=\"R\" title=\"Tip\" target=\"_top\" id=\"first\">",
            "<area shape=circle coords=\"20,120,5\" nohref>",
            "<area shape=rect coords=\"0,0,5,5\" nohref>",
            "<area shape=rect coords=\"" + copy + "\" href=\"r.html\" alt=\"R\" title=\"Tip\" target=\"_top\">"};
        QCOMPARE(areaLines(form.mapMarkup()), after);
        QCOMPARE(form.editor.selected(), 3);
        QCOMPARE(item(form, "mnuEditUndo")->text(), QString("&Undo Duplicate Rectangle"));
        // Check Map tells the copy not yet moved.
        const QList<modMisc::MapFault> faults = modMisc::checkMap(form.editor.store(), QSize(200, 150));
        QVERIFY(std::any_of(faults.begin(), faults.end(), [](const modMisc::MapFault &fault) {
            // Index 3 is the copy counted from 0, while the text names the original as area 1.
            // Faults of the other shapes may be in the list too.
            return fault.index == 3 && fault.text.contains("the link and title of area 1") && fault.text.endsWith("(duplicated, not yet moved).");
        }));
        item(form, "mnuEditUndo")->trigger();
        QCOMPARE(form.mapMarkup(), before);
        item(form, "mnuEditRedo")->trigger();
        QCOMPARE(areaLines(form.mapMarkup()), after);
    }

    // A picture shown at the size its page gives it: its coordinates are the page's pixels, and
    // so are the room a duplicate has and what Check Map calls outside.
    void pageSizedPicture()
    {
        Areamark form;
        // The picture has 200 x 150 pixels and the page shows it at 400 x 300. The area lies
        // wholly outside the first size and inside the second, so using the wrong one shows up in
        // both checks below.
        openPage(form, "<p><img src=\"img/pic.png\" usemap=\"#m\" width=400 height=300></p>\n<map name=\"m\">\n"
                       "<area shape=rect coords=\"300,200,390,290\" href=\"a.html\" alt=\"A\">\n</map>\n");
        testDouble::reset();
        item(form, "mnuEditCheckMap")->trigger();
        QCOMPARE(testDouble::messages(), QStringList({"No problems found."}));
        selectRow(form, 0);
        QTest::keyClick(&form, Qt::Key_D, Qt::ControlModifier);
        // 390 + 10 = 400 and 290 + 10 = 300 reach the page's edges exactly, so the full offset
        // still fits.
        QCOMPARE(areaLines(form.mapMarkup()).value(1), QString("<area shape=rect coords=\"310,210,400,300\" href=\"a.html\" alt=\"A\">"));
    }

    void duplicateAtTheLimits_data()
    {
        QTest::addColumn<int>("rects");
        QTest::addColumn<int>("circles");
        QTest::addColumn<bool>("room");
        QTest::addColumn<QString>("tip");
        QTest::newRow("100 rectangles: one more") << 100 << 0 << true << "A copy of the selected shape, 10 pixels right and down";
        QTest::newRow("101 rectangles") << 101 << 0 << false << "No more rectangles: a picture holds at most 101 rectangles.";
        // 100 rectangles are one short of their own limit, so the total is what stops the copy:
        // 100 + 101 + 100 polygons = 301.
        QTest::newRow("301 shapes") << 100 << 101 << false << "No more shapes: a map holds at most 301 shapes.";
    }
    void duplicateAtTheLimits()
    {
        QFETCH(int, rects);
        QFETCH(int, circles);
        QFETCH(bool, room);
        QFETCH(QString, tip);
        QList<MapArea> areas;
        for (int i = 0; i < rects; ++i)
            areas.append({ShapeKind::Rectangle, {i, 0, i + 5, 5}, "", ""});
        for (int i = 0; i < circles; ++i)
            areas.append({ShapeKind::Circle, {i, 50, 3}, "", ""});
        // Fills the map up to 301 shapes with polygons. The test on circles keeps the first two
        // rows to rectangles, which would otherwise meet the total as well.
        for (int i = 0; rects + circles + i < 301 && i < 101 && circles > 0; ++i)
            areas.append({ShapeKind::Polygon, {i, 100, i + 3, 100, i, 103}, "", ""});
        Areamark form;
        show(form);
        form.imagePath = picture;
        QVERIFY(form.loadPicture());
        QCOMPARE(form.setMap(areas), int(areas.size()));
        selectRow(form, 0);
        QAction *duplicate = item(form, "mnuEditDuplicate");
        QCOMPARE(duplicate->isEnabled(), room);
        QCOMPARE(duplicate->toolTip(), tip);
        const int count = form.editor.store().shapeCount;
        // Sent in the refused rows too: a disabled action does not answer its shortcut, so the
        // count must stay.
        QTest::keyClick(&form, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(int(form.editor.store().shapeCount), room ? count + 1 : count);
        // Copies go to the end, so the index of the new shape equals the number of shapes there
        // were before.
        if (room) {
            // The copy is the 101st rectangle; the next one is refused by the menu item.
            QCOMPARE(form.editor.selected(), rects);
            QVERIFY(!duplicate->isEnabled());
            QCOMPARE(duplicate->toolTip(), QString("No more rectangles: a picture holds at most 101 rectangles."));
            item(form, "mnuEditUndo")->trigger();
            QCOMPARE(int(form.editor.store().shapeCount), count);
            // The item needs a selected shape as well as room, so the shape is selected again
            // before the item is looked at.
            selectRow(form, 0);
            QVERIFY(duplicate->isEnabled());
        }
        // A full map is told by the disabled item and its tool tip; no message box may appear.
        QVERIFY(testDouble::messages().isEmpty());
    }

    void nothingSelected()
    {
        Areamark form;
        show(form);
        form.imagePath = picture;
        QVERIFY(form.loadPicture());
        QCOMPARE(form.setMap({{ShapeKind::Rectangle, {1, 2, 30, 40}, "", ""}}), 1);
        // Loading a map selects nothing, so there is no shape to copy, though there is room for
        // more.
        QVERIFY(!item(form, "mnuEditDuplicate")->isEnabled());
        QTest::keyClick(&form, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(int(form.editor.store().shapeCount), 1);
    }
};

// The form and its mouse and key events need an application with a user interface, which this
// macro sets up before it runs the tests.
QTEST_MAIN(tst_Properties)
#include "tst_properties.moc"
