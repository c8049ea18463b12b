/*
 * Checks how pages in legacy encodings are read, edited and written back, down to the single byte.
 * Most tests run over tables: a function ending in _data fills the rows, and Qt Test calls its
 * namesake once for each row. Edits go from page bytes through pictureMaps() and takeAreas() to a
 * ShapeStore, then through rewriteMap() and replaceElement() to a page that is compared whole with
 * the expected bytes. Expected pages are mostly made by replacing one piece of the input, so a
 * change anywhere else shows up as well. Sniffing, the opening note, "into HTML" and bare encoding
 * have tests of their own.
 */
#include <QTest>

#include "modcharset.h"
#include "mapmarkup.h"
#include "modmap.h"
#include "modpage.h"
#include "modpagemap.h"

using namespace modMap;
using modCharset::PageCharset;

namespace {

// Pages as others write them, in their encodings.

// A French club's site from an old editor: windows-1252 undeclared, upper case, CR LF.
const QByteArray club1252 =
    "<HTML><HEAD><TITLE>Le Caf\xE9</TITLE></HEAD><BODY>\r\n"
    "<IMG SRC=\"plan.gif\" USEMAP=\"#plan\" BORDER=0>\r\n"
    "<MAP NAME=\"plan\">\r\n"
    "<AREA SHAPE=RECT COORDS=\"0,0,50,50\" HREF=\"cafe.html\" ALT=\"Caf\xE9 du coin\">\r\n"
    "<AREA SHAPE=RECT COORDS=\"60,0,110,50\" HREF=\"equipe.html\" ALT=\"About &eacute;quipe\">\r\n"
    "</MAP>\r\n</BODY></HTML>\r\n";

// A Perl CGI's page that says ISO-8859-1, which browsers read as windows-1252.
const QByteArray cgiLatin1 =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"></head><body>\n"
    "<img src=\"/cgi-bin/map.gif\" usemap=\"#m\">\n"
    "<map name=\"m\">\n"
    "<area shape=\"rect\" coords=\"1,1,40,40\" href=\"a.cgi?x=1&amp;b=2\" alt=\"Gr\xFC\xDF\x65\">\n"
    "</map>\n</body></html>\n";

// A Korean portal: EUC-KR in an http-equiv meta, tabs, unquoted shapes.
const QByteArray portalEucKr =
    "<HTML>\n<HEAD>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=euc-kr\">\n</HEAD>\n<BODY>\n"
    "<IMG SRC=\"images/map.gif\" USEMAP=\"#seoul\">\n"
    "<MAP NAME=\"seoul\">\n"
    "\t<AREA SHAPE=rect COORDS=\"10,10,90,40\" HREF=\"/seoul/\" ALT=\"\xBC\xAD\xBF\xEF\">\n"
    "</MAP>\n</BODY>\n</HTML>\n";

// A Japanese shop: Shift_JIS in <meta charset>, whose second bytes include "\" and "}".
const QByteArray shopShiftJis =
    "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"Shift_JIS\"><title>\x92\x6E\x90\x7D</title></head><body>\n"
    "<img src=\"map.png\" usemap=\"#shop\" alt=\"\x92\x6E\x90\x7D\">\n"
    "<map name=\"shop\">\n"
    "  <area shape=\"circle\" coords=\"50,50,20\" href=\"tenpo.html\" alt=\"\x95\x5C\x8E\xA6\">\n"
    "</map>\n</body></html>\n";

// Notepad's UTF-8 with a byte order mark, nothing declared.
const QByteArray notepadBom =
    "\xEF\xBB\xBF<html><body>\r\n<img src=\"k.png\" usemap=\"#k\">\r\n<map name=\"k\">\r\n"
    "<area shape=\"rect\" coords=\"5,5,25,25\" href=\"k.html\" alt=\"Kr\xC3\xA4m\">\r\n</map>\r\n</body></html>\r\n";

// A Java site's XHTML 1.0 Strict page, its encoding in the XML declaration.
const QByteArray xhtmlLatin1 =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Plan</title></head><body>\n"
    "<p><img src=\"plan.gif\" usemap=\"#plan\" alt=\"Plan\" /></p>\n<map id=\"plan\" name=\"plan\">\n"
    "  <area shape=\"rect\" coords=\"0,0,50,50\" href=\"a.html\" alt=\"Caf\xE9\" />\n</map>\n</body></html>\n";

// A page from an old generator that says US-ASCII, unquoted values.
const QByteArray asciiPage =
    "<HTML><HEAD><META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=us-ascii\"></HEAD><BODY>\r\n"
    "<IMG SRC=map.gif USEMAP=#m>\r\n<MAP NAME=m>\r\n<AREA SHAPE=RECT COORDS=0,0,50,50 HREF=a.html ALT=Map>\r\n</MAP>\r\n"
    "</BODY></HTML>\r\n";

// FrontPage's page that names windows-1252 itself.
const QByteArray club1252Declared =
    "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\"></HEAD><BODY>\r\n"
    "<IMG SRC=\"plan.gif\" USEMAP=\"#plan\">\r\n<MAP NAME=\"plan\">\r\n"
    "<AREA SHAPE=RECT COORDS=\"0,0,50,50\" HREF=\"cafe.html\" ALT=\"Caf\xE9\">\r\n</MAP>\r\n</BODY></HTML>\r\n";

// A mail magazine's archive in ISO-2022-JP, whose escapes Areamark does not read: a byte beyond
// ASCII is no character there.
const QByteArray archiveIso2022Jp =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-2022-jp\">"
    "<title>\x1B$BCO?^\x1B(B</title></head><body>\n"
    "<img src=\"map.gif\" usemap=\"#m\">\n<map name=\"m\">\n"
    "<area shape=\"rect\" coords=\"1,1,40,40\" href=\"a.html\" alt=\"Map\">\n</map>\n</body></html>\n";

// What an edit needs from a page: its first image map and the shapes read from it. The two belong
// together, since rewriteMap() takes both to write the map anew.
struct Opened
{
    // Says where the map stands in the bytes it was found in, so it must go to replaceElement()
    // with that same page and not with one already rewritten.
    MapPlace place;
    // Holds the areas in page order: index 0 is the first area element of the map.
    ShapeStore store;
};

// Reads only the first image map of the page, which is enough as the pages passed here have one
// each.
Opened open(const QByteArray &page)
{
    Opened opened;
    const QList<PictureMap> pictures = pictureMaps(page);
    // A page without an image map gives back a default Opened, as first() must not be called on an
    // empty list.
    if (pictures.isEmpty())
        return opened;
    // The place has to be set before takeAreas(), which fills the store from it.
    opened.place = pictures.first().place;
    modPageMap::takeAreas(opened.store, opened.place);
    return opened;
}

// Makes an expected page by swapping one piece for another. The piece must stand in the page
// exactly once: if it were missing, the expected page would equal the input and an edit that did
// nothing would pass; if it stood there twice, a second area would change unnoticed.
QByteArray with(const QByteArray &page, const QByteArray &from, const QByteArray &to)
{
    // qFatal() ends the whole test program, since a wrong piece is a mistake in the test data and
    // not a result of the code under test.
    if (page.count(from) != 1)
        qFatal("the test's piece stands in the page %d times: %s", int(page.count(from)), from.constData());
    // replace() changes the array it is called on, so it works on a copy and the shared page
    // constants stay as they are.
    return QByteArray(page).replace(from, to);
}

// The page back after the area's link and alternative text became the ones given.
QByteArray withTexts(const QByteArray &page, int index, const QString &link, const QString &alt)
{
    // The failures below come back as text in place of a page. Compared with the expected page
    // they cannot match, and the test's output then shows the reason.
    Opened opened = open(page);
    if (opened.store.shapeCount <= index)
        return "(no such area)";
    // The whole shape is taken out, given its two texts and put back, so its kind and coordinates
    // go through the rewrite unchanged.
    Shape shape = modMisc::shapeAt(opened.store, index);
    shape.link = link;
    shape.alt = alt;
    modMisc::replaceShape(opened.store, index, shape);
    // Only the map element is written anew. replaceElement() then sets it into the original page
    // at the place found by open(), which is how the bytes around the map stay untouched.
    const modPageMap::Rewritten rewritten = modPageMap::rewriteMap(opened.place, opened.store);
    const Replaced replaced = replaceElement(page, opened.place, rewritten.element);
    return replaced.ok() ? replaced.page : replaced.problem.toUtf8();
}

} // namespace

