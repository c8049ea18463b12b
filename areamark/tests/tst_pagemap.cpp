/*
 * Takes HTML pages with image maps, reads their areas into a shape store, edits the store as a
 * user would, writes the map element back and compares the resulting page byte by byte. The path
 * is pictureMaps() to find the map, takeAreas() to fill the store, rewriteMap() to build the new
 * element and replaceElement() to put it into the page. A shape's source is the id of the area it
 * came from, and this link decides which tag an edit lands in, so place, store and page must stay
 * in step between two writes. Other tests cover the texts shown to the user and compare hit
 * testing with what a real browser does.
 */
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "modmap.h"
#include "hittest.h"
#include "modpagemap.h"
#include "shapeeditor.h"

using namespace modMap;

namespace {

// Pages in the styles that generators and hand-written sites use.

// A documentation tool's class diagram: LF, XHTML areas, title tool tips, the map's own id.
const QByteArray generated =
    "<div class=\"center\"><img src=\"class_a.png\" border=\"0\" usemap=\"#class_a_map\" alt=\"\"/></div>\n"
    "<map name=\"class_a_map\" id=\"class_a_map\">\n"
    "<area href=\"class_b.html\" title=\"The B class.\" alt=\"B\" shape=\"rect\" coords=\"5,5,80,30\"/>\n"
    "<area href=\"class_c.html\" title=\"C &amp; co\" alt=\"C\" shape=\"rect\" coords=\"5,80,80,105\"/>\n"
    "</map>\n"
    "</body>\n";

// Written by hand long ago: upper case, unquoted values, CR LF, a comment, an empty link, a
// default area, a target and an event attribute.
const QByteArray handWritten =
    "<HTML><BODY>\r\n"
    "<IMG SRC=\"img/plan.gif\" USEMAP=\"#plan\" WIDTH=200 HEIGHT=150>\r\n"
    "<MAP NAME=\"plan\">\r\n"
    "  <!-- ground floor -->\r\n"
    "  <AREA SHAPE=RECT COORDS=\"10,10,60,60\" HREF=\"hall.html\" ALT=\"Hall\" TARGET=_top>\r\n"
    "  <AREA SHAPE=CIRCLE COORDS=100,50,20 HREF=tower.html TITLE='The tower' onMouseOver=\"show('tower')\">\r\n"
    "  <AREA SHAPE=POLY COORDS=\"120,100, 180,100, 150,140\" HREF=\"\">\r\n"
    "  <AREA SHAPE=DEFAULT HREF=\"index.html\">\r\n"
    "</MAP>\r\n"
    "</BODY></HTML>\r\n";

// XHTML with tabs: alt="", a class and data attribute, nohref="nohref".
const QByteArray xhtml =
    "<p><img src=\"map.png\" usemap=\"#m\" alt=\"Map\" /></p>\n"
    "<map name=\"m\" id=\"m\">\n"
    "\t<area shape=\"poly\" coords=\"10,10,50,10,30,40\" href=\"a.html\" alt=\"\" class=\"x\" data-k=\"1\" />\n"
    "\t<area shape=\"circle\" coords=\"100,100,25\" nohref=\"nohref\" alt=\"Nothing\" />\n"
    "</map>\n";

// A web application's map on one line.
const QByteArray oneLine = "<img src=m.png usemap=#m><map name=m><area shape=rect coords=1,1,20,20 href=#a id=a1>"
                           "<area shape=rect coords=30,1,50,20 href=#b id=a2></map>\n";

// The page with one piece replaced; the piece must stand in it once.
QByteArray with(const QByteArray &page, const QByteArray &from, const QByteArray &to)
{
    // Stops the whole test program, because a wrong piece is an error in the test data. Without
    // this check a misspelt piece would leave the page as it was, and the expected page would then
    // equal the input.
    if (page.count(from) != 1)
        qFatal("the test's piece stands in the page %d times: %s", int(page.count(from)), from.constData());
    // replace() changes the array it is called on, so it works on a copy and the shared page
    // constants stay as they are for the other rows.
    return QByteArray(page).replace(from, to);
}

// An edit on the store, as a user makes it: "move", "delete", "draw" or "properties" with
// their numbers and texts.
void edit(ShapeStore &store, const QStringList &step)
{
    if (step.isEmpty())
        return;
    // An index in a step counts the shapes in the store at that moment, not the tags in the page.
    // In the hand-written page the default area has no index, and once shape 0 is deleted the next
    // one answers to 0.
    const QString &what = step[0];
    if (what == "move") {
        const int i = step[1].toInt();
        modMisc::replaceShape(store, i, modMisc::movedBy(modMisc::shapeAt(store, i), step[2].toInt(), step[3].toInt()));
    } else if (what == "delete") {
        modMisc::removeShape(store, step[1].toInt());
    } else if (what == "draw") {
        Shape shape;
        shape.kind = ShapeKind::Rectangle;
        // The numbers go in the order in which coords lists them, so 20, 30, 60, 70 is expected
        // back as "20,30,60,70". They are narrowed to 16 bits, so a step has to stay within -32768
        // to 32767.
        shape.rect = RectShape{qint16(step[1].toInt()), qint16(step[2].toInt()), qint16(step[3].toInt()),
                               qint16(step[4].toInt()), true};
        shape.link = step[5];
        // Appended as the last shape, so its index is the old shapeCount. A failing QVERIFY leaves
        // only this helper, not the test that called it; the test is still marked as failed.
        QVERIFY(modMisc::insertShape(store, store.shapeCount, shape));
    } else if (what == "circle") {
        Shape shape;
        shape.kind = ShapeKind::Circle;
        // Centre x, centre y and radius, then the link as step[4], one place earlier than for a
        // rectangle because a circle has three numbers.
        shape.circle = CircleShape{qint16(step[1].toInt()), qint16(step[2].toInt()), qint16(step[3].toInt()), true};
        shape.link = step[4];
        QVERIFY(modMisc::insertShape(store, store.shapeCount, shape));
    } else if (what == "handle") {
        const int i = step[1].toInt();
        // The step gives the shape's index, the number of the handle and the point it is dragged
        // to.
        modMisc::replaceShape(store, i, modMisc::withHandleAt(modMisc::shapeAt(store, i), step[2].toInt(),
                                                              QPoint(step[3].toInt(), step[4].toInt())));
    } else if (what == "properties") {
        const int i = step[1].toInt();
        // Changes a copy and puts it back, so kind, coordinates and source are kept. Link and text
        // are both set, so a row that changes just one of them has to repeat the present value of
        // the other, as "hall.html" does where only the text is emptied.
        Shape shape = modMisc::shapeAt(store, i);
        shape.link = step[2];
        shape.alt = step[3];
        modMisc::replaceShape(store, i, shape);
    }
}

// A map opened for editing. The two halves belong together: the source of a shape in the store is
// looked up among the area ids in the place.
struct Opened
{
    MapPlace place;
    ShapeStore store;
};

Opened open(const QByteArray &page, int picture = 0)
{
    const QList<PictureMap> pictures = pictureMaps(page);
    Opened opened;
    // A page with too few pictures gives an empty place and store instead of an index past the end
    // of the list.
    if (pictures.size() <= picture)
        return opened;
    opened.place = pictures[picture].place;
    // Fills the store from the place; areas that are not taken remain in the place, where
    // rewriteMap() later finds them.
    modPageMap::takeAreas(opened.store, opened.place);
    return opened;
}

// The page written back after the edits, or the reason it was not.
QByteArray writtenBack(const QByteArray &page, const QList<QStringList> &edits)
{
    Opened opened = open(page);
    for (const QStringList &step : edits)
        edit(opened.store, step);
    // Only the map element is built here. replaceElement() then needs the very page the place was
    // read from, because the place holds positions in that page.
    const modPageMap::Rewritten rewritten = modPageMap::rewriteMap(opened.place, opened.store);
    const Replaced replaced = replaceElement(page, opened.place, rewritten.element);
    // On refusal the reason takes the place of the page, so the comparison in the test fails and
    // prints that reason.
    return replaced.ok() ? replaced.page : replaced.problem.toUtf8();
}

// A map of every kind of area Areamark keeps in the page: a default one, 102 rectangles (one
// past the limit), a polygon of 41 points, a circle of negative radius and a polygon of two points.
QByteArray pastLimits()
{
    QByteArray points;
    // Builds "0,0,2,50,4,0" and so on up to "80,0": x grows by 2 and y switches between 0 and 50.
    // That makes 41 points, one more than the 40 a polygon may have.
    for (int i = 0; i < 41; ++i)
        points += QByteArray(i ? "," : "") + QByteArray::number(i * 2) + "," + QByteArray::number(i % 2 ? 50 : 0);
    QByteArray page = "<img src=p.gif usemap=\"#m\">\r\n<map name=\"m\">\r\n<!-- made by hand -->\r\n"
                      "<area shape=\"default\" href=\"all.html\" title=\"Everything\">\r\n";
    // These areas have no shape attribute and so count as rectangles. Numbers 0 to 100 fill the
    // 101 places, and number 101 is the one that must be left in the page.
    for (int i = 0; i < 102; ++i)
        page += "<area coords=\"" + QByteArray::number(i) + ",0,5,5\" href=\"r" + QByteArray::number(i) + ".html\">\r\n";
    // The three areas after the rectangles are kept for two different reasons: the polygon is past
    // a limit, while the circle of radius -3 and the polygon of two points are areas that browsers
    // ignore.
    page += "<area shape=\"poly\" coords=\"" + points + "\" href=\"\" alt=\"\">\r\n"
            "<area shape=\"circle\" coords=\"1,2,-3\" href=\"gone.html\">\r\n"
            "<area shape=\"poly\" coords=\"1,2,3,4\" href=\"line.html\">\r\n"
            "<!-- the end -->\r\n</map>\r\n";
    return page;
}

// Once the page is written, as the window does it: the place describes the new page and the
// editor's entries name their areas in it.
void written(Opened &opened, const modPageMap::Rewritten &rewritten, const QByteArray &page)
{
    // The old positions no longer fit once the page has changed length, so this has to come before
    // the place is used for another write.
    modPageMap::rebind(opened.place, rewritten, page);
    ShapeEditor editor;
    editor.setShapes(opened.store);
    // The ids are those rewriteMap() gave for the shapes of this same store, so the shapes are set
    // first and no edit may come between rewriteMap() and this call.
    editor.setSources(rewritten.entryIds);
    opened.store = editor.store();
}

QByteArray attributeValue(QByteArrayView page, const PageArea &area, const QByteArray &name)
{
    // The positions of an area count from the start of the page, those of an attribute from the
    // start of its tag, so the tag is cut out first.
    const QByteArrayView tag = page.sliced(area.start, area.end - area.start);
    for (const Attribute &attr : attributesOf(tag)) {
        // The name is asked for in lower case even where the page says COORDS. An attribute
        // without a value, such as a bare nohref, has a negative valueStart and is passed over.
        // The value comes back as written, quotes included: coords="1,2" gives the quotes too,
        // id=a gives a alone.
        if (attr.name == name && attr.valueStart >= 0)
            return tag.sliced(attr.valueStart, attr.end - attr.valueStart).toByteArray();
    }
    return QByteArray();
}

} // namespace

