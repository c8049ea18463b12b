#include <QMap>
#include <QPoint>
#include <QSize>
#include <QTest>

#include "mapmarkup.h"
#include "modmisc.h"
#include "shapestore.h"

namespace {

struct Point
{
    int x;
    int y;
};

void addRect(ShapeStore &store, int x1, int y1, int x2, int y2, const QString &link)
{
    store.rects[size_t(store.rectCount++)] = RectShape{qint16(x1), qint16(y1), qint16(x2), qint16(y2), true};
    store.shapes[size_t(store.shapeCount++)] = ShapeEntry{ShapeKind::Rectangle, link, QString()};
}

void addCircle(ShapeStore &store, int x, int y, int r, const QString &link)
{
    store.circles[size_t(store.circleCount++)] = CircleShape{qint16(x), qint16(y), qint16(r), true};
    store.shapes[size_t(store.shapeCount++)] = ShapeEntry{ShapeKind::Circle, link, QString()};
}

// The point after the placed ones holds a rubber-band position, as a finished polygon does.
void addPoly(ShapeStore &store, std::initializer_list<Point> points, const QString &link, bool finished = true)
{
    PolyShape &poly = store.polys[size_t(store.polyCount)];
    size_t j = 0;
    for (const Point &p : points)
        poly[j++] = PolyPoint{qint16(p.x), qint16(p.y), true};
    poly[j] = PolyPoint{777, 888, false};
    if (!finished) {
        store.polyOpen = true;
        store.pointIndex = qint16(j - 1);
        return;
    }
    ++store.polyCount;
    store.shapes[size_t(store.shapeCount++)] = ShapeEntry{ShapeKind::Polygon, link, QString()};
}

QString lines(const QStringList &list)
{
    return list.join(QStringLiteral("\r\n"));
}

// Two shapes of each kind, interleaved, and a polygon in progress after them.
ShapeStore mixedStore()
{
    ShapeStore store;
    addRect(store, 1, 2, 3, 4, "r0");
    addPoly(store, {{10, 10}, {20, 10}, {15, 20}}, "p0");
    addCircle(store, 50, 50, 5, "c0");
    addRect(store, 5, 6, 7, 8, "");
    addCircle(store, 60, 60, 6, "");
    store.shapes[4].alt = "c1 alt";
    addPoly(store, {{30, 30}, {40, 40}}, "p1");
    addPoly(store, {{70, 70}, {80, 70}}, "", false);
    return store;
}

} // namespace

Q_DECLARE_METATYPE(ShapeStore)
Q_DECLARE_METATYPE(QList<MapArea>)

class tst_ModMisc : public QObject
{
    Q_OBJECT
private slots:
    void maxDistance_data()
    {
        QTest::addColumn<int>("x1");
        QTest::addColumn<int>("y1");
        QTest::addColumn<int>("x2");
        QTest::addColumn<int>("y2");
        QTest::addColumn<int>("expected");
        QTest::newRow("30 right and 10 down gives 30") << 100 << 100 << 130 << 110 << 30;
        QTest::newRow("5 right and 40 up gives 40") << 100 << 100 << 105 << 60 << 40;
        QTest::newRow("same point gives 0") << 7 << 7 << 7 << 7 << 0;
        QTest::newRow("past the 16-bit range stops at 32767") << -32768 << 0 << 32767 << 0 << 32767;
    }
    void maxDistance()
    {
        QFETCH(int, x1);
        QFETCH(int, y1);
        QFETCH(int, x2);
        QFETCH(int, y2);
        QFETCH(int, expected);
        QCOMPARE(int(modMisc::maxDistance(qint16(x1), qint16(y1), qint16(x2), qint16(y2))), expected);
    }