class tst_PageEncoding : public QObject
{
    Q_OBJECT
private slots:
    void sniff_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QByteArray>("unknown");
        // Offset from the start of the page of the first byte that does not read in the encoding,
        // or -1 when all of them read. For a cut multibyte character it is the offset of its lead
        // byte.
        QTest::addColumn<qsizetype>("badByte");

        // Nothing is declared, so the bytes decide: \xE9 followed by "<" is no UTF-8 sequence,
        // which leaves windows-1252.
        QTest::newRow("undeclared, windows-1252 bytes") << club1252 << QByteArray("windows-1252") << QByteArray() << qsizetype(-1);
        QTest::newRow("ISO-8859-1 in http-equiv") << cgiLatin1 << QByteArray("windows-1252") << QByteArray() << qsizetype(-1);
        QTest::newRow("euc-kr in upper case http-equiv") << portalEucKr << QByteArray("EUC-KR") << QByteArray() << qsizetype(-1);
        QTest::newRow("meta charset Shift_JIS") << shopShiftJis << QByteArray("Shift_JIS") << QByteArray() << qsizetype(-1);
        QTest::newRow("UTF-8 byte order mark") << notepadBom << QByteArray("UTF-8") << QByteArray() << qsizetype(-1);
        // The "e" is written \x65 because a hex escape takes in all hex digits after it: \x9Fe
        // would be read as one number too large for a char.
        QTest::newRow("undeclared, valid UTF-8") << QByteArray("<p>Gr\xC3\xBC\xC3\x9F\x65</p>") << QByteArray("UTF-8")
                                                 << QByteArray() << qsizetype(-1);
        // With no meta in the page, the XML declaration decides; its value may stand in single
        // quotes.
        QTest::newRow("XML declaration")
            << QByteArray("<?xml version=\"1.0\" encoding='ISO-8859-15'?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">")
            << QByteArray("ISO-8859-15") << QByteArray() << qsizetype(-1);
        // Both are present and disagree: the meta wins over the XML declaration, though it comes
        // later in the page.
        QTest::newRow("meta before the XML declaration's")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><html><head><meta charset=windows-1251>")
            << QByteArray("windows-1251") << QByteArray() << qsizetype(-1);
        QTest::newRow("a meta in a comment does not count")
            << QByteArray("<!-- <meta charset=\"koi8-r\"> --><meta charset=\"gbk\">") << QByteArray("GBK") << QByteArray()
            << qsizetype(-1);
        // 1100 spaces push the meta beyond the part that is searched. The page then counts as
        // undeclared, and as pure ASCII it is valid UTF-8.
        QTest::newRow("a meta past 1024 bytes does not count")
            << QByteArray(1100, ' ') + "<meta charset=\"koi8-r\">" << QByteArray("UTF-8") << QByteArray() << qsizetype(-1);
        // The meta was found by reading the page as single ASCII bytes, so the page cannot really
        // be UTF-16, where each of these letters takes two bytes.
        QTest::newRow("utf-16 declared reads as UTF-8") << QByteArray("<meta charset=\"utf-16\">") << QByteArray("UTF-8")
                                                        << QByteArray() << qsizetype(-1);
        // An unknown label falls back to windows-1252 and is kept in its own field, so that the
        // opening note can quote it. The \xE9 is no bad byte here, as windows-1252 has a character
        // for it.
        QTest::newRow("unknown label") << QByteArray("<meta charset=\"x-klingon\"><p>\xE9</p>") << QByteArray("windows-1252")
                                       << QByteArray("x-klingon") << qsizetype(-1);
        QTest::newRow("declared UTF-8 with a windows-1252 byte")
            << QByteArray("<meta charset=\"utf-8\">\n<p>ok</p>\n<p>Caf\xE9</p>") << QByteArray("UTF-8") << QByteArray()
            << qsizetype(39);
        // The first paragraph is two whole characters, so its \x5C must count as a second byte and
        // not as a backslash. In the second, \x8E stands before "<", which cannot be a second byte
        // in Shift_JIS. The offset is that of \x8E: 19 for the meta, 3 + 4 + 4 for the first
        // paragraph, 3 for "<p>" and 2 for the whole character make 35.
        QTest::newRow("declared Shift_JIS, a lead byte before markup")
            << QByteArray("<meta charset=sjis><p>\x95\x5C\x8E\xA6</p><p>\x95\x5C\x8E</p><p>ok</p>") << QByteArray("Shift_JIS")
            << QByteArray() << qsizetype(35);
        // Four bytes make one character in gb18030, and the second and fourth are ASCII digits.
        // The second <b> has only three of them before "<", so the character is cut and the offset
        // points to its first byte: 22 + 3 + 4 + 4 + 3 = 36.
        QTest::newRow("gb18030's four bytes beside markup")
            << QByteArray("<meta charset=gb18030><b>\x81\x30\x81\x30</b><b>\x81\x30\x81</b>") << QByteArray("gb18030")
            << QByteArray() << qsizetype(36);
        QTest::newRow("declared EUC-KR with a byte no character starts with")
            << QByteArray("<meta charset=euc-kr>\n\n\n<p>\xBC\xAD \xFF</p>") << QByteArray("EUC-KR") << QByteArray()
            << qsizetype(30);
        // The page ends after a lead byte, so the check has to notice a missing second byte at the
        // end of the data too: 19 bytes of meta and a line feed put it at 20.
        QTest::newRow("declared Shift_JIS with a cut character")
            << QByteArray("<meta charset=sjis>\n\x92") << QByteArray("Shift_JIS") << QByteArray() << qsizetype(20);
    }
    void sniff()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, charset);
        QFETCH(QByteArray, unknown);
        QFETCH(qsizetype, badByte);
        const PageCharset found = modCharset::sniff(page);
        QCOMPARE(found.charset.name, charset);
        QCOMPARE(found.unknownLabel, unknown);
        QCOMPARE(found.badByte, badByte);
    }

    // The message names the line of the first bad byte, or the label nobody knows.
    void openingNote()
    {
        const QByteArray bad = "<meta charset=\"utf-8\">\r\n<p>ok</p>\r\n<p>Caf\xE9</p>\r\n";
        const QString note = modCharset::openingNote(modCharset::sniff(bad), bad, "/site/a.htm");
        QVERIFY2(note.contains("line 3 holds a byte that does not read as UTF-8"), qPrintable(note));
        const QByteArray unknown = "<meta charset=\"x-klingon\">";
        QVERIFY(modCharset::openingNote(modCharset::sniff(unknown), unknown, "/site/b.htm")
                    .contains("declares the encoding \"x-klingon\", which Areamark does not know"));
        // A page that declares nothing but reads without a bad byte gives no note: an empty string
        // means there is nothing to tell.
        QCOMPARE(modCharset::openingNote(modCharset::sniff(club1252), club1252, "/site/c.htm"), QString());
    }

    // Texts as readers see them, in every encoding.
    void textsRead_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QStringList>("texts");   // link and alternative text of each area
        // The second area writes its é as &eacute; and the first as the byte \xE9; both must read
        // as the same character.
        QTest::newRow("windows-1252") << club1252
                                      << QStringList{"cafe.html", "Caf\u00E9 du coin", "equipe.html", "About \u00E9quipe"};
        QTest::newRow("ISO-8859-1, a reference in the link") << cgiLatin1 << QStringList{"a.cgi?x=1&b=2", "Gr\u00FC\u00DFe"};
        QTest::newRow("EUC-KR") << portalEucKr << QStringList{"/seoul/", "\uC11C\uC6B8"};
        // The second byte of the first character is \x5C, the backslash in ASCII. Decoding has to
        // go by whole characters, or the text would break there.
        QTest::newRow("Shift_JIS") << shopShiftJis << QStringList{"tenpo.html", "\u8868\u793A"};
        QTest::newRow("UTF-8 with a byte order mark") << notepadBom << QStringList{"k.html", "Kr\u00E4m"};
    }
    void textsRead()
    {
        QFETCH(QByteArray, page);
        QFETCH(QStringList, texts);
        const QList<PictureMap> pictures = pictureMaps(page);
        // QCOMPARE leaves the function when it fails, so first() below is not reached with an
        // empty list.
        QCOMPARE(pictures.size(), 1);
        QStringList read;
        for (const MapArea &area : pictures.first().areas)
            read << area.link << area.alt;
        QCOMPARE(read, texts);
    }

    // Whole pages after back into Page: the edited text in the page's encoding, a character it
    // cannot hold as a reference, every other byte as it was.
    void editedTexts_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<int>("index");
        // Counts areas from 0 in page order, as withTexts() and the store do.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("alt");
        QTest::addColumn<QByteArray>("expected");

        // The euro sign is \x80 in windows-1252. The page declares nothing, so it is read as
        // windows-1252 and the sign may be written as that byte; compare the ISO-8859-1 page
        // below, where it may not.
        QTest::newRow("windows-1252, a character it holds")
            << club1252 << 0 << "cafe.html" << "Th\u00E9 \u20AC" << with(club1252, "ALT=\"Caf\xE9 du coin\"", "ALT=\"Th\xE9 \x80\"");
        // Omega has no byte in windows-1252 and becomes &#937;, the decimal form of U+03A9, while
        // é in the same text stays the one byte \xE9.
        QTest::newRow("windows-1252, one it does not")
            << club1252 << 0 << "cafe.html" << "\u03A9 caf\u00E9" << with(club1252, "ALT=\"Caf\xE9 du coin\"", "ALT=\"&#937; caf\xE9\"");
        // Writing the map anew must not turn the second area's &eacute; into \xE9, though both
        // read the same: an area nobody edited keeps its own spelling.
        QTest::newRow("windows-1252, the other area untouched with its reference")
            << club1252 << 0 << "the.html" << "Caf\u00E9 du coin" << with(club1252, "HREF=\"cafe.html\"", "HREF=\"the.html\"");
        QTest::newRow("ISO-8859-1, a character it holds")
            << cgiLatin1 << 0 << "a.cgi?x=1&b=2" << "\u00C9t\u00E9" << with(cgiLatin1, "alt=\"Gr\xFC\xDF\x65\"", "alt=\"\xC9t\xE9\"");
        // The literal is split after \xF3 because "d" is a hex digit and would otherwise be taken
        // into the escape.
        QTest::newRow("ISO-8859-1, one it does not")
            << cgiLatin1 << 0 << "a.cgi?x=1&b=2" << "\u0141\u00F3d\u017A" << with(cgiLatin1, "alt=\"Gr\xFC\xDF\x65\"", "alt=\"&#321;\xF3" "d&#378;\"");
        // sniff() names this page windows-1252, but writing keeps to what the declared name
        // covers. The euro sign and the curly quote would be \x80 and \x92, which are control
        // characters in ISO-8859-1 proper, so they go out as references.
        QTest::newRow("ISO-8859-1, windows-1252's own characters as references")
            << cgiLatin1 << 0 << "a.cgi?x=1&b=2" << "\u00E9 \u20AC \u2019" << with(cgiLatin1, "alt=\"Gr\xFC\xDF\x65\"", "alt=\"\xE9 &#8364; &#8217;\"");
        // The en dash is \x96 in windows-1252, but an XML parser takes ISO-8859-1 literally and
        // would see a control character there. The reference reads the same for either reader.
        QTest::newRow("XHTML in ISO-8859-1, which an XML parser reads as its name says")
            << xhtmlLatin1 << 0 << "a.html" << "\u2013 caf\u00E9" << with(xhtmlLatin1, "alt=\"Caf\xE9\"", "alt=\"&#8211; caf\xE9\"");
        // Even é becomes a reference, since a page that says US-ASCII promises bytes below \x80.
        // The value was unquoted and now holds a space, so it must gain quotes; the other
        // attributes stay unquoted.
        QTest::newRow("US-ASCII, every character beyond ASCII as a reference")
            << asciiPage << 0 << "a.html" << "caf\u00E9 \u20AC" << with(asciiPage, "ALT=Map", "ALT=\"caf&#233; &#8364;\"");
        // The counterpart of the ISO-8859-1 row: here the declared name covers \x92 and \x80, so
        // both characters are written as bytes.
        QTest::newRow("windows-1252 by its own name, its own characters as bytes")
            << club1252Declared << 0 << "cafe.html" << "\u2019 \u20AC" << with(club1252Declared, "ALT=\"Caf\xE9\"", "ALT=\"\x92 \x80\"");
        QTest::newRow("ISO-8859-1, a link edited: & escaped")
            << cgiLatin1 << 0 << "a.cgi?x=2&b=3" << "Gr\u00FC\u00DFe" << with(cgiLatin1, "a.cgi?x=1&amp;b=2", "a.cgi?x=2&amp;b=3");
        QTest::newRow("EUC-KR, a character it holds")
            << portalEucKr << 0 << "/seoul/" << "\uC9C0\uB3C4" << with(portalEucKr, "ALT=\"\xBC\xAD\xBF\xEF\"", "ALT=\"\xC1\xF6\xB5\xB5\"");
        QTest::newRow("EUC-KR, one it does not")
            << portalEucKr << 0 << "/seoul/" << "Caf\u00E9" << with(portalEucKr, "ALT=\"\xBC\xAD\xBF\xEF\"", "ALT=\"Caf&#233;\"");
        // The text written ends in \x7D, which is "}" in ASCII. It is the second half of a
        // character and must go out without being escaped or cut.
        QTest::newRow("Shift_JIS, a character it holds")
            << shopShiftJis << 0 << "tenpo.html" << "\u5730\u56F3" << with(shopShiftJis, "alt=\"\x95\x5C\x8E\xA6\"", "alt=\"\x92\x6E\x90\x7D\"");
        QTest::newRow("Shift_JIS, one it does not")
            << shopShiftJis << 0 << "tenpo.html" << "\u8868 \u20AC" << with(shopShiftJis, "alt=\"\x95\x5C\x8E\xA6\"", "alt=\"\x95\x5C &#8364;\"");
        // Both the link and the alternative text change, hence with() inside with(). References
        // are plain ASCII, so they can be written without knowing the encoding, and the escapes in
        // the title stay as they were.
        QTest::newRow("an encoding Areamark does not know: beyond ASCII as references")
            << archiveIso2022Jp << 0 << "caf\u00E9.html" << "\u5730\u56F3 \u20AC"
            << with(with(archiveIso2022Jp, "href=\"a.html\"", "href=\"caf&#233;.html\""), "alt=\"Map\"",
                    "alt=\"&#22320;&#22259; &#8364;\"");
        QTest::newRow("UTF-8 with a byte order mark, any character")
            << notepadBom << 0 << "k.html" << "\u03A9 \u20AC" << with(notepadBom, "alt=\"Kr\xC3\xA4m\"", "alt=\"\xCE\xA9 \xE2\x82\xAC\"");
        // "&", "<" and the double quote are escaped because the values stand in double quotes; ">"
        // does no harm there and stays as typed.
        QTest::newRow("UTF-8, & < and the quote escaped")
            << notepadBom << 0 << "k.html?a=1&b=<2>" << "Say \"hi\"" << with(with(notepadBom, "href=\"k.html\"", "href=\"k.html?a=1&amp;b=&lt;2>\""),
                                                                          "alt=\"Kr\xC3\xA4m\"", "alt=\"Say &quot;hi&quot;\"");
    }
    void editedTexts()
    {
        QFETCH(QByteArray, page);
        QFETCH(int, index);
        QFETCH(QString, link);
        QFETCH(QString, alt);
        QFETCH(QByteArray, expected);
        QCOMPARE(withTexts(page, index, link, alt), expected);
    }

    // A new area on a legacy page carries its texts in the page's encoding.
    void drawnOnLegacyPage()
    {
        // The new area has no source text of its own to keep, so it takes the look of the one
        // already there: tab indent, upper case names, the shape unquoted and the other values
        // quoted.
        Opened opened = open(portalEucKr);
        Shape shape;
        shape.kind = ShapeKind::Rectangle;
        shape.rect = RectShape{1, 2, 3, 4, true};
        shape.link = "/busan/?a&b";
        shape.alt = "\uBD80\uC0B0 caf\u00E9";   // 부산
        // An index equal to shapeCount adds the shape at the end, so it is written just before
        // </MAP>.
        QVERIFY(modMisc::insertShape(opened.store, opened.store.shapeCount, shape));
        const modPageMap::Rewritten rewritten = modPageMap::rewriteMap(opened.place, opened.store);
        const Replaced replaced = replaceElement(portalEucKr, opened.place, rewritten.element);
        QVERIFY(replaced.ok());
        QCOMPARE(replaced.page, with(portalEucKr, "</MAP>",
                                     "\t<AREA SHAPE=rect COORDS=\"1,2,3,4\" HREF=\"/busan/?a&amp;b\" ALT=\"\xBA\xCE\xBB\xEA caf&#233;\">\n</MAP>"));
    }

    // into HTML writes the map in the page's encoding too; the rest of the page stays.
    void intoHtml_data()
    {
        // The rows put the same link and alternative text into different pages; only the split
        // between bytes and references differs. EUC-KR holds Omega as \xA5\xD8 but not é,
        // windows-1252 the other way round.
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("area");
        QTest::newRow("windows-1252, undeclared")
            << QByteArray("<HTML><BODY>\r\n<P>Caf\xE9</P>\r\n<IMG SRC=\"pic.gif\">\r\n</BODY></HTML>\r\n")
            << QByteArray("<area shape=rect coords=\"1,2,3,4\" href=\"caf\xE9.html\" alt=\"\xC9t\xE9 &#937;\">");
        QTest::newRow("EUC-KR")
            << QByteArray("<meta charset=\"euc-kr\">\n<p>\xBC\xAD\xBF\xEF</p>\n<img src=\"pic.gif\">\n</body>\n")
            << QByteArray("<area shape=rect coords=\"1,2,3,4\" href=\"caf&#233;.html\" alt=\"&#201;t&#233; \xA5\xD8\">");
        // The page's own bytes \x92\x6E cannot be read here and must pass through as they are,
        // while the new map gets by with ASCII.
        QTest::newRow("an encoding Areamark does not know")
            << QByteArray("<meta charset=\"x-mac-japanese\">\n<p>\x92\x6E</p>\n<img src=\"pic.gif\">\n</body>\n")
            << QByteArray("<area shape=rect coords=\"1,2,3,4\" href=\"caf&#233;.html\" alt=\"&#201;t&#233; &#937;\">");
        QTest::newRow("UTF-8")
            << QByteArray("<p>Gr\xC3\xBC\xC3\x9F\x65</p>\r\n<img src=\"pic.gif\">\r\n</body>\r\n")
            << QByteArray("<area shape=rect coords=\"1,2,3,4\" href=\"caf\xC3\xA9.html\" alt=\"\xC3\x89t\xC3\xA9 \xCE\xA9\">");
    }
    void intoHtml()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, area);
        ShapeStore store;
        // The result is the number of areas added, here the one given.
        QCOMPARE(modMisc::appendAreas(store, {{ShapeKind::Rectangle, {1, 2, 3, 4}, "caf\u00E9.html", "\u00C9t\u00E9 \u03A9"}}), 1);
        // The callback gets the map's name and knows nothing of the page, so it is rewritePage()
        // that has to bring the markup into the page's encoding and line ends.
        const modPage::Rewrite written = modPage::rewritePage(page, QString("pic.gif"), "imapa",
                                                              [&](const QString &name) { return modMisc::mapMarkup(store, name); });
        QVERIFY(written.referenceFound);
        const QByteArray end = page.contains("\r\n") ? "\r\n" : "\n";
        const QByteArray body = page.contains("</BODY>") ? "</BODY>" : "</body>";
        // The usemap attribute goes right after the src value, with the rest of the img tag left
        // alone.
        QByteArray expected = QByteArray(page).replace("\"pic.gif\"", "\"pic.gif\" usemap=\"#imapa\"");
        // Searches backwards from the closing body tag for the line break before it and steps past
        // that break. The map is thus expected at the start of the body tag's line, and the line
        // end put in first leaves an empty line above it.
        const qsizetype at = expected.lastIndexOf(end, expected.indexOf(body)) + end.size();
        expected.insert(at, end + "<map name=\"imapa\">" + end + area + end + "</map>" + end);
        QCOMPARE(written.page, expected);
    }

    // A picture whose name is beyond ASCII is named in the page's own bytes: into HTML finds
    // that reference, and the size the img gives it.
    void intoHtmlFindsPictureNamedInPageEncoding_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("relPath");
        QTest::addColumn<QByteArray>("src");
        QTest::newRow("windows-1252, upper case, unquoted width")
            << QByteArray("<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\"></HEAD>\r\n"
                          "<BODY><IMG SRC=\"img/caf\xE9.gif\" WIDTH=100>\r\n</BODY></HTML>\r\n")
            << QString("img/caf\u00E9.gif") << QByteArray("\"img/caf\xE9.gif\"");
        QTest::newRow("Shift_JIS")
            << QByteArray("<html><head><meta charset=\"Shift_JIS\"></head><body>\n"
                          "<img src=\"\x92\x6E\x90\x7D.png\" width=\"100\" alt=\"\x92\x6E\x90\x7D\">\n</body></html>\n")
            << QString("\u5730\u56F3.png") << QByteArray("\"\x92\x6E\x90\x7D.png\"");
        QTest::newRow("EUC-KR")
            << QByteArray("<meta charset=\"euc-kr\">\n<img src=\"\xC1\xF6\xB5\xB5.gif\" width=\"100\">\n</body>\n")
            << QString("\uC9C0\uB3C4.gif") << QByteArray("\"\xC1\xF6\xB5\xB5.gif\"");
        QTest::newRow("UTF-8")
            << QByteArray("<meta charset=\"utf-8\">\n<img src=\"caf\xC3\xA9.gif\" width=\"100\">\n</body>\n")
            << QString("caf\u00E9.gif") << QByteArray("\"caf\xC3\xA9.gif\"");
    }
    void intoHtmlFindsPictureNamedInPageEncoding()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, relPath);
        QFETCH(QByteArray, src);
        // The size must come from the same reference that is rewritten below. A width of 100 shows
        // that the img was found although its src is in page bytes and the path is Unicode.
        QCOMPARE(modPage::referencedSize(page, relPath).width, 100);
        const modPage::Rewrite written = modPage::rewritePage(page, relPath, "imapa", [](const QString &name) {
            return QString("<map name=\"%1\">\r\n</map>").arg(name);
        });
        QVERIFY(written.referenceFound);
        // The src must stand there in its original bytes: finding the picture may decode the name,
        // but must not write it back in another encoding.
        QVERIFY(written.page.contains(src + " usemap=\"#imapa\""));
    }

    // Bytes that do not read in the declared encoding stay as they are when the area beside
    // them is edited.
    void badBytesKept()
    {
        const QByteArray page = "<meta charset=\"utf-8\">\n<img src=a.png usemap=#m>\n<map name=m>\n"
                                "<area coords=1,1,9,9 href=a.html alt=\"Caf\xE9\">\n<area coords=20,1,29,9 href=b.html>\n</map>\n";
        const QList<PictureMap> pictures = pictureMaps(page);
        QCOMPARE(pictures.size(), 1);
        // On reading, the byte that does not fit becomes U+FFFD, the replacement character. If the
        // rewrite built this area from its read text, the page would lose \xE9 for good.
        QCOMPARE(pictures.first().areas.first().alt, QString("Caf\uFFFD"));
        // Area 1 has no alt, and a null text for it must not add an empty attribute; the link
        // stays unquoted as before.
        QCOMPARE(withTexts(page, 1, "c.html", QString()), with(page, "href=b.html", "href=c.html"));
    }

    // Every encoding of the list that Debian's libraries decode reads and writes its own text.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<QString>("text");
        const QString latin = "Caf\u00E9";
        // No single-byte encoding here holds the whole text: windows-1251 has Ж but not é, for
        // example. So bytes and references get mixed. U+1F600 takes two code units in a QString
        // and must still come back as one character.
        for (const char *label : {"windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255",
                                  "windows-1256", "windows-1257", "windows-1258", "windows-874", "iso-8859-2", "iso-8859-3",
                                  "iso-8859-4", "iso-8859-5", "iso-8859-6", "iso-8859-7", "iso-8859-8", "iso-8859-8-i",
                                  "iso-8859-10", "iso-8859-13", "iso-8859-14", "iso-8859-15", "iso-8859-16", "koi8-r", "koi8-u",
                                  "macintosh", "x-mac-cyrillic", "ibm866", "gbk", "gb18030", "big5", "euc-jp", "shift_jis", "euc-kr"})
            QTest::newRow(label) << QByteArray(label) << QString("Ab 1 & \u00E9 \u0416 \u5730 \uC11C \U0001F600 ") + latin;
        // Characters a converter may write as a look-alike that reads back as another one
        // (a yen sign as the backslash's byte): they come back as they were typed.
        for (const char *label : {"windows-1250", "windows-1251", "windows-1252", "windows-1256", "windows-874", "iso-8859-2",
                                  "koi8-r", "macintosh", "ibm866", "gbk", "gb18030", "big5", "euc-jp", "shift_jis", "euc-kr"})
            QTest::newRow((QByteArray(label) + ", look-alikes").constData())
                << QByteArray(label) << QString("\u00A5500 \u203E \u2225 \uFF0D \uFF5E \u301C \u00BD \u2122 \u2010 \u00A6 \u2016");
    }
    void roundTrip()
    {
        QFETCH(QByteArray, label);
        QFETCH(QString, text);
        const modCharset::Charset charset = modCharset::forLabel(label);
        // An empty name is how forLabel() says that it does not know a label.
        QVERIFY(!charset.name.isEmpty());
        const QByteArray bytes = modCharset::encode(text, charset);
        // These three bytes are U+FFFD in UTF-8. They would mean that a character was given up
        // where a reference should have been written.
        QVERIFY(!bytes.contains("\xEF\xBF\xBD"));
        // What the encoding cannot hold comes back through its reference.
        QCOMPARE(attributeValueText(bytes, charset), text);
        // The bytes must also pass the check made on opening a page: what encode() writes under a
        // label has to read without a bad byte when the page declares that label.
        QCOMPARE(modCharset::sniff("<meta charset=\"" + label + "\">" + bytes).badByte, qsizetype(-1));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// moc's output, which a class with Q_OBJECT needs when it is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_PageEncoding)
#include "tst_pageencoding.moc"