using Edits = QList<QStringList>;

// Most tests come as a pair: the _data function fills a table and Qt Test runs the function of the
// same name once for each row. The tests share only the constant pages and the helpers above, so a
// row can be added without regard to the others.
class tst_PageMap : public QObject
{
    Q_OBJECT
private slots:
    // Each page compared whole after back into Page.
    void writeBack_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<QByteArray>("expected");

        // In the one-line map shape stays unquoted as in its last area, yet coords and href are
        // expected in quotes, although that area has them bare.
        const QByteArray design = "<area shape=rect coords=\"20,30,60,70\" href=\"new.html\">";
        // A new area in the style of the map's last area.
        const QByteArray generatedStyle = "<area shape=\"rect\" coords=\"20,30,60,70\" href=\"new.html\"/>";
        // The last area here is the default one, which gives upper case names and the unquoted
        // SHAPE. The other styles differ in how the tag ends: "/>" without a blank for the
        // generated page and " />" with one for XHTML.
        const QByteArray upperStyle = "<AREA SHAPE=RECT COORDS=\"20,30,60,70\" HREF=\"new.html\">";
        const QByteArray xhtmlStyle = "<area shape=\"rect\" coords=\"20,30,60,70\" href=\"new.html\" />";
        for (const auto &[name, page] : {std::pair{"generated", generated}, std::pair{"hand-written", handWritten},
                                         std::pair{"XHTML", xhtml}, std::pair{"one line", oneLine}}) {
            // Expects the page itself, so reading and writing without an edit must not touch a
            // byte: not the CR LF, the comments, the quoting or the order of attributes.
            QTest::addRow("%s, nothing edited", name) << page << Edits() << page;
            // The two moves cancel out, and the coordinates must then stand as first written. The
            // shape has been replaced twice by then, so it is not enough to leave alone only
            // shapes that were never edited.
            QTest::addRow("%s, moved and moved back", name)
                << page << Edits{{"move", "0", "7", "-3"}, {"move", "0", "-7", "3"}} << page;
        }

