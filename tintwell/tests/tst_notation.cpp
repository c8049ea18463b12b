/*
 * Checks the number rules behind the color fields: writing a channel as a percent or hexadecimal
 * text, reading typed texts back, rounding, and the limits with their messages. A test slot is run
 * once for each row of the _data slot that bears its name, and the column names and types there
 * have to match its QFETCH lines. Reading a percent is tested as a chain: channelFromPercent gives
 * a raw channel and roundHalfEven makes it whole, while limiting it is a separate step. The tests
 * share nothing but the default locale, set once before the first of them.
 */
#include <QLocale>
#include <QTest>

#include "notation.h"

using namespace notation;

class tst_Notation : public QObject
{
    Q_OBJECT
private slots:
    // Fixes the default before the first test, so that code which builds a plain QLocale gives the
    // same result on every machine. Tests about a certain locale pass it themselves.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void percentTexts_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("whole");
        QTest::newRow("zero has no separator") << 0 << "0" << "0";
        QTest::newRow("below one keeps a leading zero") << 1 << "0.3921569" << "0";
        QTest::newRow("seven digits, not more") << 3 << "1.176471" << "1";
        QTest::newRow("single precision shows in the last digit") << 12 << "4.705883" << "4";
        QTest::newRow("whole number has no separator") << 51 << "20" << "20";
        QTest::newRow("trailing digits kept") << 64 << "25.09804" << "25";
        QTest::newRow("just below half") << 127 << "49.80392" << "49";
        QTest::newRow("just above half") << 128 << "50.19608" << "50";
        // Exactly, 129 / 255 * 100 is 50.588235..., which would round to 50.58824; the final 3
        // comes from computing in float. The rows for 12 and 170 depend on this too, so a change
        // to double arithmetic would break all three.
        QTest::newRow("single precision rounds down here") << 129 << "50.58823" << "50";
        QTest::newRow("two thirds") << 170 << "66.66666" << "66";
        QTest::newRow("whole part cut down, not rounded") << 254 << "99.60784" << "99";
        QTest::newRow("full scale") << 255 << "100" << "100";
    }
    void percentTexts()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QFETCH(QString, whole);
        const QString written = percentText(percentOf(float(value), 255), QLocale::c());
        QCOMPARE(written, text);
        // The whole part is taken from the written text, not from the number: 254 is written as
        // 99.60784 and then gives 99.
        QCOMPARE(percentWholePart(written, QLocale::c()), whole);
    }

    void percentTextsLayOutDigitsWithoutExponent_data()
    {
        QTest::addColumn<float>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("small number") << 0.000012345678f << "0.00001234568";
        // The float nearest to 123456789 is 123456792. Seven significant digits are kept and the
        // two places behind them are filled with zeros.
        QTest::newRow("large number") << 123456789.0f << "123456800";
    }
    void percentTextsLayOutDigitsWithoutExponent()
    {
        QFETCH(float, percent);
        QFETCH(QString, text);
        QCOMPARE(percentText(percent, QLocale::c()), text);
    }

    void percentTextsReadBack_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("separator");
        QTest::newRow("C locale, decimal point") << "C" << ".";
        QTest::newRow("German locale, decimal comma") << "de_DE" << ",";
    }
    void percentTextsReadBack()
    {
        QFETCH(QString, localeName);
        QFETCH(QString, separator);
        const QLocale locale(localeName);
        QCOMPARE(percentText(percentOf(128, 255), locale), "50" + separator + "19608");
        // No channel may change on the way through its percent text. 128 is written as 50.19608,
        // which reads as about 128.000004 and rounds to 128 again.
        for (int value = 0; value <= 255; ++value) {
            const QString text = percentText(percentOf(float(value), 255), locale);
            QCOMPARE(roundHalfEven(channelFromPercent(text, locale)), double(value));
        }
    }

    void percentReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("channel");
        // 50 percent is exactly 127.5 and 30 percent exactly 76.5, so the two rows show both
        // directions of rounding a half: to 128 and to 76.
        QTest::newRow("half goes to the even neighbour above") << "50" << 128.0;
        QTest::newRow("76.5 goes to the even neighbour below") << "30" << 76.0;
        QTest::newRow("quarter") << "25" << 64.0;
        QTest::newRow("three quarters") << "75" << 191.0;
        QTest::newRow("a little above 100 still rounds to 255") << "100.1" << 255.0;
        // 100.3 percent is 255.765 and becomes 256. Reading does not limit the result, so that a
        // range check afterwards can still see that the entry was too large; -1 percent likewise
        // stays negative, at -2.55 and then -3.
        QTest::newRow("further above 100") << "100.3" << 256.0;
        QTest::newRow("negative") << "-1" << -3.0;
        QTest::newRow("blanks around") << "  50  " << 128.0;
        QTest::newRow("exponent") << "5e1" << 128.0;
        QTest::newRow("not a number gives 0") << "abc" << 0.0;
        QTest::newRow("empty text gives 0") << "" << 0.0;
        // Overflow keeps its sign as an infinity, unlike unreadable text, which gives 0 and would
        // pass as a valid channel.
        QTest::newRow("too large for a double") << "1e400" << qInf();
        QTest::newRow("too small for a double") << "-1e400" << -qInf();
    }
    void percentReading()
    {
        QFETCH(QString, text);
        QFETCH(double, channel);
        QCOMPARE(roundHalfEven(channelFromPercent(text, QLocale::c())), channel);
    }

    void leadingNumberRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("blanks before, between and after") << " 1 2 " << 12.0;
        QTest::newRow("tabs and line feeds ignored") << "\t1\n2" << 12.0;
        QTest::newRow("hexadecimal prefix") << "&HFF" << 255.0;
        QTest::newRow("hexadecimal prefix, small letters") << "&hff" << 255.0;
        QTest::newRow("octal prefix") << "&O17" << 15.0;
        // Held in a signed 32-bit integer, these eight digits would come out as -1.
        QTest::newRow("hexadecimal beyond 32 bits stays positive") << "&HFFFFFFFF" << 4294967295.0;
        QTest::newRow("exponent") << "1e2" << 100.0;
        QTest::newRow("exponent without digits is not read") << "3e" << 3.0;
        QTest::newRow("stops at a letter") << "12abc" << 12.0;
        // leadingNumber takes no locale: the point alone separates a fraction, and a comma ends
        // the number like a letter does.
        QTest::newRow("comma is no separator") << "1,5" << 1.0;
        QTest::newRow("fraction") << "-0.6" << -0.6;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("very large") << "1e300" << 1e300;
        QTest::newRow("beyond a double") << "1e400" << qInf();
        QTest::newRow("beyond a double, negative") << "-1e400" << -qInf();
    }
    void leadingNumberRule()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(leadingNumber(text), value);
    }

    void rounding_data()
    {
        QTest::addColumn<double>("raw");
        QTest::addColumn<double>("rounded");
        QTest::newRow("half to even, down") << 12.5 << 12.0;
        QTest::newRow("half to even, up") << 13.5 << 14.0;
        QTest::newRow("255.5 goes to 256") << 255.5 << 256.0;
        QTest::newRow("254.5 goes to 254") << 254.5 << 254.0;
        // The result may be a negative zero; the comparison takes both zeros as equal.
        QTest::newRow("small negative becomes 0") << -0.4 << 0.0;
        QTest::newRow("infinity stays") << qInf() << qInf();
    }
    void rounding()
    {
        QFETCH(double, raw);
        QFETCH(double, rounded);
        QCOMPARE(roundHalfEven(raw), rounded);
    }

    // The value is a channel in every notation, and only the message speaks in the notation's own
    // scale. An entry of 101 percent is 257.55, rounded to 258: the message names 100, but the
    // limited channel is 255.
    void rangeMessages_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("notation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("limited");
        QTest::newRow("byte below") << -1.0 << int(srcByte) << "Value has to be equal or above 0" << 0;
        QTest::newRow("byte above") << 256.0 << int(srcByte) << "Value has to be equal or below 255" << 255;
        QTest::newRow("percent below") << -3.0 << int(srcPercent) << "Value has to be equal or above 0" << 0;
        QTest::newRow("percent above") << 258.0 << int(srcPercent) << "Value has to be equal or below 100" << 255;
        QTest::newRow("hex below") << -1.0 << int(srcHex) << "Value has to be equal or above 00" << 0;
        QTest::newRow("hex above") << 256.0 << int(srcHex) << "Value has to be equal or below FF" << 255;
        // Too large for an int, as the infinities below are. The limit has to be applied to the
        // double, because converting such a value to int first is undefined.
        QTest::newRow("huge") << 99999999999.0 << int(srcByte) << "Value has to be equal or below 255" << 255;
        QTest::newRow("infinite") << qInf() << int(srcByte) << "Value has to be equal or below 255" << 255;
        QTest::newRow("minus infinite") << -qInf() << int(srcPercent) << "Value has to be equal or above 0" << 0;
        QTest::newRow("lower limit passes") << 0.0 << int(srcByte) << "" << 0;
        QTest::newRow("upper limit passes") << 255.0 << int(srcByte) << "" << 255;
    }
    void rangeMessages()
    {
        QFETCH(double, value);
        QFETCH(int, notation);
        QFETCH(QString, message);
        QFETCH(int, limited);
        // No message at all stands for a value within the limits; value_or turns that into the
        // empty text of the row.
        QCOMPARE(rangeMessage(value, notation).value_or(QString()), message);
        QCOMPARE(limitChannel(value), limited);
    }

    void hexNotation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("small letters") << "ff" << 255;
        // Only the first and the last character count: A and C give 0xAC, which is 172. A single 7
        // is both of them and gives 0x77, or 119.
        QTest::newRow("middle characters ignored") << "ABC" << 172;
        QTest::newRow("not a digit gives 0") << "G1" << 1;
        QTest::newRow("blank then digit") << " F" << 15;
        QTest::newRow("one character used twice") << "7" << 119;
        QTest::newRow("empty") << "" << 0;
    }
    void hexNotation()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(hexPairValue(text), value);
    }

    void byteToHex2_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "00";
        QTest::newRow("leading zero") << 10 << "0A";
        QTest::newRow("last one-digit value") << 15 << "0F";
        QTest::newRow("first two-digit value") << 16 << "10";
        QTest::newRow("largest") << 255 << "FF";
    }
    void byteToHex2()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        // The namespace has to be written out, because inside the class the plain name finds this
        // test slot instead of the function under test.
        QCOMPARE(notation::byteToHex2(value), text);
    }
};

QTEST_GUILESS_MAIN(tst_Notation)
#include "tst_notation.moc"
