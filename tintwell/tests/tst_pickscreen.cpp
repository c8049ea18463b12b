/*
 * Picks colors from real screen contents: a window of known pixels is shown, the overlay is opened
 * by a click on the button, and the pointer, wheel and keys are driven through xdotool. One main
 * window and one pattern window serve all tests, so init sets the average back and the tests that
 * expect no change first set a known color. Qt places windows in logical pixels while xdotool and
 * the patterns count physical ones, so positions are multiplied by the screen's ratio on the way.
 * Input arrives through the X server after a delay, which is why results are waited for.
 */
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <memory>

#include "frmmain.h"
#include "pickoverlay.h"
#include "pickpanel.h"
#include "screenpick.h"
#include "testdouble.h"

// Run by xtest_pickscreen.sh in X servers of its own (two screens; then QT_SCALE_FACTOR=2):
// windows of known colors, a real pointer and real keys through xdotool, the pick ending in
// the main window's views.

namespace {

// What the pattern window shows, in physical pixels: a grey ground, a red line one pixel wide
// at x 40, and at (120, 50) a white pixel in a black ring of 3 x 3 in a red ring of 5 x 5.
constexpr int lineX = 40;
const QPoint block(120, 50);

QImage patternImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x80, 0x80, 0x80));
    for (int y = 0; y < size.height(); ++y)
        image.setPixel(lineX, y, qRgb(255, 0, 0));
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            // The larger of the two distances numbers square rings: (2, 1) lies in ring 2 and is
            // red, (1, 1) in ring 1 and is black, and only (0, 0) is ring 0, the white centre.
            const int ring = std::max(std::abs(dx), std::abs(dy));
            image.setPixel(block + QPoint(dx, dy), ring == 0 ? qRgb(255, 255, 255) : ring == 1 ? qRgb(0, 0, 0) : qRgb(255, 0, 0));
        }
    return image;
}

// A window that shows an image pixel for pixel at any device pixel ratio.
class Pattern : public QWidget
{
public:
    // Takes its image in physical pixels and sizes the window in logical ones: at ratio 2 an image
    // of 400 x 200 fills a window of 200 x 100. create() has to come first, since windowHandle()
    // is null until the native window exists. Bypassing the window manager keeps the place and
    // size exactly as set.
    Pattern(QScreen *screen, QPoint place, const QImage &physical)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
          image(physical)
    {
        create();
        windowHandle()->setScreen(screen);
        const qreal ratio = screen->devicePixelRatio();
        // With the ratio set, drawImage maps one image pixel to one physical pixel; without it the
        // image would be drawn enlarged by the ratio and the one-pixel line would become wider.
        image.setDevicePixelRatio(ratio);
        setGeometry(QRect(screen->geometry().topLeft() + place, (QSizeF(image.size()) / ratio).toSize()));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QImage image;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), image);
    }
};

// Blocks until xdotool has ended. A failure is recorded, but the check returns only from this
// helper, so the calling test runs on.
void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute("xdotool", arguments), 0);
}

// The pointer to a physical pixel of a screen.
void pointTo(QScreen *screen, QPoint physical)
{
    // Uses the place in Qt's list as the X screen number, so both have to be in the same order.
    const int index = int(QGuiApplication::screens().indexOf(screen));
    xdotool({"mousemove", "--screen", QString::number(index), QString::number(physical.x()),
             QString::number(physical.y())});
}

// Scales only the window's logical offset within its screen; the position in the image is physical
// already. At ratio 2 a window at (500, 100) and pixel (40, 20) give (1000, 200) + (40, 20) =
// (1040, 220).
QPoint physicalOf(QWidget *window, QPoint inImage)
{
    const QScreen *screen = window->screen();
    const qreal ratio = screen->devicePixelRatio();
    return ((window->geometry().topLeft() - screen->geometry().topLeft()) * ratio) + inImage;
}

} // namespace

