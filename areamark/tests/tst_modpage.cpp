/*
 * Checks how modPage edits an HTML page held as bytes: cutting it into lines, choosing a map name
 * no usemap attribute uses yet, finding where the reference to a picture ends, deriving the
 * picture's path relative to the page, and putting the pieces together in rewritePage. Most slots
 * are table driven through a _data() slot of the same name; the two rewrite tests build their page
 * themselves. Pages are UTF-8 bytes while names are UTF-16 strings, so many rows sit where one
 * encoding changes length. The helpers name() and usedNames() generate large pages and the names
 * expected from them.
 */
#include <QTest>

#include "modpage.h"

using namespace modPage;

using Ends = QList<qsizetype>;
// Lets an optional string travel through a test column; relPathFor_data() stores it and
// relPathFor() fetches it. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The map name that many bumps make of imapa, passing over the surrogates as bumps do.
QString name(int bumps)
{
    char32_t code = U'a' + char32_t(bumps);
    // Codes D800 to DFFF are surrogates and no characters by themselves. Shifting by their count,
    // 0x800, keeps the sequence gapless: the bump that would give D800 gives E000.
    if (code >= 0xD800)
        code += 0x800;
    return QStringLiteral("imap") + QString::fromUcs4(&code, 1);
}

// A page of count names in usemap attributes, from name(first) on, ten to a line, in the order
// they follow each other or backwards.
QByteArray usedNames(int first, int count, int step)
{
    QByteArray page;
    for (int i = 0; i < count; ++i) {
        // Only the sign of step matters. Backwards, the highest name comes first, so with first 0
        // and count 3 the page lists imapc, imapb, imapa.
        const int bumps = step > 0 ? first + i : first + count - 1 - i;
        page += "<img usemap=\"#" + name(bumps).toUtf8() + "\">";
        if (i % 10 == 9)
            page += "\r\n";
    }
    return page;
}

} // namespace

