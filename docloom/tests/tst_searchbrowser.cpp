/*
 * Drives the generated search page in headless Chromium and compares what it shows with expected
 * lines. Before the tests run, initTestCase generates the help for two fixtures, adds the
 * scenarios and a harness script to a copy of each search page, and loads that copy once. The
 * harness performs the steps in the page and leaves one block of text a scenario in the dumped
 * DOM. Those blocks are kept in outcomes, where scenario() picks its own by fixture and position.
 * A last test loads the unchanged page with a query in its address.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "browsertests.h"
#include "modmain.h"
#include "testdouble.h"

namespace {

using browserTests::chromium;
using browserTests::copyTree;
using browserTests::readFile;
using browserTests::writeFile;

// What a scenario does in the search box, one step a string: "type TEXT" types it a
// character after the other, "set TEXT" puts it there at once (as a paste), "back" takes the
// last character away, "key NAME" presses a key. A link opened is caught before the browser
// follows it.
struct Scenario
{
    // Also the name of the test row.
    const char *name;
    const char *fixture;    // "example" or "large"
    QStringList steps;
    // An upper limit for the numbered lines: 5 with three results gives three. The "results:" line
    // still counts the whole list.
    int shown;              // results to report
    // Only kinds of line named here are compared, but they must stand in the order the harness
    // writes them: status, numbered results, results, chosen, opened, address, box.
    QStringList expected;   // status, results as "N. href|where|sentence", the chosen one, what opened
};

// The order matters: initTestCase and scenario_data both walk this list, and a scenario finds its
// outcome by its position among those of the same fixture.
QList<Scenario> scenarios()
{
    // A page's file name joins topic, element, attribute and value with underscores and leaves
    // absent parts empty. An attribute page therefore ends in one underscore, an element page in
    // two and a topic page in three.
    const QStringList lang{"status: 3 pages found.",
                           "1. Document_plotmark_lang_.htm|attribute in Document \u203a plotmark|The language of the text, "
                           "as a language tag such as en or de-CH.",
                           "2. Charts_chart_lang_.htm|attribute in Charts \u203a chart|The language of the text, as a "
                           "language tag such as en or de-CH.",
                           "3. Text_para_lang_.htm|attribute in Text \u203a para|The language of the text, as a language "
                           "tag such as en or de-CH.",
                           "chosen: none"};
    // The 16 pages are the element itself, its 3 attributes and their 3 x 4 = 12 values. The
    // element comes first, then the attributes, then the values.
    const QStringList elem3x12{"status: 16 pages found.",
                               "1. Topic3_elem3x12__.htm|element in Topic3|Element elem3x12 of Topic3.",
                               "2. Topic3_elem3x12_attr0_.htm|attribute in Topic3 \u203a elem3x12|Attribute attr0 of elem3x12.",
                               "3. Topic3_elem3x12_attr1_.htm|attribute in Topic3 \u203a elem3x12|Attribute attr1 of elem3x12.",
                               "4. Topic3_elem3x12_attr2_.htm|attribute in Topic3 \u203a elem3x12|Attribute attr2 of elem3x12.",
                               "5. Topic3_elem3x12_attr0_value0.htm|value in Topic3 \u203a elem3x12 \u203a attr0|Value value0 "
                               "of attr0 in elem3x12."};
    // All 66 elements of Topic3 match, each with the 16 pages of itself, its attributes and their
    // values: 66 x 16 = 1,056. Result 7 shows the sentence of elem3x0 because elem3x6 links to it,
    // and elem3x10 follows elem3x9 because its name is longer.
    const QStringList elem3x{"status: 1,056 pages found; the first 50 are shown.",
                             "1. Topic3_elem3x0__.htm|element in Topic3|Element elem3x0 of Topic3.",
                             "2. Topic3_elem3x1__.htm|element in Topic3|Element elem3x1 of Topic3.",
                             "3. Topic3_elem3x2__.htm|element in Topic3|Element elem3x2 of Topic3.",
                             "4. Topic3_elem3x3__.htm|element in Topic3|Element elem3x3 of Topic3.",
                             "5. Topic3_elem3x4__.htm|element in Topic3|Element elem3x4 of Topic3.",
                             "6. Topic3_elem3x5__.htm|element in Topic3|Element elem3x5 of Topic3.",
                             "7. Topic3_elem3x6__.htm|element in Topic3|Element elem3x0 of Topic3.",
                             "8. Topic3_elem3x7__.htm|element in Topic3|Element elem3x7 of Topic3.",
                             "9. Topic3_elem3x8__.htm|element in Topic3|Element elem3x8 of Topic3.",
                             "10. Topic3_elem3x9__.htm|element in Topic3|Element elem3x9 of Topic3.",
                             "11. Topic3_elem3x10__.htm|element in Topic3|Element elem3x10 of Topic3.",
                             "results: 50"};
    // The counts for the large file follow from largeSyntax(). "Value0" finds one value in each of
    // 20 x 66 x 3 = 3,960 attributes, and "choic" finds the keyword of all 4 values in each,
    // 15,840. "topic1" finds Topic1 and Topic10 to Topic19, which are 11 topics, and their 11 x 66
    // = 726 elements through the descriptions, 737 together. A change to the generator has to be
    // carried over to these numbers.
    return {
        {"exact names, in the order of the help", "example", {"type lang"}, 5, lang},
        {"letter case does not matter", "example", {"set LaNG"}, 5, lang},
        {"a nested element: the nodes above it; then a word of a description", "example", {"type title"}, 2,
         {"status: 2 pages found.",
          "1. Document_title__.htm|element in Document \u203a head|The title of the document, shown above its first page.",
          "2. Document_head__.htm|element in Document|Data about the document: its title, its authors and notes."}},
        {"a value", "example", {"type Scat"}, 1,
         {"status: 1 page found.",
          "1. Charts_chart_kind_scatter.htm|value in Charts \u203a chart \u203a kind|Points alone, drawn with their markers."}},
        {"a name, then keywords, then words of the descriptions, cut", "example", {"type caption"}, 3,
         {"status: 3 pages found.",
          "1. Text_caption__.htm|element in Text|A short text written next to a point or an axis.",
          "2. Charts_label__.htm|element in Charts|A short text written next to a point or an axis.",
          "3. Text___.htm|topic|Between the charts stands text: paragraphs made of text runs, captions, links and choice "
          "blocks that differ between\u2026"}},
        {"kinds before lengths; words of descriptions by kind", "example", {"type char"}, 6,
         {"status: 12 pages found.",
          "1. Charts___.htm|topic|A chart draws one or more series on axes, with a legend and labels.",
          "2. Charts_chart__.htm|element in Charts|One chart.", "3. Data___.htm|topic|Charts draw data.",
          "4. Text___.htm|topic|Between the charts stands text: paragraphs made of text runs, captions, links and choice "
          "blocks that differ between\u2026",
          "5. Data_table__.htm|element in Data|A table of data that charts refer to by its id.",
          "6. Data_series__.htm|element in Data|A row of points that one chart line, bar group or pie draws."}},
        {"nothing found", "example", {"type zq"}, 5, {"status: No page found.", "results: 0"}},
        {"Down twice and Return opens the second", "example", {"type lang", "key ArrowDown", "key ArrowDown", "key Enter"}, 0,
         {"status: 3 pages found.", "chosen: 2 of 3", "opened: Charts_chart_lang_.htm", "address: ?q=lang"}},
        {"Up from the first goes back to the box; Return then opens the first", "example",
         {"type lang", "key ArrowDown", "key ArrowUp", "key Enter"}, 0,
         {"status: 3 pages found.", "chosen: none", "opened: Document_plotmark_lang_.htm"}},
        {"Down stops at the last", "example", {"type lang", "key ArrowDown", "key ArrowDown", "key ArrowDown",
                                               "key ArrowDown", "key ArrowDown"}, 0,
         {"status: 3 pages found.", "chosen: 3 of 3"}},
        {"typing again starts the choice afresh", "example", {"type lan", "key ArrowDown", "type g"}, 0,
         {"status: 3 pages found.", "chosen: none"}},
        {"Escape empties the box", "example", {"type lang", "key Escape"}, 5, {"status: ", "results: 0", "box: "}},
        {"the large file: a name, then the words of descriptions", "large", {"type elem3x12"}, 5, elem3x12},
        {"the first 50 of many, kinds and the order of the help", "large", {"type Value0"}, 3,
         {"status: 3,960 pages found; the first 50 are shown.",
          "1. Topic0_elem0x0_attr0_value0.htm|value in Topic0 \u203a elem0x0 \u203a attr0|Value value0 of attr0 in elem0x0.",
          "2. Topic0_elem0x0_attr1_value0.htm|value in Topic0 \u203a elem0x0 \u203a attr1|Value value0 of attr1 in elem0x0.",
          "3. Topic0_elem0x0_attr2_value0.htm|value in Topic0 \u203a elem0x0 \u203a attr2|Value value0 of attr2 in elem0x0.",
          "results: 50"}},
        {"shorter names first, a link's description", "large", {"type elem3x"}, 11, elem3x},
        {"back to a shorter text finds what it found before", "large", {"type elem3x12", "back", "back"}, 11, elem3x},
        {"a topic, the longer topic names, then elements by their descriptions", "large", {"type topic1"}, 12,
         {"status: 737 pages found; the first 50 are shown.", "1. Topic1___.htm|topic|Chapter Topic1 of the generated help.",
          "2. Topic10___.htm|topic|Chapter Topic10 of the generated help.",
          "3. Topic11___.htm|topic|Chapter Topic11 of the generated help.",
          "4. Topic12___.htm|topic|Chapter Topic12 of the generated help.",
          "5. Topic13___.htm|topic|Chapter Topic13 of the generated help.",
          "6. Topic14___.htm|topic|Chapter Topic14 of the generated help.",
          "7. Topic15___.htm|topic|Chapter Topic15 of the generated help.",
          "8. Topic16___.htm|topic|Chapter Topic16 of the generated help.",
          "9. Topic17___.htm|topic|Chapter Topic17 of the generated help.",
          "10. Topic18___.htm|topic|Chapter Topic18 of the generated help.",
          "11. Topic19___.htm|topic|Chapter Topic19 of the generated help.",
          "12. Topic1_elem1x0__.htm|element in Topic1|Element elem1x0 of Topic1.", "results: 50"}},
        {"keywords", "large", {"type choic"}, 1,
         {"status: 15,840 pages found; the first 50 are shown.",
          "1. Topic0_elem0x0_attr0_value0.htm|value in Topic0 \u203a elem0x0 \u203a attr0|Value value0 of attr0 in elem0x0."}},
        {"letters beyond ASCII, in any case; a name to escape in an address", "large", {"type GR\u00d6"}, 1,
         {"status: 1 page found.",
          "1. Z%C3%A4hler%20%231%20%26%20Co_Gr%C3%B6%C3%9Fe%3F__.htm|element in Z\u00e4hler #1 & Co|Size in \u00b5m."}},
        {"the keys on the large file", "large", {"type value0", "key ArrowDown", "key ArrowDown", "key ArrowDown",
                                                 "key ArrowUp", "key Enter"}, 0,
         {"status: 3,960 pages found; the first 50 are shown.", "chosen: 2 of 50",
          "opened: Topic0_elem0x0_attr1_value0.htm", "address: ?q=value0"}},
    };
}

// Runs every scenario of the fixture in turn on a copy of search.htm, and writes what each
// left in <pre id="scenarios">, one block a scenario.
const char harness[] = R"js(<script>
(function () {
  var box = document.getElementById('searchBox');
  var list = document.getElementById('searchResults');
  var status = document.getElementById('searchStatus');
  var opened = null;
  document.addEventListener('click', function (event) {
    var link = event.target.closest('a');
    if (link) {
      opened = link.getAttribute('href');
      event.preventDefault();
    }
  }, true);
  function input(value) {
    box.value = value;
    box.dispatchEvent(new Event('input', {bubbles: true}));
  }
  var blocks = SCENARIOS.map(function (scenario) {
    input('');
    opened = null;
    scenario.steps.forEach(function (step) {
      var verb = step.split(' ')[0], text = step.slice(verb.length + 1);
      if (verb === 'type') {
        for (var i = 0; i < text.length; ++i) input(box.value + text[i]);
      } else if (verb === 'set') {
        input(text);
      } else if (verb === 'back') {
        input(box.value.slice(0, -1));
      } else if (verb === 'key') {
        box.dispatchEvent(new KeyboardEvent('keydown', {key: text, bubbles: true, cancelable: true}));
      }
    });
    var lines = ['status: ' + status.textContent];
    var items = Array.prototype.slice.call(list.children);
    items.slice(0, scenario.shown).forEach(function (item, k) {
      var where = item.querySelector('.searchWhere'), sentence = item.querySelector('.searchSentence');
      lines.push((k + 1) + '. ' + item.querySelector('a').getAttribute('href') + '|' + where.textContent.trim() + '|' +
                 (sentence ? sentence.textContent.trim() : ''));
    });
    lines.push('results: ' + items.length);
    // The chosen result is marked, is the one option selected, and the combo box points at it.
    var chosen = list.querySelectorAll('li.selected');
    var selected = list.querySelectorAll('[role="option"][aria-selected="true"]');
    var active = box.getAttribute('aria-activedescendant');
    var expanded = box.getAttribute('aria-expanded') === (items.length ? 'true' : 'false') && list.hidden === !items.length;
    lines.push('chosen: ' + (!expanded ? 'inconsistent'
      : chosen.length === 0 && selected.length === 0 && active === null ? 'none'
      : chosen.length === 1 && selected.length === 1 && chosen[0].contains(selected[0]) && selected[0].id === active
        ? (items.indexOf(chosen[0]) + 1) + ' of ' + items.length
      : 'inconsistent'));
    if (opened !== null) lines.push('opened: ' + opened, 'address: ' + location.search);
    lines.push('box: ' + box.value);
    return lines.join('\n');
  });
  var out = document.createElement('pre');
  out.id = 'scenarios';
  out.textContent = blocks.join('\n====\n');
  document.body.appendChild(out);
})();
</script>
)js";

// 20 topics of 66 elements with 3 attributes of 4 values, and one of other letters: 21,142
// nodes. Every seventh element takes its description from the first of its topic.
QByteArray largeSyntax()
{
    // The node count is 20 topics, 1,320 elements, 3,960 attributes and 15,840 values, plus the
    // topic and element added at the end: 21,142.
    QByteArray xml = "<syntax>\n";
    for (int t = 0; t < 20; ++t) {
        const QByteArray topic = "Topic" + QByteArray::number(t);
        xml += "<topic name='" + topic + "'><description><p>Chapter " + topic + " of the generated help.</p>"
               "</description><keywords>chapter</keywords>\n";
        for (int e = 0; e < 66; ++e) {
            const QByteArray element = "elem" + QByteArray::number(t) + "x" + QByteArray::number(e);
            // Element 0 of a topic carries the id, and elements 6, 13, 20 and so on up to 62 link
            // to it. The linked ones still have a description of their own, so a result that shows
            // the sentence of element 0 proves that the link took precedence.
            xml += "<element name='" + element + "'" + (e == 0 ? " id='" + topic + "first'" : "")
                   + (e % 7 == 6 ? " link='" + topic + "first'" : "") + "><description><p>Element " + element + " of "
                   + topic + ". It has three attributes.</p></description><keywords>element, generated</keywords>\n";
            for (int a = 0; a < 3; ++a) {
                const QByteArray attribute = "attr" + QByteArray::number(a);
                xml += "<attribute name='" + attribute + "'><description>Attribute " + attribute + " of " + element
                       + ".</description>";
                for (int v = 0; v < 4; ++v) {
                    const QByteArray value = "value" + QByteArray::number(v);
                    // The word "choice" stands only in these keywords, not in a name or
                    // description, so a search for it tests keywords alone.
                    xml += "<value name='" + value + "'><description>Value " + value + " of " + attribute + " in "
                           + element + ".</description><keywords>choice</keywords></value>";
                }
                xml += "</attribute>\n";
            }
            xml += "</element>\n";
        }
        xml += "</topic>\n";
    }
    // Names that file names and addresses must carry as they are.
    xml += "<topic name='Z\xC3\xA4hler #1 &amp; Co'><element name='Gr\xC3\xB6\xC3\x9F" "e?'><description>Size in "
           "\xC2\xB5m.</description></element></topic>\n";
    // The literal of the last element name is split before "e?" because e is a hexadecimal digit
    // and would otherwise be read as part of the \x9F escape. The #, & and ? in these names have a
    // meaning of their own in an address and must be percent-encoded in links.
    return xml + "</syntax>\n";
}

// Undoes the escaping of text in the dumped DOM. &amp; has to come last: "&amp;lt;" stands for the
// text "&lt;", and replacing &amp; first would turn it into "<".
QString unescaped(QString text)
{
    return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&nbsp;", "\u00a0")
        .replace("&amp;", "&");
}

// The page as headless Chromium holds it once loaded and its scripts have run.
QString dumpedPage(const QString &url, const QString &profile)
{
    QProcess browser;
    browser.start(chromium(), {"--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile,
                               "--dump-dom", url});
    // Waits up to two minutes. A browser that does not start or finish gives an empty string, in
    // which between() finds nothing, so the calling test fails on its own check.
    if (!browser.waitForFinished(120000))
        return QString();
    return QString::fromUtf8(browser.readAllStandardOutput());
}

// Returns the text between the first start and the next end after it, or an empty string if either
// is missing. The search for end begins behind start, so an earlier occurrence of end does no
// harm.
QString between(const QString &text, const QString &start, const QString &end)
{
    const qsizetype from = text.indexOf(start);
    const qsizetype to = from < 0 ? -1 : text.indexOf(end, from + start.size());
    return to < 0 ? QString() : text.mid(from + start.size(), to - from - start.size());
}

} // namespace

// The search page of the example and of a generated file of 21,142 nodes, opened from
// file:// in headless Chromium, typed into and driven by the keys.
class tst_SearchBrowser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all tests of the class, so none of them runs without
        // outcomes.
        if (chromium().isEmpty())
            QSKIP("chromium is not installed");
        toolkit::testDouble::enable();
        QVERIFY(copyTree(DOCLOOM_EXAMPLE, dir.filePath("example")));
        // The large fixture is the example with only its syntax.xml replaced, so both are
        // generated with the same other files.
        QVERIFY(copyTree(DOCLOOM_EXAMPLE, dir.filePath("large")));
        QVERIFY(writeFile(dir.filePath("large/tool/syntax.xml"), largeSyntax()));
        for (const QString fixture : {"example", "large"}) {
            QVERIFY(modMain::generateHelp(dir.filePath(fixture)).succeeded());
            QByteArray list;
            for (const Scenario &scenario : scenarios()) {
                // Each fixture gets just its own scenarios, in list order. That makes the index of
                // a block in the page equal to the position counted in scenario_data.
                if (fixture != scenario.fixture)
                    continue;
                QByteArrayList steps;
                // A step is put between double quotes as it is, so it must not contain a double
                // quote, a backslash or a line break, which would break the script.
                for (const QString &step : scenario.steps)
                    steps << "\"" + step.toUtf8() + "\"";
                list += "{steps: [" + steps.join(", ") + "], shown: " + QByteArray::number(scenario.shown) + "},\n";
            }
            QByteArray page = readFile(dir.filePath(fixture + "/help/search.htm"));
            // The scripts go in before the last </body>, so the page's own elements exist by the
            // time the harness looks them up. The copy is saved beside search.htm, where relative
            // links still resolve, and the original stays as generated for searchFromTheAddress().
            const qsizetype end = page.lastIndexOf("</body>");
            QVERIFY(end > 0);
            // SCENARIOS has to be defined before the harness, which reads it as soon as it runs.
            page.insert(end, "<script>var SCENARIOS = [\n" + list + "];</script>\n" + harness);
            const QString test = dir.filePath(fixture + "/help/search-test.htm");
            QVERIFY(writeFile(test, page));
            const QString dom = dumpedPage("file://" + test, dir.filePath("profile"));
            const QStringList blocks = unescaped(between(dom, "<pre id=\"scenarios\">", "</pre>")).split("\n====\n");
            // If the browser or the harness fails, the split yields a single empty block. The
            // check therefore needs at least two scenarios for each fixture, and on failure it
            // prints the end of the page.
            QVERIFY2(blocks.size() > 1, qPrintable(dom.right(2000)));
            outcomes[fixture] = blocks;
        }
        toolkit::testDouble::disable();
    }

    void scenario_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("expected");
        QMap<QString, int> positions;
        // Positions count separately for each fixture and start at 0, since QMap creates a missing
        // entry with that value. "nothing found" is the seventh scenario of the example and gets
        // 6, while the first scenario of the large file gets 0 again.
        for (const Scenario &scenario : scenarios())
            QTest::newRow(scenario.name) << scenario.fixture << positions[scenario.fixture]++ << scenario.expected;
    }
    void scenario()
    {
        QFETCH(QString, fixture);
        QFETCH(int, position);
        QFETCH(QStringList, expected);
        // value() gives an empty string for a position beyond the list, so a missing block fails
        // the comparison instead of reading out of range.
        const QStringList lines = outcomes[fixture].value(position).split('\n');
        // The lines of the kinds the scenario looks at ("status:", "2.", "opened:", ...).
        QStringList kinds;
        // The kind is the part before the first blank. With "status: 1 page found." and "1.
        // Charts_..." expected, the kinds are "status:" and "1.", and lines such as "results: 1"
        // or "box: Scat" are ignored.
        for (const QString &line : expected)
            kinds << line.section(' ', 0, 0);
        QStringList seen;
        for (const QString &line : lines) {
            if (kinds.contains(line.section(' ', 0, 0)))
                seen << line;
        }
        QCOMPARE(seen, expected);
        // Every result links a page that was written.
        for (const QString &line : lines) {
            if (!line.isEmpty() && line.at(0).isDigit()) {
                // Drops the number, then keeps what stands before the first bar. The link is
                // percent-encoded, so it holds no blank, and it is decoded to get the name on
                // disk: "%3F" becomes "?".
                const QString href = line.section(' ', 1).section('|', 0, 0);
                QVERIFY2(QFile::exists(dir.filePath(fixture + "/help/" + QUrl::fromPercentEncoding(href.toUtf8()))),
                         qPrintable(href));
            }
        }
    }

    // The page itself, without the test's script, searching for what its address asks.
    void searchFromTheAddress()
    {
        // Uses the page that initTestCase generated for the example. The dump is compared without
        // unescaped(), so the markup must match as Chromium writes it, including the order of the
        // attributes.
        const QString dom = dumpedPage("file://" + dir.filePath("example/help/search.htm") + "?q=scatter",
                                       dir.filePath("profile"));
        QCOMPARE(between(dom, "<p id=\"searchStatus\" role=\"status\">", "</p>"), QString("1 page found."));
        QVERIFY2(dom.contains("<a id=\"searchResult0\" role=\"option\" aria-selected=\"false\" tabindex=\"-1\" "
                              "href=\"Charts_chart_kind_scatter.htm\">scatter<span class=\"searchWhere\">"),
                 qPrintable(dom));
        // Text that a script puts in an input changes its value property but not the value
        // attribute, so the dump may show the box without it. Either form is accepted.
        QVERIFY(dom.contains("value=\"scatter\"") || dom.contains("<input type=\"search\" id=\"searchBox\""));
    }

private:
    // Shared by all tests, as it holds the fixtures, the generated help and the browser profile.
    // It is deleted with the test object.
    QTemporaryDir dir;
    // For each fixture, the harness's blocks in the order of scenarios().
    QMap<QString, QStringList> outcomes;
};

// Runs without a GUI application, as the browser is a separate process. The class is defined in a
// source file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(tst_SearchBrowser)
#include "tst_searchbrowser.moc"
