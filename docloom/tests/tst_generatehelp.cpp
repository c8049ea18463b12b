/*
 * Checks the help generator from outside: a test writes a syntax file and templates into a
 * temporary folder, runs modMain on it, then compares the files in help/, the returned report and
 * the message boxes with what it expects. Small builder functions make the input, so a row of test
 * data shows just the XML and the placeholders it is about. Larger generated input serves the
 * tests that compare two runs with each other: one thread against several, a first run against a
 * second, a full disk against a roomy one. Message boxes are recorded by testDouble, which is
 * switched on before a test and off after it.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "helppage.h"
#include "modmain.h"
#include "testdouble.h"
#include "tests/filetests.h"

using namespace toolkit;
using fileTests::SmallDisk;

namespace {

using Files = QMap<QString, QByteArray>;

// Gives "(missing)" for a file that cannot be opened, so a page that was not written differs from
// a page that is empty, and a failed comparison shows which of the two it was.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// A base folder with tool/ and, unless told otherwise, help/, holding the given files.
class BaseFolder
{
public:
    // The keys of files are paths relative to the base folder, such as "tool/help.tpl". The
    // folders are made before the loop because QFile does not create the folder of a file it
    // opens. Passing withHelp as false gives a run that has nowhere to put its pages.
    explicit BaseFolder(const Files &files, bool withHelp = true)
    {
        QDir base(dir.path());
        base.mkdir("tool");
        if (withHelp)
            base.mkdir("help");
        for (auto it = files.begin(); it != files.end(); ++it) {
            QFile file(base.filePath(it.key()));
            if (file.open(QIODevice::WriteOnly))
                file.write(it.value());
        }
    }
    // Has no slash at its end, so callers add "/help" or "/tool/..." themselves, and expected
    // messages are built the same way.
    QString path() const { return dir.path(); }
    // Takes the bare file name, as in "T_e__.htm", and gives "(missing)" when the run did not
    // write it.
    QByteArray page(const QString &name) const { return readFile(dir.filePath("help/" + name)); }
    // Sorted by name, so the list can be compared as a whole whatever order the pages were written
    // in. It is empty when there is no help folder.
    QStringList pages() const { return QDir(dir.filePath("help")).entryList(QDir::Files, QDir::Name); }

private:
    // Deletes the folder with everything in it when the BaseFolder goes out of scope, so the
    // object has to live until the last comparison that reads from it. It also makes BaseFolder
    // impossible to copy.
    QTemporaryDir dir;
};

// Leaves out the search template: a test that wants a search page inserts "tool/help_search.tpl"
// into the returned map, and a test of a missing file removes a key from it.
Files tool(const QByteArray &syntax, const QByteArray &page, const QByteArray &index)
{
    return {{"tool/syntax.xml", syntax}, {"tool/help.tpl", page}, {"tool/help_index.tpl", index}};
}

QByteArray inSyntax(const QByteArray &body)
{
    return "<syntax>" + body + "</syntax>";
}

// Every file of a folder with its contents.
Files filesIn(const QString &folder)
{
    // Looks at the files directly in the folder, not in folders below it. A folder that does not
    // exist gives an empty map, so two runs without a help folder compare as equal here and have
    // to be told apart by their reports.
    Files files;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        files.insert(name, readFile(folder + "/" + name));
    return files;
}

// A syntax file of about that many nodes: topics of elements with attributes and values, ids
// and links among them, nested elements, names that repeat.
QByteArray generatedSyntax(int nodes)
{
    // An element counts as 9 nodes: itself, 2 attributes and 3 values in each. Topics and the
    // inner elements are not counted, and an element once begun is finished, so 80 asked for gives
    // 81: one topic T0 with e0 to e8. For 6000 it makes 667 elements in 56 topics, and since names
    // go round after T6, each topic name occurs 8 times and its pages are written over again and
    // again.
    QByteArray body;
    int count = 0;
    for (int t = 0; count < nodes; ++t) {
        body += "<topic name='T" + QByteArray::number(t % 7) + "'><description>topic " + QByteArray::number(t)
                + "</description>";
        for (int e = 0; e < 12 && count < nodes; ++e, ++count) {
            // The count at the start of an element becomes its id, so ids are 0, 9, 18 and so on.
            // Links of count / 2 therefore partly hit and partly miss: element 90 links to id45,
            // which exists, while element 45 links to id22, which does not, and element 0 links to
            // itself. Both the linked and the fallback path get used.
            const QByteArray n = QByteArray::number(count);
            body += "<element name='e" + QByteArray::number(e) + "'" + (count % 5 == 0 ? " link='id" + QByteArray::number(count / 2) + "'" : "")
                    + " id='id" + n + "'><description>d" + n + "<br/></description><sample>&lt;e" + n
                    + "&gt;<tab/>[x]</sample><keywords>k" + n + "</keywords>";
            for (int a = 0; a < 2; ++a, ++count) {
                body += "<attribute name='a" + QByteArray::number(a) + "'>";
                for (int v = 0; v < 3; ++v, ++count)
                    body += "<value name='v" + QByteArray::number(v) + "'" + (v == 1 ? " default='true'" : "") + "/>";
                body += "</attribute>";
            }
            // Puts an element inside a group in e0, e4 and e8. Those elements end in
            // "</group></element>", the others in "</attribute></element>", and the rerun test
            // uses that difference to pick where it adds a value.
            if (e % 4 == 0)
                body += "<group><element name='inner" + n + "'/></group>";
            body += "</element>";
        }
        body += "</topic>";
    }
    return inSyntax(body);
}

// A topic of a small language, chart (kind: line or bar; width) and axis, whose sample stands
// on line 3.
QByteArray withSample(const QByteArray &sample)
{
    return inSyntax("\n<topic name='T'>\n<element name='chart'><sample>" + sample + "</sample>\n"
                    "<attribute name='kind'><value name='line'/><value name='bar'/></attribute>\n"
                    "<attribute name='width'/></element>\n<element name='axis'/>\n</topic>\n");
}

// One node of each level, so a run makes exactly five files: T___.htm, T_e__.htm, T_e_a_.htm,
// T_e_a_v.htm and index.htm. The tests that expect 5 pages or 5 failures depend on this count;
// another node here changes them.
const QByteArray smallSyntax = inSyntax("<topic name='T'><element name='e'><attribute name='a'>"
                                        "<value name='v'/></attribute></element></topic>");

} // namespace

// Qt Test pairs each function with the one of the same name ending in _data and runs it once per
// row, with init() and cleanup() around every row. A row thus starts with its own folder and its
// own message boxes, and rows can be added or run alone without regard to their order.
class tst_GenerateHelp : public QObject
{
    Q_OBJECT
private slots:
    void init() { testDouble::enable(); }
    void cleanup() { testDouble::disable(); }

    // Page names have four parts, topic, element, attribute and value, joined by underscores, and
    // a part that does not apply stays empty. That is why a topic page ends in three underscores,
    // an element page in two and an attribute page in one.
    void wholePages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("topic page") << "Basics___.htm";
        QTest::newRow("element page") << "Basics_para__.htm";
        QTest::newRow("attribute page") << "Basics_para_align_.htm";
        QTest::newRow("default value page") << "Basics_para_align_left.htm";
        QTest::newRow("linked value page") << "Basics_para_align_right.htm";
        QTest::newRow("index page") << "index.htm";
    }
    void wholePages()
    {
        QFETCH(QString, name);
        const QString pages = QStringLiteral(DOCLOOM_TEST_DATA "/pages/");
        const BaseFolder base(tool(readFile(pages + "syntax.xml"), readFile(pages + "help.tpl"),
                                   readFile(pages + "help_index.tpl")));
        const modMain::RunReport report = modMain::generateHelp(base.path());
        QVERIFY(report.succeeded());
        QVERIFY(testDouble::shown().isEmpty());
        QCOMPARE(base.page(name), readFile(QStringLiteral(DOCLOOM_TEST_DATA "/expected/") + name));
        // The rows compare six of the pages; the count catches a page too many or too few among
        // those that have no row of their own.
        QCOMPARE(base.pages().size(), 9);
    }

    // A topic's name in brackets in the index template is replaced by the nested list of its
    // elements, attributes and values. The rows give the whole expected text, because the nesting
    // of the lists and the class of each entry are what is tested.
    void index_data()
    {
        QTest::addColumn<QByteArray>("syntax");
        QTest::addColumn<QByteArray>("indexTemplate");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("topic without elements") << inSyntax("<topic name='A'/>") << QByteArray("<p>[A]</p>")
                                                << QByteArray("<p><ul></ul></p>");
        // The inner element becomes a sibling of the outer one in the list, not a child of it, and
        // follows only after the outer entry with its attribute list is closed. Its page is
        // A_inner__.htm: a page name holds the topic and the element itself, not the elements
        // around it.
        QTest::newRow("nested elements side by side, after the enclosing item's attributes")
            << inSyntax("<topic name='A'><element name='outer'><attribute name='x'/><group>"
                        "<element name='inner'/></group></element></topic>")
            << QByteArray("[A]")
            << QByteArray("<ul><li class=\"element\"><span class=\"element\"><a href=\"A_outer__.htm\">outer</a></span>"
                          "<ul><li class=\"attribute\"><span class=\"attribute\"><a href=\"A_outer_x_.htm\">x</a>"
                          "</span></li></ul></li><li class=\"element\"><span class=\"element\">"
                          "<a href=\"A_inner__.htm\">inner</a></span></li></ul>");
        // The comparison is exact: 'TRUE' and 'yes' give the class "value", and just 'true' gives
        // "defaultValue". The class of the span inside stays "value" in all three entries.
        QTest::newRow("only \"true\" marks a default")
            << inSyntax("<topic name='A'><element name='e'><attribute name='b'><value name='1' default='TRUE'/>"
                        "<value name='2' default='yes'/><value name='3' default='true'/></attribute></element></topic>")
            << QByteArray("[A]")
            << QByteArray("<ul><li class=\"element\"><span class=\"element\"><a href=\"A_e__.htm\">e</a></span>"
                          "<ul><li class=\"attribute\"><span class=\"attribute\"><a href=\"A_e_b_.htm\">b</a></span>"
                          "<ul><li class=\"value\"><span class=\"value\"><a href=\"A_e_b_1.htm\">1</a></span>"
                          "<li class=\"value\"><span class=\"value\"><a href=\"A_e_b_2.htm\">2</a></span>"
                          "<li class=\"defaultValue\"><span class=\"value\"><a href=\"A_e_b_3.htm\">3</a></span>"
                          "</ul></li></ul></li></ul>");
        // Replacing the placeholder of the first topic A fills both places at once, so nothing is
        // left for the second topic A to replace and its element two does not show up in the
        // index.
        QTest::newRow("duplicate topics: the first list takes every placeholder")
            << inSyntax("<topic name='A'><element name='one'/></topic><topic name='A'><element name='two'/></topic>")
            << QByteArray("[A]|[A]")
            << QByteArray("<ul><li class=\"element\"><span class=\"element\"><a href=\"A_one__.htm\">one</a></span>"
                          "</li></ul>|<ul><li class=\"element\"><span class=\"element\"><a href=\"A_one__.htm\">"
                          "one</a></span></li></ul>");
        // Element b appears twice, as A_b__.htm in the list of A and as B_b__.htm in the list of
        // B. The prefix comes from the topic whose list is being built, not from the nearest topic
        // around the element.
        QTest::newRow("nested topics: each lists every element below it")
            << inSyntax("<topic name='A'><element name='a'/><topic name='B'><element name='b'/></topic>"
                        "<element name='c'/></topic>")
            << QByteArray("[A]|[B]")
            << QByteArray("<ul><li class=\"element\"><span class=\"element\"><a href=\"A_a__.htm\">a</a></span></li>"
                          "<li class=\"element\"><span class=\"element\"><a href=\"A_b__.htm\">b</a></span></li>"
                          "<li class=\"element\"><span class=\"element\"><a href=\"A_c__.htm\">c</a></span></li></ul>|"
                          "<ul><li class=\"element\"><span class=\"element\"><a href=\"B_b__.htm\">b</a></span></li></ul>");
        QTest::newRow("placeholders of no topic, or in other letter case, stay")
            << inSyntax("<topic name='Basics'/>") << QByteArray("[basics] [Other] [Basics]")
            << QByteArray("[basics] [Other] <ul></ul>");
    }
    // The page template is a bare word here because only index.htm is read. The generated file
    // ends with a "\r\n" that the template does not have, so it is added to the expected text once
    // here instead of in every row.
    void index()
    {
        QFETCH(QByteArray, syntax);
        QFETCH(QByteArray, indexTemplate);
        QFETCH(QByteArray, expected);
        const BaseFolder base(tool(syntax, "page", indexTemplate));
        QVERIFY(modMain::generateHelp(base.path()).succeeded());
        QCOMPARE(base.page("index.htm"), expected + "\r\n");
    }

    // The page template of a row holds little more than the placeholders under test, with a "|"
    // between them so that an empty replacement can still be seen. The name column picks the page
    // to read, since the same template is used for all nodes of the syntax file.
    void page_data()
    {
        QTest::addColumn<QByteArray>("syntax");
        QTest::addColumn<QByteArray>("pageTemplate");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray sampleOnly = "[sample]";
        // The link replaces the description but not the keywords: the page shows "shared" from the
        // linked node and "mine" from the element itself. The linked node may stand outside the
        // topics, under an element name of any kind, because it is found by its id.
        QTest::newRow("link to an element outside the topics")
            << inSyntax("<topic name='T'><element name='e' link='common'><description>own</description>"
                        "<keywords>mine</keywords></element></topic><shared id='common'><description>shared"
                        "</description><keywords>theirs</keywords></shared>")
            << QByteArray("[nameOf]|[description]|[keywords]") << "T_e__.htm" << QByteArray("e|shared|mine");
        QTest::newRow("link that names no id falls back to the node")
            << inSyntax("<topic name='T'><element name='e' link='gone'><description>own</description></element></topic>")
            << QByteArray("[description]") << "T_e__.htm" << QByteArray("own");
        QTest::newRow("nested element is used in its enclosing element")
            << inSyntax("<topic name='T'><element name='outer'><element name='inner'/></element></topic>")
            << QByteArray("[usedIn]|[subnodes]") << "T_inner__.htm" << QByteArray("outer|");
        // The description is filled in first and the [sample] inside it is replaced as well, with
        // the name of the page's own element emphasised. The empty <br/> comes out as <br />.
        QTest::newRow("[sample] in a description gets the rendered sample")
            << inSyntax("<topic name='T'><element name='e'><description>see [sample]<br/></description>"
                        "<sample>&lt;e&gt;</sample></element></topic>")
            << QByteArray("[description]") << "T_e__.htm"
            << QByteArray("see &lt;<strong>e</strong>&gt;<br />");
        // The name is matched right after the opening bracket without looking at where the word
        // ends, so "<abbr" counts as "<a" followed by "bbr". The row holds on to that output.
        QTest::newRow("sample of element a emphasises abbr too")
            << inSyntax("<topic name='T'><element name='a'><sample>&lt;abbr&gt;&lt;a&gt;x&lt;/a&gt;&lt;/abbr&gt;"
                        "</sample></element></topic>")
            << sampleOnly << "T_a__.htm"
            << QByteArray("&lt;<strong>a</strong>bbr&gt;&lt;<strong>a</strong>&gt;x&lt;/<strong>a</strong>&gt;"
                          "&lt;/<strong>a</strong>bbr&gt;");
        // On the page of an element named text, the name is emphasised as on other element pages
        // and the span that otherwise surrounds <text> in a sample is not written. The next row
        // shows that span on a page where it does apply.
        QTest::newRow("sample of element text gets no text span")
            << inSyntax("<topic name='T'><element name='text'><sample>&lt;text&gt;hi&lt;/text&gt;</sample>"
                        "</element></topic>")
            << sampleOnly << "T_text__.htm"
            << QByteArray("&lt;<strong>text</strong>&gt;hi&lt;/<strong>text</strong>&gt;");
        // The spans open before the start tag and close after the end tag, so they enclose the
        // tags too and nest in the order of the markup. A <tab/> becomes three non-breaking
        // spaces.
        QTest::newRow("text, choice and words in brackets on a topic page")
            << inSyntax("<topic name='T'><sample>&lt;choice&gt;<tab/>&lt;text&gt;[words]&lt;/text&gt;&lt;/choice&gt;"
                        "</sample></topic>")
            << sampleOnly << "T___.htm"
            << QByteArray("<span class=\"syntaxChoice\">&lt;choice&gt;&nbsp;&nbsp;&nbsp;<span class=\"syntaxText\">"
                          "&lt;text&gt;<span class=\"syntaxInline\">[words]</span>&lt;/text&gt;</span>"
                          "&lt;/choice&gt;</span>");
        QTest::newRow("one sub-node has no separator")
            << inSyntax("<topic name='T'><element name='e'><attribute name='a'/></element></topic>")
            << QByteArray("[subnodes]") << "T_e__.htm"
            << QByteArray("<p class=\"overviewList\"><strong>Attributes:</strong> <a href=\"T_e_a_.htm\">"
                          "<img src=\"icon/attribute.gif\" alt=\"\" /> a</a></p>");
        // Both topics have the file name T___.htm. Pages are written in document order, so the
        // text of the later topic is what remains on disk.
        QTest::newRow("duplicate topics: the second page overwrites the first")
            << inSyntax("<topic name='T'><keywords>first</keywords></topic><topic name='T'><keywords>second"
                        "</keywords></topic>")
            << QByteArray("[keywords]") << "T___.htm" << QByteArray("second");
        QTest::newRow("topic page of a template without the block marker")
            << smallSyntax << QByteArray("<hr/>[title]<!-- /moreInfoTable -->[Title]") << "T___.htm"
            << QByteArray("<hr />Topic \"T\" -->[Title]");
        QTest::newRow("node without a name has an empty name")
            << inSyntax("<topic><element name='e'/></topic>") << QByteArray("[title]|[subnodes]|[topicNameOf]")
            << "___.htm"
            << QByteArray("Topic \"\"|<p class=\"overviewList\"><strong>Elements:</strong> <a href=\"___e.htm\">"
                          "<img src=\"icon/element.gif\" alt=\"\" /> e</a></p>|");
        // The file name keeps the letter case and holds a plain & where the XML has &amp;.
        // [topicTitleOf] gives the name as written and [topicNameOf] in lower case, also for
        // letters outside ASCII. A link in the template that leads to the page itself gets
        // class="current".
        QTest::newRow("topic names keep their letters, lower case where asked")
            << inSyntax("<topic name='\xC3\x84rger &amp; Co'/>")
            << QByteArray("[topicTitleOf]|[topicNameOf]|<div><a href=\"\xC3\x84rger & Co___.htm\">")
            << QString::fromUtf8("\xC3\x84rger & Co___.htm")
            << QByteArray("\xC3\x84rger & Co|\xC3\xA4rger & co|<div><a href=\"\xC3\x84rger & Co___.htm\" class=\"current\">");
        // Holds the cases [contains] has to tell apart: item directly inside list, sep inside a
        // group of list, and deep one level further down. The page of list therefore names item
        // and sep but not deep, which belongs to item.
        const QByteArray nesting = inSyntax("<topic name='T'><element name='list'><attribute name='a'/>"
                                            "<element name='item'><element name='deep'/></element>"
                                            "<group><element name='sep'/></group></element></topic>");
        QTest::newRow("[contains]: the elements nested directly, also in a group, in order")
            << nesting << QByteArray("[contains]") << "T_list__.htm"
            << QByteArray("<a href=\"T_item__.htm\">item</a> | <a href=\"T_sep__.htm\">sep</a>");
        QTest::newRow("[contains] of an element that holds one") << nesting << QByteArray("[contains]|") << "T_item__.htm"
                                                                 << QByteArray("<a href=\"T_deep__.htm\">deep</a>|");
        QTest::newRow("[contains] of an element that holds none") << nesting << QByteArray("[contains]|") << "T_deep__.htm"
                                                                  << QByteArray("|");
        QTest::newRow("[contains] on an attribute page") << nesting << QByteArray("[contains]|") << "T_list_a_.htm"
                                                         << QByteArray("|");
        QTest::newRow("[contains] on a topic page") << nesting << QByteArray("[contains]|") << "T___.htm" << QByteArray("|");
        // The bars stand outside the sections, so they remain when a section is dropped, and the
        // result shows which ones went: "D:shared|||" means that just the description section was
        // kept.
        const QByteArray sections = "<!-- ifDescription -->D:[description]<!-- /ifDescription -->|"
                                    "<!-- ifSample -->S:[sample]<!-- /ifSample -->|"
                                    "<!-- ifKeywords -->K:[keywords]<!-- /ifKeywords -->|"
                                    "<!-- ifContains -->C:[contains]<!-- /ifContains -->";
        QTest::newRow("sections of a node that has every part")
            << inSyntax("<topic name='T'><element name='e'><description>d</description><sample>s</sample>"
                        "<keywords>k</keywords><element name='f'/></element></topic>")
            << sections << "T_e__.htm" << QByteArray("D:d|S:s|K:k|C:<a href=\"T_f__.htm\">f</a>");
        QTest::newRow("sections of a node that has none of them go with their content")
            << nesting << sections << "T_deep__.htm" << QByteArray("|||");
        // Whether a section stays is decided by the text the page would show. A sample of nothing
        // but white space counts as absent, and a description that comes through the link counts
        // as present although the element has none itself.
        QTest::newRow("a blank sample is none, a linked description counts")
            << inSyntax("<topic name='T'><element name='e' link='x'><sample> \n </sample></element></topic>"
                        "<lib id='x'><description>shared</description></lib>")
            << sections << "T_e__.htm" << QByteArray("D:shared|||");
        // The syntax file gives this value no description, yet its section is kept, because being
        // the default is itself something the page describes. The value has no sample, so the
        // second section goes.
        QTest::newRow("a default value has a description")
            << inSyntax("<topic name='T'><element name='e'><attribute name='a'><value name='v' default='true'/>"
                        "</attribute></element></topic>")
            << QByteArray("<!-- ifDescription -->D<!-- /ifDescription -->|<!-- ifSample -->S<!-- /ifSample -->")
            << "T_e_a_v.htm" << QByteArray("D|");
        // The sample section disappears together with the line end after its end marker. Both
        // markers of the kept section take their own line end along, so just the line with the
        // paragraph remains between a and b. Both kinds of line end are covered: \r\n in the first
        // section, \n in the second.
        QTest::newRow("a marker on a line of its own takes its line end")
            << nesting << QByteArray("a\r\n<!-- ifSample -->\r\n<h2>Sample</h2>\r\n<!-- /ifSample -->\r\n"
                                     "<!-- ifContains -->\n<p>[contains]</p>\n<!-- /ifContains -->\nb")
            << "T_item__.htm" << QByteArray("a\r\n<p><a href=\"T_deep__.htm\">deep</a></p>\nb");
        // Neither marker finds its partner: the sample start has no end at all, and the keywords
        // end stands before its start. The text is then left exactly as it is, instead of being
        // cut to the end of the page.
        QTest::newRow("a start marker without its end stays")
            << nesting << QByteArray("<!-- ifSample -->x|<!-- /ifKeywords --><!-- ifKeywords -->")
            << "T_deep__.htm" << QByteArray("<!-- ifSample -->x|<!-- /ifKeywords --><!-- ifKeywords -->");
        QTest::newRow("without the placeholder, [contains] in a description stays")
            << inSyntax("<topic name='T'><element name='e'><description>[contains]</description><element name='f'/>"
                        "</element></topic>")
            << QByteArray("[description]") << "T_e__.htm" << QByteArray("[contains]");
    }
    void page()
    {
        QFETCH(QByteArray, syntax);
        QFETCH(QByteArray, pageTemplate);
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        const BaseFolder base(tool(syntax, pageTemplate, "index"));
        QVERIFY(modMain::generateHelp(base.path()).succeeded());
        QCOMPARE(base.page(name), expected + "\r\n");
    }

    // The pages, their bytes, the later of two pages of one name, the failure count and the
    // first failed path: the same whether pages are written one after the other or overlapped.
    void parallelMatchesSequential_data()
    {
        // Rows differ in what could go wrong when writes overlap: names written more than once,
        // failures that must be counted and named in the right order, and names that are refused.
        // The withHelp column says whether the run can write at all.
        QTest::addColumn<Files>("files");
        QTest::addColumn<bool>("withHelp");
        const QString pages = QStringLiteral(DOCLOOM_TEST_DATA "/pages/");
        const QString example = QStringLiteral(DOCLOOM_EXAMPLE "/tool/");
        QTest::newRow("the example") << tool(readFile(example + "syntax.xml"), readFile(example + "help.tpl"),
                                             readFile(example + "help_index.tpl"))
                                     << true;
        QTest::newRow("the fixture") << tool(readFile(pages + "syntax.xml"), readFile(pages + "help.tpl"),
                                             readFile(pages + "help_index.tpl"))
                                     << true;
        QTest::newRow("a generated file of 6,000 nodes, names written many times")
            << tool(generatedSyntax(6000), readFile(example + "help.tpl"), readFile(example + "help_index.tpl"))
            << true;
        QTest::newRow("one page name written twice, the later wins")
            << tool(inSyntax("<topic name='A'><keywords>first</keywords></topic><topic name='B'/>"
                             "<topic name='A'><keywords>second</keywords></topic>"),
                    "[keywords]", "[A][B]")
            << true;
        // The outer topic A writes the pages of all elements below it, and so does the inner topic
        // A, so A___.htm and A_c__.htm each come up twice from different depths of the walk. The
        // later one has to win even when writes overlap.
        QTest::newRow("topics nested in topics")
            << tool(inSyntax("<topic name='A'><element name='a'><attribute name='x'/></element><topic name='B'>"
                             "<element name='b'/><topic name='A'><element name='c'/></topic></topic></topic>"),
                    "[title][subnodes]", "[A][B]")
            << true;
        // Without the folder no write can succeed, so the first failure in time may differ between
        // threads. The report still has to name the first one in the order of the pages.
        QTest::newRow("no help folder: every failure counted, the first named")
            << tool(generatedSyntax(300), "p", "i") << false;
        QTest::newRow("refused names among written ones")
            << tool(inSyntax("<topic name='ok'><element name='a/b'/><element name='c'/><element name='..'/>"
                             "</topic><topic name='x/y'/>"),
                    "[title]", "[ok]")
            << true;
    }
    void parallelMatchesSequential()
    {
        QFETCH(Files, files);
        QFETCH(bool, withHelp);
        // Each run gets a folder of its own with the same files. Sharing one would let a later run
        // find the pages of an earlier one already in place and hide what it failed to write.
        const BaseFolder one(files, withHelp);
        const BaseFolder overlapped(files, withHelp);
        const BaseFolder twoThreads(files, withHelp);
        modMain::RunOptions sequential;
        sequential.threads = 1;
        const modMain::RunReport expected = modMain::generateHelp(one.path(), sequential);
        for (const BaseFolder *base : {&overlapped, &twoThreads}) {
            modMain::RunOptions options;
            options.threads = base == &overlapped ? 5 : 2;
            const modMain::RunReport report = modMain::generateHelp(base->path(), options);
            QCOMPARE(report.unwritten, expected.unwritten);
            // The paths begin with the temporary folder of their run, which differs, so that part
            // is replaced by the same word on both sides. The QString(...) makes a copy because
            // replace() changes the string it is called on and the reports are const.
            QCOMPARE(QString(report.firstUnwritten).replace(base->path(), "BASE"),
                     QString(expected.firstUnwritten).replace(one.path(), "BASE"));
            QCOMPARE(filesIn(base->path() + "/help"), filesIn(one.path() + "/help"));
        }
        // Guards the data rather than the generator: a row meant to fail must have at least five
        // unwritten files, and the others fewer. Otherwise two runs that both wrote nothing could
        // agree and the row would prove little.
        QVERIFY(withHelp == (expected.unwritten < 5));
    }

    // A run of one thread, the check and the search included, against a run of many: the same
    // files with the same bytes, the same report and findings; and the one thread stays alone.
    void oneThreadMatchesThreaded_data()
    {
        QTest::addColumn<Files>("files");
        const QString example = QStringLiteral(DOCLOOM_EXAMPLE "/tool/");
        Files exampleFiles = tool(readFile(example + "syntax.xml"), readFile(example + "help.tpl"),
                                  readFile(example + "help_index.tpl"));
        exampleFiles.insert("tool/help_search.tpl", readFile(example + "help_search.tpl"));
        QTest::newRow("the example with its search") << exampleFiles;
        // The link to x.htm in the index template leads to no page, which gives the check
        // something to report. Without it the later test for non-empty findings might not hold for
        // this row.
        Files generated = tool(generatedSyntax(6000), readFile(example + "help.tpl"), "[T0][T1]<a href='x.htm'>");
        generated.insert("tool/help_search.tpl", "[searchBox][searchResults]");
        QTest::newRow("6,000 nodes, names written many times, broken links") << generated;
    }
    void oneThreadMatchesThreaded()
    {
        QFETCH(Files, files);
        const BaseFolder alone(files);
        const BaseFolder many(files);
        // On Linux /proc/self/task holds one folder per thread of the process, so counting the
        // folders gives the threads alive at that moment.
        auto threadsNow = [] { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
        // Taken before the run because the test program may already have threads of its own; the
        // run must add none to that number, whatever it is.
        const qsizetype before = threadsNow();
        qsizetype most = 0;
        modMain::RunOptions one;
        one.threads = 1;
        one.check = true;
        // The thread count is sampled each time a file is written, in the middle of the run, since
        // threads that had ended by its return would go unnoticed afterwards. As most starts at 0,
        // the comparison below also fails if this function is never called.
        one.onWritten = [&](const QString &) { most = std::max(most, threadsNow()); };
        const modMain::RunReport expected = modMain::generateHelp(alone.path(), one);
        QCOMPARE(most, before);
        modMain::RunOptions threaded;
        threaded.threads = 6;
        threaded.check = true;
        const modMain::RunReport report = modMain::generateHelp(many.path(), threaded);
        QCOMPARE(report.allRead, expected.allRead);
        QCOMPARE(report.written, expected.written);
        QCOMPARE(report.unwritten, expected.unwritten);
        QCOMPARE(report.findings.join('\n').replace(many.path(), "BASE"),
                 expected.findings.join('\n').replace(alone.path(), "BASE"));
        // Makes sure that the comparison of findings above had something to compare; two empty
        // lists would match as well.
        QVERIFY(!expected.findings.isEmpty());
        QCOMPARE(filesIn(many.path() + "/help"), filesIn(alone.path() + "/help"));
        QVERIFY(alone.pages().contains("search.htm"));
    }

    // When space runs out, a page must be either complete or absent. The run goes to a small
    // mounted disk, and a second run of the same files in an ordinary temporary folder supplies
    // the complete pages to compare with.
    void fullDiskLeavesOnlyWholePages()
    {
        SmallDisk mountPoint;
        if (!mountPoint.mount(96))
            QSKIP("mounting a small tmpfs needs root");
        const Files files = tool(generatedSyntax(400), readFile(DOCLOOM_EXAMPLE "/tool/help.tpl"), "index");
        const BaseFolder reference(files);
        modMain::generateHelp(reference.path());
        // The folders and files are made by hand here because BaseFolder always creates a
        // temporary folder of its own and cannot be pointed at the mounted disk.
        QDir base(mountPoint.path());
        base.mkdir("tool");
        base.mkdir("help");
        for (auto it = files.begin(); it != files.end(); ++it) {
            QFile file(base.filePath(it.key()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(it.value());
        }
        const modMain::RunReport report = modMain::generateHelp(mountPoint.path());
        const Files written = filesIn(mountPoint.path() + "/help");
        const Files whole = filesIn(reference.path() + "/help");
        // The two conditions show that the disk really filled up part of the way: at least one
        // page failed and at least one file was written. If the generated pages grow or shrink
        // much, the disk size has to be adjusted to keep both true.
        QVERIFY(report.unwritten > 0);
        QVERIFY(!written.isEmpty());
        // Goes through what is on the disk, not through what was expected, so leftovers count too:
        // a file with a name the reference lacks is compared with empty bytes and fails if it
        // holds anything.
        for (auto it = written.begin(); it != written.end(); ++it)
            QCOMPARE(it.value(), whole.value(it.key()));
    }

    // In the expected lines %1 stands for the base folder, which is known only once the test runs.
    // The order of the lines matters, and the number after the file name is a line of syntax.xml,
    // of a template or of a written page, depending on where the mistake can be corrected.
    void check_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QStringList>("expected");
        const QByteArray one = inSyntax("<topic name='T'/>");
        QTest::newRow("a misspelt attribute")
            << tool(inSyntax("\n<topic name='T'>\n<element name='e'>\n<atribute name='a'/>\n</element>\n</topic>\n"), "p", "i")
            << QStringList("%1/tool/syntax.xml:4: <atribute name=\"a\"> is skipped: it is not read inside <element>");
        QTest::newRow("a value straight in an element")
            << tool(inSyntax("\n<topic name='T'>\n<element name='e'><value name='v'/></element>\n</topic>\n"), "p", "i")
            << QStringList("%1/tool/syntax.xml:3: <value name=\"v\"> is skipped: it is not read inside <element>");
        QTest::newRow("an element without a name")
            << tool(inSyntax("\n<topic name='T'>\n<element/>\n</topic>\n"), "p", "i")
            << QStringList{"%1/tool/syntax.xml:3: <element> has no name",
                           "%1/tool/syntax.xml:3: <element> writes T___.htm again, over the page of line 2"};
        QTest::newRow("two nodes write the same page")
            << tool(inSyntax("\n<topic name='T'>\n<element name='e'/>\n<element name='e'/>\n</topic>\n"), "p", "i")
            << QStringList("%1/tool/syntax.xml:4: <element name=\"e\"> writes T_e__.htm again, over the page of line 3");
        QTest::newRow("a link that no id answers")
            << tool(inSyntax("\n<topic name='T'>\n<element name='e' link='gone'/>\n</topic>\n"), "p", "i")
            << QStringList("%1/tool/syntax.xml:3: <element name=\"e\"> links to \"gone\", which no id names");
        QTest::newRow("a library that nodes link to is read, its sample once")
            << tool(inSyntax("\n<library>\n<entry id='shared'><description>d</description>\n"
                             "<sample>&lt;axsi/&gt;</sample></entry>\n</library>\n<topic name='T'>\n"
                             "<element name='e' link='shared'/>\n<element name='f' link='shared'/>\n</topic>\n"),
                    "p", "i")
            << QStringList("%1/tool/syntax.xml:4: sample: <axsi> is not an element of the syntax file");
        QTest::newRow("a library no node links to is skipped")
            << tool(inSyntax("\n<library>\n<entry id='unused'><description>d</description></entry>\n</library>\n"
                             "<topic name='T'/>\n"), "p", "i")
            << QStringList("%1/tool/syntax.xml:2: <library> is skipped: it is not read inside <syntax>");
        QTest::newRow("in a library, what no link reaches is skipped")
            << tool(inSyntax("\n<library>\n<entry id='shared'/>\n<note>old</note>\n</library>\n<topic name='T'>\n"
                             "<element name='e' link='shared'/>\n</topic>\n"), "p", "i")
            << QStringList("%1/tool/syntax.xml:4: <note> is skipped: it is not read inside <library>");
        // An id inside the misspelt element does not make it count as a library, because no node
        // links to it. If holding any id were enough, the spelling mistake would pass without a
        // word.
        QTest::newRow("a misspelt container that holds an id no node links to")
            << tool(inSyntax("\n<topic name='T'>\n<elemnet name='e'>\n<attribute name='a' id='x'/>\n</elemnet>\n"
                             "</topic>\n"), "p", "i")
            << QStringList("%1/tool/syntax.xml:3: <elemnet name=\"e\"> is skipped: it is not read inside <topic>");
        QTest::newRow("a sample's element the syntax file lacks, at its line")
            << tool(withSample("&lt;chart&gt;\n<tab/>&lt;axsi/&gt;\n&lt;/chart&gt;"), "p", "i")
            << QStringList("%1/tool/syntax.xml:4: sample: <axsi> is not an element of the syntax file");
        // The <tab/> between the element name and the attribute counts as white space. If it were
        // dropped without a trace, the name would read "chartwdith" and the finding would be a
        // different one.
        QTest::newRow("a sample's attribute the element does not take")
            << tool(withSample("&lt;chart<tab/>wdith=\"4\"/&gt;"), "p", "i")
            << QStringList("%1/tool/syntax.xml:3: sample: <chart> takes no attribute \"wdith\"");
        // Only an attribute that lists values limits what a sample may write: "pie" is reported
        // because kind lists line and bar, while width lists nothing and accepts "400".
        QTest::newRow("a sample's value the attribute does not list")
            << tool(withSample("Rain &lt;chart kind=\"pie\" width=\"400\"/&gt;"), "p", "i")
            << QStringList("%1/tool/syntax.xml:3: sample: \"pie\" is not a value of <chart kind> (it lists line, bar)");
        // Names and values differ from the syntax file in letter case alone, which is still a
        // mistake, but the finding then offers the right spelling. The second line of the sample
        // yields two findings, in the order in which they stand there.
        QTest::newRow("letter case in a sample as the syntax file has it")
            << tool(withSample("&lt;Chart/&gt;\n&lt;chart Kind=\"line\" kind=\"Bar\"/&gt;"), "p", "i")
            << QStringList{"%1/tool/syntax.xml:3: sample: <Chart> is not an element of the syntax file (did you mean <chart>?)",
                           "%1/tool/syntax.xml:4: sample: <chart> takes no attribute \"Kind\" (did you mean \"kind\"?)",
                           "%1/tool/syntax.xml:4: sample: \"Bar\" is not a value of <chart kind> (did you mean \"bar\"?)"};
        QTest::newRow("a plain-text sample is not read as markup")
            << tool(withSample("400 &lt;px&gt; wide, as 3 &lt; 4"), "p", "i") << QStringList();
        QTest::newRow("placeholders and namespaces in a sample stand for anything")
            << tool(withSample("&lt;chart kind=\"[kind]\" [more] xmlns:x=\"urn:x\"&gt;[content]&lt;!-- &lt;axsi&gt; --&gt;"
                               "&lt;/chart&gt;"), "p", "i")
            << QStringList();
        QTest::newRow("a template fault once with its pages, a node's at its page")
            << tool(inSyntax("<topic name='T'>\n<element name='e'><description>two\nlines <a href=\"gone.htm\">x</a>"
                             "</description></element>\n<element name='f'/>\n</topic>"),
                    "<link rel=\"stylesheet\" href=\"help.cs\">\n[description]\n<a href=\"gone.htm\">g</a>", "i")
            << QStringList{"%1/tool/help.tpl:1: href=\"help.cs\" names no file in the help folder (in 3 pages)",
                           "%1/tool/help.tpl:3: href=\"gone.htm\" names no file in the help folder (in 3 pages)",
                           "%1/help/T_e__.htm:3: href=\"gone.htm\" names no file in the help folder"};
        // The finding shows the link as filled in, so one line of the template gives one finding
        // for T and one for U, each counting the topic page and the page of its element e.
        QTest::newRow("a template link filled with the topic's name, once per name")
            << tool(inSyntax("<topic name='T'><element name='e'/></topic><topic name='U'><element name='e'/></topic>"),
                    "<p>\n<img src=\"icon/[topicTitleOf].gif\" alt=\"\">", "i")
            << QStringList{"%1/tool/help.tpl:2: src=\"icon/T.gif\" names no file in the help folder (in 2 pages)",
                           "%1/tool/help.tpl:2: src=\"icon/U.gif\" names no file in the help folder (in 2 pages)"};
        // [xmlReference] writes an icon and a link of its own into the page. They are reported at
        // the template line that holds the placeholder, in 2 pages: those of e and f, not the
        // topic page.
        QTest::newRow("what a placeholder writes counts as the template's")
            << tool(inSyntax("<topic name='T'><element name='e'/><element name='f'/></topic>"), "<p>\n[xmlReference]", "i")
            << QStringList{"%1/tool/help.tpl:2: src=\"icon/element.gif\" names no file in the help folder (in 2 pages)",
                           "%1/tool/help.tpl:2: href=\"xml_element.htm\" names no file in the help folder (in 2 pages)"};
        // The link to #top finds its target in the page it stands on and is accepted. The other
        // link names a page that exists, so the finding is about the anchor and not about a
        // missing file.
        QTest::newRow("an anchor the target page lacks")
            << tool(one, "<a id=\"top\" href=\"#top\">up</a>\n<a href=\"T___.htm#end\">down</a>", "i")
            << QStringList("%1/tool/help.tpl:2: href=\"T___.htm#end\": T___.htm has no id or name \"end\" (in T___.htm)");
        QTest::newRow("the index without its stylesheet")
            << tool(one, "p", "<link rel=\"stylesheet\" href=\"help.css\">")
            << QStringList("%1/tool/help_index.tpl:1: href=\"help.css\" names no file in the help folder (in index.htm)");
        QTest::newRow("a broken link gets the nearest page name")
            << tool(inSyntax("<topic name='Charts'><element name='legend'/></topic>"),
                    "<a href=\"Charts_legnd__.htm\">legend</a>", "i")
            << QStringList("%1/tool/help.tpl:1: href=\"Charts_legnd__.htm\" names no file in the help folder; "
                           "did you mean Charts_legend__.htm? (in 2 pages)");
        QTest::newRow("a fault of the index template at its line, after a topic's list")
            << tool(one, "p", "<ul>\n[T]\n<li><a href=\"gone.htm\">x</a></li></ul>")
            << QStringList("%1/tool/help_index.tpl:3: href=\"gone.htm\" names no file in the help folder (in index.htm)");
        Files withSearch = tool(one, "p", "i");
        withSearch.insert("tool/help_search.tpl", "<p>[searchBox]</p>\n[searchResults]\n<img src=\"icon/T.gif\" alt=\"\">");
        QTest::newRow("a fault of the search template at its line")
            << withSearch
            << QStringList("%1/tool/help_search.tpl:3: src=\"icon/T.gif\" names no file in the help folder (in search.htm)");
        QTest::newRow("a link 20,000 elements deep")
            << tool(one, QByteArray("<div>").repeated(20000) + "\n<a href=\"gone.htm\">x</a>" + QByteArray("</div>").repeated(20000), "i")
            << QStringList("%1/tool/help.tpl:2: href=\"gone.htm\" names no file in the help folder (in T___.htm)");
        // Covers an address with a scheme, a path that leaves the help folder, a path from the
        // root and a mail address. Whether their targets exist is not asked, so the missing
        // tool/none gives no finding.
        QTest::newRow("links outside the help folder are not looked at")
            << tool(one, "<a href=\"http://example.org/x\">a</a><a href=\"../tool/none\">b</a>"
                         "<a href=\"/none\">c</a><a href=\"mailto:a@example.org\">d</a>", "i")
            << QStringList();
        QTest::newRow("a run without mistakes reports nothing")
            << tool(smallSyntax, "<a name=\"up\" href=\"index.htm\">i</a> <a href=\"T___.htm#up\">t</a>",
                    "<a href=\"T_e_a_v.htm\">v</a>")
            << QStringList();
    }
    // Findings do not make a run fail: succeeded() is true in every row, and only the exit status
    // of runAndReport() turns to 1 when there is something to report.
    void check()
    {
        QFETCH(Files, files);
        QFETCH(QStringList, expected);
        const BaseFolder base(files);
        modMain::RunOptions options;
        options.check = true;
        const modMain::RunReport report = modMain::generateHelp(base.path(), options);
        QVERIFY(report.succeeded());
        // Changes expected in place and then compares it, so the call below still sees the same
        // number of entries. That call runs the generator again over the pages of the first run,
        // and the status has to reflect the findings although the pages are already there.
        QCOMPARE(report.findings, expected.replaceInStrings("%1", base.path()));
        QCOMPARE(modMain::runAndReport(base.path(), options), expected.isEmpty() ? 0 : 1);
    }

    // A second run writes exactly the pages whose bytes change, in the order of the walk; the
    // others keep their inode and time.
    void rerun_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("onDisk");    // what happens to a page between the runs
        QTest::addColumn<int>("differing");     // pages whose bytes change
        const QByteArray syntax = generatedSyntax(80);
        // d18 belongs to e2, the third element at 9 nodes each. No other element links to id18, so
        // the changed text reaches one page, T0_e2__.htm.
        const QByteArray changedDescription = QByteArray(syntax).replace("<description>d18<br/>", "<description>d18, "
                                                                                                  "changed<br/>");
        // replace() does nothing when it finds no match. If generatedSyntax() came to write its
        // descriptions differently, this stops the test at once instead of leaving rows that
        // change nothing.
        QVERIFY(changedDescription != syntax);
        QTest::newRow("nothing changed") << syntax << syntax << "" << 0;
        QTest::newRow("one description changed") << syntax << changedDescription << "" << 1;
        // The first replacement hits the six elements without a group, at the end of their
        // attribute a1. Five of them get a new value page and a changed page for a1, which makes
        // 10. The renamed e3 gets 10 pages under its new name: itself, 2 attributes and 7 values.
        // With the topic page and the index that is 22.
        QTest::newRow("a node added and one renamed")
            << syntax
            << QByteArray(syntax).replace("<value name='v2'/></attribute></element>",
                                          "<value name='v2'/><value name='added'/></attribute></element>")
                   .replace("name='e3'", "name='renamed'")
            << "" << 22;
        // The onDisk column holds a verb and a page name with a space between them. The syntax
        // file stays the same here, so the one page that differs does so because of the text added
        // to it by hand.
        QTest::newRow("a page changed by hand is written back") << syntax << syntax << "edit T0_e1__.htm" << 1;
        // The page made read-only is that of e5, while the changed description belongs to e2. As
        // the bytes of e5 stay the same, the run has no reason to write it and must not report a
        // failure.
        QTest::newRow("a read-only page that keeps its text") << syntax << changedDescription
                                                              << "read-only T0_e5__.htm" << 1;
        QTest::newRow("a read-only page that would change")
            << syntax << QByteArray(syntax).replace("<description>d9<br/>", "<description>d9, changed<br/>")
            << "read-only T0_e1__.htm" << 1;
    }
    void rerun()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, onDisk);
        QFETCH(int, differing);
        const QByteArray pageTemplate = readFile(DOCLOOM_EXAMPLE "/tool/help.tpl");
        const QByteArray indexTemplate = "[T0] [T1] [T2]";
        const BaseFolder base(tool(before, pageTemplate, indexTemplate));
        QVERIFY(modMain::generateHelp(base.path()).succeeded());
        const QString help = base.path() + "/help/";
        // Takes everything after the first space: "edit T0_e1__.htm" gives "T0_e1__.htm", and an
        // empty onDisk gives an empty name.
        const QString page = onDisk.section(' ', 1);
        if (onDisk.startsWith("edit")) {
            QFile file(help + page);
            QVERIFY(file.open(QIODevice::Append));
            file.write("<!-- by hand -->");
        } else if (onDisk.startsWith("read-only")) {
            QVERIFY(QFile::setPermissions(help + page, QFile::ReadOwner | QFile::ReadGroup));
        }
        // Read after the edit by hand, so an edited page counts as different from what the
        // generator would write and ends up in the list of pages to be written.
        const Files onDiskBefore = filesIn(help);
        // Inode and time together reveal both ways of touching a file: replacing it with a new one
        // changes the inode, and writing into it changes the time.
        QHash<QString, std::pair<ino_t, timespec>> stamps;
        for (const QString &name : onDiskBefore.keys()) {
            struct stat st = {};
            QCOMPARE(::stat(QFile::encodeName(help + name).constData(), &st), 0);
            stamps.insert(name, {st.st_ino, st.st_mtim});
        }
        // What the run would write into an empty folder, in the order of the walk.
        const BaseFolder fresh(tool(after, pageTemplate, indexTemplate));
        QStringList walked;
        modMain::RunOptions freshOptions;
        freshOptions.onWritten = [&](const QString &path) { walked.append(path.section('/', -1)); };
        QVERIFY(modMain::generateHelp(fresh.path(), freshOptions).succeeded());
        const Files expected = filesIn(fresh.path() + "/help");
        QStringList changing;
        // Keeps the order of the walk, since the written paths are later compared as a list. A
        // page absent before gives empty bytes and so counts as changed, and the contains() test
        // keeps a name that is walked twice from being listed twice.
        for (const QString &name : walked) {
            if (onDiskBefore.value(name) != expected.value(name) && !changing.contains(name))
                changing.append(name);
        }
        QCOMPARE(changing.size(), differing);
        const bool refused = onDisk.startsWith("read-only") && changing.contains(page);
        // The read-only page differs but cannot be written, so it must not be expected among the
        // written ones. Leaving the list also puts it under the inode and time check at the end,
        // which shows that the failed attempt left it alone.
        if (refused)
            changing.removeAll(page);

        // The first pass, with one thread, writes the changed pages. The second pass runs the same
        // input again and must write nothing, as all pages are up to date by then. A refused page
        // still differs and is counted as unwritten in both passes.
        for (const int threads : {1, 0}) {
            QFile(base.path() + "/tool/syntax.xml").remove();
            QFile syntax(base.path() + "/tool/syntax.xml");
            QVERIFY(syntax.open(QIODevice::WriteOnly));
            syntax.write(after);
            // The QFile stays in scope during the run below, so without this call part of the text
            // could still be in its buffer when the generator reads the file.
            syntax.close();
            QStringList written;
            modMain::RunOptions options;
            options.threads = threads;
            options.onWritten = [&](const QString &path) { written.append(path); };
            const modMain::RunReport report = modMain::generateHelp(base.path(), options);
            // Replacing the empty match at the start of each name puts the help folder in front of
            // it. This is done on a copy, because the plain names are needed again in the next
            // pass and in the checks after the loop.
            QCOMPARE(written, threads == 1 ? QStringList(changing).replaceInStrings(QRegularExpression("^"), help)
                                           : QStringList());
            QCOMPARE(report.written, threads == 1 ? changing.size() : 0);
            QCOMPARE(report.unwritten, refused ? 1 : 0);
            if (refused)
                QCOMPARE(report.firstUnwritten, help + page);
        }
        const Files now = filesIn(help);
        for (auto it = now.begin(); it != now.end(); ++it) {
            if (refused && it.key() == page)
                QCOMPARE(it.value(), onDiskBefore.value(page));
            else if (expected.contains(it.key()))
                QCOMPARE(it.value(), expected.value(it.key()));
            else
                QCOMPARE(it.value(), onDiskBefore.value(it.key()));   // a renamed node's old page stays
            if (!changing.contains(it.key())) {
                struct stat st = {};
                QCOMPARE(::stat(QFile::encodeName(help + it.key()).constData(), &st), 0);
                QCOMPARE(st.st_ino, stamps.value(it.key()).first);
                QCOMPARE(st.st_mtim.tv_nsec, stamps.value(it.key()).second.tv_nsec);
                QCOMPARE(st.st_mtim.tv_sec, stamps.value(it.key()).second.tv_sec);
            }
        }
        // The loop above covers just the files that exist. Subtracting their names from the
        // expected ones shows pages that were not written at all.
        QCOMPARE(QSet<QString>(expected.keyBegin(), expected.keyEnd()) - QSet<QString>(now.keyBegin(), now.keyEnd()),
                 QSet<QString>());
    }

    // 205 topics each in the one before, 205 elements in the innermost: every topic writes
    // their pages, 42,230 pages for 410 nodes. No help folder: the pages need not be written.
    void checkSaysWhereNestingMultipliesPages()
    {
        QByteArray nested;
        for (int t = 0; t < 205; ++t)
            nested += "\n<topic name='t" + QByteArray::number(t) + "'>";
        for (int e = 0; e < 205; ++e)
            nested += "<element name='e" + QByteArray::number(e) + "'/>";
        for (int t = 0; t < 205; ++t)
            nested += "</topic>";
        const BaseFolder base(tool(inSyntax(nested), "p", "i"), false);
        modMain::RunOptions options;
        options.check = true;
        const modMain::RunReport report = modMain::generateHelp(base.path(), options);
        QCOMPARE(report.unwritten, 42231);
        QCOMPARE(report.findings,
                 QStringList({base.path() + "/tool/syntax.xml: the pages after the first 1656 are not checked",
                              base.path() + "/tool/syntax.xml:2: <topic name=\"t0\"> holds topics inside it, and "
                                            "every topic writes the pages of the elements below it again: 42230 "
                                            "pages for 410 nodes"}));
    }

    // A syntax file that cannot be parsed stops the reading but not the run: no topic is known, so
    // no topic page appears, while the index is still written with its placeholder left in.
    // Nothing failed to be written, and only allRead tells the caller that the result is
    // incomplete.
    void syntaxNotWellFormed()
    {
        const BaseFolder base(tool("<syntax>\n<topic name='A'>\n</syntax>", "page", "[A] stays"));
        const modMain::RunReport report = modMain::generateHelp(base.path());
        QVERIFY(!report.allRead);
        QCOMPARE(report.unwritten, 0);
        QCOMPARE(testDouble::messages(),
                 QStringList("Invalid XML file!\r\nFile: " + base.path() + "/tool/syntax.xml\r\nLine: 3\r\n"
                             "Character: 3\r\nSource Text: </syntax>\r\nDescription: Start-end tags mismatch"));
        QCOMPARE(testDouble::shown()[0].title, QString("Docloom"));
        QCOMPARE(testDouble::shown()[0].icon, Icon::None);
        QCOMPARE(testDouble::shown()[0].buttons, Buttons::Ok);
        QCOMPARE(base.pages(), QStringList("index.htm"));
        QCOMPARE(base.page("index.htm"), QByteArray("[A] stays\r\n"));
    }

    void missingTemplate_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("emptyPage");
        QTest::newRow("page template") << "tool/help.tpl" << "T_e_a_v.htm";
        QTest::newRow("index template") << "tool/help_index.tpl" << "index.htm";
    }
    // A template that cannot be opened is reported in one box and then treated as empty, so all
    // five files are still written and those made from it hold nothing but the closing line break.
    // The failure shows in allRead and not in unwritten.
    void missingTemplate()
    {
        QFETCH(QString, missing);
        QFETCH(QString, emptyPage);
        Files files = tool(smallSyntax, "[title]", "[T]");
        files.remove(missing);
        const BaseFolder base(files);
        const modMain::RunReport report = modMain::generateHelp(base.path());
        QVERIFY(!report.allRead);
        QCOMPARE(report.unwritten, 0);
        const auto boxes = testDouble::shown(testDouble::Kind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, "An error occurred while trying to open file " + base.path() + "/" + missing);
        QCOMPARE(boxes[0].title, QString("Open"));
        QCOMPARE(boxes[0].icon, Icon::Warning);
        QCOMPARE(boxes[0].buttons, Buttons::Ok);
        QCOMPARE(base.page(emptyPage), QByteArray("\r\n"));
        QCOMPARE(base.pages().size(), 5);
    }

    // The generator does not create the help folder. Each of the five pages counts as a failure,
    // the first one named is the topic page because the walk begins there, and no box appears,
    // since generateHelp() leaves it to its caller to tell the user.
    void missingHelpFolder()
    {
        const BaseFolder base(tool(smallSyntax, "page", "index"), false);
        const modMain::RunReport report = modMain::generateHelp(base.path());
        QVERIFY(report.allRead);
        QCOMPARE(report.unwritten, 5);
        QCOMPARE(report.firstUnwritten, base.path() + "/help/T___.htm");
        QVERIFY(testDouble::shown().isEmpty());
        QVERIFY(!QDir(base.path() + "/help").exists());
    }

    // The refused column is the page name as the report gives it, built from the node names
    // without changes. The escape column is what would exist below the base folder if the write
    // had gone ahead: for a slash in the element name that is a folder, help/ok_a.
    void unsafePageNames_data()
    {
        QTest::addColumn<QByteArray>("syntax");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("escape");
        QTest::newRow("topic name climbing out of the help folder")
            << inSyntax("<topic name='../tool/x'/><topic name='ok'/>") << "../tool/x___.htm" << "tool/x___.htm";
        QTest::newRow("element name holding a slash")
            << inSyntax("<topic name='ok'><element name='a/b'/></topic>") << "ok_a/b__.htm" << "help/ok_a";
        // Where the slash alone separates folders, a backslash is an ordinary character of a file
        // name, so this page would land in help/ under an odd name. The name is refused all the
        // same.
        QTest::newRow("value name holding a backslash")
            << inSyntax("<topic name='ok'><element name='e'><attribute name='a'><value name='..\\..\\v'/>"
                        "</attribute></element></topic>")
            << "ok_e_a_..\\..\\v.htm" << "help/ok_e_a_..\\..\\v.htm";
    }
    // One bad name costs one page. The count of exactly 1, the page of the topic ok and a
    // filled-in index show that the rest of the run goes on.
    void unsafePageNames()
    {
        QFETCH(QByteArray, syntax);
        QFETCH(QString, refused);
        QFETCH(QString, escape);
        const BaseFolder base(tool(syntax, "page", "[ok]"));
        const modMain::RunReport report = modMain::generateHelp(base.path());
        QCOMPARE(report.unwritten, 1);
        QCOMPARE(report.firstUnwritten, base.path() + "/help/" + refused);
        QVERIFY(!QFile::exists(base.path() + "/" + escape));
        QVERIFY(base.pages().contains("ok___.htm"));
        QVERIFY(base.page("index.htm").startsWith("<ul>"));
    }

    // The status is 0 only if everything was read and written. A missing template leaves the
    // message at a plain "Done." but still gives 1. Unwritten files are named in the message, with
    // other wording for a single file than for several.
    void finalMessage_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<bool>("withHelp");
        QTest::addColumn<QString>("lastMessage");
        QTest::addColumn<int>("status");
        QTest::newRow("everything read and written") << tool(smallSyntax, "p", "i") << true << "Done." << 0;
        QTest::newRow("a template missing") << Files{{"tool/syntax.xml", smallSyntax}} << true << "Done." << 1;
        QTest::newRow("help folder missing")
            << tool(smallSyntax, "p", "i") << false
            << "Done.\r\n5 files could not be written, the first: %1/help/T___.htm" << 1;
        QTest::newRow("one file refused")
            << tool(inSyntax("<topic name='a/b'/>"), "p", "i") << true
            << "Done.\r\n1 file could not be written: %1/help/a/b___.htm" << 1;
    }
    void finalMessage()
    {
        QFETCH(Files, files);
        QFETCH(bool, withHelp);
        QFETCH(QString, lastMessage);
        QFETCH(int, status);
        const BaseFolder base(files, withHelp);
        // mainFor() is given the folder of the program and works in its parent, where tool and
        // help are. The folder bin is not created here; only its path is used.
        QCOMPARE(modMain::mainFor(base.path() + "/bin"), status);
        const auto boxes = testDouble::shown(testDouble::Kind::MessageBox);
        QVERIFY(!boxes.isEmpty());
        // The row with missing templates shows boxes about those files first, so the closing
        // message is looked for in the last box. arg() is called only for texts that have a %1,
        // because Qt prints a warning when there is no place to fill.
        QCOMPARE(boxes.last().text, lastMessage.contains("%1") ? lastMessage.arg(base.path()) : lastMessage);
        QCOMPARE(boxes.last().title, QString("Plotmark Help Creator"));
        QCOMPARE(boxes.last().icon, Icon::None);
    }

    // The root folder has no parent, so there is no place to look for tool and help. The run ends
    // with status 1 after this one box, without the closing message.
    void programFolderWithoutParent()
    {
        QCOMPARE(modMain::mainFor("/"), 1);
        const auto boxes = testDouble::shown(testDouble::Kind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("The folder / has no parent folder to hold tool and help."));
        QCOMPARE(boxes[0].title, QString("Docloom"));
    }
};

// Starts the tests with a QCoreApplication, so they run without a display. The .moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header, and the generated code has to come after its definition.
QTEST_GUILESS_MAIN(tst_GenerateHelp)
#include "tst_generatehelp.moc"
