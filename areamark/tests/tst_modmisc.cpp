/*
 * Checks the pure helper functions of modMisc against tables of hand-worked values: distances and
 * nearness in 16-bit coordinates, rounding to a coordinate, picture names by extension, and the
 * window size for a picture. Qt Test pairs each slot with the _data() slot of the same name, runs
 * that first, then calls the test once per row. The test slots fetch the columns by name, make one
 * call and compare, so no state passes between rows and their order does not matter.
 */
#include <QPoint>
#include <QSize>
#include <QTest>

#include "modmisc.h"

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
        // The result is the larger of the two axis distances, not the straight line: for 30 and 10
        // that would be about 31.6, and the sum would be 40.
        QTest::newRow("30 right and 10 down gives 30") << 100 << 100 << 130 << 110 << 30;
        QTest::newRow("5 right and 40 up gives 40") << 100 << 100 << 105 << 60 << 40;
        QTest::newRow("same point gives 0") << 7 << 7 << 7 << 7 << 0;
        // The true distance is 65535, which a qint16 cannot hold; the result has to saturate,
        // since a wrapped value would come out as -1.
        QTest::newRow("past the 16-bit range stops at 32767") << -32768 << 0 << 32767 << 0 << 32767;
    }

    void maxDistance()
    {
        QFETCH(int, x1);
        QFETCH(int, y1);
        QFETCH(int, x2);
        QFETCH(int, y2);
        QFETCH(int, expected);
        // QCOMPARE wants both sides of the same type, hence the int around the result.
        QCOMPARE(int(modMisc::maxDistance(qint16(x1), qint16(y1), qint16(x2), qint16(y2))), expected);
    }

    void isNear_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("expected");
        // The limit of 4 is inclusive and applies to each axis separately, so a corner at (4, 4)
        // still counts although it is about 5.7 away in a straight line.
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
        // 12.5 is exact in binary, so this row tells half-to-even from rounding away from zero,
        // which would give 13. The next row gives 14 under both rules.
        QTest::newRow("exact half goes to the even neighbour below") << 12.5 << 12;
        QTest::newRow("exact half goes to the even neighbour above") << 13.5 << 14;
        // Rounding away from zero would give -3 here.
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
        // The closing quote is the last character, so the text no longer ends in an extension.
        QTest::newRow("quoted path is ignored") << "\"/home/me/pic.jpg\"" << false;
        QTest::newRow("jpeg") << "pic.jpeg" << true;
        QTest::newRow("upper-case JPE") << "pic.JPE" << true;
        QTest::newRow("png") << "/home/me/shot.png" << true;
        QTest::newRow("webp") << "shot.WebP" << true;
        QTest::newRow("text file is ignored") << "notes.txt" << false;
        // The dot is part of what must match, not just the three letters.
        QTest::newRow("a name that only ends in png is ignored") << "shotpng" << false;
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
        // At 192 dpi the himetric and twip values halve, but each twip is worth twice the pixels:
        // 2646 / 1.45 = 1824.8 twips, again 243 px.
        QTest::newRow("twice the dpi, same pixels") << QSize(200, 150) << 192.0 << QSize(243, 265);
        // The intermediate values pass 16 bits: 4000 px are 105833 himetric, and 3000 px are 79375
        // twips.
        QTest::newRow("large picture") << QSize(4000, 3000) << 96.0 << QSize(4866, 5292);
    }

    void outerWindowSize()
    {
        QFETCH(QSize, picture);
        QFETCH(double, dpi);
        QFETCH(QSize, expected);
        QCOMPARE(modMisc::outerWindowSize(picture, dpi), expected);
    }
};

// No window is needed, so this main runs without a GUI application. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_ModMisc)
#include "tst_modmisc.moc"
