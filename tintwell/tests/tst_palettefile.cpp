/*
 * Feeds small palettes to the readers and writers of palettefile.h and compares the swatches,
 * names, reported problems and exact output bytes. Each _data() slot fills a table, and QTest runs
 * the slot of the same name once per row. Results pass through described() and problemLines(), so
 * expectations are plain strings such as "#ff000080 Half red". The later slots chain writers and
 * readers to show that nothing is lost between formats, and one lets an installed browser judge
 * the exported CSS.
 */
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "palettefile.h"

using namespace paletteFile;
using cssColor::Rgb8;

// Lets a test column hold a whole list of swatches, as the rows of roundTrips() do.
Q_DECLARE_METATYPE(QList<paletteFile::Swatch>)
Q_DECLARE_METATYPE(QList<paletteFile::Problem>)

namespace {

// Swatch itself is filled in the order color, alpha, name. Here the name comes before alpha, so a
// row can leave alpha out and get an opaque color.
Swatch swatch(int r, int g, int b, const QString &name = QString(), double alpha = 1)
{
    return {Rgb8{r, g, b}, alpha, name};
}

// "line: message" per problem, for comparing whole lists.
QStringList problemLines(const QList<Problem> &problems)
{
    // QCOMPARE on string lists names the first index that differs and prints both strings, which a
    // list of structs would not give.
    QStringList lines;
    for (const Problem &p : problems)
        lines << QString::number(p.line) + QStringLiteral(": ") + p.message;
    return lines;
}

// Colors compared by their bytes, their alpha as a byte and their names.
QStringList described(const QList<Swatch> &swatches)
{
    // Alpha shows only when the color is not opaque: 0.5 * 255 = 127.5 rounds to 128, hence
    // "#ff000080", while alpha 1 leaves "#ff0000". The blank before the name is there even when
    // the name is empty, so unnamed colors are expected as "#010203 " with a trailing blank.
    QStringList lines;
    for (const Swatch &s : swatches)
        lines << cssColor::print(s.color, cssColor::Notation::hex, s.alpha) + u' ' + s.name;
    return lines;
}

} // namespace

