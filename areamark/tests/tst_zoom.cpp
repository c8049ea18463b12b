/*
 * Checks that zooming changes the view and not the map: the same user steps must give the same map
 * text at each zoom tried, and the picture must stay fitted, or stay under the pointer, where that
 * is promised. The tests drive a real form, with its input boxes answered by a test double, and
 * reach the picture inside its scroll area. Steps are written in picture pixels and turned into
 * screen points for the zoom in use. The pictures are written to a temporary directory once and
 * shared by the tests.
 */
#include <QImageReader>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include "areamark.h"
#include "formtest.h"
#include "picturebox.h"
#include "testdouble.h"

using namespace toolkit;
using namespace formTest;

namespace {

// The steps a user takes, in picture pixels: draw two shapes, select one, drag a handle, nudge.
struct Step
{
    // Decides which of the other fields are read: item for Tool and Link, from and to for Drag,
    // from alone for Click, key and modifiers for Key.
    enum Kind { Tool, Drag, Click, Key, Link } kind;
    QPoint from;
    QPoint to;
    const char *item = nullptr;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = {};
};

// A link stands before the shape it belongs to, as the answer must be ready when the shape is
// finished. Later steps build on earlier ones: (120,90) is the lower right corner of the rectangle
// drawn first, and (230,150) lies on the circle's edge, 30 right of its centre. Change such points
// together.
QList<Step> editingSteps()
{
    return {
        {Step::Tool, {}, {}, "mnuEditRect"},
        {Step::Link, {}, {}, "r.html"},
        {Step::Drag, {40, 30}, {120, 90}},
        {Step::Tool, {}, {}, "mnuEditCircle"},
        {Step::Link, {}, {}, ""},
        {Step::Drag, {200, 150}, {230, 160}},
        {Step::Tool, {}, {}, "mnuEditPoly"},
        {Step::Link, {}, {}, "#p"},
        {Step::Click, {60, 200}, {}},
        {Step::Click, {140, 200}, {}},
        {Step::Click, {100, 260}, {}},
        {Step::Click, {60, 200}, {}},
        {Step::Tool, {}, {}, "mnuEditSelect"},
        {Step::Click, {80, 60}, {}},
        {Step::Drag, {120, 90}, {150, 110}},
        {Step::Key, {}, {}, nullptr, Qt::Key_Right},
        {Step::Key, {}, {}, nullptr, Qt::Key_Down, Qt::ShiftModifier},
        {Step::Click, {200, 150}, {}},
        {Step::Drag, {230, 150}, {250, 140}},
        {Step::Key, {}, {}, nullptr, Qt::Key_Left},
    };
}

// Rounds up to the first screen pixel that belongs to the picture pixel: at zoom 1.5, pixel 5
// starts at 7.5 and gives 8, while 7 would still show pixel 4. The small subtraction keeps a
// product that is a hair above a whole number from going one too far.
int screenAt(int picture, double zoom)
{
    return int(std::ceil(picture * zoom - 1e-9));
}

QPoint onScreen(const QPoint &picture, double zoom)
{
    return QPoint(screenAt(picture.x(), zoom), screenAt(picture.y(), zoom));
}

// The picture pixel a press at the screen point takes.
QPoint underPointer(const QPoint &screen, double zoom)
{
    // Rounds down, as a picture pixel covers everything up to the next one. The small addition
    // saves a quotient that falls a hair short of a whole number.
    return QPoint(int(std::floor(screen.x() / zoom + 1e-9)), int(std::floor(screen.y() / zoom + 1e-9)));
}

void runSteps(Areamark &form, const QList<Step> &steps, double zoom)
{
    QWidget *area = picMapOf(form);
    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Tool:
            item(form, step.item)->trigger();
            break;
        case Step::Link:
            testDouble::answerInput(step.item);
            break;
        case Step::Drag:
            drag(area, onScreen(step.from, zoom), onScreen(step.to, zoom));
            break;
        case Step::Click:
            click(area, onScreen(step.from, zoom));
            break;
        case Step::Key:
            QTest::keyClick(area, step.key, step.modifiers);
            break;
        }
    }
}

