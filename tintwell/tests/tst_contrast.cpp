/*
 * Checks the contrast ratio of two colors and the wording built on it. A ratio comes from two
 * relative luminances, and the same unrounded number then goes to the text and to the pass levels.
 * Many rows therefore sit right beside the limits 3, 4.5 and 7, where a rounded figure would
 * contradict the verdict. The last test runs the whole chain through contrast::report for one set
 * of four colors.
 */
#include <QTest>

#include "contrast.h"
#include "rgbtest.h"

using contrast::Rgb;

using rgbTest::hex;

class tst_Contrast : public QObject
{
    Q_OBJECT
private slots:
    void ratios_data()
    {
        QTest::addColumn<Rgb>("fore");
        QTest::addColumn<Rgb>("back");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("levels");
        const Rgb white = hex(0xFFFFFF);
        const Rgb black = hex(0x000000);
        // Luminance 1 against 0 gives the largest possible ratio, (1 + 0.05) / (0 + 0.05) = 21.
        QTest::newRow("black on white") << black << white << 21.0 << "21.00:1" << "passes AA and AAA";
        QTest::newRow("either color first") << white << black << 21.0 << "21.00:1" << "passes AA and AAA";
        QTest::newRow("same color") << hex(0x4F1080) << hex(0x4F1080) << 1.0 << "1.00:1" << "fails AA";
        QTest::newRow("start link on white") << hex(0xE60000) << white << 4.8114 << "4.81:1" << "passes AA";
        QTest::newRow("start visited link on white") << hex(0x4F1080) << white << 12.2216 << "12.22:1"
                                                     << "passes AA and AAA";
        QTest::newRow("pure red on white, 3.998 is not 4") << hex(0xFF0000) << white << 3.9985 << "3.99:1"
                                                           << "fails AA";
        QTest::newRow("grey 767676, the lightest that passes") << hex(0x767676) << white << 4.5422
                                                               << "4.54:1" << "passes AA";
        QTest::newRow("grey 777777, just below") << hex(0x777777) << white << 4.4781 << "4.47:1" << "fails AA";
        // The ratio column cannot tell this row from a plain 4.5, as the check allows a difference
        // of 5e-5. The cut text and the level make the distinction.
        QTest::newRow("4.4999999 fails and is not shown as 4.50") << hex(0x9A6C5A) << white << 4.4999999
                                                                  << "4.49:1" << "fails AA";
        QTest::newRow("4.5000006 passes") << hex(0x7C7290) << white << 4.5000006 << "4.50:1" << "passes AA";
        QTest::newRow("6.9999987 is not AAA") << hex(0x960FB1) << white << 6.9999987 << "6.99:1" << "passes AA";
        QTest::newRow("7.0000137 is AAA") << hex(0x3B6327) << white << 7.0000137 << "7.00:1"
                                          << "passes AA and AAA";
    }
    void ratios()
    {
        QFETCH(Rgb, fore);
        QFETCH(Rgb, back);
        QFETCH(double, ratio);
        QFETCH(QString, text);
        QFETCH(QString, levels);
        const double got = contrast::ratio(fore, back);
        QVERIFY2(std::abs(got - ratio) < 5e-5, qPrintable(QString::number(got, 'g', 12)));
        // Text and levels take the computed ratio, not the row's rounded one, so a small luminance
        // error that carries a color across a limit shows up here.
        QCOMPARE(contrast::ratioText(got), text);
        QCOMPARE(contrast::textLevels(got), levels);
    }

    void luminance_data()
    {
        QTest::addColumn<Rgb>("color");
        QTest::addColumn<double>("luminance");
        QTest::newRow("black") << hex(0x000000) << 0.0;
        QTest::newRow("white") << hex(0xFFFFFF) << 1.0;
        // Equal channels leave the weighted sum at the linear value of one channel, and below the
        // threshold that is a plain division by 12.92.
        QTest::newRow("below the linear threshold: 10/255 is 0.0392") << hex(0x0A0A0A) << 10 / 255.0 / 12.92;
        QTest::newRow("green weighs most") << hex(0x00FF00) << 0.7152;
    }
    void luminance()
    {
        QFETCH(Rgb, color);
        QFETCH(double, luminance);
        QVERIFY(std::abs(contrast::relativeLuminance(color) - luminance) < 1e-12);
    }

    void ratioTextNeverShowsAPassThatIsNone_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("text");
        QTest::newRow("a hair below 4.5") << 4.4999999999 << "4.49:1";
        QTest::newRow("a hair below 3") << 2.9999999999 << "2.99:1";
        QTest::newRow("a hair below 7") << 6.9999999999 << "6.99:1";
        // The exception to cutting. 21 is the maximum, and floating-point arithmetic may land just
        // below it, where cutting would show 20.99 for black on white.
        QTest::newRow("a hair below 21 shows 21") << 20.9999999999 << "21.00:1";
        QTest::newRow("cut, not rounded") << 4.499 << "4.49:1";
    }
    void ratioTextNeverShowsAPassThatIsNone()
    {
        QFETCH(double, ratio);
        QFETCH(QString, text);
        QCOMPARE(contrast::ratioText(ratio), text);
    }

    void linkLevels_data()
    {
        QTest::addColumn<Rgb>("link");
        QTest::addColumn<QString>("levels");
        // Beside black, the ratio is 21 divided by the ratio on white: 21 / 4.8114 = 4.36 for this
        // link, and 21 / 12.2216 = 1.718 for the visited one, cut to 1.71.
        QTest::newRow("start link beside black text, 4.36") << hex(0xE60000)
                                                            << "stands out from the text (3:1)";
        QTest::newRow("start visited link beside black text, 1.71")
            << hex(0x4F1080) << "does not stand out from the text (3:1)";
    }
    void linkLevels()
    {
        QFETCH(Rgb, link);
        QFETCH(QString, levels);
        QCOMPARE(contrast::linkLevels(contrast::ratio(link, hex(0))), levels);
    }

    void startReport()
    {
        // The arguments are text, background, link and visited link. Lines are parted by CR LF
        // with none after the last, and the comparison is exact, so a change of wording in the
        // report has to be made here too.
        QCOMPARE(contrast::report(hex(0), hex(0xFFFFFF), hex(0xE60000), hex(0x4F1080)),
                 "Text on the background: 21.00:1, passes AA and AAA\r\n"
                 "Link on the background: 4.81:1, passes AA\r\n"
                 "Visited link on the background: 12.22:1, passes AA and AAA\r\n"
                 "Link beside the text: 4.36:1, stands out from the text (3:1)\r\n"
                 "Visited link beside the text: 1.71:1, does not stand out from the text (3:1)");
    }
};

QTEST_GUILESS_MAIN(tst_Contrast)
#include "tst_contrast.moc"
