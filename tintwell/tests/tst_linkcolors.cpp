/*
 * Checks the search that moves a link color just far enough to stand out from both the page and
 * the text around it. The answers are not listed as fixed colors: the tests measure what
 * linkColors returns with the contrast module, and for the nearest link and the nearest text they
 * also try a slightly closer candidate and expect it to fail. The helpers turn colors into hex
 * text, and into OKLCH and back, so that lightness, chroma and hue can be compared apart. The
 * cases run from one movable link, through a text that must move too, to pages where no answer
 * exists.
 */
#include <QTest>

#include "contrast.h"
#include "csscolor.h"
#include "linkcolors.h"
#include "rgbtest.h"

using linkColors::Rgb;

using rgbTest::hex;

namespace {

// Packs the channels into one number and pads it to six digits, so 0000EE keeps its leading zeros
// in comparisons and failure messages.
QString hexText(const Rgb &c)
{
    return QStringLiteral("%1").arg((c.red << 16) | (c.green << 8) | c.blue, 6, 16, QLatin1Char('0')).toUpper();
}

// Checked with the contrast module, not with the search's own arithmetic.
bool passesG183(const Rgb &link, const Rgb &text, const Rgb &back)
{
    return contrast::ratio(link, back) >= 4.5 && contrast::ratio(link, text) >= 3.0;
}

// The triple holds lightness, chroma and hue in degrees, in that order; nearestLink() reads it by
// these indices.
cssColor::Triple oklch(const Rgb &c)
{
    return cssColor::srgbToOklch(cssColor::fromBytes({c.red, c.green, c.blue}));
}

Rgb bytes(const cssColor::Triple &srgb)
{
    const cssColor::Rgb8 b = cssColor::toBytes(srgb);
    return Rgb{quint8(b.red), quint8(b.green), quint8(b.blue)};
}

} // namespace

class tst_LinkColors : public QObject
{
    Q_OBJECT
private slots:
    // Black text on white leaves a link a luminance from 0.100 (3:1 beside the text) to 0.183
    // (4.5:1 on the page). E60000 has about 0.168 and stays; 4F1080 has about 0.036 and must
    // become lighter.
    void nearestLink_data()
    {
        QTest::addColumn<Rgb>("link");
        QTest::addColumn<Rgb>("text");
        QTest::addColumn<Rgb>("back");
        QTest::addColumn<bool>("changes");
        const Rgb white = hex(0xFFFFFF);
        const Rgb black = hex(0);
        QTest::newRow("start link passes already: no change") << hex(0xE60000) << black << white << false;
        QTest::newRow("a pink too light on white") << hex(0xFF9999) << black << white << true;
        QTest::newRow("a sky blue too light on white") << hex(0x66CCFF) << black << white << true;
        QTest::newRow("start visited link too close to black text") << hex(0x4F1080) << black << white << true;
        QTest::newRow("the browsers' blue beside black text") << hex(0x0000EE) << black << white << true;
        QTest::newRow("light text on a dark page") << hex(0x0000EE) << white << black << true;
        QTest::newRow("a grey link stays grey") << hex(0xDDDDDD) << black << white << true;
    }
    void nearestLink()
    {
        QFETCH(Rgb, link);
        QFETCH(Rgb, text);
        QFETCH(Rgb, back);
        QFETCH(bool, changes);
        const std::optional<Rgb> got = linkColors::nearestLink(link, text, back);
        QVERIFY(got);
        QVERIFY2(passesG183(*got, text, back), qPrintable(hexText(*got)));
        QCOMPARE(hexText(*got) != hexText(link), changes);
        if (link.red == link.green && link.green == link.blue)
            QVERIFY2(got->red == got->green && got->green == got->blue, qPrintable(hexText(*got)));
        if (!changes)
            return;
        const cssColor::Triple before = oklch(link);
        const cssColor::Triple after = oklch(*got);
        // Close to grey a hue is mostly rounding noise, so it is compared only when both colors
        // have some chroma.
        if (before[1] > 0.03 && after[1] > 0.03) {
            // Hue is an angle: for 359 and 1 the difference is 358, and the smaller of 358 and 360
            // - 358 gives the real turn of 2 degrees.
            const double turn = std::abs(before[2] - after[2]);
            QVERIFY2(std::min(turn, 360 - turn) < 3, qPrintable(hexText(*got)));
        }
        // The nearest: a lightness a little nearer the link's own, at its chroma brought into
        // sRGB by CSS gamut mapping, does not pass.
        const double nearer = after[0] + (before[0] > after[0] ? 0.006 : -0.006);
        // A link of lightness 0.800 answered with 0.600 is tried again at 0.606. Chroma and hue
        // come from the link, not from the answer, so the candidate differs from the link in
        // lightness and in what the gamut mapping takes away.
        const Rgb closer = bytes(cssColor::gamutMapOklch({nearer, before[1], before[2]}));
        QVERIFY2(!passesG183(closer, text, back), qPrintable(hexText(closer)));
    }

