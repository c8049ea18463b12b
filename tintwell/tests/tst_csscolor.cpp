/*
 * Checks that cssColor reads CSS color texts, refuses wrong ones with a column and a message, and
 * prints colors in its notations. Most tests are tables: Qt Test runs the function ending in _data
 * first, then the test of the same name once for each row. Results of read are compared as hex
 * text, so those rows depend on print as well. The readsBack test joins the two halves by printing
 * many colors and reading them again, and conversions tests the color arithmetic directly.
 */
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include "csscolor.h"

using namespace cssColor;

namespace {

QString hexOf(const Rgb8 &c)
{
    return print(c, Notation::hex);
}

} // namespace

class tst_CssColor : public QObject
{
    Q_OBJECT
private slots:
    void reads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<double>("alpha");
        // True when the color lies outside sRGB and had to be moved into it. Plain clamping of
        // rgb() numbers does not count.
        QTest::addColumn<bool>("mapped");
        QTest::newRow("name") << "rebeccapurple" << "#663399" << 1.0 << false;
        QTest::newRow("name in any case") << "  LightGoldenRodYellow\t" << "#fafad2" << 1.0 << false;
        QTest::newRow("grey and gray") << "darkslategrey" << "#2f4f4f" << 1.0 << false;
        // Black with zero alpha, not a refusal.
        QTest::newRow("transparent") << "transparent" << "#000000" << 0.0 << false;
        QTest::newRow("#rgb") << "#0F8" << "#00ff88" << 1.0 << false;
        // Short digits are doubled: 8 becomes 88, which is 136 of 255.
        QTest::newRow("#rgba") << "#f008" << "#ff0000" << 136 / 255.0 << false;
        QTest::newRow("#rrggbb") << "#8000Ff" << "#8000ff" << 1.0 << false;
        QTest::newRow("#rrggbbaa") << "#ff000080" << "#ff0000" << 128 / 255.0 << false;
        QTest::newRow("rgb commas") << "rgb(255,0,153)" << "#ff0099" << 1.0 << false;
        QTest::newRow("rgb commas spaced") << "rgb( 255 , 0 , 153 )" << "#ff0099" << 1.0 << false;
        // 60% of 255 is 153, or 99 in hex.
        QTest::newRow("rgb percent commas") << "rgb(100%, 0%, 60%)" << "#ff0099" << 1.0 << false;
        QTest::newRow("rgba commas") << "rgba(51, 170, 51, .4)" << "#33aa33" << 0.4 << false;
        QTest::newRow("rgb four commas") << "rgb(51, 170, 51, 40%)" << "#33aa33" << 0.4 << false;
        QTest::newRow("rgb space") << "rgb(255 0 153)" << "#ff0099" << 1.0 << false;
        QTest::newRow("rgb space alpha") << "rgb(255 0 153 / 80%)" << "#ff0099" << 0.8 << false;
        QTest::newRow("rgba space") << "rgba(255 0 153 / 0.5)" << "#ff0099" << 0.5 << false;
        // The blank syntax lets numbers and percentages mix; the comma syntax refuses that, as a
        // row of refusals_data shows.
        QTest::newRow("rgb mixed") << "rgb(100% 0 60%)" << "#ff0099" << 1.0 << false;
        // Rounding gives 255, 0 and 100, and 100 is 64 in hex.
        QTest::newRow("rgb fractions") << "rgb(254.6 0.4 1e2)" << "#ff0064" << 1.0 << false;
        // Channels are limited to 0 and 255 one by one, and the reading is not marked as mapped.
        QTest::newRow("rgb clamps") << "rgb(300 -20 0)" << "#ff0000" << 1.0 << false;
        QTest::newRow("rgb none") << "rgb(none 255 none)" << "#00ff00" << 1.0 << false;
        QTest::newRow("rgb alpha none") << "rgb(0 0 255 / none)" << "#0000ff" << 0.0 << false;
        QTest::newRow("alpha above one") << "rgb(0 0 255 / 2)" << "#0000ff" << 1.0 << false;
        QTest::newRow("upper-case function") << "RGB(0 0 255)" << "#0000ff" << 1.0 << false;
        // The empty comment is what parts the two zeros, so this reads as 0 0 255.
        QTest::newRow("comments are blanks") << "rgb(/* r */0/**/0 255)" << "#0000ff" << 1.0 << false;
        // A sign starts a new number, so no blank is needed between 1, +2 and +3.
        QTest::newRow("signs join numbers") << "rgb(1+2+3)" << "#010203" << 1.0 << false;
        QTest::newRow("line breaks") << "rgb(\n1\r\n2\f3)" << "#010203" << 1.0 << false;
        // Saturation 50% at lightness 40% spans 0.2 to 0.6, and hue 210 puts green halfway at 0.4.
        // Times 255 that is 51, 102 and 153, or 336699; many later rows reach the same color by
        // another route.
        QTest::newRow("hsl space") << "hsl(210 50% 40%)" << "#336699" << 1.0 << false;
        // The green channel is 0.5, so 127.5 is rounded up to 128, or 80 in hex.
        QTest::newRow("hsl commas") << "hsl(120, 100%, 25%)" << "#008000" << 1.0 << false;
        QTest::newRow("hsla commas") << "hsla(120, 100%, 25%, 0.3)" << "#008000" << 0.3 << false;
        QTest::newRow("hsl numbers") << "hsl(210 50 40)" << "#336699" << 1.0 << false;
        QTest::newRow("hsl deg") << "hsl(210deg 50% 40%)" << "#336699" << 1.0 << false;
        // 400 grads make a turn, so 233.3333 grads are 210 degrees. The radian and turn rows are
        // the same angle, and the unit may be in upper case.
        QTest::newRow("hsl grad") << "hsl(233.3333grad 50% 40%)" << "#336699" << 1.0 << false;
        QTest::newRow("hsl rad") << "hsl(3.6651914rad 50% 40%)" << "#336699" << 1.0 << false;
        QTest::newRow("hsl turn") << "hsl(0.58333333TURN 50% 40%)" << "#336699" << 1.0 << false;
        // Hues wrap around: -150 + 360 and 930 - 720 are both 210.
        QTest::newRow("hsl negative hue") << "hsl(-150 50% 40%)" << "#336699" << 1.0 << false;
        QTest::newRow("hsl hue past a turn") << "hsl(930 50% 40%)" << "#336699" << 1.0 << false;
        // At zero saturation the hue has no effect, so a missing one does no harm. In the next row
        // it matters and counts as 0, which is red.
        QTest::newRow("hsl powerless none") << "hsl(none 0% 50%)" << "#808080" << 1.0 << false;
        QTest::newRow("hsl none hue is red") << "hsl(none 100% 50%)" << "#ff0000" << 1.0 << false;
        // A negative saturation is raised to 0, which leaves the grey of lightness 50%.
        QTest::newRow("hsl negative saturation") << "hsl(120 -10% 50%)" << "#808080" << 1.0 << false;
        QTest::newRow("hwb") << "hwb(210 20% 40%)" << "#336699" << 1.0 << false;
        // Whiteness and blackness add up to 120%, so they are scaled to their ratio: 60 / 120 is
        // 0.5, a middle grey.
        QTest::newRow("hwb grey beyond one") << "hwb(90 60% 60%)" << "#808080" << 1.0 << false;
        QTest::newRow("hwb none") << "hwb(none 100% 0%)" << "#ffffff" << 1.0 << false;
        QTest::newRow("lab") << "lab(29.2345% 39.3825 20.0664)" << "#7d2329" << 1.0 << false;
        QTest::newRow("lab numbers") << "lab(52.2345 40.1645 59.9971)" << "#c65d06" << 1.0 << false;
        // In CSS 100% on these axes stands for 125, so the row means a = 50 and b = -50.
        QTest::newRow("lab percent axes") << "lab(50% 40% -40%)" << "#a753ce" << 1.0 << false;
        QTest::newRow("lch") << "lch(52.2345% 72.2 56.2)" << "#c65d06" << 1.0 << false;
        // A missing chroma counts as 0 and leaves a grey, whatever the hue.
        QTest::newRow("lch none") << "lch(50 none 120)" << "#777777" << 1.0 << false;
        QTest::newRow("oklab") << "oklab(40.101% 0.1147 0.0453)" << "#7d2329" << 1.0 << false;
        QTest::newRow("oklab numbers") << "oklab(0.59987 0.10 0.12)" << "#c75e06" << 1.0 << false;
        QTest::newRow("oklch") << "oklch(62.8% 0.2577 29.23)" << "#ff0000" << 1.0 << false;
        // A plain lightness in oklch() runs from 0 to 1, so 0.628 equals the 62.8% of the row
        // above.
        QTest::newRow("oklch number lightness") << "oklch(0.628 0.2577 29.23)" << "#ff0000" << 1.0 << false;
        QTest::newRow("oklch none chroma") << "oklch(60% none 200)" << "#808080" << 1.0 << false;
        QTest::newRow("oklch white") << "oklch(100% 0 none)" << "#ffffff" << 1.0 << false;
        QTest::newRow("srgb") << "color(srgb 0.2 0.4 0.6)" << "#336699" << 1.0 << false;
        QTest::newRow("srgb percent") << "color(srgb 20% 40% 60% / 50%)" << "#336699" << 0.5 << false;
        // 0.2159 is linear light; encoded for sRGB it is about 0.502, or 128 of 255.
        QTest::newRow("srgb-linear") << "color(srgb-linear 0.2159 0 1)" << "#8000ff" << 1.0 << false;
        // One color written in several spaces. Each row passes through its own primaries and
        // transfer curve and has to end on the same bytes, so a wrong matrix shows up in its own
        // row.
        QTest::newRow("display-p3 inside sRGB") << "color(display-p3 0.24985 0.39524 0.58403)" << "#336699" << 1.0 << false;
        QTest::newRow("a98-rgb") << "color(a98-rgb 0.28143 0.39941 0.58789)" << "#336699" << 1.0 << false;
        QTest::newRow("prophoto-rgb") << "color(prophoto-rgb 0.28766 0.31955 0.50454)" << "#336699" << 1.0 << false;
        QTest::newRow("rec2020") << "color(rec2020 0.34603 0.42474 0.60344)" << "#336699" << 1.0 << false;
        QTest::newRow("xyz") << "color(xyz 0.118655 0.125059 0.319266)" << "#336699" << 1.0 << false;
        QTest::newRow("xyz-d65") << "color(xyz-d65 0.118655 0.125059 0.319266)" << "#336699" << 1.0 << false;
        // Same color again, with numbers relative to the D50 white, and the space's name in upper
        // case.
        QTest::newRow("xyz-d50") << "color(XYZ-D50 0.111187 0.121927 0.240834)" << "#336699" << 1.0 << false;
        QTest::newRow("white of lab") << "lab(100 0 0)" << "#ffffff" << 1.0 << false;
        // Lightness is limited to 100% and gives white without being marked as mapped.
        QTest::newRow("lab lightness clamped") << "lab(150% 0 0)" << "#ffffff" << 1.0 << false;
        // Out of gamut: bytes of the chroma-reducing gamut mapping (colorjs.io's "css" method
        // gives the same), where clipping would give ff0000, 00ff00 and so on.
        QTest::newRow("display-p3 red") << "color(display-p3 1 0 0)" << "#ff0b0c" << 1.0 << true;
        QTest::newRow("oklch beyond sRGB") << "oklch(70% 0.4 150)" << "#00c248" << 1.0 << true;
        QTest::newRow("rec2020 green") << "color(rec2020 0 1 0)" << "#00f272" << 1.0 << true;
        QTest::newRow("lch beyond sRGB") << "lch(50% 130 300)" << "#6c6bff" << 1.0 << true;
        QTest::newRow("srgb beyond one") << "color(srgb 1.2 0.5 0)" << "#ff9f6e" << 1.0 << true;
        // Less than half a byte out of sRGB, but clipping it would be a visible change.
        QTest::newRow("dark beyond sRGB") << "oklch(4.3% 0.0813 218.54)" << "#000002" << 1.0 << true;
        // At full lightness the mapping ends in white whatever the chroma, and the change is still
        // reported.
        QTest::newRow("white past full lightness") << "oklch(100% 0.3 150)" << "#ffffff" << 1.0 << true;
        // Alpha takes no part in the mapping and comes through unchanged.
        QTest::newRow("mapped with alpha") << "oklch(70% 0.4 150 / 0.25)" << "#00c248" << 0.25 << true;
    }
    void reads()
    {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        QFETCH(double, alpha);
        QFETCH(bool, mapped);
        const Reading r = read(text);
        // Stops the row here on a refusal and shows its text, before the other fields are looked
        // at.
        QVERIFY2(r.ok, qPrintable(r.refusal()));
        QCOMPARE(hexOf(r.color), hex);
        QVERIFY(qAbs(r.alpha - alpha) < 1e-9);
        QCOMPARE(r.gamutMapped, mapped);
        // The note has to be there when the color was mapped and missing when it was not. The size
        // check below rules out any further note.
        QCOMPARE(r.notes().join(u'|').contains(u"gamut mapping"), mapped);
        QCOMPARE(r.notes().size(), mapped ? 1 : 0);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("text");
        // Columns count from 1.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        // Two blanks put the end of the text at column 3, just past the last character.
        QTest::newRow("empty") << "  " << 3 << "no color given";
        QTest::newRow("unknown name") << "bluish" << 1 << "\"bluish\" is not a CSS color name";
        // A wrong count of digits is reported at the #, a wrong digit at its own place, as the
        // next row shows.
        QTest::newRow("five digits") << "#12345" << 1 << "has 5 digits";
        QTest::newRow("not hex") << "#12g456" << 4 << "\"g\" is not a hexadecimal digit";
        QTest::newRow("missing component") << "rgb(1 2)" << 8 << "expected a number, a percentage or \"none\", not \")\"";
        // The text has nine characters, so column 10 is the place where more was expected.
        QTest::newRow("text ends") << "rgb(1 2 3" << 10 << "or \")\", but the text ends";
        QTest::newRow("too many") << "rgb(1 2 3 4)" << 11 << "expected \"/\" and an alpha, or \")\"";
        // The first separator fixes the syntax: after a blank, the comma at column 8 is refused.
        // The row with the legacy missing comma is the reverse case.
        QTest::newRow("mixed separators") << "rgb(1 2, 3)" << 8 << "expected a blank";
        QTest::newRow("commas in hwb") << "hwb(1, 2%, 3%)" << 6 << "expected a blank";
        QTest::newRow("legacy missing comma") << "rgb(1, 2 3)" << 10 << "expected \",\"";
        // No single component is at fault when types are mixed, so the column is that of the
        // function.
        QTest::newRow("legacy mixes types") << "rgb(1, 2%, 3)" << 1 << "three numbers or three percentages";
        QTest::newRow("legacy none") << "rgb(none, 2, 3)" << 5 << "\"none\" is not allowed in the comma syntax";
        QTest::newRow("legacy slash") << "rgb(1, 2, 3 / 1)" << 13 << "expected \",\" and an alpha";
        QTest::newRow("legacy hsl numbers") << "hsl(1, 2, 3)" << 1 << "percentages for saturation";
        QTest::newRow("percent hue") << "hsl(10% 2% 3%)" << 5 << "a hue is a number or an angle";
        QTest::newRow("length unit") << "rgb(1px 2 3)" << 5 << "a unit is not allowed here";
        // The message names the unit, but the column is where the number begins.
        QTest::newRow("not an angle") << "lch(50 30 1s)" << 11 << "\"s\" is not an angle unit";
        QTest::newRow("after the color") << "red blue" << 5 << "unexpected \"blue\" after the color";
        QTest::newRow("unknown function") << "rgbx(1 2 3)" << 1 << "\"rgbx()\" is not a CSS color function";
        // Known CSS that is not supported gets a message of its own, so that it is not mistaken
        // for a misspelled name.
        QTest::newRow("calc") << "calc(1)" << 1 << "calculations are not taken here";
        QTest::newRow("calc inside") << "rgb(calc(1 + 2) 0 0)" << 5 << "calculations are not taken here";
        QTest::newRow("relative color") << "rgb(from red r g b)" << 5 << "relative colors";
        QTest::newRow("color-mix") << "color-mix(in srgb, red, blue)" << 1 << "\"color-mix()\" is not taken here";
        QTest::newRow("var") << "rgb(var(--r) 0 0)" << 5 << "variables are not taken here";
        QTest::newRow("currentcolor") << "CurrentColor" << 1 << "\"currentcolor\" is the color of the text around it";
        QTest::newRow("system color") << "CanvasText" << 1 << "is a system color, which is not taken here";
        QTest::newRow("unknown space") << "color(cmyk 1 0 0)" << 7 << "\"cmyk\" is not a color space of color()";
        QTest::newRow("custom space") << "color(--mine 1 0 0)" << 7 << "custom color spaces";
        QTest::newRow("no space") << "color(1 0 0)" << 7 << "expected a color space";
        // Points at the start of the comment, not at the end of the text where it was missed.
        QTest::newRow("open comment") << "red /* x" << 5 << "the comment is not closed";
        QTest::newRow("stray character") << "@red" << 1 << "expected a color name";
        // A dot belongs to a number when a digit follows it. The number ends at 1, and the dot at
        // column 6 is what is refused.
        QTest::newRow("dot without digits") << "rgb(1. 2 3)" << 6 << "not \".\"";
        // 1e400 is beyond the range of a double, which ends near 1.8e308.
        QTest::newRow("huge number") << "lab(50 1e400 0)" << 8 << "too large";
        QTest::newRow("alpha with unit") << "rgb(1 2 3 / 1deg)" << 13 << "alpha is a number or a percentage";
    }
    void refusals()
    {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(QString, message);
        const Reading r = read(text);
        QVERIFY(!r.ok);
        // The tables hold just the telling part of each message, so the rest may be reworded
        // without touching them.
        QVERIFY2(r.message.contains(message), qPrintable(r.message));
        QCOMPARE(r.column, column);
        // refusal() is the column and the message in one line, and this fixes its form.
        QCOMPARE(r.refusal(), "column " + QString::number(column) + ": " + r.message);
    }

    void printed_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("notation");
        QTest::addColumn<QString>("text");
        QTest::newRow("hex is lower case") << "#8000FF" << "hex" << "#8000ff";
        QTest::newRow("rgb") << "#8000ff" << "rgb" << "rgb(128 0 255)";
        // 128 / 255 is 50.196%, printed with one decimal as 50.2%.
        QTest::newRow("percent") << "#8000ff" << "percent" << "rgb(50.2% 0% 100%)";
        QTest::newRow("hsl") << "#336699" << "hsl" << "hsl(210 50% 40%)";
        // A grey has no hue of its own, so none is printed in place of a number.
        QTest::newRow("hsl grey") << "#808080" << "hsl" << "hsl(none 0% 50.2%)";
        QTest::newRow("hwb") << "#336699" << "hwb" << "hwb(210 20% 40%)";
        QTest::newRow("hwb white") << "#ffffff" << "hwb" << "hwb(none 100% 0%)";
        QTest::newRow("lab") << "#ff0000" << "lab" << "lab(54.29 80.8 69.89)";
        // Both axes have to be a plain 0 for a grey, with no trace of rounding left from the
        // conversion.
        QTest::newRow("lab grey") << "#777777" << "lab" << "lab(50.03 0 0)";
        QTest::newRow("lch") << "#ff0000" << "lch" << "lch(54.29 106.84 40.86)";
        // Chroma is 0 for black, so the hue is none in the polar notations as well.
        QTest::newRow("lch black") << "#000000" << "lch" << "lch(0 0 none)";
        QTest::newRow("oklab") << "#ff0000" << "oklab" << "oklab(62.8% 0.2249 0.1258)";
        QTest::newRow("oklch") << "#ff0000" << "oklch" << "oklch(62.8% 0.2577 29.23)";
        QTest::newRow("oklch grey") << "#808080" << "oklch" << "oklch(60% 0 none)";
        QTest::newRow("oklch white") << "#ffffff" << "oklch" << "oklch(100% 0 none)";
        QTest::newRow("p3") << "#ff0000" << "p3" << "color(display-p3 0.9175 0.2003 0.1386)";
        QTest::newRow("p3 white") << "#ffffff" << "p3" << "color(display-p3 1 1 1)";
    }
    void printed()
    {
        QFETCH(QString, hex);
        QFETCH(QString, notation);
        QFETCH(QString, text);
        const Reading r = read(hex);
        QVERIFY(r.ok);
        const std::optional<Notation> n = notationFromName(notation);
        // Leaves the test when the table holds an unknown notation name, before the empty optional
        // is used below.
        QVERIFY(n);
        QCOMPARE(print(r.color, *n), text);
    }

    void printedWithAlpha_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("notation");
        QTest::addColumn<QString>("text");
        // Half of 255 is 127.5, rounded to 128, so the alpha digits are 80.
        QTest::newRow("hex gets two digits") << "rgb(255 0 0 / 50%)" << "hex" << "#ff000080";
        QTest::newRow("hex alpha read back") << "#11223344" << "hex" << "#11223344";
        QTest::newRow("hex short form") << "#f008" << "hex" << "#ff000088";
        QTest::newRow("transparent") << "transparent" << "hex" << "#00000000";
        QTest::newRow("rgb slash") << "rgb(255 0 0 / 50%)" << "rgb" << "rgb(255 0 0 / 0.5)";
        QTest::newRow("legacy comma alpha") << "rgba(0, 0, 255, 0.25)" << "rgb" << "rgb(0 0 255 / 0.25)";
        // 80 in hex is 128 / 255 = 0.50196, cut to 0.502.
        QTest::newRow("three decimals at most") << "#ff000080" << "percent" << "rgb(100% 0% 0% / 0.502)";
        QTest::newRow("rounded down") << "rgb(0 0 0 / 0.12345)" << "hsl" << "hsl(none 0% 0% / 0.123)";
        QTest::newRow("zero") << "rgb(0 0 0 / 0)" << "oklch" << "oklch(0% 0 none / 0)";
        // At three decimals 0.9999 becomes 1, and an alpha of 1 is left out altogether.
        QTest::newRow("rounds to opaque") << "rgb(0 0 0 / 0.9999)" << "lab" << "lab(0 0 0)";
        // In hex the alpha is rounded to a byte: 0.999 x 255 is 254.7, which gives 255, so the two
        // digits are dropped.
        QTest::newRow("hex rounds to opaque") << "rgb(0 0 0 / 0.999)" << "hex" << "#000000";
        QTest::newRow("opaque as before") << "rgb(0 0 0 / 1)" << "p3" << "color(display-p3 0 0 0)";
        QTest::newRow("hwb") << "hwb(210 20% 40% / 0.75)" << "hwb" << "hwb(210 20% 40% / 0.75)";
    }
    void printedWithAlpha()
    {
        QFETCH(QString, color);
        QFETCH(QString, notation);
        QFETCH(QString, text);
        const Reading r = read(color);
        QVERIFY(r.ok);
        const std::optional<Notation> n = notationFromName(notation);
        QVERIFY(n);
        const QString printed = print(r.color, *n, r.alpha);
        QCOMPARE(printed, text);
        const Reading back = read(printed);
        QVERIFY(back.ok);
        // Alpha is not compared, because printing may have rounded it; the color bytes have to
        // survive exactly.
        QCOMPARE(back.color, r.color);
    }

    // Every printed form reads back to the same bytes, and no more decimals than needed stay.
    void readsBack_data()
    {
        QTest::addColumn<int>("notation");
        // The rows come from the list of notations, so one added there is tested without a change
        // here. The enum goes through the table as an int.
        for (Notation n : allNotations())
            QTest::newRow(qPrintable(notationName(n))) << int(n);
    }
    void readsBack()
    {
        QFETCH(int, notation);
        const Notation n = Notation(notation);
        QList<Rgb8> colors;
        // Four ramps of 256 colors: the greys, black to red, blue to cyan, and yellow to magenta.
        // They run along the edges of sRGB, where a rounded value falls outside most easily.
        for (int v = 0; v < 256; ++v)
            colors << Rgb8{v, v, v} << Rgb8{v, 0, 0} << Rgb8{0, v, 255} << Rgb8{255, 255 - v, v};
        // A fixed seed gives the same 20000 colors on each run, so a failure can be repeated. With
        // the ramps that makes 21024 colors for each notation.
        QRandomGenerator random(20);
        for (int i = 0; i < 20000; ++i)
            colors << Rgb8{int(random.bounded(256)), int(random.bounded(256)), int(random.bounded(256))};
        // A zero after the last decimal, or a zero with a sign.
        static const QRegularExpression trailingZero(QStringLiteral(R"(\.\d*0(?!\d)|-0(?![\d.]))"));
        for (const Rgb8 &c : colors) {
            const QString text = print(c, n);
            const Reading back = read(text);
            // On failure this shows the printed text with the reason it was refused, if it was.
            QVERIFY2(back.ok && back.color == c, qPrintable(text + " " + back.refusal()));
            // The pattern finds 0.50 and a bare -0, but not 0.502, 10 or -0.5.
            QVERIFY2(!trailingZero.match(text).hasMatch(), qPrintable(text));
            // Rounded decimals may put a color slightly outside sRGB. That must not count as gamut
            // mapping when the text is read back.
            QVERIFY2(back.notes().isEmpty(), qPrintable(text));
        }
    }

    void notationNames()
    {
        // Names are matched in any case, and an unknown one gives an empty optional.
        QCOMPARE(notationFromName(u"OKLCH"), std::optional<Notation>(Notation::oklch));
        QCOMPARE(notationFromName(u"cmyk"), std::optional<Notation>());
        QCOMPARE(notationName(Notation::p3), QStringLiteral("p3"));
    }

    void conversions_data()
    {
        QTest::addColumn<double>("channel");
        QTest::addColumn<double>("linear");
        QTest::newRow("black") << 0.0 << 0.0;
        // Below about 0.04 the sRGB curve is a straight line with slope 1 / 12.92; above it a
        // power curve takes over, which the next row tests.
        QTest::newRow("linear part") << 0.04 << 0.04 / 12.92;
        QTest::newRow("half") << 0.5 << 0.21404114048223255;
        QTest::newRow("white") << 1.0 << 1.0;
        // Colors outside sRGB have negative channels, so the curve is mirrored through zero and
        // the sign is kept.
        QTest::newRow("negative by symmetry") << -0.5 << -0.21404114048223255;
    }
    void conversions()
    {
        QFETCH(double, channel);
        QFETCH(double, linear);
        QVERIFY(qAbs(srgbToLinear(channel) - linear) < 1e-12);
        // The inverse is tested on the expected value, not on the result above, so errors in the
        // two functions cannot cancel out.
        QVERIFY(qAbs(linearToSrgb(linear) - channel) < 1e-12);
        // Puts the row's channel in as red beside fixed green and blue. With -0.5 the color is
        // outside sRGB, and it has to come back without being clipped.
        const Triple lch = srgbToOklch({channel, 0.3, 0.9});
        const Triple back = oklchToSrgb(lch);
        QVERIFY(qAbs(back[0] - channel) < 1e-9 && qAbs(back[2] - 0.9) < 1e-9);
    }
};

// No application object is created, as nothing here needs widgets or an event loop.
QTEST_APPLESS_MAIN(tst_CssColor)
#include "tst_csscolor.moc"
