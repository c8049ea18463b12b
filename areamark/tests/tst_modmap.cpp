/*
 * Checks how modMap reads image maps out of the raw bytes of an HTML page and puts a changed map
 * back in the same place. pictureMaps lists the pictures that have a map, with the areas, the
 * number left out and a place, which holds the page as read, the start offset and the map's own
 * bytes. replaceElement takes that place together with the page's current bytes and refuses if the
 * map is no longer there. parseCoords, which reads coordinate lists, is tested by itself. The last
 * test runs the whole circle, from a drawn store through a written page and back to the same
 * bytes.
 */
#include <QTest>

#include "modmap.h"
#include "mapmarkup.h"
#include "modpage.h"
#include "modpagemap.h"

using namespace modMap;

using Numbers = QList<int>;

namespace {

// One line per area: kind, coordinates, then the link (or "nohref") and the alternative text.
QString describe(const QList<MapArea> &areas)
{
    // For example, a rectangle becomes "1 10,20,110,80 href=folder/file.html"; circles print as 2
    // and polygons as 3. An empty link prints as nohref, so href="" and a nohref attribute look
    // the same in the expected texts.
    QStringList lines;
    for (const MapArea &area : areas) {
        QStringList numbers;
        for (int n : area.coords)
            numbers.append(QString::number(n));
        lines.append(QString::number(int(area.kind)) + ' ' + numbers.join(',') + ' '
                     + (area.link.isEmpty() ? QStringLiteral("nohref") : "href=" + area.link)
                     + (area.alt.isEmpty() ? QString() : " alt=" + area.alt));
    }
    return lines.join('\n');
}

QStringList listed(const QList<PictureMap> &pictures)
{
    // The '#' is added here and is not part of mapName, so a map whose name itself starts with '#'
    // shows up as "##nav".
    QStringList list;
    for (const PictureMap &picture : pictures)
        list.append(picture.src + " #" + picture.mapName);
    return list;
}

// A map as Areamark writes it: a rectangle with a link, a circle without, a triangle.
const QByteArray drawnMap = "<map name=\"imapa\">\r\n"
                            "<area shape=rect coords=\"10,20,110,80\" href=\"folder/file.html\">\r\n"
                            "<area shape=circle coords=\"200,150,40\" nohref>\r\n"
                            "<area shape=poly coords=\"5,5,60,5,30,50\" href=\"#anchor\">\r\n"
                            "</map>";
// What describe() gives for drawnMap; the two must be changed together.
const QString drawnAreas = "1 10,20,110,80 href=folder/file.html\n2 200,150,40 nohref\n3 5,5,60,5,30,50 href=#anchor";

} // namespace

class tst_ModMap : public QObject
{
    Q_OBJECT
private slots:
    void pictureMaps_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QStringList>("pictures");
        // Index into pictures of the entry whose areas and place are checked. With -1 the test
        // stops after the list, and the columns that follow are not looked at.
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("areas");
        QTest::addColumn<int>("leftOut");
        QTest::addColumn<QByteArray>("element");   // the bytes from the map's "<" to its end

