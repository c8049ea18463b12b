/*
 * Pins the exact text that modMisc::mapMarkup and modMisc::svgMarkup produce from a ShapeStore.
 * Data rows fill a store through the storeFill helpers and set it beside the expected lines, and
 * the slots mapMarkup() and svgMarkup() compare the two as whole strings, so a changed blank,
 * quote or line end fails. The order of the calls that fill a store matters, because the shapes
 * list records it and both outputs follow it. Two further tests build their stores in loops to
 * reach the limits: a full shape list and a polygon with as many points as may be placed.
 */
#include <QTest>

#include "mapmarkup.h"
#include "storefill.h"

using namespace storeFill;

// Makes the store known to Qt's meta-type system, through which addColumn and QFETCH pass values
// from the data function to the test.
Q_DECLARE_METATYPE(ShapeStore)

class tst_MapMarkup : public QObject
{
    Q_OBJECT
private slots:
    void mapMarkup_data()
    {
        QTest::addColumn<ShapeStore>("store");
        QTest::addColumn<QString>("mapName");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no shapes") << ShapeStore{} << "imapa" << lines({"<map name=\"imapa\">", "</map>"});

        ShapeStore example;
        addRect(example, 10, 20, 110, 80, "folder/file.html");
        addCircle(example, 200, 150, 40, "");
        addPoly(example, {{5, 5}, {60, 5}, {30, 50}}, "#anchor");
        QTest::newRow("five-line example")
            << example << "imapa"
            << lines({"<map name=\"imapa\">", "<area shape=rect coords=\"10,20,110,80\" href=\"folder/file.html\">",
                      "<area shape=circle coords=\"200,150,40\" nohref>",
                      "<area shape=poly coords=\"5,5,60,5,30,50\" href=\"#anchor\">", "</map>"});

        // The corners come out in the order given, 110,80 before 10,20. svgMarkup differs here: it
        // turns the same rectangle into x 10, y 20, width 100, height 60.
        ShapeStore reversed;
        addRect(reversed, 110, 80, 10, 20, "");
        QTest::newRow("reversed rectangle stays as dragged")
            << reversed << "imapa"
            << lines({"<map name=\"imapa\">", "<area shape=rect coords=\"110,80,10,20\" nohref>", "</map>"});

        ShapeStore negative;
        addRect(negative, 12, 8, -3, -40, "a.html");
        QTest::newRow("past the left and top edge")
            << negative << "imapa"
            << lines({"<map name=\"imapa\">", "<area shape=rect coords=\"12,8,-3,-40\" href=\"a.html\">", "</map>"});

        // Radius 0 is a finished shape, so the area must not be dropped as empty.
        ShapeStore dot;
        addCircle(dot, 30, 40, 0, "");
        QTest::newRow("circle from a click")
            << dot << "imapa" << lines({"<map name=\"imapa\">", "<area shape=circle coords=\"30,40,0\" nohref>", "</map>"});

        ShapeStore onePoint;
        addPoly(onePoint, {{7, 9}}, "");
        QTest::newRow("one-point polygon")
            << onePoint << "imapa" << lines({"<map name=\"imapa\">", "<area shape=poly coords=\"7,9\" nohref>", "</map>"});

        // The last argument, false, leaves the polygon unfinished. It has two points but adds no
        // line, while the rectangle before it is written as usual.
        ShapeStore open;
        addRect(open, 1, 2, 3, 4, "");
        addPoly(open, {{5, 5}, {60, 5}}, "", false);
        QTest::newRow("open polygon is not in the map")
            << open << "imapa" << lines({"<map name=\"imapa\">", "<area shape=rect coords=\"1,2,3,4\" nohref>", "</map>"});

        // The test for a link is "not empty", so a single blank gives href=" " and not nohref.
        // Quotes become &quot; because they would end the attribute; ampersands stay as they are,
        // otherwise the typed &amp; would turn into &amp;amp;.
        ShapeStore blank;
        addCircle(blank, 1, 1, 1, " ");
        addCircle(blank, 2, 2, 2, "a b&c=\"d\"");
        addCircle(blank, 3, 3, 3, "x.html?a=1&amp;b=2");
        QTest::newRow("links as typed but for quotes, a blank is a link")
            << blank << "imapb"
            << lines({"<map name=\"imapb\">", "<area shape=circle coords=\"1,1,1\" href=\" \">",
                      "<area shape=circle coords=\"2,2,2\" href=\"a b&c=&quot;d&quot;\">",
                      "<area shape=circle coords=\"3,3,3\" href=\"x.html?a=1&amp;b=2\">", "</map>"});

        // The alternative text is set on the shapes list by finishing order, index 1 being the
        // circle. The polygon has none and gets no alt attribute, while a lone blank is written.
        // The quotes in its link must be escaped, or onclick would become an attribute of its own.
        ShapeStore alt;
        addRect(alt, 1, 2, 3, 4, "a.html");
        alt.shapes[0].alt = "Shop";
        addCircle(alt, 5, 6, 7, "");
        alt.shapes[1].alt = "Say \"hi\" & go";
        addPoly(alt, {{1, 1}, {2, 2}}, "b\".html\" onclick=\"x");
        addRect(alt, 8, 8, 9, 9, "c.html");
        alt.shapes[3].alt = " ";
        QTest::newRow("alternative text after href or nohref")
            << alt << "imapa"
            << lines({"<map name=\"imapa\">", "<area shape=rect coords=\"1,2,3,4\" href=\"a.html\" alt=\"Shop\">",
                      "<area shape=circle coords=\"5,6,7\" nohref alt=\"Say &quot;hi&quot; & go\">",
                      "<area shape=poly coords=\"1,1,2,2\" href=\"b&quot;.html&quot; onclick=&quot;x\">",
                      "<area shape=rect coords=\"8,8,9,9\" href=\"c.html\" alt=\" \">", "</map>"});

        // Polygons and rectangles alternate, so the place in the shapes list and the slot within a
        // kind differ: the last shape is number 3 in the list but rectangle 1. Using the list
        // index as the slot would fetch the wrong coordinates.
        ShapeStore order;
        addPoly(order, {{1, 1}, {2, 2}}, "p1");
        addRect(order, 0, 0, 5, 5, "r1");
        addPoly(order, {{3, 3}, {4, 4}, {5, 5}, {6, 6}}, "p2");
        addRect(order, 9, 9, 8, 8, "r2");
        QTest::newRow("finishing order, each kind from its own slots")
            << order << "imapa"
            << lines({"<map name=\"imapa\">", "<area shape=poly coords=\"1,1,2,2\" href=\"p1\">",
                      "<area shape=rect coords=\"0,0,5,5\" href=\"r1\">",
                      "<area shape=poly coords=\"3,3,4,4,5,5,6,6\" href=\"p2\">",
                      "<area shape=rect coords=\"9,9,8,8\" href=\"r2\">", "</map>"});
    }

    void mapMarkup()
    {
        QFETCH(ShapeStore, store);
        QFETCH(QString, mapName);
        QFETCH(QString, expected);
        QCOMPARE(modMisc::mapMarkup(store, mapName), expected);
    }

    void svgMarkup_data()
    {
        QTest::addColumn<ShapeStore>("store");
        QTest::addColumn<QString>("expected");
        const QString comment = "<!-- The picture and its links scale together with the width the svg is given; "
                                "style=\"max-width: 100%; height: auto\" shrinks it to its container as an img "
                                "would. Set width (in CSS or as the attribute) to size it; the height follows. -->";
        // The 320 by 240 here and in the image element is the size that svgMarkup() below passes
        // in.
        const QString head = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 320 240\" width=\"320\" "
                             "height=\"240\" style=\"max-width: 100%; height: auto\">";
        // The file name holds quotes, which must be escaped in the href as well as in the title
        // text.
        const QString image = "<image href=\"a &quot;b&quot;.jpg\" width=\"320\" height=\"240\" "
                              "preserveAspectRatio=\"none\" role=\"img\"><title>a &quot;b&quot;.jpg</title></image>";
        // With no fill the inside of a shape would not react to the mouse; pointer-events="all"
        // makes it clickable although nothing is painted.
        const QString shape = " fill=\"none\" pointer-events=\"all\"/>";

        QTest::newRow("no shapes") << ShapeStore{} << lines({comment, head, image, "</svg>"});

        // The shapes are placed so that none meets another: the triangle ends at y 15, above the
        // rectangle's top at 20, and the point 7,9 lies just outside the triangle. Moving one into
        // another would turn its element into a path. The circle has no link, so it gets no a
        // element and its alternative text is not written.
        ShapeStore example;
        addRect(example, 110, 80, 10, 20, "folder/file.html");
        example.shapes[0].alt = "Say \"hi\"";
        addCircle(example, 200, 150, 40, "");
        example.shapes[1].alt = "Not a link";
        addPoly(example, {{5, 5}, {60, 5}, {30, 15}}, "#anchor");
        addPoly(example, {{7, 9}}, "one.html");
        QTest::newRow("map order, rectangle corners in order, alt as label")
            << example
            << lines({comment, head, image,
                      "<a href=\"folder/file.html\" aria-label=\"Say &quot;hi&quot;\"><rect x=\"10\" y=\"20\" "
                      "width=\"100\" height=\"60\"" + shape + "</a>",
                      "<circle cx=\"200\" cy=\"150\" r=\"40\"" + shape,
                      "<a href=\"#anchor\"><polygon points=\"5,5 60,5 30,15\"" + shape + "</a>",
                      "<a href=\"one.html\"><polygon points=\"7,9\"" + shape + "</a>",
                      "</svg>"});

        // Where an area meets earlier ones it is their difference, as a path: a square half
        // under the one before it keeps its right half.
        ShapeStore overlap;
        addRect(overlap, 0, 0, 20, 20, "a");
        // Covers x 10 to 30, of which the first square already holds 10 to 20. What is left runs
        // from x 20 to 30, and the path returns to its starting point before Z.
        addRect(overlap, 10, 0, 30, 20, "b");
        QTest::newRow("cut by the area before it")
            << overlap
            << lines({comment, head, image,
                      "<a href=\"a\"><rect x=\"0\" y=\"0\" width=\"20\" height=\"20\"" + shape + "</a>",
                      "<a href=\"b\"><path d=\"M20 0 L30 0 L30 20 L20 20 L20 0 Z\" fill-rule=\"evenodd\"" + shape + "</a>",
                      "</svg>"});
    }

    void svgMarkup()
    {
        QFETCH(ShapeStore, store);
        QFETCH(QString, expected);
        const QString svg = modMisc::svgMarkup(store, {320, 240}, "a \"b\".jpg");
        // Comparing as lists first lets a failure name the line that differs instead of printing
        // two long strings.
        QCOMPARE(svg.split("\r\n"), expected.split("\r\n"));
        QCOMPARE(svg, expected);
    }

    void mapMarkupFullList()
    {
        ShapeStore store;
        // One rectangle more than circles or polygons: 101 + 100 + 100 = 301 fills the shape list
        // exactly, which the check on shapeCount confirms.
        for (int i = 0; i < 101; ++i)
            addRect(store, i, i, i + 1, i + 1, "");
        for (int i = 0; i < 100; ++i)
            addCircle(store, i, i, 3, "c");
        for (int i = 0; i < 100; ++i)
            addPoly(store, {{i, 0}, {0, i}}, "");
        QCOMPARE(int(store.shapeCount), shapeSlots);

        const QStringList result = modMisc::mapMarkup(store, "imapa").split("\r\n");
        // Entry 0 is the map's start tag and the 301 areas follow, making 302. A separate line for
        // the end tag would make 303.
        QCOMPARE(result.size(), 1 + shapeSlots);
        // Since the start tag is entry 0, shape i is on entry i + 1: rectangle 100 on 101, and
        // circle 99, the shape at index 200, on 201.
        QCOMPARE(result.at(101), QString("<area shape=rect coords=\"100,100,101,101\" nohref>"));
        QCOMPARE(result.at(201), QString("<area shape=circle coords=\"99,99,3\" href=\"c\">"));
        // No empty entry is left to end the map: the end tag shares the last area's line.
        QCOMPARE(result.last(), QString("<area shape=poly coords=\"99,0,0,99\" nohref></map>"));
    }

    void mapMarkupFortyPoints()
    {
        // A polygon may place 40 points; all of them are written.
        ShapeStore store;
        PolyShape &poly = store.polys[0];
        // One slot stays unused at the end, so pointSlots - 1 is the 40 points a polygon may have.
        for (int j = 0; j < pointSlots - 1; ++j)
            poly[size_t(j)] = PolyPoint{qint16(j), qint16(2 * j), true};
        // Filling the store by hand means the polygon count, the shapes entry and shapeCount must
        // be kept in step here.
        ++store.polyCount;
        store.shapes[0] = ShapeEntry{ShapeKind::Polygon, "", ""};
        store.shapeCount = 1;
        const QString area = modMisc::mapMarkup(store, "m").split("\r\n").at(1);
        // 40 points are 80 numbers with 79 commas between them, and the rest of the line holds no
        // comma. The last point, j = 39, is 39,78.
        QCOMPARE(area.count(','), 2 * 40 - 1);
        QVERIFY(area.endsWith("39,78\" nohref>"));
    }
};

// Runs on a QCoreApplication, so tests added here cannot use widgets or pixmaps.
QTEST_GUILESS_MAIN(tst_MapMarkup)
#include "tst_mapmarkup.moc"
