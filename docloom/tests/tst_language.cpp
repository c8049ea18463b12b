/*
 * Tests how a syntax file that describes an XML language becomes a RELAX NG schema and editor data
 * in JSON. Some tests work in memory through describe(), which parses, indexes and describes a
 * syntax text and keeps the results together. Others call writeLanguageFiles on a temporary base
 * folder and check its return code, the messages recorded by the test double and the files on
 * disk, including failures such as a full disk or a folder that takes no file. The double is
 * enabled before each test and disabled after it.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "initfolder.h"
#include "language.h"
#include "testdouble.h"
#include "workers.h"
#include "tests/filetests.h"

using namespace toolkit;

namespace {

// A file that cannot be opened reads as "(missing)", so a comparison tells it apart from an empty
// file and its output shows why it failed.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A base folder whose tool/syntax.xml holds the text.
struct Base
{
    // A constructor cannot end the test through QVERIFY, so the outcome goes to ready, which
    // callers check first. The order matters: the file can be written only once its tool folder
    // exists.
    explicit Base(const QByteArray &syntax)
    {
        ready = QDir(dir.path()).mkdir("tool") && writeFile(dir.filePath("tool/syntax.xml"), syntax);
    }
    QString path() const { return dir.path(); }
    QTemporaryDir dir;
    bool ready = false;
};

// A language with nesting through a grouping element, a link that lends its target's
// definition, an element of one name in two places that differ, and one that holds itself
// through a link. The line numbers matter to the comments.
const QByteArray language = "<syntax>\n"
                            "<topic name='T'>\n"
                            "<element name='doc'>\n"
                            "<attribute name='kind'><value name='a'/><value name='b'/></attribute><attribute name='title'/>\n"
                            "<group><element name='para' id='para'><attribute name='align'><value name='left'/>"
                            "</attribute><element name='em'/></element></group>\n"
                            "<element name='quote' link='para'/>\n"
                            "<element name='note'><attribute name='by'/></element>\n"
                            "<element name='section' id='sec'><element name='head'/><element name='section' link='sec'/>"
                            "</element>\n"
                            "</element>\n"
                            "<element name='note'><attribute name='date'/></element>\n"
                            "</topic>\n"
                            "</syntax>\n";

// Keeps the document, the workers and the index alive as long as the language made from them.
// Members are destroyed in reverse order, so the language and the index go before the document.
struct Described
{
    explicit Described(int threads) : workers(threads) {}
    pugi::xml_document document;
    modMain::Workers workers;
    modXml::DocumentIndex index;
    modMain::Language language;
};

// Each step builds on the one before: the document is parsed, then indexed, and the language is
// described from the index. load_buffer parses a copy of the bytes, so the document does not
// depend on the caller's array.
std::unique_ptr<Described> describe(const QByteArray &syntax, int threads = 1)
{
    auto described = std::make_unique<Described>(threads);
    described->document.load_buffer(syntax.constData(), size_t(syntax.size()));
    described->index = modXml::indexDocument(described->document, described->workers);
    described->language = modMain::describeLanguage(described->index, described->workers, [&] { return syntax; });
    return described;
}

} // namespace

class tst_Language : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls init and cleanup around each data row as well as each plain test, so the double
    // is disabled even after a row that failed or skipped.
    void init() { testDouble::enable(); }
    void cleanup() { testDouble::disable(); }

    // What xmllint makes of documents against the schema the command writes.
    void schemaChecksDocuments_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("valid");
        QTest::newRow("everything the language allows")
            << QByteArray("<doc kind='a' title='x'>text<para align='left'>p <em>e</em></para>"
                          "<note by='me' date='today'/><section><head/><section><head/></section></section></doc>")
            << true;
        QTest::newRow("an element a topic holds directly is a root") << QByteArray("<note date='1'/>") << true;
        QTest::newRow("a link lends its target's attributes and elements")
            << QByteArray("<doc><quote align='left'>q <em/></quote></doc>") << true;
        QTest::newRow("an unknown element") << QByteArray("<doc><table/></doc>") << false;
        QTest::newRow("an unlisted value") << QByteArray("<doc kind='c'/>") << false;
        QTest::newRow("an element outside its parent") << QByteArray("<doc><em/></doc>") << false;
        QTest::newRow("an attribute the element does not take") << QByteArray("<doc><para kind='a'/></doc>") << false;
        // The language has para only inside doc, so it is no root; doc and note, which the topic
        // holds directly, are.
        QTest::newRow("a nested element as the root") << QByteArray("<para/>") << false;
    }
    void schemaChecksDocuments()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, valid);
        const QString xmllint = QStandardPaths::findExecutable("xmllint");
        if (xmllint.isEmpty())
            QFAIL("xmllint is missing: scripts/setup installs libxml2-utils");
        const Base base(language);
        QVERIFY(base.ready);
        const QString schema = base.dir.filePath("language.rng");
        QCOMPARE(modMain::writeLanguageFiles(base.path(), schema, QString()), 0);
        QVERIFY(testDouble::messages().isEmpty());
        const QString documentPath = base.dir.filePath("document.xml");
        QVERIFY(writeFile(documentPath, document));

        QProcess process;
        process.start(xmllint, {"--noout", "--relaxng", schema, documentPath});
        QVERIFY(process.waitForFinished(10000));
        const QByteArray said = process.readAllStandardError();
        // xmllint also exits with an error when the schema itself does not compile. Without this
        // check, the rows that expect an invalid document would then pass for the wrong reason.
        QVERIFY2(!said.contains("failed to compile"), said.constData());
        QCOMPARE(process.exitCode() == 0, valid);
    }

    void schemaSaysWhatItJoins_data()
    {
        QTest::addColumn<QByteArray>("comment");
        // The 7 and 10 count lines in the language text above: the note inside doc and the one
        // directly under the topic. Moving a line break there changes this message.
        QTest::newRow("places of one name that differ")
            << QByteArray("    <!-- element \"note\" is described at lines 7, 10, which differ: attribute \"by\" only at "
                          "line 7; attribute \"date\" only at line 10. This definition allows what any of them "
                          "allows. -->\n    <element name=\"note\">\n");
        QTest::newRow("an element that holds itself through a link")
            << QByteArray("  <define name=\"section\">\n    <!-- \"section\" holds itself, through the elements it "
                          "holds or their links: it refers to this definition instead of repeating it. -->\n");
        QTest::newRow("the element holding itself refers to its definition")
            << QByteArray("          <choice>\n            <ref name=\"head\"/>\n            <ref name=\"section\"/>\n"
                          "          </choice>\n");
    }
    void schemaSaysWhatItJoins()
    {
        QFETCH(QByteArray, comment);
        const auto described = describe(language);
        const QByteArray schema = modMain::relaxNgSchema(described->language, described->workers);
        QVERIFY2(schema.contains(comment), schema.constData());
        // One definition a name.
        QCOMPARE(schema.count("<define name=\"note\">"), 1);
        QCOMPARE(schema.count("<define name=\"section\">"), 1);
    }

    void schemaLeavesOutWhatNoSchemaTakes()
    {
        const auto described = describe("<syntax><topic name='T'><element name='a b'/><element name='svg:rect'/>"
                                        "<element name='ok'><attribute name='xmlns'/><attribute name='xml:lang'/>"
                                        "<element name='a b'/></element></topic></syntax>");
        const QByteArray schema = modMain::relaxNgSchema(described->language, described->workers);
        QCOMPARE(described->language.leftOut,
                 QStringList({"element \"a b\" (line 1) is left out: it is not an XML name without a prefix",
                              "element \"svg:rect\" (line 1) is left out: it is not an XML name without a prefix",
                              "attribute \"xmlns\" (line 1) is left out: it is not an XML name without a prefix"}));
        // A prefix alone does not bar an attribute: xml:lang is kept, while xmlns and the element
        // svg:rect are left out.
        QVERIFY(schema.contains("<attribute name=\"xml:lang\"/>"));
        QVERIFY(!schema.contains("name=\"a b\""));
        QCOMPARE(described->language.roots, std::vector<QByteArray>({"ok"}));
    }

    // With more threads, the tags are written in parts: joined, they are the same bytes.
    void editorDataWhole_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("three threads") << 3;
    }
    void editorDataWhole()
    {
        QFETCH(int, threads);
        // The text holds what is easily broken on the way to JSON: quotes and a backslash in
        // descriptions, and a line break inside a paragraph. The lang attribute has no description
        // of its own, only a link to the library attribute that has one.
        const auto described = describe(
            "<syntax><topic name='T'>\n"
            "<element name='chart'><description><p>A <b>chart</b>.</p><p>Two\n   lines.<br/>Next</p></description>\n"
            "<attribute name='kind'><description>Kind \"of\" it</description><value name='line' default='true'>"
            "<description><p>Lines.</p></description></value><value name='bar'/></attribute>\n"
            "<attribute name='lang' link='lg'/>\n"
            "</element>\n<element name='axis'/>\n</topic>\n"
            "<library><attribute name='lang' id='lg'><description><p>Language \\ tag</p></description></attribute>"
            "</library></syntax>", threads);
        const QByteArray data = modMain::editorData(described->language, described->index.ids, described->workers);
        // Compared byte for byte, so key order and blanks count as well, and both thread counts
        // are held to the same stored file.
        QCOMPARE(data, readFile(DOCLOOM_TEST_DATA "/language/editordata.json"));
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(data, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(json.object().value("version").toDouble(), 1.1);
    }

    // A language of many elements through the command: the loader checks beside the parse
    // and both outputs are written in parts, yet each thread count writes the same bytes.
    void sameFilesOnAnyThreads()
    {
        QByteArray syntax = "<?xml version='1.0'?>\n<syntax>\n";
        for (int t = 0; t < 6; ++t) {
            syntax += "<topic name='T" + QByteArray::number(t) + "'>\n";
            // Each of the 40 elements holds an inner one whose link goes round the seven library
            // elements: element 9 links to i2, as 9 % 7 is 2. Names join both counters, as in e3x9
            // and e3x9i, so none repeats and no definitions are joined.
            for (int e = 0; e < 40; ++e) {
                const QByteArray name = "e" + QByteArray::number(t) + "x" + QByteArray::number(e);
                syntax += "<element name='" + name + "'><description><p>About <b>" + name + "</b>.</p></description>"
                          "<attribute name='kind'><value name='a' default='true'/><value name='b'/></attribute>"
                          "<element name='" + name + "i' link='i" + QByteArray::number(e % 7) + "'/></element>\n";
            }
            syntax += "</topic>\n";
        }
        for (int i = 0; i < 7; ++i)
            syntax += "<library><element name='in' id='i" + QByteArray::number(i) + "'><attribute name='at"
                      + QByteArray::number(i) + "'/></element></library>\n";
        syntax += "</syntax>\n";
        const Base base(syntax);
        QVERIFY(base.ready);
        QByteArray schemaOfOne, dataOfOne;
        // One thread must come first, as its files are the reference for 2 and 5. The rounds write
        // to the same two paths, so the reference is kept in memory.
        for (const int threads : {1, 2, 5}) {
            const QString schema = base.dir.filePath("language.rng");
            const QString data = base.dir.filePath("language.json");
            QCOMPARE(modMain::writeLanguageFiles(base.path(), schema, data, threads), 0);
            QVERIFY(testDouble::messages().isEmpty());
            if (threads == 1) {
                schemaOfOne = readFile(schema);
                dataOfOne = readFile(data);
                // 6 * 40 * 2 is 480: the outer and the inner elements, while the seven library
                // elements get no definition of their own. The count also keeps a missing or empty
                // file from serving as the reference.
                QCOMPARE(schemaOfOne.count("<define name="), 6 * 40 * 2);
                QCOMPARE(dataOfOne.count("\"attributes\""), 6 * 40 * 2);
            } else {
                QCOMPARE(readFile(schema), schemaOfOne);
                QCOMPARE(readFile(data), dataOfOne);
            }
        }
    }

    void plainDescription_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("blanks collapse, tags go") << QByteArray("  one\n  <code>two</code>  three ") << QByteArray("one two three");
        QTest::newRow("paragraphs apart by an empty line") << QByteArray("<p>one</p>\n<p>two</p>") << QByteArray("one\n\ntwo");
        // The br gives one line break, the list starts after an empty line, and its items are one
        // line break apart.
        QTest::newRow("a line break, items on lines")
            << QByteArray("a<br/>b<ul><li>c</li><li>d</li></ul>") << QByteArray("a\nb\n\nc\nd");
        QTest::newRow("preformatted text keeps its blanks")
            << QByteArray("<p>x</p><pre>  a\n  b</pre>") << QByteArray("x\n\n  a\n  b");
        QTest::newRow("entities as text") << QByteArray("a &lt;b&gt; &amp; c") << QByteArray("a <b> & c");
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
    }
    void plainDescription()
    {
        QFETCH(QByteArray, description);
        QFETCH(QByteArray, expected);
        // The row's text goes in as markup, not escaped, so it must be well formed inside a
        // description element.
        const auto described = describe("<syntax><topic name='T'><element name='e'><description>" + description
                                        + "</description></element></topic></syntax>");
        const pugi::xml_node element = described->document.child("syntax").child("topic").child("element");
        QCOMPARE(modMain::plainDescription(described->index.ids, element), expected);
    }

    // Both files are opened before either is written: a folder that takes no file changes nothing.
    void unwritableFolder_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("a folder that is not there") << "missing";
        QTest::newRow("a folder that takes no new file") << "immutable";
    }
    void unwritableFolder()
    {
        QFETCH(QString, place);
        const Base base(language);
        QVERIFY(base.ready);
        const QString folder = base.dir.filePath("out");
        if (place == "immutable") {
            QVERIFY(QDir().mkdir(folder));
            if (!fileTests::setImmutable(folder, true))
                QSKIP("the file system here has no immutable flag");
        }
        // The schema goes to the base folder, which does take files, so only the second output can
        // fail. That no schema exists afterwards shows that the first was not left behind.
        const QString schema = base.dir.filePath("language.rng");
        const QString data = folder + "/language.json";
        const int status = modMain::writeLanguageFiles(base.path(), schema, data);
        // The flag is lifted before the first check, because a failing QCOMPARE leaves the
        // function at once and the temporary folder could then not be removed.
        if (place == "immutable")
            fileTests::setImmutable(folder, false);
        QCOMPARE(status, 1);
        const QStringList messages = testDouble::messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.front().startsWith(data + " could not be written: "), qPrintable(messages.front()));
        QVERIFY(!QFile::exists(schema));
        QVERIFY(!QFile::exists(data));
        // Only files directly in the base folder are listed, hidden ones included; syntax.xml lies
        // in tool and does not count. An empty list means no temporary file was left either.
        QCOMPARE(QDir(base.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void fullDiskKeepsTheOldFile()
    {
        fileTests::SmallDisk disk;
        if (!disk.mount(64))
            QSKIP("mounting a small tmpfs needs root");
        const Base base(language);
        QVERIFY(base.ready);
        const QString schema = disk.filePath("language.rng");
        // The old file must be there before the filler takes the rest of the disk. The base folder
        // lies in its own temporary folder, outside the small disk.
        QVERIFY(writeFile(schema, "old"));
        QVERIFY(fileTests::fillBut(disk.filePath("filler"), 0));
        QCOMPARE(modMain::writeLanguageFiles(base.path(), schema, QString()), 1);
        QCOMPARE(testDouble::messages().size(), 1);
        QCOMPARE(readFile(schema), QByteArray("old"));
        // The listing must name exactly these two files, so an unfinished copy left beside the old
        // schema would fail here, even a hidden one.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"filler", "language.rng"}));
    }

    // A new help folder that does not fit takes back what it made.
    void initTakesBackWhatItMade()
    {
        fileTests::SmallDisk disk;
        if (!disk.mount(64))
            QSKIP("mounting a small tmpfs needs root");
        QVERIFY(fileTests::fillBut(disk.filePath("filler"), 1));
        QCOMPARE(modMain::initFolder(disk.filePath("doc")), 1);
        const QStringList messages = testDouble::messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.front().contains(" could not be written: No space left on device; nothing was changed."),
                 qPrintable(messages.front()));
        // Folders are listed too, unlike in the tests above, so a doc folder left behind would
        // fail even if it were empty.
        QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList("filler"));
    }

    void syntaxFileThatDoesNotParse()
    {
        // The root element is not closed, so the command ends with code 1 and one message, and no
        // schema file is left, not even an empty one.
        const Base base("<syntax>");
        QVERIFY(base.ready);
        const QString schema = base.dir.filePath("language.rng");
        QCOMPARE(modMain::writeLanguageFiles(base.path(), schema, QString()), 1);
        QCOMPARE(testDouble::messages().size(), 1);
        QVERIFY(testDouble::messages().front().startsWith("Invalid XML file!\r\n"));
        QVERIFY(!QFile::exists(schema));
    }
};

QTEST_GUILESS_MAIN(tst_Language)
#include "tst_language.moc"