        QTest::newRow("generated, one moved")
            << generated << Edits{{"move", "0", "5", "5"}} << with(generated, "coords=\"5,5,80,30\"", "coords=\"10,10,85,35\"");
        // The line end goes with the tag, so that no blank line is left behind.
        QTest::newRow("generated, one deleted")
            << generated << Edits{{"delete", "0"}}
            << with(generated, "<area href=\"class_b.html\" title=\"The B class.\" alt=\"B\" shape=\"rect\" coords=\"5,5,80,30\"/>\n", "");
        QTest::newRow("generated, one drawn") << generated << Edits{{"draw", "20", "30", "60", "70", "new.html"}}
                                              << with(generated, "</map>", generatedStyle + "\n</map>");
        // Only the two values change. The title between them keeps its &amp; because it is not
        // decoded and encoded again.
        QTest::newRow("generated, properties changed")
            << generated << Edits{{"properties", "1", "class_d.html", "D"}}
            << with(generated, "href=\"class_c.html\" title=\"C &amp; co\" alt=\"C\"",
                    "href=\"class_d.html\" title=\"C &amp; co\" alt=\"D\"");

        QTest::newRow("hand-written, one moved")
            << handWritten << Edits{{"move", "0", "5", "5"}}
            << with(handWritten, "COORDS=\"10,10,60,60\"", "COORDS=\"15,15,65,65\"");
        // The centre moves from 100,50 to 105,55 and the radius stays 20. The value had no quotes
        // and gets none.
        QTest::newRow("hand-written, an unquoted one moved")
            << handWritten << Edits{{"move", "1", "5", "5"}} << with(handWritten, "COORDS=100,50,20", "COORDS=105,55,20");
        // The blanks after the commas are lost because the whole list is written anew once a
        // number changes. HREF="" stays as it is, since the link was not edited.
        QTest::newRow("hand-written, the one with an empty link moved")
            << handWritten << Edits{{"move", "2", "-20", "0"}}
            << with(handWritten, "COORDS=\"120,100, 180,100, 150,140\" HREF=\"\"", "COORDS=\"100,100,160,100,130,140\" HREF=\"\"");
        QTest::newRow("hand-written, one deleted")
            << handWritten << Edits{{"delete", "1"}}
            << with(handWritten,
                    "  <AREA SHAPE=CIRCLE COORDS=100,50,20 HREF=tower.html TITLE='The tower' onMouseOver=\"show('tower')\">\r\n",
                    "");
        // The new line takes its two blanks of indent and its CR LF from the map around it.
        QTest::newRow("hand-written, one drawn")
            << handWritten << Edits{{"draw", "20", "30", "60", "70", "new.html"}}
            << with(handWritten, "</MAP>", "  " + upperStyle + "\r\n</MAP>");
        // A link with a blank in it cannot stand without quotes, so they are added. The area had
        // no alt, so one is inserted right after the link, in lower case; TITLE and the event
        // attribute are left alone.
        QTest::newRow("hand-written, properties of the one with a title and an event")
            << handWritten << Edits{{"properties", "1", "my tower.html", "Tower"}}
            << with(handWritten, "HREF=tower.html TITLE=", "HREF=\"my tower.html\" alt=\"Tower\" TITLE=");
        // An emptied link turns into nohref in the place of HREF, unlike the HREF="" that the page
        // itself had. Quotes inside the text become &quot;, as the value stands in double quotes.
        QTest::newRow("hand-written, properties of the one with a target, its link taken away")
            << handWritten << Edits{{"properties", "0", "", "Entrance \"hall\""}}
            << with(handWritten, "HREF=\"hall.html\" ALT=\"Hall\" TARGET=_top",
                    "nohref ALT=\"Entrance &quot;hall&quot;\" TARGET=_top");
        // The attribute stays with an empty value and is not removed.
        QTest::newRow("hand-written, alternative text emptied")
            << handWritten << Edits{{"properties", "0", "hall.html", ""}} << with(handWritten, "ALT=\"Hall\"", "ALT=\"\"");
        // Each deletion moves the next shape to index 0, so three times 0 empties the store. The
        // default area was never in the store and survives, and the new area follows it. The page
        // is spelled out because with() replaces only one piece.
        QTest::newRow("hand-written, all deleted and one drawn")
            << handWritten << Edits{{"delete", "0"}, {"delete", "0"}, {"delete", "0"}, {"draw", "20", "30", "60", "70", "new.html"}}
            << "<HTML><BODY>\r\n<IMG SRC=\"img/plan.gif\" USEMAP=\"#plan\" WIDTH=200 HEIGHT=150>\r\n<MAP NAME=\"plan\">\r\n"
               "  <!-- ground floor -->\r\n  <AREA SHAPE=DEFAULT HREF=\"index.html\">\r\n  " + upperStyle + "\r\n</MAP>\r\n"
               "</BODY></HTML>\r\n";