// The same steps as a press at the zoom takes them: what the pointer can reach at that zoom.
QList<Step> asTaken(QList<Step> steps, double zoom)
{
    // Below 100% some pixels cannot be hit: at 0.5, pixel 5 goes to screen 3, which is picture
    // pixel 6. Steps without points hold (0,0), which stays as it is.
    for (Step &step : steps) {
        step.from = underPointer(onScreen(step.from, zoom), zoom);
        step.to = underPointer(onScreen(step.to, zoom), zoom);
    }
    return steps;
}

QPointF pictureUnder(Areamark &form, const QPointF &viewPoint)
{
    QWidget *area = picMapOf(form);
    // The picture area's position within the viewport turns negative as the view scrolls, so
    // subtracting it adds the scrolled distance. Scrolled by 800 at 100%, view x 150 is picture x
    // 950.
    return (viewPoint - QPointF(area->pos())) / form.zoom();
}

} // namespace

class tst_Zoom : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString small, large, tiny;

    void open(Areamark &form, const QString &picture)
    {
        // The window is shown and active before the picture is loaded, since shortcuts sent later
        // need an active window.
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.imagePath = picture;
        QVERIFY(form.loadPicture());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        small = dir.filePath("small.png");
        tiny = dir.filePath("tiny.png");
        savePicture(tiny, {40, 30}, QColor(0x40, 0x80, 0xC0));
        large = dir.filePath("large.png");
        savePicture(small, {400, 300}, QColor(0x40, 0x80, 0xC0));
        savePicture(large, {3000, 2400}, QColor(0x40, 0x80, 0xC0));
    }

    void init()
    {
        testDouble::enable();
        askAltText(false);
    }

    void sameMapAtEveryZoom_data()
    {
        QTest::addColumn<QString>("zoomItem");
        QTest::addColumn<int>("zoomIns");
        QTest::newRow("50%") << "mnuViewZoomOut" << 1;
        QTest::newRow("100%") << "" << 0;
        QTest::newRow("200%") << "mnuViewZoomIn" << 1;
        QTest::newRow("800%") << "mnuViewZoomIn" << 3;
        QTest::newRow("fit") << "mnuViewFit" << 1;
    }

    void sameMapAtEveryZoom()
    {
        QFETCH(QString, zoomItem);
        QFETCH(int, zoomIns);
        Areamark form;
        open(form, small);
        // In the 100% row the count is 0, so its empty item name is never looked up.
        for (int i = 0; i < zoomIns; ++i)
            item(form, qPrintable(zoomItem))->trigger();
        const double zoom = form.zoom();
        // At a fit of exactly 1 this row would merely repeat the 100% row.
        if (zoomItem == "mnuViewFit")
            QVERIFY(zoom != 1);
        runSteps(form, editingSteps(), zoom);
        const QString zoomed = form.mapMarkup();

        Areamark actual;
        open(actual, small);
        QCOMPARE(actual.zoom(), 1.0);
        // The second form works at 100% with the points the first could really reach, so rounding
        // at the zoom makes no difference between the maps.
        runSteps(actual, asTaken(editingSteps(), zoom), 1);
        QCOMPARE(zoomed, actual.mapMarkup());
        QVERIFY(zoomed.count("<area") == 3);
        QVERIFY(zoomed.contains("href=\"#p\""));
        // Three links asked for on each of the two forms.
        QVERIFY(testDouble::shown(testDouble::Kind::InputBox).size() == 6);
    }

    void zoomSteps_data()
    {
        QTest::addColumn<QList<QKeySequence>>("keys");
        QTest::addColumn<QStringList>("titles");
        const QKeySequence in(Qt::CTRL | Qt::Key_Equal), plus(Qt::CTRL | Qt::Key_Plus);
        const QKeySequence out(Qt::CTRL | Qt::Key_Minus), actual(Qt::CTRL | Qt::Key_0);
        QTest::newRow("in to 800%") << QList<QKeySequence>{in, plus, in, in, actual}
                                    << QStringList{"Areamark - 200%", "Areamark - 400%", "Areamark - 800%",
                                                   "Areamark - 800%", "Areamark"};
        QTest::newRow("out to 12.5%") << QList<QKeySequence>{out, out, out, out}
                                      << QStringList{"Areamark - 50%", "Areamark - 25%", "Areamark - 12.5%",
                                                     "Areamark - 12.5%"};
    }

    void zoomSteps()
    {
        QFETCH(QList<QKeySequence>, keys);
        QFETCH(QStringList, titles);
        Areamark form;
        // So small that its fit lies beyond 800%.
        open(form, tiny);
        // The room is far more than the 320 x 240 that the 40 x 30 picture needs at 800%. The fit
        // therefore does not come up as a stop between the steps, and the titles simply double or
        // halve.
        form.resize(600, 500);
        QCOMPARE(form.windowTitle(), QString("Areamark"));
        for (int i = 0; i < keys.size(); ++i) {
            QTest::keySequence(&form, keys.at(i));
            QCOMPARE(form.windowTitle(), titles.at(i));
        }
    }

    void largePictureOpensFitted()
    {
        Areamark form;
        open(form, large);
        const QRect room = form.screen()->availableGeometry();
        QVERIFY(form.zoom() < 1);
        QVERIFY(picMapOf(form)->width() <= room.width());
        QVERIFY(picMapOf(form)->height() <= room.height());
        QVERIFY(form.windowTitle().startsWith("Areamark - "));
        // Zooming out from a closer look comes back to the fit.
        const double fit = form.zoom();
        // The fit serves as a step of its own on the way out; with fixed steps alone, zooming in
        // and out again would end beside it.
        item(form, "mnuViewZoomIn")->trigger();
        item(form, "mnuViewZoomOut")->trigger();
        QCOMPARE(form.zoom(), fit);
    }

    // Fitted, the picture stays whole when the list of areas takes room beside it, and grows
    // back when the list goes.
    void fitFollowsTheAreaList()
    {
        Areamark form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        open(form, large);
        item(form, "mnuViewFit")->trigger();
        auto *scroll = form.findChild<QScrollArea *>("picMapScroll");
        // Fitted means that the picture is whole in both directions and fills at least one of
        // them, give or take a pixel for rounding. maximumViewportSize() is the room without
        // scroll bars, so a bar that happens to show does not change the measure.
        auto fits = [&] {
            const QSize room = scroll->maximumViewportSize();
            return picMapOf(form)->width() <= room.width() && picMapOf(form)->height() <= room.height()
                   && (picMapOf(form)->width() >= room.width() - 1 || picMapOf(form)->height() >= room.height() - 1);
        };
        QVERIFY(fits());
        const double alone = form.zoom();
        item(form, "mnuViewAreas")->trigger();
        // The dock and the new fit may arrive only with later events, so these checks are repeated
        // until they hold or time runs out.
        QTRY_VERIFY(form.findChild<QWidget *>("dockAreas")->isVisible());
        QTRY_VERIFY(fits());
        QVERIFY(form.zoom() < alone);
        item(form, "mnuViewAreas")->trigger();
        QTRY_COMPARE(form.zoom(), alone);
        QVERIFY(fits());
    }

    void photoOfToday()
    {
        // 8000 x 6000 pixels are more than Qt reads by default.
        const QString photo = dir.filePath("photo.jpg");
        {
            // At 4 bytes a pixel the picture takes 8000 x 6000 x 4 = 192 million bytes, above a
            // limit of 128 MB. The limit holds for the whole process, so it is raised while the
            // file is made and set back before the form loads it.
            QImageReader::setAllocationLimit(1024);
            QImage image(8000, 6000, QImage::Format_RGB32);
            image.fill(QColor(0x40, 0x80, 0xC0));
            QVERIFY(image.save(photo, "JPEG", 50));
            QImageReader::setAllocationLimit(128);
        }
        Areamark form;
        open(form, photo);
        QVERIFY(testDouble::messages().isEmpty());
        QVERIFY(form.zoom() < 1);
        QCOMPARE(static_cast<PictureBox *>(picMapOf(form))->picture().size(), QSize(8000, 6000));
    }

    void zoomKeepsPixelUnderPointer_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<int>("turn");
        QTest::newRow("in at 100%") << 1.0 << QPoint(150, 120) << 120;
        QTest::newRow("in at 400%") << 4.0 << QPoint(300, 200) << 120;
        QTest::newRow("out at 800%") << 8.0 << QPoint(90, 310) << -120;
        QTest::newRow("out at 100%") << 1.0 << QPoint(250, 100) << -120;
    }

    void zoomKeepsPixelUnderPointer()
    {
        QFETCH(double, from);
        QFETCH(QPoint, pointer);
        QFETCH(int, turn);
        Areamark form;
        open(form, large);
        auto *scroll = form.findChild<QScrollArea *>("picMapScroll");
        form.zoomAbout(from, QPointF(scroll->viewport()->width() / 2.0, scroll->viewport()->height() / 2.0));
        QCOMPARE(form.zoom(), from);
        // Well inside the picture, so that no scroll bar stops at its end.
        scroll->horizontalScrollBar()->setValue(int(800 * from));
        scroll->verticalScrollBar()->setValue(int(700 * from));
        const QPointF before = pictureUnder(form, pointer);
        QWidget *area = picMapOf(form);
        const QPointF local = area->mapFrom(scroll->viewport(), QPointF(pointer));
        // A turn of 120 is one notch of a common wheel. The event goes to the picture area, so the
        // position is given in its coordinates, not the viewport's.
        QWheelEvent wheel(local, area->mapToGlobal(local), QPoint(), QPoint(0, turn), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &wheel);
        QVERIFY(turn > 0 ? form.zoom() > from : form.zoom() < from);
        const QPointF after = pictureUnder(form, pointer);
        // One screen pixel is the tolerance, measured in picture pixels at the new zoom: at 800%
        // that is 0.125.
        QVERIFY2(std::abs(after.x() - before.x()) <= 1 / form.zoom() && std::abs(after.y() - before.y()) <= 1 / form.zoom(),
                 qPrintable(QString("%1,%2 became %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
    }

    void spaceDragScrolls()
    {
        Areamark form;
        open(form, large);
        item(form, "mnuViewActualSize")->trigger();
        item(form, "mnuEditSelect")->trigger();
        auto *scroll = form.findChild<QScrollArea *>("picMapScroll");
        scroll->horizontalScrollBar()->setValue(500);
        scroll->verticalScrollBar()->setValue(400);
        QWidget *area = picMapOf(form);
        const QString map = form.mapMarkup();
        QTest::keyPress(area, Qt::Key_Space);
        const QPoint from = area->mapFrom(scroll->viewport(), QPoint(200, 150));
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        // The pointer goes 60 to the left and 40 up on the screen, while the picture moves under it.
        const QPoint to = area->mapToGlobal(from) + QPoint(-60, -40);
        // The point is worked out afresh from the global one for the move and again for the
        // release, because the area itself shifts as it scrolls.
        move(area, area->mapFromGlobal(to), Qt::LeftButton);
        QTest::mouseRelease(area, Qt::LeftButton, {}, area->mapFromGlobal(to));
        QTest::keyRelease(area, Qt::Key_Space);
        // The picture follows the pointer, so moving 60 left and 40 up adds 60 and 40 to the
        // scroll bars: 500 becomes 560 and 400 becomes 440.
        QCOMPARE(scroll->horizontalScrollBar()->value(), 560);
        QCOMPARE(scroll->verticalScrollBar()->value(), 440);
        QCOMPARE(form.mapMarkup(), map);
    }
};

QTEST_MAIN(tst_Zoom)
#include "tst_zoom.moc"