class tst_ModPage : public QObject
{
    Q_OBJECT
private slots:
    void splitLines_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArrayList>("texts");
        QTest::addColumn<Ends>("ends");
        QTest::addColumn<QByteArray>("pageEnd");
        // With no line to copy from, the page's line end falls back to CR LF; the same holds for a
        // single line without an end.
        QTest::newRow("empty page has no lines") << QByteArray() << QByteArrayList() << Ends() << QByteArray("\r\n");
        QTest::newRow("one line without end") << QByteArray("abc") << QByteArrayList{"abc"} << Ends{0}
                                              << QByteArray("\r\n");
        // A line end closes a line and does not open another, so two ends give two lines, not
        // three with an empty last one.
        QTest::newRow("final end starts no line") << QByteArray("a\r\nb\r\n") << QByteArrayList{"a", "b"}
                                                  << Ends{2, 2} << QByteArray("\r\n");
        QTest::newRow("LF alone ends a line") << QByteArray("a\nb") << QByteArrayList{"a", "b"} << Ends{1, 0}
                                              << QByteArray("\n");
        QTest::newRow("CR alone ends a line") << QByteArray("a\rb\r") << QByteArrayList{"a", "b"} << Ends{1, 1}
                                              << QByteArray("\r");
        // Only CR followed by LF forms a pair. In the reverse order each byte ends a line, leaving
        // an empty one between, and the first end found stands for the page.
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QByteArrayList{"a", "", "b"}
                                           << Ends{1, 1, 0} << QByteArray("\n");
        // The first CR is not followed by LF and ends "a" alone; the second pairs with the LF and
        // ends an empty line.
        QTest::newRow("CR CR LF is an empty line between")
            << QByteArray("a\r\r\nb") << QByteArrayList{"a", "", "b"} << Ends{1, 2, 0} << QByteArray("\r");
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << QByteArrayList{"", ""} << Ends{2, 2}
                                     << QByteArray("\r\n");
    }
    void splitLines()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArrayList, texts);
        QFETCH(Ends, ends);
        QFETCH(QByteArray, pageEnd);
        const QList<Line> lines = modPage::splitLines(page);
        QByteArrayList gotTexts;
        Ends gotEnds;
        QByteArray rejoined;
        for (const Line &line : lines) {
            gotTexts.append(page.mid(line.start, line.length));
            gotEnds.append(line.endLength);
            // Texts plus their ends must add up to the page byte for byte, so that cutting it into
            // lines loses nothing, even with mixed line ends.
            rejoined += page.mid(line.start, line.length + line.endLength);
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotEnds, ends);
        QCOMPARE(rejoined, page);
        QCOMPARE(pageLineEnd(page, lines), pageEnd);
    }

    void freeMapName_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("mapName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unused name stays") << QByteArray("<img usemap=\"#imapb\">\n") << "imapa" << "imapa";
        QTest::newRow("used name moves on") << QByteArray("<img usemap=\"#imapa\">\n") << "imapa" << "imapb";
        QTest::newRow("letter case ignored") << QByteArray("<IMG USEMAP=\"#IMAPA\">\n") << "imapa" << "imapb";
        QTest::newRow("names in page order") << QByteArray("usemap=\"#imapa\"\nusemap=\"#imapb\"\n") << "imapa"
                                             << "imapc";
        // Here imapb is above imapa, so a search that only went on downwards after bumping to
        // imapb would miss it and return a name in use.
        QTest::newRow("later name further up") << QByteArray("usemap=\"#imapb\"\nusemap=\"#imapa\"\n") << "imapa"
                                               << "imapc";
        QTest::newRow("two names on one line") << QByteArray("usemap=\"#imapa\" usemap=\"#imapb\"\n") << "imapa"
                                               << "imapc";
        QTest::newRow("without quotes it is no use") << QByteArray("usemap=#imapa\n") << "imapa" << "imapa";
        // The name must follow the # directly; a match on the tail of ximapa would bump for
        // nothing.
        QTest::newRow("name that ends another") << QByteArray("usemap=\"#ximapa\"\n") << "imapa" << "imapa";
        QTest::newRow("last character past z") << QByteArray("usemap=\"#imapz\"\n") << "imapz" << "imap{";
        QTest::newRow("non-ASCII name") << QByteArray("usemap=\"#imap\xC3\xBF\"\n") << "imap\u00FF" << "imap\u0100";
        // The bytes ED 9F BF are U+D7FF, the last code before the surrogates, so the next name
        // ends in U+E000.
        QTest::newRow("surrogates passed over") << QByteArray("usemap=\"#imap\xED\x9F\xBF\"\n") << "imap\uD7FF"
                                                << "imap\uE000";
        QTest::newRow("past U+FFFF") << QByteArray("usemap=\"#imap\xEF\xBF\xBF\"\n") << "imap\uFFFF"
                                     << QString::fromUcs4(U"imap\U00010000");
        // U+1F600 takes two UTF-16 units. Bumping must treat them as one code; the expected name
        // differs from the old one by one code point.
        QTest::newRow("a pair of surrogates moves on as one")
            << QByteArray("usemap=\"#imap\xF0\x9F\x98\x80\"\n") << QString::fromUcs4(U"imap\U0001F600")
            << QString::fromUcs4(U"imap\U0001F601");
        // U+10FFFF is the last Unicode code, so there is nothing to bump to; the name keeps it and
        // gains an "a".
        QTest::newRow("the last code grows the name")
            << QByteArray("usemap=\"#imap\xF4\x8F\xBF\xBF\"\n") << QString::fromUcs4(U"imap\U0010FFFF")
            << QString::fromUcs4(U"imap\U0010FFFFa");
        // The string literal is split before the a because a hex escape would otherwise swallow it
        // as another digit. The grown name is taken as well, so its new last letter moves on to b.
        QTest::newRow("grown name in use too")
            << QByteArray("usemap=\"#imap\xF4\x8F\xBF\xBF\"\nusemap=\"#imap\xF4\x8F\xBF\xBF" "a\"\n")
            << QString::fromUcs4(U"imap\U0010FFFF") << QString::fromUcs4(U"imap\U0010FFFFb");
        QTest::newRow("bytes that are no character") << QByteArray("usemap=\"#imap\xFF\"\n") << "imapa" << "imapa";
        // The CR inside the first attribute splits it over two lines, yet the name still counts as
        // used. The bump from 0D gives 0E, which is used too, so 0F is the result.
        QTest::newRow("attribute over a line end counts for the page")
            << QByteArray("usemap=\"#ima\r\"\nusemap=\"#ima\x0E\"\n") << "ima\r" << "ima\x0F";
        QTest::newRow("one-character name") << QByteArray("usemap=\"#a\" usemap=\"#b\"\n") << "a" << "c";
        // An empty name has no last character to bump. It must come back unchanged although the
        // page has an empty usemap, or the search would never end.
        QTest::newRow("empty name stays") << QByteArray("usemap=\"#\"\n") << "" << "";
        // The result is U+D739, still below the surrogates. These two rows ask for 55,000 bumps
        // each, which also shows up a search that reads the whole page again for every bump.
        QTest::newRow("55,000 names in order") << usedNames(0, 55000, 1) << "imapa" << name(55000);
        QTest::newRow("55,000 names backwards") << usedNames(0, 55000, -1) << "imapa" << name(55000);
        // Bumps from "a" to U+D7F0. Sixteen of the 100 names lie before the surrogates and 84 from
        // U+E000 on, so the free name ends in U+E054.
        const int toD7F0 = 0xD7F0 - 'a';
        // The 0x800 is taken off because name() adds it back: F7F0 becomes FFF0. The 200 names
        // then run over U+FFFF into codes that need a surrogate pair.
        const int toFFF0 = 0xFFF0 - 'a' - 0x800;
        QTest::newRow("names across the surrogates") << usedNames(toD7F0, 100, 1) << name(toD7F0) << name(toD7F0 + 100);
        QTest::newRow("names past U+FFFF") << usedNames(toFFF0, 200, 1) << name(toFFF0) << name(toFFF0 + 200);
    }
    void freeMapName()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, mapName);
        QFETCH(QString, expected);
        const QString free = modPage::freeMapName(page, modPage::splitLines(page), mapName);
        QCOMPARE(free, expected);
        // A bump applied to half a pair, or one stopping inside the surrogate range, would leave a
        // lone surrogate, which has no UTF-8 form to write to the page.
        QVERIFY(free.isValidUtf16());
        // A 16-bit bump of U+FFFF would wrap to NUL.
        QVERIFY(!free.contains(QChar(0)));
    }

    void nextMapName_data()
    {
        QTest::addColumn<QString>("mapName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a gives b") << "imapa" << "imapb";
        QTest::newRow("past z") << "imapz" << "imap{";
        QTest::newRow("past ~") << "imap~" << "imap\x7F";
        // U+007F is one byte in UTF-8 and U+0080 is two, so a name cannot be bumped by raising its
        // last byte.
        QTest::newRow("into two bytes of UTF-8") << "imap\x7F" << "imap\u0080";
        QTest::newRow("before the surrogates") << "imap\uD7FE" << "imap\uD7FF";
        QTest::newRow("over the surrogates") << "imap\uD7FF" << "imap\uE000";
        QTest::newRow("past U+FFFF, not to NUL") << "imap\uFFFF" << QString::fromUcs4(U"imap\U00010000");
        QTest::newRow("a pair moves on as one") << QString::fromUcs4(U"imap\U0001FFFF")
                                                << QString::fromUcs4(U"imap\U00020000");
        QTest::newRow("past the last code") << QString::fromUcs4(U"imap\U0010FFFF")
                                            << QString::fromUcs4(U"imap\U0010FFFFa");
        QTest::newRow("one character") << "a" << "b";
        QTest::newRow("empty stays empty") << "" << "";
    }
    void nextMapName()
    {
        QFETCH(QString, mapName);
        QFETCH(QString, expected);
        QCOMPARE(modPage::nextMapName(mapName), expected);
    }

    void referenceEnd_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("relPath");
        QTest::addColumn<qsizetype>("expected");
        // The result is the offset just past the reference, closing quote included: 5 for the tag
        // start, 4 for src=, 9 for the quoted name, together 18. The cast is needed because a
        // column accepts only its declared type.
        QTest::newRow("quoted") << QByteArray("<img src=\"pic.gif\">") << QByteArray("pic.gif") << qsizetype(18);
        QTest::newRow("unquoted before a blank") << QByteArray("<IMG SRC=Img/Pic.GIF border=0>")
                                                 << QByteArray("img/pic.gif") << qsizetype(20);
        QTest::newRow("unquoted before a tab") << QByteArray("src=a.gif\tx") << QByteArray("a.gif") << qsizetype(9);
        QTest::newRow("unquoted before >") << QByteArray("src=a.gif>") << QByteArray("a.gif") << qsizetype(9);
        QTest::newRow("unquoted before />") << QByteArray("src=a.gif/>") << QByteArray("a.gif") << qsizetype(9);
        QTest::newRow("unquoted at the end") << QByteArray("src=a.gif") << QByteArray("a.gif") << qsizetype(9);
        // An unquoted value ends at a blank, a tab, >, /> or the end of the line; a dot continues
        // it, so this is another file.
        QTest::newRow("longer name is not the picture") << QByteArray("src=a.gif.bak>") << QByteArray("a.gif")
                                                        << qsizetype(-1);
        QTest::newRow("slash without > goes on") << QByteArray("src=a.gif/b.gif>") << QByteArray("a.gif")
                                                 << qsizetype(-1);
        // The first occurrence runs on into .bak and is passed over; the second starts at 14 and
        // is 9 long, which gives 23.
        QTest::newRow("first fitting match") << QByteArray("src=a.gif.bak src=a.gif >") << QByteArray("a.gif")
                                             << qsizetype(23);
        // The quoted reference ends earlier, at 11, yet 21 is expected: the unquoted form takes
        // precedence wherever it stands.
        QTest::newRow("unquoted before quoted") << QByteArray("src=\"a.gif\" src=a.gif>") << QByteArray("a.gif")
                                                << qsizetype(21);
        QTest::newRow("single quotes") << QByteArray("src='a.gif'") << QByteArray("a.gif") << qsizetype(-1);
        QTest::newRow("blanks around =") << QByteArray("src = \"a.gif\"") << QByteArray("a.gif") << qsizetype(-1);
        QTest::newRow("leading ./") << QByteArray("src=\"./a.gif\"") << QByteArray("a.gif") << qsizetype(-1);
        // ASCII letters match in either case, other bytes must be equal. Offsets count bytes, and
        // ß takes two, so the reference ends at 25 rather than 24.
        QTest::newRow("non-ASCII letters compared exactly")
            << QByteArray("src=\"STRASSE/Straße.gif\"") << QByteArray("strasse/straße.gif") << qsizetype(25);
        QTest::newRow("non-ASCII letter case differs")
            << QByteArray("src=\"Ä.gif\"") << QByteArray("ä.gif") << qsizetype(-1);
    }
    void referenceEnd()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, relPath);
        QFETCH(qsizetype, expected);
        QCOMPARE(modPage::referenceEnd(line, relPath), expected);
    }

    void relPathFor_data()
    {
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<QString>("pagePath");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("same folder") << "/web/pic.gif" << "/web/index.htm" << std::optional<QString>("pic.gif");
        QTest::newRow("subfolder") << "/web/img/a/pic.gif" << "/web/index.htm"
                                   << std::optional<QString>("img/a/pic.gif");
        // No value means the picture is not in the page's folder or below it; a path with ../ is
        // not built.
        QTest::newRow("parent folder") << "/web/pic.gif" << "/web/sub/index.htm" << std::optional<QString>();
        QTest::newRow("letter case of folders counts") << "/Web/pic.gif" << "/web/index.htm"
                                                       << std::optional<QString>();
        // The folder must match up to its slash, since /web is also the start of /web2.
        QTest::newRow("folder that begins alike") << "/web2/pic.gif" << "/web/index.htm" << std::optional<QString>();
    }
    void relPathFor()
    {
        QFETCH(QString, imagePath);
        QFETCH(QString, pagePath);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(modPage::relPathFor(imagePath, pagePath), expected);
    }

    void rewriteLongLine()
    {
        // Positions beyond 16 bits: the attribute lands right after the reference.
        const QByteArray before(70000, 'a');
        const QByteArray after(30000, 'b');
        const QByteArray page = before + "<img src=\"pic.gif\">" + after + "</body>";
        // The callback receives the map name and returns the map's text, which lets the test see
        // which name was handed on.
        const Rewrite rewrite = rewritePage(page, QString("pic.gif"), "imapa",
                                            [](const QString &name) { return "<map name=\"" + name + "\">"; });
        QVERIFY(!rewrite.tooLong);
        QVERIFY(rewrite.referenceFound);
        // The map goes in before the line with </body>, which here is the entire page, framed by
        // line ends. The page has none to copy, so CR LF is used, also to close the last line.
        QCOMPARE(rewrite.page, "\r\n<map name=\"imapa\">\r\n" + before + "<img src=\"pic.gif\" usemap=\"#imapa\">"
                                   + after + "</body>\r\n");
    }

    void rewriteWithoutPath()
    {
        const QByteArray page = "<img src=\"pic.gif\">\n</body>\n";
        // Without a relative path the image tag stays as it is, even though its src would match.
        // The map is still inserted; as its text is empty, just its two line ends remain, as LF
        // like the rest of the page.
        const Rewrite rewrite = rewritePage(page, std::nullopt, "imapa", [](const QString &) { return QString(); });
        QVERIFY(!rewrite.referenceFound);
        QCOMPARE(rewrite.page, "<img src=\"pic.gif\">\n\n\n</body>\n");
    }
};

QTEST_GUILESS_MAIN(tst_ModPage)
#include "tst_modpage.moc"
