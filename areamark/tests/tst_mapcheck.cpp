/*
 * Feeds hand-built shape stores to modMisc::checkMap, with a picture of 400 x 300, and compares
 * the list of fault texts, order included. A row of checkMap_data pairs one store with the exact
 * lines expected. The other test goes through the window: it loads a picture, draws two areas with
 * the mouse and starts the check from the menu, while replies queued in testDouble take the user's
 * part. The line picked from the problem list must end up as the selected area.
 */
#include <QTemporaryDir>
#include <QTest>

#include "areamark.h"
#include "formtest.h"
#include "mapcheck.h"
#include "storefill.h"
#include "testdouble.h"

using namespace storeFill;
using namespace toolkit;

Q_DECLARE_METATYPE(ShapeStore)

namespace {

// The alternative text of the last shape added.
void alt(ShapeStore &store, const QString &text)
{
    // The store must hold a shape already: with a count of 0 the index would be -1, which size_t
    // turns into a huge number.
    store.shapes[size_t(store.shapeCount - 1)].alt = text;
}

} // namespace

class tst_MapCheck : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;

private slots:
    void checkMap_data()
    {
        QTest::addColumn<ShapeStore>("store");
        QTest::addColumn<QStringList>("faults");

        ShapeStore clean;
        addRect(clean, 10, 10, 110, 60, "a.html");
        alt(clean, "Shop");
        // No link, so the missing alternative text is no fault here.
        addCircle(clean, 200, 100, 30, "");
        addPoly(clean, {{10, 100}, {100, 100}, {50, 190}}, "b.html");
        alt(clean, "Map");
        // Small, but with room around it.
        addRect(clean, 280, 10, 290, 20, "c.html");
        alt(clean, "Top");
        QTest::newRow("clean map") << clean << QStringList();

        ShapeStore noAlt;
        addRect(noAlt, 10, 10, 110, 60, "a.html");
        addRect(noAlt, 10, 100, 110, 160, "");
        QTest::newRow("link without alternative text")
            << noAlt << QStringList({"Area 1 (Rectangle 10,10 - 110,60): a link without alternative text (WCAG 1.1.1)."});

        ShapeStore small;
        addRect(small, 10, 10, 110, 60, "a.html");
        alt(small, "Big");
        // 10 pixels wide, and its centre at x 120 is 10 from the right edge of area 1 at x 110,
        // under the limit of 12.
        addCircle(small, 120, 30, 5, "b.html");
        alt(small, "Dot");
        QTest::newRow("small target near another")
            << small
            << QStringList({"Area 2 (Circle 120,30 radius 5): smaller than 24 x 24 pixels and less than 12 pixels "
                            "from area 1 (WCAG 2.5.8)."});

        ShapeStore twoSmall;
        addRect(twoSmall, 100, 100, 110, 110, "a.html");
        alt(twoSmall, "A");
        // The centres at x 105 and 125 are 20 apart, so circles of radius 12 around them meet,
        // though each centre is 15 from the other's edge. The third area, 80 further on, stays out
        // of it.
        addRect(twoSmall, 120, 100, 130, 110, "b.html");
        alt(twoSmall, "B");
        addRect(twoSmall, 200, 100, 210, 110, "c.html");
        alt(twoSmall, "C");
        QTest::newRow("two small targets whose circles meet")
            << twoSmall
            << QStringList({"Area 1 (Rectangle 100,100 - 110,110): smaller than 24 x 24 pixels and less than 12 "
                            "pixels from area 2 (WCAG 2.5.8).",
                            "Area 2 (Rectangle 120,100 - 130,110): smaller than 24 x 24 pixels and less than 12 "
                            "pixels from area 1 (WCAG 2.5.8)."});

        ShapeStore covered;
        addRect(covered, 0, 0, 100, 100, "");
        addRect(covered, 100, 0, 200, 100, "");
        // Neither neighbour covers it alone: x 50 to 100 lies under the first and 100 to 150 under
        // the second, so the check has to add areas up.
        addRect(covered, 50, 20, 150, 80, "");
        addCircle(covered, 300, 50, 10, "");
        QTest::newRow("covered by the areas before it")
            << covered
            << QStringList({"Area 3 (Rectangle 50,20 - 150,80): the areas before it cover it entirely, so it can "
                            "never be clicked."});

        ShapeStore outside;
        addRect(outside, -50, 10, -5, 40, "");
        // The picture's corner 400,300 is about 14.1 from this centre, more than the radius,
        // although the circle's bounding box reaches into the picture. The next circle is only
        // about 7.1 from that corner and so is not reported.
        addCircle(outside, 410, 310, 12, "");
        addCircle(outside, 405, 305, 12, "");
        addPoly(outside, {{390, 10}, {450, 10}, {420, 50}}, "");
        QTest::newRow("wholly outside the picture")
            << outside
            << QStringList({"Area 1 (Rectangle -50,10 - -5,40): wholly outside the picture.",
                            "Area 2 (Circle 410,310 radius 12): wholly outside the picture."});

        ShapeStore same;
        addRect(same, 10, 10, 110, 60, "");
        addPoly(same, {{10, 100}, {100, 100}, {50, 190}}, "");
        // Area 1 dragged from the opposite corner. It counts as the same place whatever the corner
        // order, and both faults are listed, the covering first.
        addRect(same, 110, 60, 10, 10, "");
        QTest::newRow("same shape and place")
            << same
            << QStringList({"Area 3 (Rectangle 110,60 - 10,10): the areas before it cover it entirely, so it can "
                            "never be clicked.",
                            "Area 3 (Rectangle 110,60 - 10,10): the same shape and place as area 1."});
    }

    void checkMap()
    {
        QFETCH(ShapeStore, store);
        QFETCH(QStringList, faults);
        QStringList found;
        for (const modMisc::MapFault &fault : modMisc::checkMap(store, {400, 300}))
            found << fault.text;
        QCOMPARE(found, faults);
    }

    void checkFromTheMenu()
    {
        testDouble::enable();
        const QString picture = dir.filePath("plain.png");
        formTest::savePicture(picture, {300, 200}, QColor(0x40, 0x80, 0xC0));
        Areamark form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.imagePath = picture;
        QVERIFY(form.loadPicture());
        QVERIFY(formTest::item(form, "mnuEditCheckMap")->isEnabled());
        formTest::item(form, "mnuEditCheckMap")->trigger();
        QCOMPARE(testDouble::messages(), QStringList({"No problems found."}));

        // One reply for each area drawn below, in drawing order: the first area gets no link, the
        // second b.html. They must be queued before the drags that use them up.
        testDouble::answerInput("");
        testDouble::answerInput("b.html");
        formTest::drag(formTest::picMapOf(form), {10, 10}, {100, 80});
        formTest::drag(formTest::picMapOf(form), {150, 50}, {200, 90});
        testDouble::answerChoice(0);
        formTest::item(form, "mnuEditCheckMap")->trigger();
        const QList<testDouble::Shown> choices = testDouble::shown(testDouble::Kind::ChoiceBox);
        QCOMPARE(choices.size(), 1);
        QCOMPARE(choices.at(0).text, QString("Problems of the map; choose one to select its area:"));
        // The line chosen selects its area.
        QCOMPARE(form.editor.selected(), 1);
        QCOMPARE(form.editor.tool(), Tool::Select);
    }
};

QTEST_MAIN(tst_MapCheck)
#include "tst_mapcheck.moc"
