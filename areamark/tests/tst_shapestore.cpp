/*
 * Checks the shape store's editing functions mainly through the HTML image map that
 * modMisc::mapMarkup writes for a store, and also through its counts and by comparing stores with
 * ==. The tests fill a local ShapeStore with storeFill or modMisc::appendAreas; several then take
 * a shape with shapeAt, change it and put it back with replaceShape or insertShape. The first line
 * of the markup is the map tag, so the shape at index i is on line i + 1.
 */
#include <QMap>
#include <QPoint>
#include <QTest>

#include "mapmarkup.h"
#include "shapestore.h"
#include "storefill.h"

using namespace storeFill;

Q_DECLARE_METATYPE(ShapeStore)
Q_DECLARE_METATYPE(QList<MapArea>)

class tst_ShapeStore : public QObject
{
    Q_OBJECT
private slots:
    // The mixed store runs r0, p0, c0, r1, c1, p1 by index, with a polygon still being drawn
    // besides. Taking index 3 therefore drops r1 and leaves the other five in their old order.
    void removeAndInsertGiveTheStoreBack_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("areasLeft");
        QTest::newRow("first rectangle") << 0 << QStringList({"p0", "c0", "r1", "c1", "p1"});
        QTest::newRow("first polygon, the open one moves down") << 1 << QStringList({"r0", "c0", "r1", "c1", "p1"});
        QTest::newRow("middle circle") << 2 << QStringList({"r0", "p0", "r1", "c1", "p1"});
        QTest::newRow("last rectangle") << 3 << QStringList({"r0", "p0", "c0", "c1", "p1"});
        QTest::newRow("last shape") << 5 << QStringList({"r0", "p0", "c0", "r1", "c1"});
    }

    void removeAndInsertGiveTheStoreBack()
    {
        QFETCH(int, index);
        QFETCH(QStringList, areasLeft);
        const ShapeStore before = mixedStore();
        const QStringList all = modMisc::mapMarkup(before, "m").split("\r\n");
        const QMap<QString, QString> areaOf = {{"r0", all[1]}, {"p0", all[2]}, {"c0", all[3]},
                                               {"r1", all[4]}, {"c1", all[5]}, {"p1", all[6]}};
        ShapeStore store = before;
        // The copy has to be taken before the removal, since afterwards the index stands for the
        // next shape or for none.
        const Shape taken = modMisc::shapeAt(store, index);
        modMisc::removeShape(store, index);
        QStringList expected = {"<map name=\"m\">"};
        for (const QString &name : areasLeft)
            expected << areaOf[name];
        expected << "</map>";
        QCOMPARE(modMisc::mapMarkup(store, "m"), lines(expected));
        QCOMPARE(int(store.shapeCount), 5);
        // The open polygon is in none of the counts and sits at polys[polyCount]. When a finished
        // polygon goes and polyCount falls from 2 to 1, it has to move from polys[2] to polys[1].
        QCOMPARE(int(store.rectCount + store.circleCount + store.polyCount), 5);
        // The polygon in progress stays the one after the finished ones.
        const PolyShape &open = store.polys[size_t(store.polyCount)];
        QCOMPARE(QPoint(open[1].x, open[1].y), QPoint(80, 70));
        QVERIFY(store.polyOpen);
        QVERIFY(modMisc::insertShape(store, index, taken));
        QVERIFY(store == before);
    }

    void replaceKeepsTheOthers()
    {
        ShapeStore store = mixedStore();
        // Index 4 is the second circle, so mixing up the shape index and the index within the
        // circles would change a wrong entry. The check of circles[0] at the end guards the first
        // circle.
        Shape circle = modMisc::shapeAt(store, 4);
        QCOMPARE(circle.kind, ShapeKind::Circle);
        QCOMPARE(QPoint(circle.circle.x, circle.circle.y), QPoint(60, 60));
        QCOMPARE(circle.alt, QString("c1 alt"));
        circle.circle.r = 9;
        circle.link = "new.html";
        circle.alt.clear();
        modMisc::replaceShape(store, 4, circle);
        QCOMPARE(modMisc::mapMarkup(store, "m").split("\r\n").at(5), QString("<area shape=circle coords=\"60,60,9\" href=\"new.html\">"));
        QCOMPARE(modMisc::shapeAt(store, 4), circle);
        QCOMPARE(int(store.circles[0].r), 5);
    }

    // Each kind has room for 101 shapes, and an open polygon takes one of those places, so 100
    // finished ones and an open one leave no room. Kind 1 is a rectangle, 2 a circle and 3 a
    // polygon.
    void insertRefusedWhenFull_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("open");
        QTest::newRow("101 rectangles") << 1 << 101 << false;
        QTest::newRow("101 circles") << 2 << 101 << false;
        QTest::newRow("100 polygons and one open") << 3 << 100 << true;
    }

    void insertRefusedWhenFull()
    {
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(bool, open);
        ShapeStore store;
        for (int i = 0; i < count; ++i) {
            if (kind == 1)
                addRect(store, i, i, i, i, "");
            else if (kind == 2)
                addCircle(store, i, i, i, "");
            else
                addPoly(store, {{i, i}}, "");
        }
        if (open)
            addPoly(store, {{1, 1}, {2, 2}}, "", false);
        // A refused insert must change nothing, hence the copy. The shape inserted is of the kind
        // that is full, so it meets the limit of its kind, well before the total of shapeSlots.
        const ShapeStore before = store;
        Shape shape = modMisc::shapeAt(store, 0);
        QVERIFY(!modMisc::insertShape(store, 0, shape));
        QVERIFY(store == before);
    }

    // A rectangle's handle moves the two numbers of its corner: handle 1 at (70, 5) sets x2 and
    // y1, giving 10,5,70,60. A circle's radius becomes the distance from its centre to the
    // pointer: offsets of 3 and 4 give 5, while 14 and 14 give 19.8, rounded to 20. A polygon's
    // handle is the index of its point, so three points have handles 0 to 2.
    void withHandleAt_data()
    {
        QTest::addColumn<QList<int>>("coords");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QString>("area");
        const QList<int> rect = {10, 20, 50, 60};
        QTest::newRow("rectangle corner x1,y1") << rect << 0 << QPoint(0, 5) << "rect coords=\"0,5,50,60\"";
        QTest::newRow("rectangle corner x2,y1") << rect << 1 << QPoint(70, 5) << "rect coords=\"10,5,70,60\"";
        QTest::newRow("rectangle corner x2,y2") << rect << 2 << QPoint(70, 80) << "rect coords=\"10,20,70,80\"";
        QTest::newRow("rectangle corner x1,y2 past the edge") << rect << 3 << QPoint(-4, 80)
                                                               << "rect coords=\"-4,20,50,80\"";
        QTest::newRow("rectangle corner over the other side stays unordered")
            << rect << 0 << QPoint(90, 90) << "rect coords=\"90,90,50,60\"";
        const QList<int> circle = {100, 100, 10};
        QTest::newRow("circle radius along a diagonal") << circle << 0 << QPoint(103, 104) << "circle coords=\"100,100,5\"";
        QTest::newRow("circle radius rounds to the nearest") << circle << 0 << QPoint(114, 114)
                                                             << "circle coords=\"100,100,20\"";
        const QList<int> poly = {1, 2, 30, 4, 5, 60};
        QTest::newRow("polygon point") << poly << 1 << QPoint(33, -7) << "poly coords=\"1,2,33,-7,5,60\"";
        QTest::newRow("polygon handle past the points changes nothing") << poly << 3 << QPoint(9, 9)
                                                                        << "poly coords=\"1,2,30,4,5,60\"";
    }

    void withHandleAt()
    {
        QFETCH(QList<int>, coords);
        QFETCH(int, handle);
        QFETCH(QPoint, to);
        QFETCH(QString, area);
        // The kind follows from how many numbers there are. A polygon of two points would pass for
        // a rectangle here, so the polygon rows need another number of points.
        const ShapeKind kind = coords.size() == 4 ? ShapeKind::Rectangle : coords.size() == 3 ? ShapeKind::Circle : ShapeKind::Polygon;
        ShapeStore store;
        QCOMPARE(modMisc::appendAreas(store, {{kind, coords, "", ""}}), 1);
        const Shape before = modMisc::shapeAt(store, 0);
        modMisc::replaceShape(store, 0, modMisc::withHandleAt(before, handle, to));
        QCOMPARE(modMisc::mapMarkup(store, "m").split("\r\n").at(1), "<area shape=" + area + " nohref>");
    }

    // Coordinates stay within -32768 to 32767, and each axis is limited by itself for the whole
    // shape. In the second row x should move by -100, but from -32760 just -8 is left, so both
    // sides move by -8 and the width stays 60. The polygon's y is already at the end, yet its x
    // still moves by 3. For a circle the centre counts, not the centre plus the radius.
    void movedByStopsAtTheRange_data()
    {
        QTest::addColumn<QList<int>>("coords");
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<QString>("area");
        QTest::newRow("rectangle within range") << QList<int>({1, 2, 3, 4}) << QPoint(-10, 5) << "rect coords=\"-9,7,-7,9\"";
        QTest::newRow("rectangle stops at the low end")
            << QList<int>({-32760, 0, -32700, 9}) << QPoint(-100, 1) << "rect coords=\"-32768,1,-32708,10\"";
        QTest::newRow("circle stops at the high end") << QList<int>({32760, 5, 9}) << QPoint(100, 0)
                                                      << "circle coords=\"32767,5,9\"";
        QTest::newRow("polygon keeps its shape at the edge")
            << QList<int>({0, 32700, 10, 32767}) << QPoint(3, 3) << "poly coords=\"3,32700,13,32767\"";
    }

    void movedByStopsAtTheRange()
    {
        QFETCH(QList<int>, coords);
        QFETCH(QPoint, by);
        QFETCH(QString, area);
        // Four numbers can be a rectangle or a polygon of two points, so the expected text decides
        // between them.
        const ShapeKind kind = coords.size() == 4 && area.startsWith("rect") ? ShapeKind::Rectangle
            : coords.size() == 3                              ? ShapeKind::Circle
                                                              : ShapeKind::Polygon;
        ShapeStore store;
        QCOMPARE(modMisc::appendAreas(store, {{kind, coords, "", ""}}), 1);
        modMisc::replaceShape(store, 0, modMisc::movedBy(modMisc::shapeAt(store, 0), by.x(), by.y()));
        QCOMPARE(modMisc::mapMarkup(store, "m").split("\r\n").at(1), "<area shape=" + area + " nohref>");
    }

    void appendAreas_data()
    {
        QTest::addColumn<QList<MapArea>>("areas");
        QTest::addColumn<int>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one of each kind")
            << QList<MapArea>({{ShapeKind::Rectangle, {10, 20, 5, 8}, "a.html", ""}, {ShapeKind::Circle, {-3, 4, 0}, "", "Round"},
                               {ShapeKind::Polygon, {1, 2, 3, 4, 5, 6}, "#x", "Tri \"3\""}})
            << 3
            << lines({"<map name=\"m\">", "<area shape=rect coords=\"10,20,5,8\" href=\"a.html\">",
                      "<area shape=circle coords=\"-3,4,0\" nohref alt=\"Round\">",
                      "<area shape=poly coords=\"1,2,3,4,5,6\" href=\"#x\" alt=\"Tri &quot;3&quot;\">", "</map>"});
        // Left out are a rectangle of three numbers, a negative radius, an odd and an empty
        // coordinate list, 40000 as beyond 32767, and the kind None. The circle at the end is
        // still taken: a bad area does not end the run.
        QTest::newRow("wrong counts and ranges are left out")
            << QList<MapArea>({{ShapeKind::Rectangle, {1, 2, 3}, "", ""}, {ShapeKind::Circle, {1, 2, -1}, "", ""}, {ShapeKind::Polygon, {1, 2, 3}, "", ""},
                               {ShapeKind::Polygon, {}, "", ""}, {ShapeKind::Rectangle, {0, 0, 40000, 1}, "", ""}, {ShapeKind::None, {1, 2}, "", ""},
                               {ShapeKind::Circle, {7, 8, 9}, "kept", ""}})
            << 1 << lines({"<map name=\"m\">", "<area shape=circle coords=\"7,8,9\" href=\"kept\">", "</map>"});
        // Point j is (j, 2j). The polygon of 41 points comes first, and a result of 1 shows that
        // it is dropped whole; cut down to 40 points it would make the result 2.
        QList<int> forty, fortyOne;
        for (int j = 0; j < 40; ++j)
            forty << j << 2 * j;
        fortyOne = forty;
        fortyOne << 1 << 1;
        QString fortyText;
        for (int j = 0; j < 40; ++j)
            fortyText += (j ? "," : "") + QString::number(j) + "," + QString::number(2 * j);
        QTest::newRow("40 points fit, 41 do not")
            << QList<MapArea>({{ShapeKind::Polygon, fortyOne, "", ""}, {ShapeKind::Polygon, forty, "", ""}}) << 1
            << lines({"<map name=\"m\">", "<area shape=poly coords=\"" + fortyText + "\" nohref>", "</map>"});
    }

    void appendAreas()
    {
        QFETCH(QList<MapArea>, areas);
        QFETCH(int, taken);
        QFETCH(QString, expected);
        ShapeStore store;
        QCOMPARE(modMisc::appendAreas(store, areas), taken);
        QCOMPARE(modMisc::mapMarkup(store, "m"), expected);
        QCOMPARE(int(store.shapeCount), taken);
    }

    // After 100 rounds the store holds 300 shapes, and the next rectangle makes 301, which is
    // shapeSlots. The circle after it is refused although its kind has 100 of 101 places taken, so
    // the total limits the store as well as the count of each kind.
    void appendAreasStopsAtTheLimits()
    {
        QList<MapArea> areas;
        for (int i = 0; i < 102; ++i)
            areas << MapArea{ShapeKind::Rectangle, {i, i, i, i}, "", ""} << MapArea{ShapeKind::Circle, {i, i, i}, "", ""} << MapArea{ShapeKind::Polygon, {i, i}, "", ""};
        ShapeStore store;
        QCOMPARE(modMisc::appendAreas(store, areas), shapeSlots);
        QCOMPARE(int(store.rectCount), 101);
        QCOMPARE(int(store.circleCount), 100);
        QCOMPARE(int(store.polyCount), 100);
    }
};

// The tests need just data and text, so they run without a GUI application object.
QTEST_GUILESS_MAIN(tst_ShapeStore)
#include "tst_shapestore.moc"
