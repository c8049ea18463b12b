/*
 * Checks the screen-picking helpers on plain data, with no display: averaging a square of pixels,
 * stepping the size of that square, placing the magnifier, turning fractions into a color and
 * keeping the recent picks. In most tests a _data method fills a table and the method of the same
 * name runs once per row. The last two tests go through one settings file, which initTestCase
 * moves to a temporary directory before they run.
 */
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "screenpick.h"
#include "toolkit.h"

using namespace screenPick;

namespace {

// A 5 x 5 picture whose pixel (x, y) has red 10 x x + y, green 0 and blue 255 - red.
QImage ramp()
{
    // Since y stays below 10, no two pixels share a value, and swapping x and y shows: (3, 1) is
    // 31 but (1, 3) is 13.
    QImage image(5, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgb(10 * x + y, 0, 255 - 10 * x - y));
    return image;
}

} // namespace

class tst_ScreenPick : public QObject
{
    Q_OBJECT
    QTemporaryDir settings;

private slots:
    void initTestCase()
    {
        // A failure in initTestCase keeps the test functions from running, so none goes on without
        // a directory of its own.
        QVERIFY(settings.isValid());
        // This has to come before the first QSettings is made; otherwise, on Linux, the tests
        // would read and overwrite the settings of whoever runs them.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    }

    void average_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("expected");   // -1: none
        QImage halves(2, 1, QImage::Format_RGB32);
        halves.setPixel(0, 0, qRgb(1, 3, 0));
        halves.setPixel(1, 0, qRgb(2, 4, 255));
        QTest::newRow("one pixel") << ramp() << QPoint(3, 1) << 1 << toolkit::colorNumber(31, 0, 224);
        // x and y both run from 1 to 3, so the mean red is 10 x 2 + 2 = 22 and blue is 255 - 22 =
        // 233. The ramp is even, so the 5 x 5 square below has the same mean.
        QTest::newRow("3 x 3 in the middle") << ramp() << QPoint(2, 2) << 3 << toolkit::colorNumber(22, 0, 233);
        QTest::newRow("5 x 5, the whole picture") << ramp() << QPoint(2, 2) << 5 << toolkit::colorNumber(22, 0, 233);
        // (0+1+10+11) / 4 = 5.5 goes to 6; 255 - 5.5 = 249.5 goes to 250.
        QTest::newRow("3 x 3 in a corner: four pixels, halves to even") << ramp() << QPoint(0, 0) << 3
                                                                      << toolkit::colorNumber(6, 0, 250);
        // 1.5 goes to 2, 3.5 to 4, 127.5 to 128.
        QTest::newRow("halves to even") << halves << QPoint(0, 0) << 3 << toolkit::colorNumber(2, 4, 128);
        // Columns end at 4, so x = 5 is the first one outside.
        QTest::newRow("outside the picture") << ramp() << QPoint(5, 0) << 1 << -1;
    }
    void average()
    {
        QFETCH(QImage, image);
        QFETCH(QPoint, centre);
        QFETCH(int, size);
        QFETCH(int, expected);
        // An empty result becomes -1, so one int column can hold both outcomes.
        QCOMPARE(averageAt(image, centre, size).value_or(-1), expected);
    }

