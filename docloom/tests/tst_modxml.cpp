/*
 * Checks how XML is read, indexed and written back, what text a failed load gives, and a quick
 * scanner against Qt's full reader. Small documents are parsed from literals by parsed(), while
 * the load tests first write raw bytes to a temporary file, because encodings and line ends are
 * part of what they check. The index tests walk one document with different numbers of workers and
 * compare the outcomes. Nodes held by a test point into its pugi::xml_document, so that document
 * has to live until the last comparison.
 */
#include <QFile>
#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QTemporaryDir>
#include <QTest>

#include "modxml.h"
#include "plainxml.h"
#include "workers.h"
#include "testdouble.h"

using namespace toolkit;

namespace {

pugi::xml_node parsed(pugi::xml_document &document, const char *xml)
{
    // pugixml drops blank text and comments by default, so both flags are added; without them the
    // rows of innerXml_data that expect line breaks between paragraphs or a comment would fail.
    // The node returned belongs to the caller's document.
    document.load_string(xml, pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments);
    return document.document_element();
}

// A file of the test data, such as an input the fuzzer found a fault with.
QByteArray dataFile(const char *name)
{
    // The directory is compiled in as DOCLOOM_TEST_DATA. A file that cannot be opened gives an
    // empty array, and its row then fails on the expected source line, which an empty file cannot
    // supply.
    QFile file(QStringLiteral(DOCLOOM_TEST_DATA "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test finds the private slots through Q_OBJECT. A slot ending in _data fills the rows for the
// slot of the same name, and its column names and types must match the QFETCH lines there.
class tst_ModXml : public QObject
{
    Q_OBJECT
private slots:
    void init() { testDouble::enable(); }
    void cleanup() { testDouble::disable(); }

    void innerXml_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("no children") << QByteArray("<d></d>") << QByteArray();
        QTest::newRow("text only, escaped") << QByteArray("<d>a &lt; b &amp;&amp; c &gt; \"d\"</d>")
                                            << QByteArray("a &lt; b &amp;&amp; c &gt; \"d\"");
        QTest::newRow("empty elements without a blank")
            << QByteArray("<d><tab /><br></br>x<hr/></d>") << QByteArray("<tab/><br/>x<hr/>");
        // Attributes are written in double quotes whatever the input used, so a double quote
        // inside the value has to become &quot; or it would end the value early. In element text,
        // as two rows above, it stays bare.
        QTest::newRow("attributes in double quotes")
            << QByteArray("<d><a href='p.htm' title='say \"hi\" &amp; go'>link</a></d>")
            << QByteArray("<a href=\"p.htm\" title=\"say &quot;hi&quot; &amp; go\">link</a>");
        QTest::newRow("white space between elements stays")
            << QByteArray("<d>\n  <p>one</p>\n  <p>two</p>\n</d>") << QByteArray("\n  <p>one</p>\n  <p>two</p>\n");
        QTest::newRow("nesting, CDATA and comments")
            << QByteArray("<d><ul><li><b>x</b></li></ul><![CDATA[<i>]]><!-- note --></d>")
            << QByteArray("<ul><li><b>x</b></li></ul><![CDATA[<i>]]><!-- note -->");
    }
    void innerXml()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QByteArray, expected);
        pugi::xml_document document;
        QCOMPARE(modXml::innerXml(parsed(document, xml.constData())), expected);
    }

    void attributeOrEmpty()
    {
        pugi::xml_document document;
        const pugi::xml_node node = parsed(document, "<value name='on' default=''/>");
        QCOMPARE(modXml::attributeOrEmpty(node, "name"), QByteArray("on"));
        // An empty QByteArray equals a null one, so these two checks do not tell an empty
        // attribute from a missing one.
        QCOMPARE(modXml::attributeOrEmpty(node, "default"), QByteArray());
        QCOMPARE(modXml::attributeOrEmpty(node, "link"), QByteArray());
    }

    void textContent()
    {
        pugi::xml_document document;
        const pugi::xml_node node = parsed(document, "<keywords>plot, <b>chart</b><![CDATA[ & axis]]></keywords>");
        // Text is joined in document order across nested elements and CDATA: "plot, " + "chart" +
        // " & axis".
        QCOMPARE(modXml::textContent(node), QByteArray("plot, chart & axis"));
        QCOMPARE(modXml::textContent(pugi::xml_node()), QByteArray());
    }

    void linkSource_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("first element with the id") << QByteArray("shared") << QByteArray("first");
        QTest::newRow("no link") << QByteArray() << QByteArray("self");
        QTest::newRow("an id that no element has") << QByteArray("nowhere") << QByteArray("self");
        // This id does exist, but on an x inside the element named first, so the row expects self
        // and not deep.
        QTest::newRow("an apostrophe") << QByteArray("it's") << QByteArray("self");
    }
    void linkSource()
    {
        QFETCH(QByteArray, link);
        QFETCH(QByteArray, expected);
        pugi::xml_document document;
        parsed(document, "<syntax><topic name='T'><element name='self'/></topic>"
                         "<element name='first' id='shared'><x name='deep' id=\"it's\"/></element>"
                         "<element name='second' id='shared'/></syntax>");
        // The link is set before the index is built, so the index describes the finished document.
        // An empty column leaves the attribute out instead of writing an empty one.
        pugi::xml_node self = document.select_node("//element[@name='self']").node();
        if (!link.isEmpty())
            self.append_attribute("link").set_value(link.constData());
        modMain::Workers one(1);
        const modXml::IdIndex ids = modXml::indexDocument(document, one).ids;
        QCOMPARE(modXml::attributeOrEmpty(modXml::linkSource(ids, self), "name"), expected);
    }

