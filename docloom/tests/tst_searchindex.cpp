/*
 * Checks the search index and search page that modMain::generateHelp() writes beside the help
 * pages. Some tests parse a small XML document in memory and compare the entries, script text or
 * first sentence taken from it; the others fill a temporary base folder, run the whole generation
 * there and compare the files left in help/. Both kinds share smallSyntax and the hand-written
 * smallIndex, so a change to the script's format must be made in smallIndex as well. The message
 * double is enabled around every test, which lets a test ask what would have been shown.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "modmain.h"
#include "searchindex.h"
#include "testdouble.h"
#include "workers.h"

using namespace toolkit;

namespace {

using Files = QMap<QString, QByteArray>;

// A file that cannot be opened reads as "(missing)", so a comparison tells it apart from one that
// exists but is empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// True when write() took every byte; it returns the number taken, or -1 on an error. The folder
// must exist already, as QFile creates none.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Every file below the folder, by its path inside it, with its contents.
Files filesBelow(const QString &folder)
{
    Files files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Cuts the folder and the slash after it, so the folder must be given without a trailing
        // slash: for "/tmp/x/help", 11 characters, mid(12) turns "/tmp/x/help/search.htm" into
        // "search.htm".
        files.insert(path.mid(folder.size() + 1), readFile(path));
    }
    return files;
}

// A base folder holding a copy of the example, or tool/ and help/ with the given files.
class BaseFolder
{
public:
    explicit BaseFolder(const Files &files)
    {
        // Both folders are made before any file, since writeFile() creates none. The keys are
        // paths such as "tool/syntax.xml"; one in a deeper folder would need that folder made here
        // too.
        QDir(dir.path()).mkpath("tool");
        QDir(dir.path()).mkpath("help");
        for (auto it = files.begin(); it != files.end(); ++it)
            writeFile(dir.filePath(it.key()), it.value());
    }
    static Files example() { return filesBelow(DOCLOOM_EXAMPLE); }
    QString path() const { return dir.path(); }
    QByteArray file(const QString &name) const { return readFile(dir.filePath(name)); }

private:
    // Deletes the folder with everything in it when the BaseFolder goes out of scope, so the
    // object must live until the last file is compared.
    QTemporaryDir dir;
};

// The syntax and the search template vary from test to test; the other two templates hold one
// letter, enough for the run to find and read them.
Files tool(const QByteArray &syntax, const QByteArray &search)
{
    return {{"tool/syntax.xml", syntax}, {"tool/help.tpl", "p"}, {"tool/help_index.tpl", "i"},
            {"tool/help_search.tpl", search}};
}

// The entries as lines: page|kind|name|above, joined by " > "|keywords|sentence.
QStringList entriesOf(const QByteArray &syntax)
{
    // Each failure comes back as a one-line list that matches no expected row, so the caller's
    // QCOMPARE prints the reason in place of the entries.
    pugi::xml_document document;
    if (!document.load_buffer(syntax.constData(), size_t(syntax.size()), pugi::parse_default | pugi::parse_ws_pcdata))
        return {"(not well-formed)"};
    // Taken on threads, from the index in parts, the search index is the same.
    modMain::Workers one(1);
    // One worker gives the reference result; three workers then take the same document again.
    const modMain::SearchIndex whole(modXml::indexDocument(document, one), one);
    modMain::Workers three(3);
    const modXml::DocumentIndex index = modXml::indexDocument(document, three);
    const modMain::SearchIndex inParts(index, three);
    // The script is compared as well as the entries, because the numbering and order of its
    // strings could differ while the entries agree.
    if (inParts.script() != whole.script() || inParts.entries() != whole.entries())
        return {"(the index taken in parts differs)"};
    QStringList lines;
    for (const modMain::SearchEntry &entry : whole.entries()) {
        // Empty fields keep their bars, so a line has five bars as long as no field holds one: a
        // bare topic A gives "A___.htm|topic|A|||".
        QByteArrayList fields{entry.page, entry.kind, entry.name, entry.above.join(" > "), entry.keywords,
                              entry.sentence};
        lines << QString::fromUtf8(fields.join('|'));
    }
    return lines;
}

// The names, kinds, places, keywords and sentences of the index's pages written out by hand:
// strings by use; paths Basics, Basics > para, Basics > para > align; each page's name and
// kind, path step and keywords as numbers of five-bit groups (g stands for 0, h for 1, ...;
// "Bh" is 33).
const QByteArray smallSyntax =
    "<syntax><topic name='Basics'><keywords>start,  first\n  steps</keywords>"
    "<description><p>The first topic. More text.</p></description>"
    "<element name='para' id='p'><description><p>A paragraph of text.<br/>It holds words.</p></description>"
    "<keywords>paragraph</keywords>"
    "<attribute name='align'><description>How lines line up, e.g. left or right.</description>"
    "<value name='left' default='true'><description>Lines start at the left.</description></value>"
    "<value name='right' link='p'/></attribute>"
    "<group><element name='note'><description>\xC3\x84rger &amp; \"quotes\" \\ back</description></element></group>"
    "</element></topic></syntax>";
// Basics, para and align lead the strings because a page name and a path both use them; the rest,
// used once, follow in page order. The paths are pairs, the path above and then a string number:
// "gh" is Basics (1) under none (0), "hi" is para (2) under path 1, "ij" is align (3) under path
// 2. The sentences stand one a page, so the paragraph's comes twice: the value "right" links to
// it.
const QByteArray smallIndex =
    "/* The search index of the help pages beside it, read by search.htm. Written by docloom. */\r\n"
    "var helpSearchIndex = {\r\n"
    "\"strings\": [\"\",\"Basics\",\"para\",\"align\",\"start, first steps\",\"paragraph\",\"left\",\"right\",\"note\"],\r\n"
    "\"paths\": \"ghhiij\",\r\n"
    "\"pages\": \"kgkpiluig7ig/ggBhhg\",\r\n"
    "\"sentences\": \"The first topic.\\nA paragraph of text.\\nHow lines line up, e.g. left or right.\\n"
    "Lines start at the left.\\nA paragraph of text.\\n\\u00c4rger & \\\"quotes\\\" \\\\ back\"\r\n"
    "};\r\n";

} // namespace