class tst_PickScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<frmMain> form;
    std::unique_ptr<Pattern> pattern;

    // Gives the overlay only while one of its windows is visible and active, and null otherwise,
    // so that callers can wait for it to open as well as to close. Look it up again after each
    // pick instead of keeping the pointer.
    PickOverlay *overlay() const
    {
        PickOverlay *found = form->findChild<PickOverlay *>();
        return found && found->activeWindow() && found->activeWindow()->isVisible() ? found : nullptr;
    }
    QString hexShow() const { return form->findChild<QLineEdit *>("hexShow")->text(); }

    // A real click on "Pick from Screen"; true once the overlay is on the screen.
    bool openOverlay()
    {
        auto *button = form->findChild<QPushButton *>("cmdPickScreen");
        const QPoint centre = button->mapToGlobal(button->rect().center());
        const qreal ratio = button->screen()->devicePixelRatio();
        // xdotool wants physical pixels counted from the corner of the button's own screen, hence
        // the subtraction before scaling.
        pointTo(button->screen(), ((centre - button->screen()->geometry().topLeft()) * ratio));
        xdotool({"click", "1"});
        return QTest::qWaitFor([this] { return overlay() && overlay()->activeWindow()->windowHandle()->isExposed(); });
    }

    // Ends the pick and returns when the overlay is gone, so the views can be compared right after
    // it. Any text other than the two clicks is passed on as a key name.
    void finish(const QString &how)
    {
        if (how == "click")
            xdotool({"click", "1"});
        else if (how == "right click")
            xdotool({"click", "3"});
        else
            xdotool({"key", how});
        QTRY_VERIFY(!overlay());
    }