    void stepped_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");
        // The sizes go 1, 3, 5. A step past either end stays there, and a size not in the row,
        // such as 4, falls back to 1.
        QTest::newRow("up") << 1 << 1 << 3;
        QTest::newRow("up at the end") << 5 << 1 << 5;
        QTest::newRow("down") << 5 << -1 << 3;
        QTest::newRow("down at the start") << 1 << -1 << 1;
        QTest::newRow("a size of no step") << 4 << 1 << 1;
    }
    void stepped()
    {
        QFETCH(int, size);
        QFETCH(int, step);
        QFETCH(int, expected);
        QCOMPARE(steppedAverage(size, step), expected);
    }

    void magnifier_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1000, 800);
        QTest::newRow("below right of the pointer") << QPoint(100, 100) << screen << QPoint(124, 124);
        // The magnifier is 120 x 150 and keeps 24 from the pointer. To the right it would end at
        // 990 + 24 + 120 = 1134, past 1000, so it flips to 846. Each axis flips by itself.
        QTest::newRow("left of it at the right edge") << QPoint(990, 100) << screen << QPoint(990 - 24 - 120, 124);
        QTest::newRow("above it at the bottom edge") << QPoint(100, 790) << screen << QPoint(124, 790 - 24 - 150);
        QTest::newRow("top left corner") << QPoint(0, 0) << screen << QPoint(24, 24);
        QTest::newRow("bottom right corner") << QPoint(999, 799) << screen << QPoint(999 - 144, 799 - 174);
        // Neither side has room here, so the place is held at the screen's top left corner.
        QTest::newRow("a screen smaller than the magnifier") << QPoint(50, 50) << QRect(0, 0, 100, 100) << QPoint(0, 0);
    }
    void magnifier()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        const QSize size(120, 150);
        const QPoint place = magnifierPlace(pointer, size, screen);
        QCOMPARE(place, expected);
        // A screen narrower than the magnifier cannot contain it, so that row checks the place
        // alone.
        if (screen.width() >= size.width())
            QVERIFY(screen.contains(QRect(place, size)));
    }

    void fractions_data()
    {
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("green");
        QTest::addColumn<double>("blue");
        QTest::addColumn<QString>("expected");
        QTest::newRow("corners") << 0.0 << 1.0 << 0.0 << "#00FF00";
        // 0.5 x 255 = 127.5 goes to 128, or 80 in hex; 0.2 gives 51, or 33, and 0.6 gives 153, or
        // 99.
        QTest::newRow("a half goes to the even channel") << 0.5 << 0.2 << 0.6 << "#803399";
        QTest::newRow("outside 0 to 1") << -0.5 << 1.5 << 1.0 << "#00FFFF";
    }
    void fractions()
    {
        QFETCH(double, red);
        QFETCH(double, green);
        QFETCH(double, blue);
        QFETCH(QString, expected);
        QCOMPARE(hexText(colorFromFractions(red, green, blue)), expected);
    }

    void recent_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("pick");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("first") << QList<int>() << 5 << QList<int>{5};
        QTest::newRow("newest first") << QList<int>{1, 2} << 3 << QList<int>{3, 1, 2};
        QTest::newRow("a repeat moves to the front") << QList<int>{1, 2, 3} << 3 << QList<int>{3, 1, 2};
        QTest::newRow("the ninth drops the oldest") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << 9
                                                    << QList<int>{9, 1, 2, 3, 4, 5, 6, 7};
    }
    void recent()
    {
        QFETCH(QList<int>, before);
        QFETCH(int, pick);
        QFETCH(QList<int>, expected);
        QCOMPARE(withPick(before, pick), expected);
    }

    void kept()
    {
        // Black is the number 0 and has to come back as a color, not as a missing entry.
        const QList<int> picks{toolkit::colorNumber(0x80, 0, 0xFF), 0, 0xFFFFFF};
        savePicks(picks);
        saveAverage(5);
        QCOMPARE(savedPicks(), picks);
        QCOMPARE(savedAverage(), 5);
    }

    // A settings file edited by hand: what cannot be read is left out.
    void damagedSettings()
    {
        {
            // The inner block ends before the settings are read back, because the destructor of
            // QSettings writes out what is still pending.
            QSettings file(settings.path() + "/tintwell/tintwell.conf", QSettings::IniFormat);
            // "#12345G" has a digit that is not hex and "red" is a name, so both go. "#00ff00"
            // repeats the second entry in small letters and is dropped too, which leaves two picks
            // in their old order.
            file.setValue("pick/recent", QStringList{"#12345G", "#00FF00", "red", "#00ff00", "#FFFFFF"});
            file.setValue("pick/average", 4);
        }
        // The outer parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(savedPicks(), (QList<int>{toolkit::colorNumber(0, 255, 0), 0xFFFFFF}));
        QCOMPARE(savedAverage(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_ScreenPick)
#include "tst_screenpick.moc"