    void isNear_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("expected");
        QTest::newRow("4 away on both axes is near") << 4 << 4 << true;
        QTest::newRow("4 away up and left is near") << -4 << -4 << true;
        QTest::newRow("5 away on x is not") << 5 << 0 << false;
        QTest::newRow("5 away on y is not") << 0 << -5 << false;
    }
    void isNear()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(bool, expected);
        QCOMPARE(modMisc::isNear(4, qint16(50 + dx), qint16(60 + dy), 50, 60), expected);
    }

    void toCoordinate_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact half goes to the even neighbour below") << 12.5 << 12;
        QTest::newRow("exact half goes to the even neighbour above") << 13.5 << 14;
        QTest::newRow("negative half") << -2.5 << -2;
        QTest::newRow("nearest") << 7.6 << 8;
        QTest::newRow("beyond 16 bits is held") << 40000.0 << 32767;
    }
    void toCoordinate()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(int(modMisc::toCoordinate(value)), expected);
    }

    void namesPicture_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("expected");
        QTest::newRow("jpg") << "/home/me/pic.jpg" << true;
        QTest::newRow("upper-case JPG") << "/home/me/PIC.JPG" << true;
        QTest::newRow("mixed-case gif") << "pic.GiF" << true;
        QTest::newRow("blanks belong to the path") << "/home/me/my pic.gif" << true;
        QTest::newRow("bmp is ignored") << "/home/me/pic.bmp" << false;
        QTest::newRow("quoted path is ignored") << "\"/home/me/pic.jpg\"" << false;
        QTest::newRow("jpeg is ignored") << "pic.jpeg" << false;
        QTest::newRow("empty") << "" << false;
    }
    void namesPicture()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, expected);
        QCOMPARE(modMisc::namesPicture(commandLine), expected);
    }

    void outerWindowSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QSize>("expected");
        // 200 px: 5292 himetric / 1.45 = 3649.7 twips = 243 px; 150 px: 3969 twips = 265 px.
        QTest::newRow("96 dpi") << QSize(200, 150) << 96.0 << QSize(243, 265);
        QTest::newRow("twice the dpi, same pixels") << QSize(200, 150) << 192.0 << QSize(243, 265);
        QTest::newRow("large picture") << QSize(4000, 3000) << 96.0 << QSize(4866, 5292);
    }
    void outerWindowSize()
    {
        QFETCH(QSize, picture);
        QFETCH(double, dpi);
        QFETCH(QSize, expected);
        QCOMPARE(modMisc::outerWindowSize(picture, dpi), expected);
    }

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

        ShapeStore dot;
        addCircle(dot, 30, 40, 0, "");
        QTest::newRow("circle from a click")
            << dot << "imapa" << lines({"<map name=\"imapa\">", "<area shape=circle coords=\"30,40,0\" nohref>", "</map>"});

        ShapeStore onePoint;
        addPoly(onePoint, {{7, 9}}, "");
        QTest::newRow("one-point polygon")
            << onePoint << "imapa" << lines({"<map name=\"imapa\">", "<area shape=poly coords=\"7,9\" nohref>", "</map>"});

        ShapeStore open;
        addRect(open, 1, 2, 3, 4, "");
        addPoly(open, {{5, 5}, {60, 5}}, "", false);
        QTest::newRow("open polygon is not in the map")
            << open << "imapa" << lines({"<map name=\"imapa\">", "<area shape=rect coords=\"1,2,3,4\" nohref>", "</map>"});

        ShapeStore blank;
        addCircle(blank, 1, 1, 1, " ");
        addCircle(blank, 2, 2, 2, "a b&c=\"d\"");
        addCircle(blank, 3, 3, 3, "x.html?a=1&amp;b=2");
        QTest::newRow("links as typed but for quotes, a blank is a link")
            << blank << "imapb"
            << lines({"<map name=\"imapb\">", "<area shape=circle coords=\"1,1,1\" href=\" \">",
                      "<area shape=circle coords=\"2,2,2\" href=\"a b&c=&quot;d&quot;\">",
                      "<area shape=circle coords=\"3,3,3\" href=\"x.html?a=1&amp;b=2\">", "</map>"});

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

    void mapMarkupFullList()
    {
        ShapeStore store;
        for (int i = 0; i < 101; ++i)
            addRect(store, i, i, i + 1, i + 1, "");
        for (int i = 0; i < 100; ++i)
            addCircle(store, i, i, 3, "c");
        for (int i = 0; i < 100; ++i)
            addPoly(store, {{i, 0}, {0, i}}, "");
        QCOMPARE(int(store.shapeCount), shapeSlots);

        const QStringList result = modMisc::mapMarkup(store, "imapa").split("\r\n");
        QCOMPARE(result.size(), 1 + shapeSlots);
        QCOMPARE(result.at(101), QString("<area shape=rect coords=\"100,100,101,101\" nohref>"));
        QCOMPARE(result.at(201), QString("<area shape=circle coords=\"99,99,3\" href=\"c\">"));
        // No empty entry is left to end the map: the end tag shares the last area's line.
        QCOMPARE(result.last(), QString("<area shape=poly coords=\"99,0,0,99\" nohref></map>"));
    }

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
        const Shape taken = modMisc::shapeAt(store, index);
        modMisc::removeShape(store, index);
        QStringList expected = {"<map name=\"m\">"};
        for (const QString &name : areasLeft)
            expected << areaOf[name];
        expected << "</map>";
        QCOMPARE(modMisc::mapMarkup(store, "m"), lines(expected));
        QCOMPARE(int(store.shapeCount), 5);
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
        const ShapeStore before = store;
        Shape shape = modMisc::shapeAt(store, 0);
        QVERIFY(!modMisc::insertShape(store, 0, shape));
        QVERIFY(store == before);
    }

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
        const ShapeKind kind = coords.size() == 4 ? ShapeKind::Rectangle : coords.size() == 3 ? ShapeKind::Circle : ShapeKind::Polygon;
        ShapeStore store;
        QCOMPARE(modMisc::appendAreas(store, {{kind, coords, "", ""}}), 1);
        const Shape before = modMisc::shapeAt(store, 0);
        modMisc::replaceShape(store, 0, modMisc::withHandleAt(before, handle, to));
        QCOMPARE(modMisc::mapMarkup(store, "m").split("\r\n").at(1), "<area shape=" + area + " nohref>");
    }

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
        QTest::newRow("wrong counts and ranges are left out")
            << QList<MapArea>({{ShapeKind::Rectangle, {1, 2, 3}, "", ""}, {ShapeKind::Circle, {1, 2, -1}, "", ""}, {ShapeKind::Polygon, {1, 2, 3}, "", ""},
                               {ShapeKind::Polygon, {}, "", ""}, {ShapeKind::Rectangle, {0, 0, 40000, 1}, "", ""}, {ShapeKind::None, {1, 2}, "", ""},
                               {ShapeKind::Circle, {7, 8, 9}, "kept", ""}})
            << 1 << lines({"<map name=\"m\">", "<area shape=circle coords=\"7,8,9\" href=\"kept\">", "</map>"});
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

    void mapMarkupFortyPoints()
    {
        // A polygon may place 40 points; all of them are written.
        ShapeStore store;
        PolyShape &poly = store.polys[0];
        for (int j = 0; j < pointSlots - 1; ++j)
            poly[size_t(j)] = PolyPoint{qint16(j), qint16(2 * j), true};
        ++store.polyCount;
        store.shapes[0] = ShapeEntry{ShapeKind::Polygon, "", ""};
        store.shapeCount = 1;
        const QString area = modMisc::mapMarkup(store, "m").split("\r\n").at(1);
        QCOMPARE(area.count(','), 2 * 40 - 1);
        QVERIFY(area.endsWith("39,78\" nohref>"));
    }
};

QTEST_GUILESS_MAIN(tst_ModMisc)
#include "tst_modmisc.moc"