    void childrenInDocumentOrder()
    {
        pugi::xml_document document;
        const pugi::xml_node topic = parsed(document, "<topic><element name='a'><group><element name='b'/></group>"
                                                      "<element name='c'/></element><element name='d'/></topic>");
        // b and c are deeper descendants, not children of the topic, so only a and d may appear.
        QByteArrayList names;
        for (pugi::xml_node element : modXml::children(topic, "element"))
            names.append(modXml::attributeOrEmpty(element, "name"));
        QCOMPARE(names, QByteArrayList({"a", "d"}));
    }

    void parseError_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("lines");
        // The position is the first letter of the name that does not match: two blanks, the nine
        // characters of <element> and the two of "</" come before it, so it is character 14.
        QTest::newRow("mismatched end tag on line three")
            << QByteArray("<syntax>\n<topic name=\"A\">\n  <element></topic>\n</syntax>")
            << "Line: 3\r\nCharacter: 14\r\nSource Text:   <element></topic>\r\nDescription: Start-end tags mismatch";
        QTest::newRow("CR LF line ends and a byte order mark")
            << QByteArray("\xEF\xBB\xBF<syntax>\r\n<topic name=\"A>\r\n</syntax>")
            << "Line: 2\r\nCharacter: 14\r\nSource Text: <topic name=\"A>\r\nDescription: Error parsing element attribute";
        // Before the name in the end tag stand 28 characters but 30 bytes, since each é takes two
        // bytes in UTF-8. The expected position is therefore 29 and not 31.
        QTest::newRow("characters, not bytes, in the line")
            << QByteArray("<syntax><topic name=\"\xC3\xA9t\xC3\xA9\"></syntax>")
            << QString::fromUtf8("Line: 1\r\nCharacter: 29\r\nSource Text: <syntax><topic name=\"\xC3\xA9t\xC3\xA9\"></syntax>"
                                 "\r\nDescription: Start-end tags mismatch");
        // The position is the blank after the ampersand, the first character that cannot start a
        // reference. Six characters precede it, with é counted once.
        QTest::newRow("a bare ampersand on a later line")
            << QByteArray("<syntax>\r\n<d>\xC3\xA9 & b</d>\r\n</syntax>")
            << QString::fromUtf8("Line: 2\r\nCharacter: 7\r\nSource Text: <d>\xC3\xA9 & b</d>\r\n"
                                 "Description: Expected '#' or '[a-zA-Z]', but got ' '.");
        QTest::newRow("an entity that is not declared")
            << QByteArray("<syntax><d>&nbsp;</d></syntax>")
            << "Line: 1\r\nCharacter: 17\r\nSource Text: <syntax><d>&nbsp;</d></syntax>\r\n"
               "Description: Entity 'nbsp' not declared.";
        QTest::newRow("a second root element")
            << QByteArray("<syntax/>\n<syntax/>")
            << "Line: 2\r\nCharacter: 9\r\nSource Text: <syntax/>\r\nDescription: Extra content at end of document.";
        // Each Ä is one byte in the file but two in the UTF-8 text expected, so the source line
        // has to be converted from the declared encoding. The x in the end tag is character 13 + 4
        // + 2 + 2 + 1 = 22.
        QTest::newRow("a file in Latin-1")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<syntax>\n<topic name=\"\xC4\xC4\xC4\xC4\"></x>\n</syntax>")
            << QString::fromUtf8("Line: 3\r\nCharacter: 22\r\nSource Text: <topic name=\"\xC3\x84\xC3\x84\xC3\x84\xC3\x84\"></x>"
                                 "\r\nDescription: Start-end tags mismatch");
        QTest::newRow("a line of 200 characters is shown whole")
            << "<syntax>" + QByteArray(170, 'x') + "<a></b></syntax>"
            << "Line: 1\r\nCharacter: 184\r\nSource Text: <syntax>" + QString(170, u'x')
                   + "<a></b></syntax>\r\nDescription: Start-end tags mismatch";
        // A line of more than 1000 characters shows only the 80 around where parsing stopped.
        QTest::newRow("long line cut on both sides")
            << dataFile("long-line.xml")
            << "Line: 1\r\nCharacter: 1210\r\nSource Text: ...c name=\"a\"/><topic name=\"a\"/><element></topic>"
               "<topic name=\"b\"/><topic name=\"b\"/>...\r\nDescription: Start-end tags mismatch";
        // In the row above, the part shown holds 40 characters before the position and 40 from it
        // on. Here the error is at the end of the line, so all 80 come from before it: 8 of a cut
        // tag, four topics of 17 each and the 4 of "<bad". Nothing is cut on the right, so no dots
        // follow.
        QTest::newRow("long line cut before an error at its end, in characters")
            << dataFile("long-line-end.xml")
            << QString::fromUtf8("Line: 1\r\nCharacter: 1236\r\nSource Text: ...me=\"\xC3\xA9\"/><topic name=\"\xC3\xA9\"/>"
                                 "<topic name=\"\xC3\xA9\"/><topic name=\"\xC3\xA9\"/><topic name=\"\xC3\xA9\"/><bad"
                                 "\r\nDescription: Error parsing start element tag");
        QTest::newRow("long line of bytes that start no character")
            << dataFile("long-line-stray-bytes.xml")
            << "Line: 1\r\nCharacter: 26\r\nSource Text: ..." + QString(96, QChar::ReplacementCharacter)
                   + "\"></syntax>\r\nDescription: Start-end tags mismatch";
    }
    void parseError()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath("syntax.xml");
        QFile file(path);
        // Opened without the Text flag, so that CR LF, Latin-1 and stray bytes reach the loader
        // unchanged. close() writes out what is still buffered before loadXmlFile opens the same
        // path.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        pugi::xml_document document;
        const modXml::ParseError error = modXml::loadXmlFile(path, document);
        QVERIFY(error.errorCode != 0);
        // A failed load must leave no partial tree in the document. The error is returned and
        // turned into text, but the load itself displays nothing, which the last check of this
        // test confirms.
        QVERIFY(!document.first_child());
        QCOMPARE(modXml::parseErrorText(error), "Invalid XML file!\r\nFile: " + path + "\r\n" + lines);
        QVERIFY(testDouble::shown().isEmpty());
    }

    void missingFile()
    {
        pugi::xml_document document;
        const modXml::ParseError error = modXml::loadXmlFile("/nonexistent/syntax.xml", document);
        QCOMPARE(error.errorCode, int(pugi::status_file_not_found));
        QCOMPARE(modXml::parseErrorText(error),
                 QString("Invalid XML file!\r\nFile: /nonexistent/syntax.xml\r\nLine: 0\r\nCharacter: 0\r\n"
                         "Source Text: \r\nDescription: File was not found"));
        QVERIFY(testDouble::shown().isEmpty());
    }

    void goodLoadKeepsWhiteSpaceAndShowsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("syntax.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<syntax><sample>&lt;a&gt;\r\n<tab/>  <tab/>x</sample></syntax>");
        file.close();
        pugi::xml_document document;
        QCOMPARE(modXml::loadXmlFile(path, document).errorCode, 0);
        QVERIFY(testDouble::shown().isEmpty());
        // CR LF is read as a single LF, the blanks between the two tab elements survive although
        // they are the only text there, and the angle brackets are escaped again on output.
        QCOMPARE(modXml::innerXml(document.document_element().first_child()), QByteArray("&lt;a&gt;\n<tab/>  <tab/>x"));
    }

    void topicsHoldTheirElements()
    {
        pugi::xml_document document;
        parsed(document, "<syntax><element name='outside'/><topic name='A'><element name='a'/><topic name='B'>"
                         "<g><element name='b'/></g></topic><element name='c'/></topic><topic name='C'/></syntax>");
        modMain::Workers one(1);
        const modXml::DocumentIndex index = modXml::indexDocument(document, one);
        QStringList seen;
        for (const auto &topic : index.topics) {
            QStringList names;
            // A topic owns the half-open range from first to last in one flat list of elements.
            // The range of a nested topic lies within that of the topic around it, which is why b
            // appears under both A and B. C has an empty range, and the element named outside is
            // in none of them.
            for (size_t i = topic.first; i < topic.last; ++i)
                names << index.elements[i].attribute("name").value();
            seen << QString(topic.topic.attribute("name").value()) + ":" + names.join(',');
        }
        QCOMPARE(seen, QStringList({"A:a,b,c", "B:b", "C:"}));
    }

    // Parts walked side by side give what one walk gives: topics with their elements and
    // enclosing topics, and each id with its first element.
    void indexDocumentInParts_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QByteArray topics = "<?xml version='1.0'?>\n<!-- before -->\n<syntax>\n<element name='outside' id='o'/>\n";
        // Twelve topics of five elements. The third element of each topic has the id "shared" and
        // the other four have "e" plus the topic's number, so ids repeat within a topic and across
        // topics, and the first in the document must win whichever worker meets it. Topics 1, 5
        // and 9 also hold an inner topic.
        for (int t = 0; t < 12; ++t) {
            const QByteArray n = QByteArray::number(t);
            topics += "<topic name='T" + n + "' id='t" + n + "'>\n";
            for (int e = 0; e < 5; ++e)
                topics += "  <element name='e" + QByteArray::number(e) + "' id='" + (e == 2 ? "shared" : "e" + n)
                          + "'><attribute name='a'><value name='v'/><value name='w' default='true'/></attribute>"
                          "<attribute name='b'/></element>\n";
            if (t % 4 == 1)
                topics += "  <topic name='inner" + n + "'><g><element name='deep'/></g></topic>\n";
            topics += "</topic>\n";
        }
        topics += "</syntax>\n<!-- after -->\n";
        QTest::newRow("topics side by side, an id in many") << topics;
        QByteArray rootTopic = "<topic name='root'>";
        // The root is itself a topic here, so its range must cover the elements of every part:
        // nine r elements and the nine x elements of the nested topics, 18 in all.
        for (int t = 0; t < 9; ++t)
            rootTopic += "<element name='r" + QByteArray::number(t) + "'/><topic name='n" + QByteArray::number(t)
                         + "'><element name='x' id='x'/></topic>text";
        QTest::newRow("the root is a topic") << rootTopic + "</topic>";
        QTest::newRow("one child") << QByteArray("<syntax><topic name='A'><element name='a'/></topic></syntax>");
        QTest::newRow("no children") << QByteArray("<syntax id='s'/>");
    }
    void indexDocumentInParts()
    {
        QFETCH(QByteArray, xml);
        pugi::xml_document document;
        parsed(document, xml.constData());
        // Writes an index as lines of text, so that two can be compared whole. Nodes are
        // identified by their offset in the parsed source, which tells elements of the same name
        // apart and stays the same between walks, since the document is parsed only once.
        auto described = [](const modXml::DocumentIndex &index) {
            QStringList lines;
            for (const modXml::TopicElements &topic : index.topics) {
                QStringList names;
                for (size_t i = topic.first; i < topic.last; ++i)
                    names << QString::number(index.elements[i].offset_debug());
                lines << QString::number(topic.topic.offset_debug()) + " in "
                             + (topic.enclosing == size_t(-1) ? QStringLiteral("-")
                                                              : QString::number(topic.enclosing))
                             + ": " + names.join(',');
            }
            lines << QString::number(index.elements.size());
            for (size_t i = 0; i < index.elements.size(); ++i) {
                QStringList below;
                // The entries below element i run from belowStart[i] up to belowStart[i + 1], so
                // belowStart needs one entry more than elements. An attribute a is written "a:",
                // and a value w marked as default "w=*".
                for (size_t b = index.belowStart[i]; b < index.belowStart[i + 1]; ++b)
                    below << QString::fromUtf8(index.below[b].name) + (index.below[b].isValue ? "=" : ":")
                                 + (index.below[b].isDefault ? "*" : "");
                lines << below.join(' ');
            }
            QStringList ids;
            for (const auto &[id, node] : index.ids)
                ids << QString::fromStdString(id) + "=" + QString::number(node.offset_debug());
            // Sorted so that the order in which ids is iterated does not count as a difference.
            ids.sort();
            return lines + ids;
        };
        modMain::Workers one(1);
        const QStringList whole = described(modXml::indexDocument(document, one));
        for (int threads : {2, 3, 5, 16}) {
            modMain::Workers workers(threads);
            QCOMPARE(described(modXml::indexDocument(document, workers)), whole);
        }
    }

    void plainWellFormed_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("plain");
        QTest::newRow("declaration, comment, entities, character references, CDATA")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- c -->\n<s a='1' b=\"&lt;\">"
                          "x &amp; &#65;&#x42; <e/><![CDATA[<]]><?pi data?>\xC3\xA4</s>\n")
            << true;
        QTest::newRow("a bare ampersand") << QByteArray("<s>a & b</s>") << false;
        QTest::newRow("an undeclared entity") << QByteArray("<s>&nbsp;</s>") << false;
        QTest::newRow("an attribute twice") << QByteArray("<s a='1' a='2'/>") << false;
        QTest::newRow("< in an attribute value") << QByteArray("<s a='<'/>") << false;
        QTest::newRow("a second root element") << QByteArray("<s/><t/>") << false;
        QTest::newRow("text after the root") << QByteArray("<s/>x") << false;
        // False means only that the scanner does not take the document, not that it is malformed:
        // a document type and, further down, a declared ISO-8859-1 encoding are both well-formed
        // XML.
        QTest::newRow("a document type") << QByteArray("<!DOCTYPE s><s/>") << false;
        QTest::newRow("end tag of another element") << QByteArray("<s><t></s></t>") << false;
        QTest::newRow("a control character") << QByteArray("<s>\x01</s>") << false;
        QTest::newRow("bytes that are no UTF-8") << QByteArray("<s>\xE9</s>") << false;
        QTest::newRow("]]> in text") << QByteArray("<s>]]></s>") << false;
        QTest::newRow("-- in a comment") << QByteArray("<s><!-- a -- b --></s>") << false;
        QTest::newRow("a reference to no character") << QByteArray("<s>&#0;</s>") << false;
        QTest::newRow("another encoding") << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><s/>") << false;
        QTest::newRow("a name with a colon") << QByteArray("<x:s/>") << false;
        QTest::newRow("no root at all") << QByteArray("<!-- only -->") << false;
        QTest::newRow("unclosed") << QByteArray("<s><t>") << false;
    }
    void plainWellFormed()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, plain);
        QCOMPARE(modXml::plainWellFormed(std::string_view(xml.constData(), size_t(xml.size()))), plain);
    }

    // Whatever the quick scanner takes, the full reader must take too; thousands of damaged
    // copies of a small file try it.
    void plainWellFormedIsNeverLaxer()
    {
        const QByteArray sample = "<?xml version=\"1.0\"?>\n<syntax><topic name='T' id=\"t\"><description><p>a &amp; b"
                                  "<br/></p><![CDATA[x]]></description><!-- n --><element name='e'><sample>&lt;e&gt;"
                                  "<tab/>[w]&#x41;</sample></element></topic></syntax>\n";
        const QByteArray pieces[] = {"<", ">", "&", ";", "'", "\"", "/", "!", "?", "-", "]", "=", " ", "x", ":",
                                     "\x01", "\xC3", "\xA4", "<!--", "]]>", "&#", "<?xml", "</"};
        // A fixed seed makes the same copies on every run, so a failure can be repeated.
        QRandomGenerator random(20261222);
        int plainCopies = 0;
        for (int round = 0; round < 20000; ++round) {
            QByteArray copy = sample;
            for (int edits = 1 + int(random.bounded(3)); edits > 0; --edits) {
                // At most three edits, each removing at most three bytes, cannot use up the
                // sample, so bounded() is never given an empty range.
                const qsizetype at = random.bounded(copy.size());
                switch (random.bounded(3)) {
                case 0: copy.remove(at, 1 + random.bounded(3)); break;
                case 1: copy.insert(at, pieces[random.bounded(int(std::size(pieces)))]); break;
                default: copy.replace(at, 1, pieces[random.bounded(int(std::size(pieces)))]); break;
                }
            }
            // Refused copies are passed over, because the scanner may be stricter than the reader.
            // Only the other direction is an error.
            if (!modXml::plainWellFormed(std::string_view(copy.constData(), size_t(copy.size()))))
                continue;
            ++plainCopies;
            QXmlStreamReader reader(copy);
            // Otherwise an undeclared prefix would count as an error, which is a matter of
            // namespaces and not of well-formedness.
            reader.setNamespaceProcessing(false);
            while (!reader.atEnd())
                reader.readNext();
            QVERIFY2(!reader.hasError(), copy.constData());
        }
        // A scanner that refused everything would never reach the reader and would pass the loop
        // above, so a minimum of accepted copies is required.
        QVERIFY(plainCopies > 100);
    }
};

QTEST_GUILESS_MAIN(tst_ModXml)
#include "tst_modxml.moc"