private slots:
    void initTestCase()
    {
        toolkit::testDouble::enable();
        form = std::make_unique<frmMain>(QStringLiteral(TINTWELL_TEST_DATA));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QScreen *screen = QGuiApplication::primaryScreen();
        const qreal ratio = screen->devicePixelRatio();
        // The window covers 200 x 100 logical pixels at any ratio, while the line and the block
        // keep their physical positions inside the image.
        pattern = std::make_unique<Pattern>(screen, QPoint(500, 100), patternImage(QSize(200, 100) * ratio));
        pattern->show();
        QVERIFY(QTest::qWaitForWindowExposed(pattern.get()));
    }
    void cleanupTestCase()
    {
        pattern.reset();
        form.reset();
    }
    // The average outlives a pick, so without this a row that ends at 5 x 5 would change what the
    // next one reads.
    void init() { screenPick::saveAverage(1); }

    void pick_data()
    {
        QTest::addColumn<QPoint>("start");       // physical pixel of the pattern
        QTest::addColumn<QStringList>("steps");  // xdotool keys, or the wheel
        QTest::addColumn<QString>("finish");
        QTest::addColumn<QString>("expected");   // empty: cancelled, nothing changes
        const QPoint onLine(lineX, 20);
        QTest::newRow("a click on the one-pixel line") << onLine << QStringList() << "click" << "#FF0000";
        // From x 35 five single steps lead exactly to 40. One step more or less would give the
        // grey ground.
        QTest::newRow("five times Right onto the line, Return")
            << QPoint(lineX - 5, 20) << QStringList{"Right", "Right", "Right", "Right", "Right"} << "Return" << "#FF0000";
        QTest::newRow("Shift+Left moves ten, Space") << QPoint(lineX + 10, 20) << QStringList{"shift+Left"} << "space" << "#FF0000";
        // The four steps go round a square and end where they began, so each of the arrow keys has
        // to move by exactly one pixel.
        QTest::newRow("Right then Left again") << onLine << QStringList{"Right", "Up", "Left", "Down"} << "Return" << "#FF0000";
        QTest::newRow("one pixel beside the line") << QPoint(lineX + 1, 20) << QStringList() << "click" << "#808080";
        QTest::newRow("Escape cancels") << onLine << QStringList() << "Escape" << "";
        QTest::newRow("a right click cancels") << onLine << QStringList() << "right click" << "";
        // One white and eight black pixels: 255 / 9 = 28.3, which is 1C in each channel.
        QTest::newRow("3 averages 3 x 3") << block << QStringList{"3"} << "Return" << "#1C1C1C";
        // Of 25 pixels 16 are red, 8 black and 1 white. Red is 17 * 255 / 25 = 173.4, or AD; green
        // and blue are 255 / 25 = 10.2, or 0A.
        QTest::newRow("5 averages 5 x 5") << block << QStringList{"5"} << "click" << "#AD0A0A";
        QTest::newRow("1 goes back to the pixel") << block << QStringList{"5", "1"} << "click" << "#FFFFFF";
        QTest::newRow("the wheel up twice: 5 x 5") << block << QStringList{"wheel up", "wheel up"} << "click" << "#AD0A0A";
        QTest::newRow("the wheel down from 5 x 5: 3 x 3") << block << QStringList{"5", "wheel down"} << "click" << "#1C1C1C";
    }
    void pick()
    {
        QFETCH(QPoint, start);
        QFETCH(QStringList, steps);
        QFETCH(QString, finish);
        QFETCH(QString, expected);
        form->pickPanel_ColorChosen(toolkit::colorNumber(1, 2, 3));
        QVERIFY(openOverlay());
        pointTo(pattern->screen(), physicalOf(pattern.get(), start));
        for (const QString &step : steps) {
            // X reports the wheel as button 4 for up and button 5 for down.
            if (step.startsWith("wheel"))
                xdotool({"click", step == "wheel up" ? "4" : "5"});
            else
                xdotool({"key", step});
        }
        // Written with this-> because the fetched text of the same name hides the member function.
        this->finish(finish);
        QCOMPARE(hexShow(), QStringLiteral("=\"%1\"").arg(expected.isEmpty() ? "#010203" : expected));
    }

    // The average chosen last time is where the next pick starts.
    void averageKept()
    {
        QVERIFY(openOverlay());
        xdotool({"key", "5"});
        // Even a cancelled pick keeps the average chosen in it; the next overlay then opens at 5 x
        // 5 without a key.
        finish("Escape");
        QCOMPARE(screenPick::savedAverage(), 5);
        QVERIFY(openOverlay());
        pointTo(pattern->screen(), physicalOf(pattern.get(), block));
        finish("click");
        QCOMPARE(hexShow(), "=\"#AD0A0A\"");
    }

    // The magnifier shows the pixel under the pointer framed in its middle, and its color.
    void magnifier()
    {
        QVERIFY(openOverlay());
        pointTo(pattern->screen(), physicalOf(pattern.get(), QPoint(lineX, 20)));
        QTRY_COMPARE(overlay()->colorUnderAim(), toolkit::colorNumber(255, 0, 0));
        const QRect box = overlay()->magnifierRect();
        QWidget *window = overlay()->activeWindow();
        const qreal ratio = window->screen()->devicePixelRatio();
        QImage shown;
        // The comma expression takes a new picture of the screen at each try, since the magnifier
        // may not have been painted yet. Inside a frame of 1 there are 15 cells of 8 logical
        // pixels; cell 7 is the middle one, and 1 + 7 * 8 + 4 = 61 is its centre.
        QTRY_VERIFY((shown = window->screen()->grabWindow(window->winId()).toImage(),
                     shown.pixelColor((box.topLeft() + QPoint(1 + 7 * 8 + 4, 1 + 7 * 8 + 4)) * ratio) == QColor(255, 0, 0)));
        // The neighbours of the middle pixel are the grey ground; the swatch in the band is red.
        QCOMPARE(shown.pixelColor((box.topLeft() + QPoint(1 + 8 * 8 + 4, 1 + 7 * 8 + 4)) * ratio), QColor(0x80, 0x80, 0x80));
        // The band begins below the 15 rows of cells, at 1 + 15 * 8 = 121; 13 further down and 13
        // from the left is inside its swatch.
        QCOMPARE(shown.pixelColor((box.topLeft() + QPoint(13, 1 + 15 * 8 + 13)) * ratio), QColor(255, 0, 0));
        // It follows the pointer.
        pointTo(pattern->screen(), physicalOf(pattern.get(), QPoint(lineX, 20)) + QPoint(30, 0) * ratio);
        // The pointer moved by 30 logical pixels, so the box has to move by 30 in its own logical
        // coordinates at any ratio.
        QTRY_COMPARE(overlay()->magnifierRect(), box.translated(30, 0));
        finish("Escape");
    }

    void edges_data()
    {
        QTest::addColumn<bool>("farCorner");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QString>("expected");
        // At the far corner only 2 x 2 of the 3 x 3 pixels lie on the screen: one blue, three green.
        QTest::newRow("top left corner") << false << "1" << "#0000FF";
        // Green is 3 * 255 / 4 = 191.25, or BF, and blue 255 / 4 = 63.75, or 40. Counting the
        // pixels beyond the edge as black would give a darker color.
        QTest::newRow("bottom right corner, 3 x 3 cut by the edges") << true << "3" << "#00BF40";
    }
    void edges()
    {
        QFETCH(bool, farCorner);
        QFETCH(QString, average);
        QFETCH(QString, expected);
        QScreen *screen = QGuiApplication::primaryScreen();
        const qreal ratio = screen->devicePixelRatio();
        const QSize physical = screen->geometry().size() * ratio;
        QImage corner(QSize(20, 20) * ratio, QImage::Format_RGB32);
        corner.fill(QColor(0, 255, 0));
        corner.setPixel(farCorner ? corner.width() - 1 : 0, farCorner ? corner.height() - 1 : 0, qRgb(0, 0, 255));
        const QPoint place = farCorner ? QPoint(screen->geometry().size().width() - 20, screen->geometry().size().height() - 20) : QPoint(0, 0);
        // A local window, so it is taken off the screen even when a failed check leaves the test
        // early.
        Pattern edge(screen, place, corner);
        edge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edge));
        QVERIFY(openOverlay());
        const QPoint target = farCorner ? QPoint(physical.width() - 1, physical.height() - 1) : QPoint(0, 0);
        pointTo(screen, target);
        xdotool({"key", average});
        // The key has to have arrived before the pick goes on, or the old size would still be in
        // use.
        QTRY_COMPARE(overlay()->averageSize(), average.toInt());
        // Pushing on past the edge keeps the pointer on the screen's last pixel.
        xdotool({"key", farCorner ? "Right" : "Left"});
        QTRY_VERIFY(overlay()->colorUnderAim().has_value());
        // At a corner the magnifier has no room on one side of the pointer and still has to lie
        // wholly on the screen.
        QVERIFY(QRect(QPoint(0, 0), screen->geometry().size()).contains(overlay()->magnifierRect()));
        finish("Return");
        QCOMPARE(hexShow(), QStringLiteral("=\"%1\"").arg(expected));
    }

    void secondScreen()
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (screens.size() < 2)
            QSKIP("one screen only");
        QScreen *second = screens.at(1);
        const qreal ratio = second->devicePixelRatio();
        QImage green(QSize(30, 30) * ratio, QImage::Format_RGB32);
        green.fill(QColor(0x12, 0x34, 0x56));
        // A single pixel in a color of its own: finding it proves that the position is exact on
        // the second screen too.
        green.setPixel(5, 5, qRgb(0xAB, 0xCD, 0xEF));
        Pattern other(second, QPoint(100, 100), green);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QVERIFY(openOverlay());
        pointTo(second, physicalOf(&other, QPoint(5, 5)));
        // The overlay has to have followed the pointer to the other screen before the click, or
        // the click could pick from the first.
        QTRY_COMPARE(overlay()->activeWindow()->screen(), second);
        finish("click");
        QCOMPARE(hexShow(), "=\"#ABCDEF\"");
    }

    // Each pick goes first among the last picks, kept for the next run.
    void lastPicks()
    {
        auto *panel = form->findChild<PickPanel *>();
        QVERIFY(openOverlay());
        pointTo(pattern->screen(), physicalOf(pattern.get(), QPoint(lineX, 20)));
        finish("click");
        QCOMPARE(panel->recentPicks().value(0), toolkit::colorNumber(255, 0, 0));
        // The saved list has to match the panel's at once, not only when the program ends.
        QCOMPARE(screenPick::savedPicks(), panel->recentPicks());
    }
};

QTEST_MAIN(tst_PickScreen)
#include "tst_pickscreen.moc"