        QTest::newRow("XHTML, one moved")
            << xhtml << Edits{{"move", "1", "-10", "0"}} << with(xhtml, "coords=\"100,100,25\"", "coords=\"90,100,25\"");
        QTest::newRow("XHTML, alt=\"\" given a text") << xhtml << Edits{{"properties", "0", "a.html", "Start"}}
                                                    << with(xhtml, "alt=\"\" class", "alt=\"Start\" class");
        // The link takes the place of the whole nohref="nohref", so the two never stand in one
        // tag.
        QTest::newRow("XHTML, a no-link area given a link")
            << xhtml << Edits{{"properties", "1", "c.html", "Nothing"}}
            << with(xhtml, "nohref=\"nohref\"", "href=\"c.html\"");
        // The tab before the tag goes too, as well as the line end after it.
        QTest::newRow("XHTML, one deleted")
            << xhtml << Edits{{"delete", "0"}}
            << with(xhtml, "\t<area shape=\"poly\" coords=\"10,10,50,10,30,40\" href=\"a.html\" alt=\"\" class=\"x\" data-k=\"1\" />\n", "");
        QTest::newRow("XHTML, one drawn") << xhtml << Edits{{"draw", "20", "30", "60", "70", "new.html"}}
                                          << with(xhtml, "</map>", "\t" + xhtmlStyle + "\n</map>");