    // Grey 555555 on white: a link needs at most 0.183 of luminance for 4.5:1 and, beside a text
    // of 0.091, at least 0.372 or below zero for 3:1.
    void impossiblePair()
    {
        const Rgb text = hex(0x555555);
        const Rgb white = hex(0xFFFFFF);
        QCOMPARE(linkColors::nearestLink(hex(0xE60000), text, white), std::nullopt);
        QCOMPARE(linkColors::nearestLink(hex(0x4F1080), text, white), std::nullopt);
        // Now the text may move as well. With links at 0.183 at most, a text 3:1 darker can have
        // at most (0.183 + 0.05) / 3 - 0.05, about 0.028, well below the 0.091 of 555555.
        const std::optional<linkColors::Room> room =
            linkColors::nearestRoom(text, white, hex(0xE60000), hex(0x4F1080));
        QVERIFY(room);
        // Darker, away from the background, and a grey as the text was.
        QVERIFY(contrast::relativeLuminance(room->text) < contrast::relativeLuminance(text));
        QVERIFY(room->text.red == room->text.green && room->text.green == room->text.blue);
        QVERIFY(contrast::ratio(room->text, white) >= 4.5);
        QVERIFY2(passesG183(room->link, room->text, white), qPrintable(hexText(room->link)));
        QVERIFY2(passesG183(room->vlink, room->text, white), qPrintable(hexText(room->vlink)));
        // The nearest: one step of grey lighter leaves no room for both.
        const quint8 next = room->text.red + 1;
        // The checks above found a grey darker than 555555, so adding one cannot overflow the
        // byte.
        const Rgb lighter{next, next, next};
        // One failing link is enough, because a room must hold both.
        QVERIFY(!linkColors::nearestLink(hex(0xE60000), lighter, white)
                || !linkColors::nearestLink(hex(0x4F1080), lighter, white));
    }

    void suggest_data()
    {
        QTest::addColumn<Rgb>("text");
        QTest::addColumn<Rgb>("back");
        QTest::addColumn<int>("kind");
        QTest::newRow("start colors: the links") << hex(0) << hex(0xFFFFFF) << int(linkColors::Suggestion::Links);
        QTest::newRow("grey text: a text too") << hex(0x555555) << hex(0xFFFFFF) << int(linkColors::Suggestion::Text);
        QTest::newRow("mid grey page: nothing") << hex(0) << hex(0x777777) << int(linkColors::Suggestion::None);
    }
    void suggest()
    {
        QFETCH(Rgb, text);
        QFETCH(Rgb, back);
        QFETCH(int, kind);
        const linkColors::Suggestion got = linkColors::suggest(text, back, hex(0xE60000), hex(0x4F1080));
        QCOMPARE(int(got.kind), kind);
        // Without a suggestion there are no colors to measure.
        if (got.kind == linkColors::Suggestion::None)
            return;
        // Holds in both directions: the text is unchanged for Links and must differ for Text.
        QCOMPARE(hexText(got.colors.text) == hexText(text), got.kind == linkColors::Suggestion::Links);
        QVERIFY(passesG183(got.colors.link, got.colors.text, back));
        QVERIFY(passesG183(got.colors.vlink, got.colors.text, back));
    }

    void noRoomAtAll()
    {
        // On mid grey, text and links alike must be nearly black to pass 4.5:1.
        const Rgb grey = hex(0x777777);
        // 777777 has a luminance of about 0.184, so 4.5:1 allows at most 0.002 on the dark side
        // and would need more than white on the light side. Such a link reaches about 1.04:1
        // beside black text, far from 3:1.
        QCOMPARE(linkColors::nearestLink(hex(0xE60000), hex(0), grey), std::nullopt);
        QVERIFY(!linkColors::nearestRoom(hex(0), grey, hex(0xE60000), hex(0x4F1080)));
    }
};

QTEST_GUILESS_MAIN(tst_LinkColors)
#include "tst_linkcolors.moc"
