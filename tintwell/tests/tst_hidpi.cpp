#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <memory>

#include "frmabout.h"
#include "frmmain.h"
#include "testdouble.h"

// Run by xtest_hidpi.sh in a real X server at QT_SCALE_FACTOR=2: what the screen shows of the
// palette boxes, the lock and the logo is the picture made for ratio 2, pixel for pixel, and
// not the 16-pixel picture scaled up.

namespace {

// The window as the X server shows it, in device pixels.
QImage screenshot(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The part of the screenshot that shows the widget.
QImage shownPart(const QImage &shot, QWidget *widget, qreal ratio)
{
    const QPoint topLeft = widget->mapTo(widget->window(), QPoint(0, 0)) * ratio;
    return shot.copy(QRect(topLeft, widget->size() * ratio));
}

// True when every opaque pixel of the picture lies at some one place in the shown part.
bool shows(const QImage &shown, const QImage &picture)
{
    const QImage pattern = picture.convertToFormat(QImage::Format_ARGB32);
    for (int top = 0; top + pattern.height() <= shown.height(); ++top)
        for (int left = 0; left + pattern.width() <= shown.width(); ++left) {
            bool same = true;
            for (int y = 0; same && y < pattern.height(); ++y)
                for (int x = 0; same && x < pattern.width(); ++x) {
                    const QRgb want = pattern.pixel(x, y);
                    const QRgb got = shown.pixel(left + x, top + y);
                    if (qAlpha(want) == 255 && (got & 0xFFFFFF) != (want & 0xFFFFFF))
                        same = false;
                }
            if (same)
                return true;
        }
    return false;
}

// A 16-pixel picture scaled up to twice its size is made of 2 x 2 blocks of one colour each;
// a picture made for the size has features one pixel wide.
bool hasSinglePixels(const QImage &image)
{
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb corner = image.pixel(x, y);
            if (image.pixel(x + 1, y) != corner || image.pixel(x, y + 1) != corner
                || image.pixel(x + 1, y + 1) != corner)
                return true;
        }
    return false;
}

QImage scaledUp(const QString &path)
{
    const QImage small(path);
    return small.scaled(small.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

class tst_HiDpi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        toolkit::testDouble::enable();
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    }

    void boxPictures_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("red");           // where the red slider is moved
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("picture");   // without its extension
        // The window opens on black, which both palettes hold; dark red 10 is in neither.
        QTest::newRow("cube set") << "chkNetscape" << 0 << true << ":/pictures/netscape_on";
        QTest::newRow("cube clear") << "chkNetscape" << 10 << false << ":/pictures/netscape_off";
        QTest::newRow("sixteen set") << "chkWindows" << 0 << true << ":/pictures/windows_on";
        QTest::newRow("sixteen clear") << "chkWindows" << 10 << false << ":/pictures/windows_off";
        QTest::newRow("lock open") << "slideLock" << 0 << false << ":/pictures/lock_off";
        QTest::newRow("lock closed") << "slideLock" << 0 << true << ":/pictures/lock_on";
    }
    void boxPictures()
    {
        QFETCH(QString, control);
        QFETCH(int, red);
        QFETCH(bool, checked);
        QFETCH(QString, picture);
        frmMain form(QStringLiteral(TINTWELL_TEST_DATA));
        form.move(0, 0);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *slider = form.findChild<QScrollBar *>("redSlide");
        QVERIFY(slider);
        slider->setValue(red);
        auto *box = form.findChild<QAbstractButton *>(control);
        QVERIFY(box);
        if (control == "slideLock")
            box->setChecked(checked);
        QCOMPARE(box->isChecked(), checked);

        const QImage twice(picture + "@2x.png");
        QCOMPARE(twice.size(), QSize(32, 32));
        QVERIFY(hasSinglePixels(twice));
        QTRY_VERIFY(shows(shownPart(screenshot(&form), box, 2.0), twice));
        QVERIFY(!shows(shownPart(screenshot(&form), box, 2.0), scaledUp(picture + ".png")));
    }

    void logo()
    {
        frmAbout about;
        about.move(0, 0);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto *picture = about.findChild<QLabel *>("Picture1");
        QVERIFY(picture);
        const QImage twice(":/pictures/logo@2x.png");
        QCOMPARE(twice.size(), QSize(108, 104));
        // The picture box is a little lower than the logo, and shows its top part.
        const QRect visible = QRect(QPoint(0, 0), picture->size() * 2).intersected(twice.rect());
        QVERIFY(visible.height() > 90);
        QTRY_VERIFY(shows(shownPart(screenshot(&about), picture, 2.0), twice.copy(visible)));
        const QImage small = scaledUp(":/pictures/logo.png").copy(visible);
        QVERIFY(!shows(shownPart(screenshot(&about), picture, 2.0), small));
    }

    // The window manager is offered the icon at 16, 32 and 64 pixels, so at ratio 2 it takes the
    // one made for twice the size (tst_toolkit shows that such an icon does).
    void windowIcons()
    {
        frmMain form(QStringLiteral(TINTWELL_TEST_DATA));
        frmAbout about;
        for (QWidget *window : {static_cast<QWidget *>(&form), static_cast<QWidget *>(&about)})
            QCOMPARE(window->windowIcon().availableSizes(),
                     (QList<QSize>{{16, 16}, {32, 32}, {64, 64}}));
    }
};

QTEST_MAIN(tst_HiDpi)
#include "tst_hidpi.moc"