        // Choosing entry 1 shows that the second picture gets the second map, and that the
        // element's bytes do not run back into the first one.
        QTest::newRow("two pictures with maps")
            << QByteArray("<p><img src=\"a.gif\" usemap=\"#one\"> <img src='img/b.gif' usemap=#two>\n"
                          "<map name=one><area shape=rect coords=\"1,2,3,4\" href=a.html></map>\n"
                          "<map name=\"two\"><area shape=circle coords=\"5,6,7\"></map>\n")
            << QStringList{"a.gif #one", "img/b.gif #two"} << 1 << "2 5,6,7 nohref" << 0
            << QByteArray("<map name=\"two\"><area shape=circle coords=\"5,6,7\"></map>");
        // The area has no shape attribute and is read as a rectangle.
        QTest::newRow("map found by id")
            << QByteArray("<img src=pic.gif usemap=\"#nav\"><map id=\"nav\"><area coords=\"0,0,9,9\" href=x></map>")
            << QStringList{"pic.gif #nav"} << 0 << "1 0,0,9,9 href=x" << 0
            << QByteArray("<map id=\"nav\"><area coords=\"0,0,9,9\" href=x></map>");
        // Both maps answer to #m. The earlier one is taken although it is matched by id and the
        // later one by name.
        QTest::newRow("first map in the page wins, by id or name")
            << QByteArray("<img src=p.gif usemap=#m><map id=m><area coords=1,1,1,1></map>"
                          "<map name=m><area coords=2,2,2,2></map>")
            << QStringList{"p.gif #m"} << 0 << "1 1,1,1,1 nohref" << 0
            << QByteArray("<map id=m><area coords=1,1,1,1></map>");
        // The usemap value "#nav" also finds a map whose name includes the hash sign, and the name
        // is then kept as it stands in the page.
        QTest::newRow("a map named #name")
            << QByteArray("<img src=p.gif usemap=\"#nav\"><map name=\"#nav\"><area coords=\"0,0,9,9\" href=x></map>")
            << QStringList{"p.gif ##nav"} << 0 << "1 0,0,9,9 href=x" << 0
            << QByteArray("<map name=\"#nav\"><area coords=\"0,0,9,9\" href=x></map>");
        // Four ways to miss: the map "none" exists only inside a comment, "m" lacks its hash sign,
        // "#" names nothing, and d.gif has no usemap. The real map m at the end therefore stays
        // without a picture.
        QTest::newRow("pictures without a map of theirs are not listed")
            << QByteArray("<img src=a.gif usemap=#none><img src=b.gif usemap=m><img src=c.gif usemap=#>"
                          "<img src=d.gif><!-- <map name=none></map> --><map name=m></map>")
            << QStringList() << -1 << QString() << 0 << QByteArray();
        QTest::newRow("map names compare exactly")
            << QByteArray("<img src=a.gif usemap=#Map><map name=map></map>") << QStringList() << -1 << QString()
            << 0 << QByteArray();
        // A shared map is listed once for each picture. Checking the second entry shows that it
        // carries the areas and the place too.
        QTest::newRow("two pictures share one map")
            << QByteArray("<img src=a.gif usemap=#m><img src=b.gif usemap=\"#m\"><map name=m><area coords=1,2,3,4>"
                          "</map>")
            << QStringList{"a.gif #m", "b.gif #m"} << 1 << "1 1,2,3,4 nohref" << 0
            << QByteArray("<map name=m><area coords=1,2,3,4></map>");
        // Three areas are taken and five left out. Letters count as 0, so "a,b,c,d" is the
        // rectangle 0,0,0,0, and percent signs are dropped. The default shape, missing coords, a
        // rectangle or polygon with three numbers and a negative radius make up the five in
        // leftOut.
        QTest::newRow("areas that cannot be taken")
            << QByteArray("<img src=p.gif usemap=#m><map name=m>\n"
                          "<area shape=default href=all.html>\n"
                          "<area shape=rect href=nocoords.html>\n"
                          "<area shape=rect coords=\"a,b,c,d\">\n"
                          "<area shape=rect coords=\"1,2,3\">\n"
                          "<area shape=circle coords=\"10%,10%,5%\">\n"
                          "<area shape=circle coords=\"10,10,-5\">\n"
                          "<area shape=poly coords=\"1,2,3\">\n"
                          "<area shape=rect coords=\"1,2,3,4\" href=good.html>\n"
                          "</map>")
            << QStringList{"p.gif #m"} << 0 << "1 0,0,0,0 nohref\n2 10,10,5 nohref\n1 1,2,3,4 href=good.html" << 5
            << QByteArray("<map name=m>\n<area shape=default href=all.html>\n<area shape=rect href=nocoords.html>\n"
                          "<area shape=rect coords=\"a,b,c,d\">\n<area shape=rect coords=\"1,2,3\">\n"
                          "<area shape=circle coords=\"10%,10%,5%\">\n<area shape=circle coords=\"10,10,-5\">\n"
                          "<area shape=poly coords=\"1,2,3\">\n<area shape=rect coords=\"1,2,3,4\" href=good.html>\n"
                          "</map>");
        // Keywords ignore case and have long and short forms. An unknown one such as oval falls
        // back to a rectangle, just as a missing shape does.
        QTest::newRow("shape keywords as browsers read them")
            << QByteArray("<img src=p.gif usemap=#m><map name=m><area shape=RECTANGLE coords=1,2,3,4>"
                          "<area shape=circ coords=1,2,3><area shape=Polygon coords=1,2,3,4,5,6>"
                          "<area shape=oval coords=4,3,2,1><area coords=5,6,7,8></map>")
            << QStringList{"p.gif #m"} << 0 << "1 1,2,3,4 nohref\n2 1,2,3 nohref\n3 1,2,3,4,5,6 nohref\n"
                                              "1 4,3,2,1 nohref\n1 5,6,7,8 nohref"
            << 0
            << QByteArray("<map name=m><area shape=RECTANGLE coords=1,2,3,4><area shape=circ coords=1,2,3>"
                          "<area shape=Polygon coords=1,2,3,4,5,6><area shape=oval coords=4,3,2,1>"
                          "<area coords=5,6,7,8></map>");
        // Areas hold decoded text, &amp; read as &, whereas the element keeps the page's raw
        // bytes, entities and quote style included. An empty href counts as no link, and an empty
        // alt as no text.
        QTest::newRow("links and alt texts as readers see them")
            << QByteArray("<img src=\"a&amp;b.gif\" usemap=#m><map name=m>"
                          "<area coords=1,2,3,4 href=\"x.html?a=1&amp;b=2\" alt=\"Say &quot;hi&quot;\">"
                          "<area coords=1,2,3,4 href='it\"s.html' alt=Home>"
                          "<area coords=1,2,3,4 href=\"\" alt=\"\">"
                          "<area coords=1,2,3,4 nohref alt=\"Ünïcode\"></map>")
            << QStringList{"a&b.gif #m"} << 0
            << "1 1,2,3,4 href=x.html?a=1&b=2 alt=Say \"hi\"\n1 1,2,3,4 href=it\"s.html alt=Home\n"
               "1 1,2,3,4 nohref\n1 1,2,3,4 nohref alt=Ünïcode"
            << 0
            << QByteArray("<map name=m><area coords=1,2,3,4 href=\"x.html?a=1&amp;b=2\" alt=\"Say &quot;hi&quot;\">"
                          "<area coords=1,2,3,4 href='it\"s.html' alt=Home><area coords=1,2,3,4 href=\"\" alt=\"\">"
                          "<area coords=1,2,3,4 nohref alt=\"Ünïcode\"></map>");
        // The element stops at the area's closing bracket. Taking in the line break or </body>
        // would delete them when the map is replaced.
        QTest::newRow("a map without end tag ends after its last area")
            << QByteArray("<img src=p.gif usemap=#m>\n<map name=m>\n<area coords=1,2,3,4>\n</body>\n")
            << QStringList{"p.gif #m"} << 0 << "1 1,2,3,4 nohref" << 0
            << QByteArray("<map name=m>\n<area coords=1,2,3,4>");
        // The </p> closes the map that was opened inside the paragraph, so the element ends before
        // it, and the later </map> is not part of the element.
        QTest::newRow("a map that another end tag closes")
            << QByteArray("<p><img src=p.gif usemap=#m><map name=m><area coords=1,2,3,4></p></map>")
            << QStringList{"p.gif #m"} << 0 << "1 1,2,3,4 nohref" << 0
            << QByteArray("<map name=m><area coords=1,2,3,4>");
        QTest::newRow("areas nested in other content")
            << QByteArray("<img src=p.gif usemap=#m><map name=m><!-- links --><p>Go <a href=x>x</a>"
                          "<area coords=1,2,3,4></p></map>")
            << QStringList{"p.gif #m"} << 0 << "1 1,2,3,4 nohref" << 0
            << QByteArray("<map name=m><!-- links --><p>Go <a href=x>x</a><area coords=1,2,3,4></p></map>");
        QTest::newRow("the picture inside its own map")
            << QByteArray("<map name=m><img src=p.gif usemap=#m><area coords=1,2,3,4></map>")
            << QStringList{"p.gif #m"} << 0 << "1 1,2,3,4 nohref" << 0
            << QByteArray("<map name=m><img src=p.gif usemap=#m><area coords=1,2,3,4></map>");
        // The names match, yet the picture is not listed.
        QTest::newRow("a map name with a quote cannot be written")
            << QByteArray("<img src=p.gif usemap='#a\"b'><map name='a\"b'></map>") << QStringList() << -1
            << QString() << 0 << QByteArray();
        // Offsets into the page are counted in bytes: ü takes two and 日 three. A start counted in
        // characters would fall short of the map.
        QTest::newRow("UTF-8 around the map")
            << QByteArray("<p>Grüße — 日本 <img src=\"bild ä.gif\" usemap=\"#imapa\"></p>\r\n") + drawnMap
                   + "\r\n<p>Ende ✓</p>\r\n"
            << QStringList{"bild ä.gif #imapa"} << 0 << drawnAreas << 0 << drawnMap;
        // The two bytes are Latin-1 letters. Decoding the page and encoding it again would replace
        // each with a longer sequence and shift the offsets. The literal is split before the "e"
        // because a hexadecimal escape would otherwise take that letter in as a further digit.
        QTest::newRow("bytes that are not UTF-8 before the map")
            << QByteArray("<p>Gr\xfc\xdf" "e <img src=p.gif usemap=#imapa></p>\n") + drawnMap
            << QStringList{"p.gif #imapa"} << 0 << drawnAreas << 0 << drawnMap;
        // The three bytes of the mark count towards the start offset, as it applies to the page
        // with its mark.
        QTest::newRow("byte order mark")
            << QByteArray("\xEF\xBB\xBF<img src=p.gif usemap=#m><map name=m><area coords=1,2,3,4></map>")
            << QStringList{"p.gif #m"} << 0 << "1 1,2,3,4 nohref" << 0
            << QByteArray("<map name=m><area coords=1,2,3,4></map>");
        QTest::newRow("LF page")
            << QByteArray("<img src=p.gif usemap=#m>\n<map name=m>\n<area coords=\"1, 2, 3, 4\" href=a>\n</map>\n")
            << QStringList{"p.gif #m"} << 0 << "1 1,2,3,4 href=a" << 0
            << QByteArray("<map name=m>\n<area coords=\"1, 2, 3, 4\" href=a>\n</map>");
        // The element reaches to the closing bracket of "</MAP >", blank included, and leaves out
        // the x after it.
        QTest::newRow("upper-case end tag with blanks")
            << QByteArray("<IMG SRC=p.gif USEMAP=#m><MAP NAME=m><AREA COORDS=1,2,3,4></MAP >x")
            << QStringList{"p.gif #m"} << 0 << "1 1,2,3,4 nohref" << 0
            << QByteArray("<MAP NAME=m><AREA COORDS=1,2,3,4></MAP >");
        // The map itself is outside the template and would match; the picture's position alone
        // keeps it off the list.
        QTest::newRow("a picture in a template is not shown")
            << QByteArray("<template><img src=p.gif usemap=#m></template><map name=m></map>") << QStringList()
            << -1 << QString() << 0 << QByteArray();
        // A reader that limits its depth, or calls itself for every level, could lose the map or
        // run out of stack here.
        QTest::newRow("a map nested 2000 elements deep")
            << QByteArray("<div>").repeated(2000) + "<img src=p.gif usemap=#m><map name=m><div><area coords=1,2,3,4></div></map>"
                   + QByteArray("</div>").repeated(2000)
            << QStringList{"p.gif #m"} << 0 << "1 1,2,3,4 nohref" << 0
            << QByteArray("<map name=m><div><area coords=1,2,3,4></div></map>");
        QTest::newRow("empty page") << QByteArray() << QStringList() << -1 << QString() << 0
                                    << QByteArray();
    }
    void pictureMaps()
    {
        QFETCH(QByteArray, page);
        QFETCH(QStringList, pictures);
        QFETCH(int, chosen);
        QFETCH(QString, areas);
        QFETCH(int, leftOut);
        QFETCH(QByteArray, element);
        const QList<PictureMap> found = modMap::pictureMaps(page);
        QCOMPARE(listed(found), pictures);
        // With no picture expected there is no entry to look at, and found.at() needs a valid
        // index. For the other rows the comparison above has already settled the length of the
        // list.
        if (chosen < 0)
            return;
        const PictureMap &picture = found.at(chosen);
        QCOMPARE(describe(picture.areas), areas);
        QCOMPARE(picture.leftOut, leftOut);
        QCOMPARE(picture.place.element, element);
        // Proves the start offset itself: cutting the page at that byte must give the element
        // again, which is what writing back depends on.
        QCOMPARE(page.mid(picture.place.start, element.size()), element);
        QCOMPARE(picture.place.page, page);
    }

    void parseCoords_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<double>>("numbers");
        using D = QList<double>;
        QTest::newRow("commas") << QByteArray("10,20,110,80") << D{10, 20, 110, 80};
        QTest::newRow("blanks around commas") << QByteArray(" 1 ,\t2 , 3 ") << D{1, 2, 3};
        QTest::newRow("blanks alone") << QByteArray("1 2\n3") << D{1, 2, 3};
        QTest::newRow("semicolons") << QByteArray("1;2; 3") << D{1, 2, 3};
        QTest::newRow("signs") << QByteArray("-3,+4") << D{-3, 4};
        QTest::newRow("decimals") << QByteArray("2.5,-.5,5.,0.25") << D{2.5, -0.5, 5, 0.25};
        // An e with no digits after it is dropped and the number before it kept, so "3e" is 3.
        QTest::newRow("exponent") << QByteArray("1e3,2E-1,3e") << D{1000, 0.2, 3};
        // An empty field is skipped and not read as 0. As 0 it would give five numbers and push
        // the second corner to 0,90.
        QTest::newRow("empty field") << QByteArray("10,10,,90,90") << D{10, 10, 90, 90};
        QTest::newRow("trailing comma") << QByteArray("10,10,90,90,") << D{10, 10, 90, 90};
        QTest::newRow("leading comma") << QByteArray(",1") << D{1};
        QTest::newRow("unit after the digits") << QByteArray("50px,10%,3.5em") << D{50, 10, 3.5};
        // Letters before a number are passed over, so "x5" is 5, while a field without digits
        // still counts and gives 0. Dropping it would move the numbers after it.
        QTest::newRow("text before the digits") << QByteArray("x5,px") << D{5, 0};
        // A plus in front of the minus does no harm, but a second minus, or a minus alone, gives
        // 0.
        QTest::newRow("two signs") << QByteArray("+-1,--2,-") << D{-1, 0, 0};
        QTest::newRow("letters") << QByteArray("a,b") << D{0, 0};
        // Numbers too large for a double become 0 and not infinity.
        QTest::newRow("past a double") << QByteArray("1e999,-1e999,1e-999") << D{0, 0, 0};
        // Reading stops at the x, and the digits after it do not start a second number.
        QTest::newRow("hexadecimal") << QByteArray("0x10") << D{0};
        // Blanks alone give an empty list, unlike letters, which give a 0.
        QTest::newRow("blank") << QByteArray("  ") << D{};
        QTest::newRow("empty") << QByteArray() << D{};
    }
    void parseCoords()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<double>, numbers);
        QCOMPARE(modMap::parseCoords(text), numbers);
    }

    void replaceElement_data()
    {
        QTest::addColumn<QByteArray>("read");      // the page when its map was read
        QTest::addColumn<QByteArray>("current");   // the page when the map is written back
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QByteArray>("expected");  // empty: the map is no longer where it was

        const QByteArray head = "<p>Grüße <img src=p.gif usemap=\"#imapa\"></p>\r\n";
        const QByteArray tail = "\r\n<p>日本</p>\r\n</body>";
        const QByteArray newMap = "<map name=\"imapa\">\r\n<area shape=rect coords=\"1,2,3,4\" nohref>\r\n</map>";
        const QByteArray crlfPage = head + drawnMap + tail;
        // Putting back the same element must give the page unchanged, non-ASCII text on both sides
        // included.
        QTest::newRow("CR LF page, unchanged map") << crlfPage << crlfPage << drawnMap << crlfPage;
        QTest::newRow("CR LF page, new map") << crlfPage << crlfPage << newMap << head + newMap + tail;

        QByteArray lfPage = crlfPage;
        lfPage.replace("\r\n", "\n");
        QByteArray lfMap = newMap;
        lfMap.replace("\r\n", "\n");
        // head and tail are const and replace() edits in place, so it works on copies.
        QTest::newRow("LF page, new map") << lfPage << lfPage << lfMap
                                          << QByteArray(head).replace("\r\n", "\n") + lfMap
                                                 + QByteArray(tail).replace("\r\n", "\n");
        QTest::newRow("map on one line")
            << QByteArray("<img src=p.gif usemap=#m>\n<map name=m><area coords=1,2,3,4></map>\n")
            << QByteArray("<img src=p.gif usemap=#m>\n<map name=m><area coords=1,2,3,4></map>\n")
            << QByteArray("<map name=\"m\">\n</map>")
            << QByteArray("<img src=p.gif usemap=#m>\n<map name=\"m\">\n</map>\n");
        // The map still has its offset and its bytes, so the write goes ahead. The new ending
        // comes from the current page; taking it from the page as read would undo the edit.
        QTest::newRow("page edited after the map")
            << crlfPage << head + drawnMap + "\r\n<p>Neu</p>\r\n</body>" << newMap
            << head + newMap + "\r\n<p>Neu</p>\r\n</body>";
        // Eight bytes in front push the map away from its offset. It is refused, not searched for
        // elsewhere in the page.
        QTest::newRow("page edited before the map") << crlfPage << "<p>x</p>" + crlfPage << newMap << QByteArray();
        // The map still starts at the same byte, but its link has changed, and replacing it would
        // lose that edit.
        QTest::newRow("map edited in between")
            << crlfPage << QByteArray(crlfPage).replace("folder/file.html", "folder/other.html") << newMap
            << QByteArray();
        // Both beginnings are nine bytes longer than the img tag, "<b>ab</b>" and "<!--abcde", so
        // the map has the same offset and the same bytes. Comparing bytes is not enough; the
        // current page has to be read again to see that the map is now comment text.
        QTest::newRow("same bytes, now inside a comment")
            << "<img src=p.gif usemap=#imapa><b>ab</b>" + drawnMap + "<p>x</p>"
            << "<img src=p.gif usemap=#imapa><!--abcde" + drawnMap + "<p>x</p>"
            << newMap << QByteArray();
        // The page ends 20 bytes into the map, so the comparison must cope with fewer bytes than
        // the element has.
        QTest::newRow("page cut short") << crlfPage << head + drawnMap.left(20) << newMap << QByteArray();
        QTest::newRow("page emptied") << crlfPage << QByteArray() << newMap << QByteArray();
    }
    void replaceElement()
    {
        QFETCH(QByteArray, read);
        QFETCH(QByteArray, current);
        QFETCH(QByteArray, element);
        QFETCH(QByteArray, expected);
        const QList<PictureMap> pictures = modMap::pictureMaps(read);
        // Each row must be a page with exactly one mapped picture, since first() below supplies
        // the place.
        QCOMPARE(pictures.size(), 1);
        const Replaced replaced = modMap::replaceElement(current, pictures.first().place, element);
        if (expected.isEmpty()) {
            QVERIFY(!replaced.ok());
            QCOMPARE(replaced.problem, "The map is no longer where it was read: the page has changed since.");
            // A refusal returns an empty page, so a caller has to ask ok() before saving, or it
            // would empty the file.
            QVERIFY(replaced.page.isEmpty());
        } else {
            QVERIFY2(replaced.ok(), qPrintable(replaced.problem));
            QCOMPARE(replaced.page, expected);
        }
    }

    // A map that into HTML wrote is read back as it was drawn and, written back unchanged, gives
    // the page byte for byte.
    void drawnMapComesBack_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("CR LF page") << QByteArray("<html><body>\r\n<p>Grüße</p>\r\n<img src=\"pic.gif\">\r\n</body>\r\n");
        QTest::newRow("LF page") << QByteArray("<html><body>\n<p>日本</p>\n<img src=\"pic.gif\">\n</body>\n</html>");
    }
    void drawnMapComesBack()
    {
        QFETCH(QByteArray, page);
        ShapeStore store;
        // The shapes are awkward on purpose for a round trip: a rectangle with its corners
        // reversed, and a circle left of the picture's edge with radius 0.
        store.rects[0] = RectShape{110, 80, 10, 20, true};
        store.circles[0] = CircleShape{-3, 150, 0, true};
        store.polys[0][0] = PolyPoint{5, 5, true};
        store.polys[0][1] = PolyPoint{60, 5, true};
        store.polys[0][2] = PolyPoint{30, 50, true};
        store.rectCount = store.circleCount = store.polyCount = 1;
        // The quotes are written as &quot; and must come back as quotes. The bare & survives
        // because "&y=" does not begin a character reference.
        store.shapes[0] = ShapeEntry{ShapeKind::Rectangle, "a.html?x=1&y=\"2\"", "Say \"hi\""};
        store.shapes[1] = ShapeEntry{ShapeKind::Circle, QString(), "Kreis ü"};
        // A link of one blank must still be a link after reading, hence the blank at the end of
        // the expected description below.
        store.shapes[2] = ShapeEntry{ShapeKind::Polygon, " ", QString()};
        store.shapeCount = 3;
        const QString markup = modMisc::mapMarkup(store, "imapa");
        // The page starts with a plain img and no map; rewritePage puts in both the reference and
        // the map. The callback ignores its argument and hands over the markup made above.
        const modPage::Rewrite written =
            modPage::rewritePage(page, QString("pic.gif"), "imapa", [&](const QString &) { return markup; });
        QVERIFY(written.referenceFound);

        const QList<PictureMap> pictures = modMap::pictureMaps(written.page);
        QCOMPARE(listed(pictures), QStringList{"pic.gif #imapa"});
        const PictureMap &picture = pictures.first();
        QCOMPARE(describe(picture.areas), "1 110,80,10,20 href=a.html?x=1&y=\"2\" alt=Say \"hi\"\n"
                                          "2 -3,150,0 nohref alt=Kreis ü\n3 5,5,60,5,30,50 href= ");
        QCOMPARE(picture.leftOut, 0);

        ShapeStore reread;
        // Three areas go into an empty store, and the markup made from it must equal the first
        // one, so neither order nor texts changed on the way.
        QCOMPARE(modMisc::appendAreas(reread, picture.areas), 3);
        const QString again = modMisc::mapMarkup(reread, picture.mapName);
        QCOMPARE(again, markup);
        // Back into Page with nothing edited.
        modMap::MapPlace place = picture.place;
        // A new store, because reread already holds the three shapes and would end up with six.
        ShapeStore taken;
        QCOMPARE(modPageMap::takeAreas(taken, place), 3);
        // The store has to be filled by takeAreas first, as rewriteMap builds the element from it.
        // The page given is the one the place was read from, so the map is still at its offset.
        const Replaced back =
            modMap::replaceElement(written.page, place, modPageMap::rewriteMap(place, taken).element);
        QVERIFY2(back.ok(), qPrintable(back.problem));
        QCOMPARE(back.page, written.page);
    }
};

// Reading and writing maps works on bytes and strings, so a QCoreApplication is enough and no
// display is needed.
QTEST_GUILESS_MAIN(tst_ModMap)
#include "tst_modmap.moc"