// Reading and writing palettes as GIMP palettes, style sheets and design tokens.
class tst_PaletteFile : public QObject
{
    Q_OBJECT
private slots:
    void gpl_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("colors");
        QTest::addColumn<QStringList>("problems");
        // The numbers are padded with blanks and a tab ends them. "Columns:" and "#" lines yield
        // neither a swatch nor a problem.
        QTest::newRow("as GIMP writes it")
            << QByteArray("GIMP Palette\nName: Site\nColumns: 4\n#\n255   0   0\tBrand red\n  0 128 255\tLink\n")
            << "Site" << QStringList{"#ff0000 Brand red", "#0080ff Link"} << QStringList{};
        // Without a "Name:" line the palette takes the name handed to readGpl(). The blank after
        // "4 5 6" must not turn into a name, nor the CR into part of one.
        QTest::newRow("CR LF, comments, no names, no Name:")
            << QByteArray("GIMP Palette\r\n# made by hand\r\n\r\n1 2 3\r\n4 5 6 \r\n") << "fallback"
            << QStringList{"#010203 ", "#040506 "} << QStringList{};
        // Only the first three numbers are the color; the 50 further on stays in the name.
        QTest::newRow("name with blanks and numbers") << QByteArray("GIMP Palette\n10 20 30 Grey 50 %\n") << "fallback"
                                                      << QStringList{"#0a141e Grey 50 %"} << QStringList{};
        // The "Channels: RGBA" line makes the fourth number an alpha byte: 128 is 0x80.
        QTest::newRow("alpha channel") << QByteArray("GIMP Palette\nChannels: RGBA\n255 0 0 128\tHalf red\n")
                                       << "fallback" << QStringList{"#ff000080 Half red"} << QStringList{};
        QTest::newRow("two numbers, the rest still read")
            << QByteArray("GIMP Palette\n1 2\tShort\n7 8 9\tGood\n") << "fallback" << QStringList{"#070809 Good"}
            << QStringList{"2: expected 3 numbers 0 to 255, found 2"};
        QTest::newRow("a number over 255") << QByteArray("GIMP Palette\n1 2 3\n256 0 0 Too much\n") << "fallback"
                                           << QStringList{"#010203 "} << QStringList{"3: 256 is over 255"};
        // A minus sign does not begin a number, so this is reported as missing numbers and not as
        // a value out of range.
        QTest::newRow("negative") << QByteArray("GIMP Palette\n-1 0 0\n") << "fallback" << QStringList{}
                                  << QStringList{"2: expected 3 numbers 0 to 255, then a name"};
        QTest::newRow("not a palette") << QByteArray("JASC-PAL\n0100\n") << "fallback" << QStringList{}
                                       << QStringList{"1: not a GIMP palette: the first line is not \"GIMP Palette\""};
        QTest::newRow("UTF-8 names") << QByteArray("GIMP Palette\nName: Küste\n0 0 255\tBleu océan\n") << "Küste"
                                     << QStringList{"#0000ff Bleu océan"} << QStringList{};
    }
    void gpl()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        QFETCH(QStringList, colors);
        QFETCH(QStringList, problems);
        // The fallback differs from the names inside the files, so the comparison shows which of
        // the two was used.
        const Reading r = readGpl(file, QStringLiteral("fallback"));
        QCOMPARE(r.palette.name, name);
        QCOMPARE(described(r.palette.swatches), colors);
        QCOMPARE(problemLines(r.problems), problems);
    }

    void css_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("colors");
        QTest::addColumn<QStringList>("problems");
        // The name loses its leading "--". 80% of 255 is 204, hence the alpha byte cc. A value
        // that is no color, such as 1rem, is passed over without a problem.
        QTest::newRow("custom properties are named")
            << QByteArray(":root {\n  --brand: #336699;\n  --text: rgb(17 17 17 / 80%);\n  --gap: 1rem;\n}\n")
            << QStringList{"#336699 brand", "#111111cc text"} << QStringList{};
        // Swatches come in order of first appearance and are merged by value, not by spelling:
        // #333 and #333333 are one, and the oklch() color lands on the same bytes as hsl(0 100%
        // 50%). The "#b" inside the quoted URL and the "Red" of a font name must not count as
        // colors.
        QTest::newRow("other colors unnamed, repeated ones once")
            << QByteArray("body { color: #333; background: white url(\"a#b.png\") }\n"
                          "a { color: #333333; border: 1px solid hsl(0 100% 50%) }\n"
                          "h1 { font-family: Red Hat, sans-serif; text-shadow: 0 0 2px oklch(62.8% 0.2577 29.23) }")
            << QStringList{"#333333 ", "#ffffff ", "#ff0000 "} << QStringList{};
        // The swatch keeps the place of its first appearance and only gains the name.
        QTest::newRow("a named color after the same value unnamed gives it its name")
            << QByteArray("p { color: #ff0 }\n:root { --warning: yellow }")
            << QStringList{"#ffff00 warning"} << QStringList{};
        // Property and color names match in any case, and a comment may directly follow a value.
        QTest::newRow("comments skipped")
            << QByteArray("/* --old: #000; color: red */\nP{COLOR:BLUE/* #fff */}")
            << QStringList{"#0000ff "} << QStringList{};
        // The line counts within the file, the column within the color text: in "rgb(1 2)" the
        // closing parenthesis is character 8.
        QTest::newRow("unreadable color: its line, the rest read")
            << QByteArray(".a {\n  color: #12345;\n  background: rgb(1 2);\n  --ok: lime;\n}")
            << QStringList{"#00ff00 ok"}
            << QStringList{"2: cannot read \"#12345\": column 1: \"#12345\" has 5 digits; a hexadecimal color has 3, 4, 6 or 8",
                           "3: cannot read \"rgb(1 2)\": column 8: expected a number, a percentage or \"none\", not \")\""};
        // A color that depends on var() or on another color has no fixed value, so it is skipped
        // without a problem. The plain colors inside color-mix() are still collected, and red
        // stays unnamed, so --x does not lend it a name.
        QTest::newRow("computed colors passed over")
            << QByteArray("a { color: rgb(var(--r) 0 0); background: color-mix(in srgb, red, blue);"
                          " --x: rgb(from red r g b) }")
            << QStringList{"#ff0000 ", "#0000ff "} << QStringList{};
        // "#main" stands in a selector, so it must not be reported as a bad hexadecimal color.
        QTest::newRow("selectors and at-rules are no colors")
            << QByteArray("@media (min-width: 30em) { #main a:hover { color: teal } }\n@import url(x.css);")
            << QStringList{"#008080 "} << QStringList{};
        QTest::newRow("!important") << QByteArray(":root { --a: #abc !important }") << QStringList{"#aabbcc a"}
                                    << QStringList{};
    }
    void css()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, colors);
        QFETCH(QStringList, problems);
        const Reading r = readCss(file, QStringLiteral("site"));
        // A style sheet carries no palette name, so the name passed in is the result.
        QCOMPARE(r.palette.name, "site");
        QCOMPARE(described(r.palette.swatches), colors);
        QCOMPARE(problemLines(r.problems), problems);
    }

    void tokens_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("colors");
        QTest::addColumn<QStringList>("problems");
        // A "$type" on a group holds for the tokens below it, and names are the keys joined by
        // dots. "zeta" stays ahead of "brand", an order that QJsonObject, which sorts its keys,
        // would lose. Equal colors are both kept, unlike in readCss().
        QTest::newRow("type on the group, names by path, order kept")
            << QByteArray("{\"color\": {\"$type\": \"color\", \"zeta\": {\"$value\": \"#ff0000\"},\n"
                          "\"brand\": {\"primary\": {\"$value\": \"oklch(62.8% 0.2577 29.23)\"}}}}")
            << QStringList{"#ff0000 color.zeta", "#ff0000 color.brand.primary"} << QStringList{};
        // Components follow the scale of their space: 0 to 1 for srgb, degrees and percentages for
        // hsl, so 120, 100, 25 is #008000. Token b is no color and is skipped silently. Token e
        // has a space that is not known, so its "hex" is used instead.
        QTest::newRow("object values, alpha, other types skipped")
            << QByteArray("{\"a\": {\"$type\": \"color\", \"$value\": {\"colorSpace\": \"srgb\", \"components\": [1, 0.5, 0],\n"
                          "\"alpha\": 0.5, \"hex\": \"#ff8000\"}},\n"
                          "\"b\": {\"$type\": \"dimension\", \"$value\": {\"value\": 4, \"unit\": \"px\"}},\n"
                          "\"c\": {\"$type\": \"color\", \"$value\": {\"colorSpace\": \"hsl\", \"components\": [120, 100, 25]}},\n"
                          "\"d\": {\"$type\": \"color\", \"$value\": {\"colorSpace\": \"oklch\", \"components\": [0.628, 0.2577, 29.23]}},\n"
                          "\"e\": {\"$type\": \"color\", \"$value\": {\"colorSpace\": \"unknown-space\", \"components\": [1, 1, 1],\n"
                          "\"hex\": \"#abcdef\"}}}")
            << QStringList{"#ff800080 a", "#008000 c", "#ff0000 d", "#abcdef e"} << QStringList{};
        QTest::newRow("an unknown space without hex")
            << QByteArray("{\"a\": {\"$type\": \"color\",\n\"$value\": {\"colorSpace\": \"cmyk\", \"components\": [1, 1, 1]}}}")
            << QStringList{}
            << QStringList{"2: a: cannot read \"color(cmyk 1 1 1)\": column 7: \"cmyk\" is not a color space of color()"};
        // "{base}" takes the value of the token at that path, and the type given at the root
        // reaches both tokens.
        QTest::newRow("hex alone, and a reference")
            << QByteArray("{\"$type\": \"color\", \"base\": {\"$value\": {\"colorSpace\": \"x\", \"hex\": \"#00ff00\"}},\n"
                          "\"link\": {\"$value\": \"{base}\"}}")
            << QStringList{"#00ff00 base", "#00ff00 link"} << QStringList{};
        QTest::newRow("not JSON") << QByteArray("{\n  \"a\": {\"$type\": \"color\",\n  \"$value\": \"red\",}\n}")
                                  << QStringList{} << QStringList{"3: not JSON: expected a key in double quotes, found \"}\""};
        // A color that fails is reported with the path of its token, and the other tokens are
        // still returned.
        QTest::newRow("a color that cannot be read")
            << QByteArray("{\"a\": {\"$type\": \"color\", \"$value\": \"red\"},\n \"b\": {\"$type\": \"color\", \"$value\": \"nope\"}}")
            << QStringList{"#ff0000 a"}
            << QStringList{"2: b: cannot read \"nope\": column 1: \"nope\" is not a CSS color name"};
    }
    void tokens()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, colors);
        QFETCH(QStringList, problems);
        const Reading r = readTokens(file, QStringLiteral("tokens"));
        QCOMPARE(described(r.palette.swatches), colors);
        QCOMPARE(problemLines(r.problems), problems);
    }

    void cssNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        // Letters outside ASCII are kept and lowered, and a run of underscores is left alone,
        // unlike a run of "-".
        QTest::newRow("lower case, blanks and others to -")
            << QStringList{"Brand Red", "link.hover", "Ünïcode ok", "a__b"}
            << QStringList{"brand-red", "link-hover", "ünïcode-ok", "a__b"};
        QTest::newRow("runs and ends of - go") << QStringList{"  Dark -- Blue! "} << QStringList{"dark-blue"};
        // "!!!" has no usable character left, so it is numbered like an empty name. Only unnamed
        // swatches advance the count: "Text" does not use up a number.
        QTest::newRow("unnamed are counted") << QStringList{"", "Text", "", "!!!"}
                                             << QStringList{"color-1", "text", "color-2", "color-3"};
        // Names are compared after lowering, so these three are the same name.
        QTest::newRow("a name taken gets a number") << QStringList{"Red", "red", "RED"}
                                                    << QStringList{"red", "red-2", "red-3"};
        // Names given later in the list count too. Numbering in a single pass would hand "color-1"
        // to the first swatch and clash with the second.
        QTest::newRow("unnamed skip a name given") << QStringList{"", "color-1"}
                                                   << QStringList{"color-2", "color-1"};
    }
    void cssNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        // Only the names matter here, so the swatches share one color.
        QList<Swatch> swatches;
        for (const QString &n : names)
            swatches << swatch(0, 0, 0, n);
        QCOMPARE(paletteFile::cssNames(swatches), expected);
    }

    void writes_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("expected");
        // Channels are right-aligned to three characters, and an unnamed color ends after its
        // numbers, without a tab.
        QTest::newRow("gpl") << int(Format::gpl)
                             << QByteArray("GIMP Palette\nName: Site\n#\n 51 102 153\tBrand Blue\n  0   0   0\n");
        QTest::newRow("css") << int(Format::css)
                             << QByteArray(":root {\n  --brand-blue: rgb(51 102 153);\n  --color-1: rgb(0 0 0);\n}\n");
        // Components are the byte over 255: 51, 102 and 153 give 0.2, 0.4 and 0.6. A given name is
        // kept as the key with its blank and capitals, while an unnamed color needs a key and gets
        // "color-1".
        QTest::newRow("tokens") << int(Format::tokens)
                                << QByteArray("{\n  \"Brand Blue\": {\n    \"$type\": \"color\",\n"
                                              "    \"$value\": {\"colorSpace\": \"srgb\", \"components\": [0.2, 0.4, 0.6], "
                                              "\"alpha\": 1, \"hex\": \"#336699\"}\n  },\n"
                                              "  \"color-1\": {\n    \"$type\": \"color\",\n"
                                              "    \"$value\": {\"colorSpace\": \"srgb\", \"components\": [0, 0, 0], "
                                              "\"alpha\": 1, \"hex\": \"#000000\"}\n  }\n}\n");
    }
    void writes()
    {
        QFETCH(int, format);
        QFETCH(QByteArray, expected);
        // The notation passed to write() shows only in the css row; the other two expected texts
        // have a fixed form.
        const Palette p{QStringLiteral("Site"), {swatch(51, 102, 153, QStringLiteral("Brand Blue")), swatch(0, 0, 0)}};
        QCOMPARE(write(p, Format(format), cssColor::Notation::rgb), expected);
    }

    void alphaWritten()
    {
        // One translucent color is enough to switch the whole .gpl to RGBA, so the opaque blue
        // then needs its own 255. In tokens alpha has its own field and "hex" stays at six digits.
        const Palette p{QStringLiteral("A"), {swatch(255, 0, 0, QStringLiteral("half"), 0.5), swatch(0, 0, 255)}};
        QCOMPARE(writeGpl(p), QByteArray("GIMP Palette\nName: A\nChannels: RGBA\n#\n255   0   0 128\thalf\n"
                                         "  0   0 255 255\n"));
        QCOMPARE(writeCss(p, cssColor::Notation::hex), QByteArray(":root {\n  --half: #ff000080;\n  --color-1: #0000ff;\n}\n"));
        QVERIFY(writeTokens(p).contains("\"components\": [1, 0, 0], \"alpha\": 0.5, \"hex\": \"#ff0000\""));
    }

    // .gpl -> CSS -> .gpl and tokens -> .gpl -> tokens keep the colors and the names.
    void roundTrips_data()
    {
        // The names are already valid as CSS names and unique, since cssNames() would otherwise
        // change them on the way and the comparison would fail.
        QTest::addColumn<QList<Swatch>>("swatches");
        QTest::newRow("plain") << QList<Swatch>{swatch(255, 0, 0, "brand"), swatch(1, 2, 3, "text-dark"),
                                                swatch(255, 255, 255, "white_1")};
        // A .gpl stores alpha as a byte, so the alphas are whole bytes: 0x40 of 255, and 0.
        QTest::newRow("alpha") << QList<Swatch>{swatch(0, 128, 255, "glass", 0x40 / 255.0),
                                                swatch(9, 9, 9, "shadow", 0)};
        // 7 is odd, so v * 7 modulo 256 also takes each value from 0 to 255 once. For v = 37 the
        // color is 37, 218, 3. No two colors are equal, which matters because readCss() merges
        // equal ones.
        QTest::newRow("every byte of a channel") << [] {
            QList<Swatch> all;
            for (int v = 0; v < 256; ++v)
                all << swatch(v, 255 - v, (v * 7) % 256, QStringLiteral("c%1").arg(v));
            return all;
        }();
    }
    void roundTrips()
    {
        QFETCH(QList<Swatch>, swatches);
        const Palette p{QStringLiteral("Trip"), swatches};
        for (cssColor::Notation n : cssColor::allNotations()) {
            // Writes .gpl, reads it, writes CSS in this notation and reads that. A notation
            // printed with too few digits would shift a byte and fail below.
            const Reading css = readCss(writeCss(readGpl(writeGpl(p), {}).palette, n), QStringLiteral("Trip"));
            QVERIFY(css.problems.isEmpty());
            const Reading back = readGpl(writeGpl(css.palette), {});
            QCOMPARE(described(back.palette.swatches), described(swatches));
        }
        // What other programs read with a JSON parser of their own.
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(writeTokens(p), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Holds because the names are distinct and have no dots; dotted names would share a group
        // and give fewer keys at the top.
        QCOMPARE(json.object().size(), swatches.size());
        const Reading tokens = readTokens(writeTokens(p), {});
        QVERIFY(tokens.problems.isEmpty());
        const Palette viaGpl = readGpl(writeGpl(tokens.palette), {}).palette;
        // Compares the text itself, so key order and number formatting must survive the trip
        // through .gpl as well.
        QCOMPARE(writeTokens(viaGpl), writeTokens(p));
        QCOMPARE(described(readTokens(writeTokens(viaGpl), {}).palette.swatches), described(swatches));
    }

    // Dotted names come back as the groups they were.
    void tokenGroupsRoundTrip()
    {
        const QByteArray file("{\"brand\": {\"$type\": \"color\", \"primary\": {\"$value\": \"#336699\"},\n"
                          "\"accent\": {\"$value\": \"#ff8800\"}}, \"text\": {\"$type\": \"color\", \"$value\": \"#111111\"}}");
        const Reading r = readTokens(file, {});
        QCOMPARE(described(r.palette.swatches),
                 (QStringList{"#336699 brand.primary", "#ff8800 brand.accent", "#111111 text"}));
        // A .gpl has no groups, so the path travels only as the dotted name, which writeTokens()
        // splits again.
        const QByteArray written = writeTokens(readGpl(writeGpl(r.palette), {}).palette);
        // Tells a real nested group from a single key "brand.primary", which would read back under
        // the same name.
        QVERIFY(written.startsWith("{\n  \"brand\": {\n    \"primary\": {"));
        QCOMPARE(described(readTokens(written, {}).palette.swatches), described(r.palette.swatches));
    }

    // A browser reads every exported notation, alpha included, as the same color as its hex:
    // both drawn on a canvas give the same pixel.
    void browserReadsExport()
    {
        const QString browser = QStandardPaths::findExecutable("chromium");
        // QSKIP leaves the slot and marks it as skipped, so a machine without the browser does not
        // fail the run.
        if (browser.isEmpty())
            QSKIP("chromium is not installed");
        // 0.25 and 0.04 of 255 are 63.75 and 10.2, so these colors also test that the notation and
        // the hex round to the same alpha byte.
        const Palette p{QStringLiteral("Web"), {swatch(51, 102, 153, "brand"), swatch(255, 0, 0, "half", 0x80 / 255.0),
                                                swatch(12, 200, 90, "glass", 0.25), swatch(128, 128, 128, "grey", 0.9),
                                                swatch(250, 240, 10, "faint", 0.04)}};
        QString page = QStringLiteral("<!DOCTYPE html><html><head>\n");
        int count = 0;
        for (cssColor::Notation n : cssColor::allNotations()) {
            QString sheet = QString::fromUtf8(writeCss(p, n));
            // All sheets define the same variables on :root, where the last one would win. Moving
            // each to its own "#set" id, matched by the div below, keeps the notations apart.
            sheet.replace(QStringLiteral(":root"), QStringLiteral("#set") + QString::number(int(n)));
            page += "<style>" + sheet + "</style>\n";
        }
        page += QStringLiteral("</head><body>\n");
        // These are the names the style sheets use, in swatch order, so names[k] belongs to
        // swatches[k].
        const QStringList names = paletteFile::cssNames(p.swatches);
        for (cssColor::Notation n : cssColor::allNotations()) {
            page += "<div id=\"set" + QString::number(int(n)) + "\">";
            for (qsizetype k = 0; k < p.swatches.size(); ++k) {
                // The hex is the expected color; the style reaches the exported one through its
                // variable.
                page += "<i data-hex=\"" + cssColor::print(p.swatches[k].color, cssColor::Notation::hex, p.swatches[k].alpha)
                        + "\" style=\"color: var(--" + names[k] + ")\"></i>";
                // The total goes into the final comparison, so elements missing from the page
                // cannot pass unnoticed.
                ++count;
            }
            page += "</div>\n";
        }
        // The script stands after the elements because it runs as soon as it is parsed. pixel()
        // clears the canvas first, since a translucent fill would otherwise blend with the color
        // drawn before it. Each mismatch is listed with its set, hex and computed color.
        page += QStringLiteral(R"x(<pre id="out"></pre><script>
const canvas = document.createElement("canvas");
canvas.width = canvas.height = 1;
const context = canvas.getContext("2d");
function pixel(color) {
    context.clearRect(0, 0, 1, 1);
    context.fillStyle = color;
    context.fillRect(0, 0, 1, 1);
    return Array.from(context.getImageData(0, 0, 1, 1).data).join(",");
}
let same = 0;
const differ = [];
for (const i of document.querySelectorAll("i")) {
    const color = getComputedStyle(i).color;
    if (pixel(color) === pixel(i.dataset.hex))
        ++same;
    else
        differ.push(i.parentNode.id + " " + i.dataset.hex + " " + color);
}
document.getElementById("out").textContent = same + " same" + (differ.length ? "; " + differ.join("; ") : "");
</script></body></html>
)x");
        // Holds the page and a browser profile of its own, so the user's profile is not touched;
        // both go when dir leaves scope.
        QTemporaryDir dir;
        const QString pagePath = dir.filePath("page.html");
        QFile file(pagePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(page.toUtf8());
        // Flushes the page to disk before the browser opens it.
        file.close();
        QProcess chromium;
        // --dump-dom prints the document after the script has run, which is how its result gets
        // back to the test.
        chromium.start(browser, {"--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + dir.filePath("profile"),
                                 "--virtual-time-budget=5000", "--dump-dom", "file://" + pagePath});
        // Also false when the browser does not start, or is still running after 60 seconds.
        QVERIFY(chromium.waitForFinished(60000));
        const QString dom = QString::fromUtf8(chromium.readAllStandardOutput());
        const QRegularExpressionMatch out = QRegularExpression("<pre id=\"out\">([^<]*)</pre>").match(dom);
        QVERIFY2(out.hasMatch(), qPrintable(dom.left(400)));
        // A mismatch adds text after "same", so the comparison fails and prints which colors
        // differ. A script that never ran leaves the element empty and fails too.
        QCOMPARE(out.captured(1), QString::number(count) + " same");
    }

    // A color and a group of the same name cannot share a key: the group takes a number.
    void tokenNameClash()
    {
        // The first "a" takes the key, the group for "a.b" moves to "a-2", and the last "a" finds
        // both taken and becomes "a-3".
        const Palette p{QStringLiteral("Clash"), {swatch(1, 1, 1, "a"), swatch(2, 2, 2, "a.b"), swatch(3, 3, 3, "a")}};
        const QByteArray written = writeTokens(p);
        QJsonParseError error;
        const QJsonObject root = QJsonDocument::fromJson(written, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(root.keys(), (QStringList{"a", "a-2", "a-3"}));
        // Names may change in a clash, but all three colors must come back, in order.
        QCOMPARE(described(readTokens(written, {}).palette.swatches),
                 (QStringList{"#010101 a", "#020202 a-2.b", "#030303 a-3"}));
    }

    void formatOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("format");
        // The extension wins over the content and matches in any case.
        QTest::newRow("by extension") << "a/site.CSS" << QByteArray("GIMP Palette") << int(Format::css);
        QTest::newRow("tokens by .json") << "design.tokens.json" << QByteArray() << int(Format::tokens);
        QTest::newRow("by content: gpl") << "palette" << QByteArray("GIMP Palette\n") << int(Format::gpl);
        // Without an extension the first bytes decide, and blanks before the brace do not matter.
        QTest::newRow("by content: json") << "-" << QByteArray("  {\"a\": 1}") << int(Format::tokens);
        QTest::newRow("otherwise css") << "style" << QByteArray("body {}") << int(Format::css);
    }
    void formatOf()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, start);
        QFETCH(int, format);
        // Compared as int, so a failure prints the two numbers.
        QCOMPARE(int(paletteFile::formatOf(path, start)), format);
    }
};

// Runs on QCoreApplication, so no display is needed. The .moc include has to follow because a
// class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(tst_PaletteFile)
#include "tst_palettefile.moc"