class tst_SearchIndex : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs init() before and cleanup() after each test and each data row, even a failed one,
    // so the double does not stay enabled.
    void init() { testDouble::enable(); }
    void cleanup() { testDouble::disable(); }

    void wholeIndex()
    {
        const BaseFolder base(tool(smallSyntax, "[searchResults]"));
        QVERIFY(modMain::generateHelp(base.path()).succeeded());
        // A comparison byte for byte, which also fixes the order of the strings and the CR LF line
        // ends.
        QCOMPARE(base.file("help/searchindex.js"), smallIndex);
        QVERIFY(testDouble::shown().isEmpty());
    }

    void entries_data()
    {
        QTest::addColumn<QByteArray>("syntax");
        QTest::addColumn<QStringList>("expected");
        // A page name joins topic, element, attribute and value with underscores and leaves absent
        // parts empty. It skips the elements between, so note becomes Basics_note__.htm although
        // its place reads "Basics > para"; the group around it adds no step.
        QTest::newRow("every kind, in the order written")
            << smallSyntax
            << QStringList{"Basics___.htm|topic|Basics||start, first steps|The first topic.",
                           "Basics_para__.htm|element|para|Basics|paragraph|A paragraph of text.",
                           "Basics_para_align_.htm|attribute|align|Basics > para||How lines line up, e.g. left or right.",
                           "Basics_para_align_left.htm|value|left|Basics > para > align||Lines start at the left.",
                           "Basics_para_align_right.htm|value|right|Basics > para > align||A paragraph of text.",
                           QString::fromUtf8("Basics_note__.htm|element|note|Basics > para||\xC3\x84rger & \"quotes\" \\ back")};
        // The place of b is "B", not "A > B": a path starts at the nearest topic, while topic B
        // itself is listed under A.
        QTest::newRow("nested topics: one entry a node, under its nearest topic")
            << QByteArray("<syntax><topic name='A'><element name='a'/><topic name='B'><element name='b'>"
                          "<attribute name='x'/></element></topic></topic></syntax>")
            << QStringList{"A___.htm|topic|A|||", "A_a__.htm|element|a|A||", "B___.htm|topic|B|A||",
                           "B_b__.htm|element|b|B||", "B_b_x_.htm|attribute|x|B > b||"};
        QTest::newRow("a topic inside an element")
            << QByteArray("<syntax><topic name='A'><element name='e'><topic name='B'/></element></topic></syntax>")
            << QStringList{"A___.htm|topic|A|||", "A_e__.htm|element|e|A||", "B___.htm|topic|B|A > e||"};
        // Both elements named e give the page T_e__.htm. The entry keeps its place before f but
        // carries the second one's keywords.
        QTest::newRow("one page of two nodes: the later one's entry where the first stood")
            << QByteArray("<syntax><topic name='T'><element name='e'><keywords>first</keywords></element>"
                          "<element name='f'/><element name='e'><keywords>second</keywords></element></topic></syntax>")
            << QStringList{"T___.htm|topic|T|||", "T_e__.htm|element|e|T|second|", "T_f__.htm|element|f|T||"};
        // Attribute x goes with its element, as its page name would contain "a/b". Element c has a
        // page name without it and stays, and its place still shows the refused name.
        QTest::newRow("refused names left out, what stands below them kept")
            << QByteArray("<syntax><topic name='T'><element name='a/b'><attribute name='x'/><element name='c'/>"
                          "</element></topic><topic name='x/y'/></syntax>")
            << QStringList{"T___.htm|topic|T|||", "T_c__.htm|element|c|T > a/b||"};
        QTest::newRow("a link lends its description, not its keywords")
            << QByteArray("<syntax><topic name='T'><element name='e' link='s'><keywords>own</keywords>"
                          "<description>Not this.</description></element></topic>"
                          "<shared id='s'><description>Shared text. More.</description><keywords>theirs</keywords>"
                          "</shared></syntax>")
            << QStringList{"T___.htm|topic|T|||", "T_e__.htm|element|e|T|own|Shared text."};
        QTest::newRow("no topics, no entries") << QByteArray("<syntax><element name='e'/></syntax>") << QStringList();
    }
    void entries()
    {
        QFETCH(QByteArray, syntax);
        QFETCH(QStringList, expected);
        QCOMPARE(entriesOf(syntax), expected);
    }

    // Names reach the script as JavaScript reads them, in ASCII (a backslash, which no page
    // name holds, is in the whole index above).
    void scriptStrings_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("quotes") << QByteArray("a&quot;b") << QByteArray("\"a\\\"b\"");
        // Written as character references because the parser turns a literal tab or line feed in
        // an attribute value into a space.
        QTest::newRow("tab, line feed and delete") << QByteArray("a&#9;b&#10;c&#127;") << QByteArray("\"a\\u0009b\\nc\\u007f\"");
        // U+2028 matters because JavaScript engines before ES2019 take it for a line end, which
        // breaks a string literal.
        QTest::newRow("letters of two and three bytes")
            << QByteArray("\xC3\xA4\xE2\x80\xA8") << QByteArray("\"\\u00e4\\u2028\"");
        // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give d83d and its lower ten,
        // 0x200, give de00.
        QTest::newRow("beyond the first plane, as a surrogate pair")
            << QByteArray("\xF0\x9F\x98\x80") << QByteArray("\"\\ud83d\\ude00\"");
        // FF never occurs in UTF-8, and C3 needs a continuation byte that "b" is not, so each
        // becomes one U+FFFD and the b survives. The literal is split because "\xC3b" would be
        // read as one longer hex escape.
        QTest::newRow("bytes that are not UTF-8") << QByteArray("a\xFF\xC3" "b") << QByteArray("\"a\\ufffd\\ufffdb\"");
    }
    void scriptStrings()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, expected);
        pugi::xml_document document;
        const QByteArray xml = "<syntax><topic name=\"" + name + "\"/></syntax>";
        // With the encoding stated as UTF-8 the parser guesses and converts nothing, so even
        // invalid bytes reach the index as they stand.
        QVERIFY(document.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default, pugi::encoding_utf8));
        modMain::Workers one(1);
        const QByteArray script = modMain::SearchIndex(modXml::indexDocument(document, one), one).script();
        // The third line of the script holds the strings. Splitting at the line feed leaves the
        // carriage return on it, hence the "\r" expected at the end.
        QCOMPARE(script.split('\n').value(2), "\"strings\": [\"\"," + expected + "],\r");
    }

    void firstSentence_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two sentences") << QByteArray("<p>One thing. Another.</p>") << "One thing.";
        // The s joins the x inside the code element to make "xs", while the br and the border
        // between the paragraphs each become a space.
        QTest::newRow("inline markup keeps words whole, blocks part them")
            << QByteArray("<p>Use <code>x</code>s<br/>here</p><p>and there</p>") << "Use xs here and there";
        QTest::newRow("white space collapsed") << QByteArray("\n  Spread\n\tout  words. ") << "Spread out words.";
        // The full stops in "e.g." and "1.5" are passed over; the one after 2, with a space and a
        // capital behind it, ends the sentence.
        QTest::newRow("abbreviations and numbers end nothing")
            << QByteArray("Sizes, e.g. 1.5 or 2. Then more.") << "Sizes, e.g. 1.5 or 2.";
        QTest::newRow("question and exclamation marks") << QByteArray("Why? Because!") << "Why?";
        QTest::newRow("closing quote and bracket go with the sentence")
            << QByteArray("He said \"stop.\" (Then went.) On.") << "He said \"stop.\"";
        QTest::newRow("entities as text") << QByteArray("A &amp; B &lt;c&gt;.") << "A & B <c>.";
        QTest::newRow("no full stop: all of it") << QByteArray("<p>just words</p>") << "just words";
        // The text has 5 + 130 + 4 = 139 characters, over the limit of 120. The cut after the
        // eleventh long word leaves 114 and the ellipsis; a twelfth would bring it to 124.
        QTest::newRow("long sentence cut at a word, with an ellipsis")
            << QByteArray("Word " + QByteArray("abcdefghi ").repeated(13) + "end.")
            << "Word " + QString("abcdefghi ").repeated(10) + "abcdefghi\u2026";
        // 115 letters and " two." make exactly 120 characters, which stay whole, though they take
        // 235 bytes.
        QTest::newRow("letters of several bytes count as one")
            << QByteArray("\xC3\xA4").repeated(115) + QByteArray(" two.")
            << QString(QChar(0xE4)).repeated(115) + " two.";
        // With no space to cut at, 119 letters and the ellipsis fill the 120 characters, so the
        // ellipsis counts towards the limit.
        QTest::newRow("one word too long is cut in it")
            << QByteArray("x").repeated(130) << QString("x").repeated(119) + "\u2026";
        QTest::newRow("no description") << QByteArray() << "";
    }
    void firstSentence()
    {
        QFETCH(QByteArray, description);
        QFETCH(QString, expected);
        pugi::xml_document document;
        const QByteArray xml = "<description>" + description + "</description>";
        // White space standing alone between two elements is kept as text here; the default parse
        // would drop it and run the words together.
        QVERIFY(document.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata));
        // An empty description stands for an absent element: a null node is passed, and the result
        // must be empty text.
        const pugi::xml_node node = description.isEmpty() ? pugi::xml_node() : document.first_child();
        QCOMPARE(QString::fromUtf8(modMain::firstSentence(node)), expected);
    }

    void searchPage()
    {
        const BaseFolder base(tool(smallSyntax, "<label for=\"searchBox\">Find</label>[searchBox]<hr/>\r\n"
                                                "[searchResults]<br/>"));
        QVERIFY(modMain::generateHelp(base.path()).succeeded());
        const QByteArray page = base.file("help/search.htm");
        const QByteArray box = "<label for=\"searchBox\">Find</label><input type=\"search\" id=\"searchBox\" name=\"q\" "
                               "title=\"Search the help\" role=\"combobox\" aria-autocomplete=\"list\" "
                               "aria-expanded=\"false\" autocomplete=\"off\" spellcheck=\"false\" "
                               "aria-controls=\"searchResults\" aria-describedby=\"searchStatus\" autofocus /><hr />\r\n"
                               "<p id=\"searchStatus\" role=\"status\"></p>\r\n"
                               "<ol id=\"searchResults\" role=\"listbox\" aria-label=\"Pages found\" hidden></ol>\r\n"
                               "<script src=\"searchindex.js\"></script>\r\n<script>\r\n";
        // On a failure, prints as much of the page as was compared.
        QVERIFY2(page.startsWith(box), page.left(box.size()).constData());
        QVERIFY(page.endsWith("})();\r\n</script><br />\r\n"));
        // Nothing in the script may end its element early.
        const QByteArray script = page.mid(box.size());
        // The cut text starts just behind the opening script tag, so the one "</" allowed is the
        // script's own end tag.
        QCOMPARE(script.count("</"), 1);
        // After "<!--" an HTML parser reads script text by other rules, under which a later end
        // tag may not close the element.
        QVERIFY(!script.contains("<!--"));
        // Equal counts mean that no line feed stands without its carriage return.
        QVERIFY(!script.contains("\n") || script.count("\n") == script.count("\r\n"));
    }

    // Without the search template the run writes what it wrote before, byte for byte; with it,
    // the same and the two files of the search.
    void onlyWithTheTemplate()
    {
        Files files = BaseFolder::example();
        const BaseFolder with(files);
        files.remove("tool/help_search.tpl");
        const BaseFolder without(files);
        QVERIFY(modMain::generateHelp(with.path()).succeeded());
        QVERIFY(modMain::generateHelp(without.path()).succeeded());
        Files written = filesBelow(with.path() + "/help");
        // remove() returns how many entries it took out, so this proves the file was written and
        // also drops it before the comparison below.
        QVERIFY(written.remove("search.htm") == 1);
        QVERIFY(written.remove("searchindex.js") == 1);
        QCOMPARE(written, filesBelow(without.path() + "/help"));
        QVERIFY(testDouble::shown().isEmpty());
    }

    void unreadableTemplate()
    {
        const BaseFolder base({{"tool/syntax.xml", smallSyntax}, {"tool/help.tpl", "p"}, {"tool/help_index.tpl", "i"}});
        // A folder in the template's place exists but cannot be opened as a file, which sets this
        // case apart from a missing template.
        QVERIFY(QDir(base.path()).mkdir("tool/help_search.tpl"));
        const modMain::RunReport report = modMain::generateHelp(base.path());
        QVERIFY(!report.allRead);
        QCOMPARE(report.unwritten, 0);
        QCOMPARE(testDouble::messages(),
                 QStringList("An error occurred while trying to open file " + base.path() + "/tool/help_search.tpl"));
        // The unread template counts as empty: the page is still written, with just a line end,
        // and the index comes out in full.
        QCOMPARE(base.file("help/search.htm"), QByteArray("\r\n"));
        QCOMPARE(base.file("help/searchindex.js"), smallIndex);
    }

    void searchPageUnwritable()
    {
        const BaseFolder base(tool(smallSyntax, "[searchBox]"));
        // A folder with the page's name makes opening it for writing fail. The run must count that
        // one file, name it by its full path and still write the index.
        QVERIFY(QDir(base.path()).mkdir("help/search.htm"));
        const modMain::RunReport report = modMain::generateHelp(base.path());
        QCOMPARE(report.unwritten, 1);
        QCOMPARE(report.firstUnwritten, base.path() + "/help/search.htm");
        QCOMPARE(base.file("help/searchindex.js"), smallIndex);
    }

    // The example's pages, index and search page as an HTML checker reads them.
    void exampleIsTidy_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("search page") << "search.htm";
        QTest::newRow("index") << "index.htm";
        QTest::newRow("element page") << "Document_head__.htm";
        QTest::newRow("topic page") << "Charts___.htm";
    }
    void exampleIsTidy()
    {
        QFETCH(QString, page);
        if (QStandardPaths::findExecutable("tidy").isEmpty())
            QSKIP("tidy is not installed");
        // Each row generates the example afresh in its own folder, so the rows do not depend on
        // each other.
        const BaseFolder base(BaseFolder::example());
        QVERIFY(modMain::generateHelp(base.path()).succeeded());
        QProcess tidy;
        // With -e tidy reports problems and prints no markup; it writes them to standard error,
        // which the last check shows. Its exit code is 1 for warnings and 2 for errors, so a
        // warning fails the test too.
        tidy.start("tidy", {"-q", "-e", base.path() + "/help/" + page});
        QVERIFY(tidy.waitForFinished(20000));
        QVERIFY2(tidy.exitCode() == 0, tidy.readAllStandardError().constData());
    }
};

// Starts a QCoreApplication, so the tests need no display. The .moc file is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_SearchIndex)
#include "tst_searchindex.moc"
