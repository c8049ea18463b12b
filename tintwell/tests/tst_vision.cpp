/*
 * Checks the color simulation against bytes worked out beforehand, and the display names against
 * literal text. Qt Test calls simulate once for each row that simulate_data adds, and each call
 * puts that row's input color through the five deficiencies. The comparison is exact to the byte,
 * so a change in a coefficient, the rounding or the clipping can fail a row.
 */
#include <QTest>

#include "vision.h"
#include "rgbtest.h"

using vision::Deficiency;
using vision::Rgb;

using rgbTest::hex;

Q_DECLARE_METATYPE(Deficiency)

class tst_Vision : public QObject
{
    Q_OBJECT
private slots:
    // The expected bytes were worked out apart from this code: each channel decoded to linear
    // sRGB, multiplied by the published matrix of severity 1.0, clipped to 0..1 and encoded
    // again; achromatopsia as the grey of the relative luminance.
    void simulate_data()
    {
        // QFETCH finds a column by the name and type given here, while the values streamed into a
        // row follow the order of these calls.
        QTest::addColumn<Rgb>("color");
        QTest::addColumn<Rgb>("protanopia");
        QTest::addColumn<Rgb>("deuteranopia");
        QTest::addColumn<Rgb>("tritanopia");
        QTest::addColumn<Rgb>("achromatopsia");
        QTest::newRow("start link") << hex(0xE60000) << hex(0x615500) << hex(0x938200) << hex(0xFE000C)
                                    << hex(0x727272);
        QTest::newRow("start visited link") << hex(0x4F1080) << hex(0x003483) << hex(0x00357E)
                                            << hex(0x45314B) << hex(0x353535);
        // Under protanopia linear red comes out as -0.204868 and blue as 1.051998, so both ends of
        // the clipping are met: 00 and FF.
        QTest::newRow("blue: red pushed below 0 is clipped") << hex(0x0000FF) << hex(0x0059FF)
                                                             << hex(0x003DFB) << hex(0x006B96) << hex(0x4C4C4C);
        QTest::newRow("green") << hex(0x008000) << hex(0x837200) << hex(0x776A18) << hex(0x007C6C)
                               << hex(0x6D6D6D);
        QTest::newRow("pure red") << hex(0xFF0000) << hex(0x6D5F00) << hex(0xA39000) << hex(0xFF000F)
                                  << hex(0x7F7F7F);
        QTest::newRow("dark blue, below the linear knee") << hex(0x123456) << hex(0x243657)
                                                          << hex(0x1A3055) << hex(0x003C40) << hex(0x333333);
        QTest::newRow("white: rows summing a hair above 1 stay white")
            << hex(0xFFFFFF) << hex(0xFFFFFF) << hex(0xFFFFFF) << hex(0xFFFFFF) << hex(0xFFFFFF);
        QTest::newRow("black") << hex(0) << hex(0) << hex(0) << hex(0) << hex(0);
    }
    void simulate()
    {
        QFETCH(Rgb, color);
        QFETCH(Rgb, protanopia);
        QFETCH(Rgb, deuteranopia);
        QFETCH(Rgb, tritanopia);
        QFETCH(Rgb, achromatopsia);
        // Normal has no column of its own: the input color is expected back unchanged.
        const std::pair<Deficiency, Rgb> expected[] = {
            {Deficiency::Normal, color}, {Deficiency::Protanopia, protanopia},
            {Deficiency::Deuteranopia, deuteranopia}, {Deficiency::Tritanopia, tritanopia},
            {Deficiency::Achromatopsia, achromatopsia}};
        for (const auto &[deficiency, bytes] : expected) {
            const Rgb got = vision::simulate(color, deficiency);
            // A mismatch returns from the function at once, so the deficiencies after it go
            // unchecked for that row; the message gives the name and the bytes received.
            QVERIFY2(got.red == bytes.red && got.green == bytes.green && got.blue == bytes.blue,
                     qPrintable(vision::name(deficiency)
                                + QStringLiteral(": %1,%2,%3").arg(got.red).arg(got.green).arg(got.blue)));
        }
    }

    void names()
    {
        QCOMPARE(vision::name(Deficiency::Normal), "Normal Vision");
        QCOMPARE(vision::name(Deficiency::Deuteranopia), "Deuteranopia");
        QCOMPARE(vision::name(Deficiency::Achromatopsia), "Achromatopsia");
    }
};

// Creates no GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(tst_Vision)
#include "tst_vision.moc"