        QTest::newRow("one line, one moved")
            << oneLine << Edits{{"move", "1", "5", "5"}} << with(oneLine, "coords=30,1,50,20", "coords=35,6,55,25");
        // There is no line end or indent around these tags, so exactly the tag is removed.
        QTest::newRow("one line, one deleted")
            << oneLine << Edits{{"delete", "0"}} << with(oneLine, "<area shape=rect coords=1,1,20,20 href=#a id=a1>", "");
        QTest::newRow("one line, one drawn")
            << oneLine << Edits{{"draw", "20", "30", "60", "70", "new.html"}} << with(oneLine, "</map>", design + "</map>");
        // The new link needs quotes because of its blank. The text is empty and the area never had
        // an alt, so none is added.
        QTest::newRow("one line, an unquoted link given a blank")
            << oneLine << Edits{{"properties", "0", "#a b", ""}} << with(oneLine, "href=#a id=a1", "href=\"#a b\" id=a1");
    }
    void writeBack()
    {
        QFETCH(QByteArray, page);
        QFETCH(Edits, edits);
        QFETCH(QByteArray, expected);
        QCOMPARE(writtenBack(page, edits), expected);
    }

    // Numbers with fractions, which browsers use as written: a move adds whole pixels to them
    // as written; a handle dragged gives whole pixels.
    void fractions_data()
    {
        QTest::addColumn<QByteArray>("areas");
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray rect = "<area shape=\"rect\" coords=\"10.5,10.5,30.5,30.5\" href=\"r.html\">";
        // 10.5 + 3 = 13.5 and 10.5 - 2 = 8.5, and likewise 33.5 and 28.5 for the other corner.
        QTest::newRow("a rectangle moved") << rect << Edits{{"move", "0", "3", "-2"}}
                                           << QByteArray("<area shape=\"rect\" coords=\"13.5,8.5,33.5,28.5\" href=\"r.html\">");
        // The moves add up to 4 and -1, so 10.5 gives 14.5 and 9.5. Rounding after the first move
        // would show up here.
        QTest::newRow("moved twice") << rect << Edits{{"move", "0", "3", "-2"}, {"move", "0", "1", "1"}}
                                     << QByteArray("<area shape=\"rect\" coords=\"14.5,9.5,34.5,29.5\" href=\"r.html\">");
        QTest::newRow("moved and moved back") << rect << Edits{{"move", "0", "3", "-2"}, {"move", "0", "-3", "2"}} << rect;
        // Handle 2 is the lower right corner here. The corner that was not dragged loses its
        // fraction as well: 10.5 becomes 10.
        QTest::newRow("a handle dragged: whole pixels")
            << rect << Edits{{"handle", "0", "2", "40", "41"}}
            << QByteArray("<area shape=\"rect\" coords=\"10,10,40,41\" href=\"r.html\">");
        QTest::newRow("a circle moved, its radius as written")
            << QByteArray("<AREA SHAPE=CIRCLE COORDS=50.25,50.75,10.5 HREF=c.html>") << Edits{{"move", "0", "-5", "5"}}
            << QByteArray("<AREA SHAPE=CIRCLE COORDS=45.25,55.75,10.5 HREF=c.html>");
        // Whole and fractional numbers are mixed in one list, and each keeps its own form: 10
        // becomes 12 and not 12.0, while 30.125 becomes 33.125 with its three decimals.
        QTest::newRow("a polygon of whole and fractional numbers")
            << QByteArray("<area shape=poly coords=\"10, 10.5, 40.25, 10, 25, 30.125\" href=\"p.html\">")
            << Edits{{"move", "0", "2", "3"}}
            << QByteArray("<area shape=poly coords=\"12,13.5,42.25,13,27,33.125\" href=\"p.html\">");
        QTest::newRow("whole numbers stay whole")
            << QByteArray("<area coords=\"1,2,3,4\" href=\"w.html\">") << Edits{{"move", "0", "1", "1"}}
            << QByteArray("<area coords=\"2,3,4,5\" href=\"w.html\">");
    }
    void fractions()
    {
        QFETCH(QByteArray, areas);
        QFETCH(Edits, edits);
        QFETCH(QByteArray, expected);
        const QByteArray head = "<p><img src=\"f.png\" usemap=\"#f\"></p>\n<map name=\"f\">\n";
        const QByteArray tail = "\n</map>\n";
        // Head and tail are the same on both sides, so the comparison also shows that nothing
        // outside the areas changed.
        QCOMPARE(writtenBack(head + areas + tail, edits), head + expected + tail);
    }

    // Areas Areamark cannot show stay where they are, as they are, whatever is edited around them.
    void keptAreas_data()
    {
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<QByteArray>("from");   // the one piece of the page that changes
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("nothing edited") << Edits() << QByteArray() << QByteArray();
        // The opening quote in the piece matters: the rectangle at 10 ends in the same "0,0,5,5",
        // and without coords=" the piece would not be unique.
        QTest::newRow("the first rectangle moved") << Edits{{"move", "0", "1", "1"}} << QByteArray("coords=\"0,0,5,5\"")
                                                   << QByteArray("coords=\"1,1,6,6\"");
        // Index 100 is the last of the 101 shapes. Deleting it frees a place, but the rectangle
        // past the limit still stays in the page as written and is not taken in.
        QTest::newRow("the last rectangle taken deleted")
            << Edits{{"delete", "100"}} << QByteArray("<area coords=\"100,0,5,5\" href=\"r100.html\">\r\n") << QByteArray();
        // A circle drawn with an empty link is written with nohref. It goes right before the
        // closing tag, after the comment that ends the map.
        QTest::newRow("one drawn") << Edits{{"circle", "1", "2", "3", ""}} << QByteArray("</map>")
                                   << QByteArray("<area shape=\"circle\" coords=\"1,2,3\" nohref>\r\n</map>");
    }
    void keptAreas()
    {
        QFETCH(Edits, edits);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const QByteArray page = pastLimits();
        Opened opened = open(page);
        QCOMPARE(opened.store.shapeCount, 101);
        // Taken, default, ignored by browsers, past the limits. The last two are the negative
        // circle with the two-point polygon, and rectangle 101 with the polygon of 41 points: 106
        // areas in all.
        QCOMPARE(modPageMap::keptCounts(opened.place), QList<int>({101, 1, 2, 2}));
        for (const QStringList &step : edits)
            edit(opened.store, step);
        const modPageMap::Rewritten rewritten = modPageMap::rewriteMap(opened.place, opened.store);
        const Replaced replaced = replaceElement(page, opened.place, rewritten.element);
        QVERIFY(replaced.ok());
        // An empty piece stands for a page that must come back unchanged. It cannot go through
        // with(), which wants a piece found exactly once.
        QCOMPARE(replaced.page, from.isEmpty() ? page : with(page, from, to));
    }

    // The message on opening a map names what stays in the page, one line for each reason.
    void keptMessage_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("message");
        // With nothing left in the page the message is empty, so there is nothing to tell the
        // user.
        QTest::newRow("all taken") << generated << QString();
        QTest::newRow("XHTML, all taken") << xhtml << QString();
        QTest::newRow("a default area") << handWritten
            << "Areamark took 3 areas of the map \"plan\" in the page \"/site/plan.htm\"; 1 more stays in the page "
               "as written there, not offered for editing:\r"
               "1 area of shape default, which covers the whole picture";
        // Three numbers are too few for a rectangle, which needs four. The row also checks the
        // singular forms "1 area" and "1 more stays".
        const QByteArray oneIgnored = with(oneLine, "coords=30,1,50,20", "coords=30,1,50");
        QTest::newRow("one area ignored, one taken") << oneIgnored
            << "Areamark took 1 area of the map \"m\" in the page \"/site/plan.htm\"; 1 more stays in the page as "
               "written there, not offered for editing:\r"
               "1 area that browsers ignore: too few coordinates, a circle of negative radius or a polygon of fewer "
               "than 3 points";
        // The reasons come in a fixed order, separated by a carriage return, and a reason without
        // areas gets no line, as the rows above show. 1 + 2 + 2 makes the 5 that stay.
        QTest::newRow("every reason") << pastLimits()
            << "Areamark took 101 areas of the map \"m\" in the page \"/site/plan.htm\"; 5 more stay in the page as "
               "written there, not offered for editing:\r"
               "1 area of shape default, which covers the whole picture\r"
               "2 areas that browsers ignore: too few coordinates, a circle of negative radius or a polygon of fewer "
               "than 3 points\r"
               "2 areas past Areamark's limits of 101 rectangles, 101 circles, 101 polygons of at most 40 points, "
               "301 shapes and coordinates from -32768 to 32767";
    }
    void keptMessage()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, message);
        const QList<PictureMap> pictures = pictureMaps(page);
        QCOMPARE(pictures.size(), 1);
        MapPlace place = pictures.first().place;
        ShapeStore store;
        // The message is asked for after the areas were taken, since it tells how many were taken
        // and how many were not.
        modPageMap::takeAreas(store, place);
        QCOMPARE(modPageMap::keptMessage(place, pictures.first().mapName, "/site/plan.htm"), message);
    }

    // The choice among a page's pictures names each by its file first, then its folder and map.
    void pictureItem_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QStringList>("items");
        // Two pages joined give two pictures, listed in page order. The count of 4 includes the
        // default area, so it tells the areas in the map and not those that can be edited.
        QTest::newRow("one in a folder, one beside the page")
            << handWritten + oneLine
            << QStringList{"plan.gif in img/ (map \"plan\", 4 areas)", "m.png (map \"m\", 2 areas)"};
        // The name is what follows the last slash, and everything up to that slash is the folder,
        // for a full address too.
        QTest::newRow("an address, XHTML") << with(xhtml, "src=\"map.png\"", "src=\"http://example.org/a/b/map.png\"")
                                           << QStringList{"map.png in http://example.org/a/b/ (map \"m\", 2 areas)"};
        QTest::newRow("one area") << with(generated, "<area href=\"class_c.html\" title=\"C &amp; co\" alt=\"C\" "
                                                     "shape=\"rect\" coords=\"5,80,80,105\"/>\n", "")
                                  << QStringList{"class_a.png (map \"class_a_map\", 1 area)"};
    }
    void pictureItem()
    {
        QFETCH(QByteArray, page);
        QFETCH(QStringList, items);
        QStringList got;
        for (const PictureMap &picture : pictureMaps(page))
            got << modPageMap::pictureItem(picture);
        QCOMPARE(got, items);
    }

    // After the page is written, the map read anew and the one written agree, so that a second
    // write-back changes only what was edited since.
    void writeBackTwice()
    {
        Opened opened = open(handWritten);
        // The store then holds the tower, the polygon and, after the next edit, the drawn
        // rectangle as index 2. The default area stands between the last two in the page but not
        // in the store.
        edit(opened.store, {"delete", "0"});
        edit(opened.store, {"draw", "20", "30", "60", "70", "new.html"});
        modPageMap::Rewritten first = modPageMap::rewriteMap(opened.place, opened.store);
        const Replaced once = replaceElement(handWritten, opened.place, first.element);
        QVERIFY(once.ok());
        // From here on the place describes once.page, so the second write must be given that page
        // and not the hand-written one.
        written(opened, first, once.page);
        // Start is the position of the opening bracket and end is one past the closing one.
        // Positions left over from the first page would miss the brackets of the shorter or longer
        // tags.
        for (const PageArea &area : opened.place.areas)
            QVERIFY(area.end <= once.page.size() && once.page.at(area.start) == '<' && once.page.at(area.end - 1) == '>');
        QCOMPARE(attributeValue(once.page, opened.place.areas.last(), "coords"), QByteArray("\"20,30,60,70\""));
        QVERIFY(once.page.contains("<AREA SHAPE=RECT COORDS=\"20,30,60,70\" HREF=\"new.html\">"));

        edit(opened.store, {"move", "2", "1", "1"});   // the one drawn
        // The link is the one the area already has, so only the text counts as changed and
        // HREF=tower.html keeps its unquoted form.
        edit(opened.store, {"properties", "0", "tower.html", "Tower"});
        const modPageMap::Rewritten second = modPageMap::rewriteMap(opened.place, opened.store);
        const Replaced twice = replaceElement(once.page, opened.place, second.element);
        QVERIFY(twice.ok());
        QCOMPARE(twice.page, with(with(once.page, "COORDS=\"20,30,60,70\"", "COORDS=\"21,31,61,71\""),
                                  "HREF=tower.html TITLE", "HREF=tower.html alt=\"Tower\" TITLE"));

        // Read anew, the page gives the same areas.
        const Opened again = open(twice.page);
        QCOMPARE(again.store.shapeCount, opened.store.shapeCount);
        for (int i = 0; i < again.store.shapeCount; ++i) {
            Shape a = modMisc::shapeAt(again.store, i), b = modMisc::shapeAt(opened.store, i);
            // Source ids are given per reading and may differ for the same area, so they are taken
            // out of the comparison.
            a.source = b.source = -1;
            QCOMPARE(a.kind, b.kind);
            QVERIFY(a == b);
        }
    }

    // An area deleted and the deletion undone after the page was written comes back as a new one.
    void deletedAreaBackAfterWriting()
    {
        Opened opened = open(oneLine);
        // Taken before the deletion, so its source names an area that the page no longer has once
        // it is written.
        const Shape first = modMisc::shapeAt(opened.store, 0);
        edit(opened.store, {"delete", "0"});
        modPageMap::Rewritten rewritten = modPageMap::rewriteMap(opened.place, opened.store);
        const Replaced once = replaceElement(oneLine, opened.place, rewritten.element);
        QVERIFY(once.ok());
        written(opened, rewritten, once.page);
        QVERIFY(modMisc::insertShape(opened.store, 0, first));   // the undo
        rewritten = modPageMap::rewriteMap(opened.place, opened.store);
        const Replaced twice = replaceElement(once.page, opened.place, rewritten.element);
        QVERIFY(twice.ok());
        // The shape goes back in at index 0 but is written at the end, after the area still in the
        // page. It gets the quotes of a newly written tag, yet link and id are those it had.
        QCOMPARE(twice.page, "<img src=m.png usemap=#m><map name=m><area shape=rect coords=30,1,50,20 href=#b id=a2>"
                             "<area shape=rect coords=\"1,1,20,20\" href=\"#a\" id=\"a1\"></map>\n");
    }

    // The areas as Chromium follows them: at each point of a grid, the area the browser
    // follows is the one Areamark takes there (or the default area it keeps), on pages of the
    // coordinate forms and shape keywords that pages use.
    void browserFollowsTheAreas_data()
    {
        // The rows have no expected result: the browser's answer is the expectation. The ids are
        // left unquoted because attributeValue() returns quotes as part of the value, which would
        // never equal the id the script reports.
        QTest::addColumn<QByteArray>("map");
        QTest::newRow("separators, empty fields, a trailing one")
            << QByteArray("<map name=m><area id=a coords=\"10,10,,60,60\"><area id=b coords=\"70,10,120,60,\">"
                          "<area id=c coords=\"130;10; 180 ;60\"><area id=d coords=\" 10 , 70 , 60 , 140 , 5 \"></map>");
        QTest::newRow("units, decimals, text before the numbers")
            << QByteArray("<map name=m><area id=a coords=\"10px,10px,60px,60px\"><area id=b coords=\"70.4,10.6,120,60\">"
                          "<area id=c shape=circle coords=\"x150,y40,r25\"><area id=d coords=\"1e1,7e1,6E1,1.4e2\"></map>");
        QTest::newRow("shape keywords in any case and old spellings")
            << QByteArray("<MAP NAME=m><AREA ID=a SHAPE=CIRC COORDS=40,40,25><AREA ID=b SHAPE=Polygon COORDS=80,10,130,10,105,60>"
                          "<AREA ID=c shape=rectangle coords=140,10,190,60><area id=d shape=POLY coords=10,80,60,80,35,140,99>"
                          "<area id=e shape=oval coords=70,80,120,140></MAP>");
        // Areas a, b and c have a negative radius, two points and three numbers. The default area
        // d is expected wherever neither e nor f lies, though both come after it in the map.
        QTest::newRow("areas browsers ignore, a default area")
            << QByteArray("<map name=m><area id=a shape=circle coords=50,50,-20><area id=b shape=poly coords=10,10,90,90>"
                          "<area id=c coords=10,10,90><area id=d shape=default><area id=e coords=100,20,150,70>"
                          "<area id=f shape=poly coords=100,80,190,80,145,140></map>");
        QTest::newRow("a map named #name")
            << QByteArray("<map name=\"#m\"><area id=a coords=10,10,100,100></map>");
        QTest::newRow("the first map by id or name")
            << QByteArray("<map id=m><area id=a coords=10,10,190,140></map><map name=m><area id=b coords=20,20,60,60></map>");
        // One map matches by name and the other by id, and their areas differ, so picking the
        // wrong map shows at the points that lie only in the larger one.
        QTest::newRow("the first map by name or id")
            << QByteArray("<map name=\"#m\"><area id=a coords=20,20,60,60></map><map id=m><area id=b coords=10,10,190,140></map>");
    }
    void browserFollowsTheAreas()
    {
        QFETCH(QByteArray, map);
        const QString chromium = QStandardPaths::findExecutable("chromium");
        if (chromium.isEmpty())
            QSKIP("chromium is not installed (scripts/setup installs it)");
        QTemporaryDir web;
        // No margin and a block image put the picture's corner at 0,0 of the window, so points in
        // the page are points in the picture. The size is set by width and height because no x.png
        // is written beside the page.
        const QByteArray page = "<!DOCTYPE html><html><body style=\"margin:0\"><img src=\"x.png\" usemap=\"#m\" "
                                "width=\"200\" height=\"150\" style=\"display:block\">\n" + map + "\n"
                                "<pre id=\"out\"></pre><script>\n"
                                "let out = '';\n"
                                "for (let y = 3; y < 150; y += 5) for (let x = 2; x < 200; x += 5) {\n"
                                "  const e = document.elementFromPoint(x, y);\n"
                                "  out += x + ' ' + y + ' ' + (e && e.tagName == 'AREA' ? e.id : '-') + '\\n'; }\n"
                                "document.getElementById('out').textContent = out;\n</script></body></html>\n";
        QFile file(web.filePath("map.html"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(page);
        file.close();
        QProcess browser;
        // --dump-dom prints the document after the script has run, which is how the result gets
        // from the page to the test.
        browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--dump-dom",
                                 QUrl::fromLocalFile(file.fileName()).toString()});
        QVERIFY(browser.waitForFinished(120000));
        // Cuts out the text between the pre tags, one line of "x y id" for each point, with "-"
        // where no area is followed.
        const QString out = QString::fromUtf8(browser.readAllStandardOutput()).section("<pre id=\"out\">", 1).section("</pre>", 0, 0);

        // What Areamark reads: the shapes it takes, and the default area it keeps.
        const QList<PictureMap> pictures = pictureMaps(page);
        QCOMPARE(pictures.size(), 1);
        Opened opened = open(page);
        // What is expected where no shape is hit: the id of the first default area, or the
        // script's "-" if the map has none.
        QByteArray fallback = "-";
        QHash<int, QByteArray> ids;
        for (const PageArea &area : opened.place.areas) {
            const QByteArray id = attributeValue(page, area, "id");
            // Maps area ids to the id attributes in the page, so that a picked shape can be named
            // through its source.
            ids.insert(area.id, id);
            if (area.kept == Kept::Default && fallback == "-")
                fallback = id;
        }
        int points = 0;
        for (const QString &line : out.split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(' ');
            QCOMPARE(f.size(), 3);
            const QPoint at(f[0].toInt(), f[1].toInt());
            const int picked = modMisc::shapeAtPoint(opened.store, at, -1);
            const QByteArray taken = picked < 0 ? fallback : ids.value(opened.store.shapes[size_t(picked)].source);
            // Names the point and both answers, as a bare comparison would not tell where in the
            // picture they differ.
            QVERIFY2(taken == f[2].toUtf8(), qPrintable(QString("at %1,%2 the browser follows %3, Areamark takes %4")
                                                            .arg(at.x()).arg(at.y()).arg(f[2], QString::fromUtf8(taken))));
            ++points;
        }
        // x runs from 2 to 197 and y from 3 to 148 in steps of 5, giving 40 by 30 points. The
        // offsets keep them off rectangle edges at multiples of 5. The count also catches a
        // browser that printed nothing, where the loop above would check no point at all.
        QCOMPARE(points, 40 * 30);
    }
};

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_PageMap)
#include "tst_pagemap.moc"
