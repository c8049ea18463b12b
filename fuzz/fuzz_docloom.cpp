// Docloom's run on a syntax file and templates: the syntax file, then NUL, the page template,
// NUL, the index template (a template not given is the example's). Whatever the names in the
// syntax file, nothing is written outside the help folder; its schema is well-formed XML and
// its editor data JSON.

#include "fuzzsupport.h"
#include "language.h"
#include "modmain.h"
#include "testdouble.h"
#include "workers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>

namespace {

QByteArray exampleFile(const char *name)
{
    QFile file(QStringLiteral(DOCLOOM_EXAMPLE "/tool/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        fuzz::fail(__FILE__, __LINE__, "example template read", file.fileName());
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        fuzz::fail(__FILE__, __LINE__, "input written", path);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray examplePage = exampleFile("help.tpl");
    static const QByteArray exampleIndex = exampleFile("help_index.tpl");

    const QList<QByteArrayView> parts = fuzz::split(fuzz::bytes(data, size), '\0', 3);
    const QByteArray syntax = parts[0].toByteArray();
    const QByteArray page = parts.size() > 1 ? parts[1].toByteArray() : examplePage;
    const QByteArray index = parts.size() > 2 ? parts[2].toByteArray() : exampleIndex;

    // A run folder that holds the base folder alone, so that anything written beside or above
    // the help folder shows.
    QDir run(fuzz::scratchFolder() + QStringLiteral("/run"));
    run.removeRecursively();
    const QString base = run.path() + QStringLiteral("/base");
    if (!QDir().mkpath(base + QStringLiteral("/tool")) || !QDir().mkpath(base + QStringLiteral("/help")))
        fuzz::fail(__FILE__, __LINE__, "run folder made", base);
    writeFile(base + QStringLiteral("/tool/syntax.xml"), syntax);
    writeFile(base + QStringLiteral("/tool/help.tpl"), page);
    writeFile(base + QStringLiteral("/tool/help_index.tpl"), index);

    toolkit::testDouble::enable();
    const modMain::RunReport report = modMain::generateHelp(base);
    const QStringList messages = toolkit::testDouble::messages();
    toolkit::testDouble::disable();

    // A parse error shows a line of at most 1000 characters whole (the bytes they can take at
    // most) and only 80 characters of a longer one, however long the line.
    for (const QString &message : messages) {
        for (const QStringView line : QStringView(message).split(u"\r\n")) {
            if (line.startsWith(u"Source Text: "))
                FUZZ_CHECK(line.size() <= 13 + 4 * 1000, line.left(200).toString());
        }
    }

    const QString help = base + QStringLiteral("/help/");
    const QStringList tool = {base + QStringLiteral("/tool/help.tpl"), base + QStringLiteral("/tool/help_index.tpl"),
                              base + QStringLiteral("/tool/syntax.xml")};
    QDirIterator it(run.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    bool indexWritten = false;
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (path == base || path == base + QStringLiteral("/tool") || path + u'/' == help || tool.contains(path))
            continue;
        // Pages lie directly in the help folder, as plain files.
        FUZZ_CHECK(path.startsWith(help) && !path.mid(help.size()).contains(u'/') && info.isFile()
                       && !info.isSymLink(),
                   path);
        indexWritten = indexWritten || path == help + QStringLiteral("index.htm");
    }
    FUZZ_CHECK(indexWritten && report.unwritten >= 0, help);
    const QStringList scratch = QDir(fuzz::scratchFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                      | QDir::NoDotAndDotDot);
    FUZZ_CHECK(scratch == QStringList{QStringLiteral("run")}, scratch.join(u' '));
    FUZZ_CHECK(readFile(tool[0]) == page && readFile(tool[1]) == index && readFile(tool[2]) == syntax,
               QStringLiteral("tool folder changed"));

    pugi::xml_document document;
    QByteArray parsedText;
    // Two threads: the check beside the parse, and the outputs in parts.
    modMain::Workers workers(2);
    if (modXml::loadXmlFile(tool[2], document, &parsedText, &workers).errorCode == 0) {
        const modXml::DocumentIndex index = modXml::indexDocument(document, workers);
        const modMain::Language language = modMain::describeLanguage(index, workers, [&] { return parsedText; });
        // Read back by the loader the run reads syntax files with, which checks comments too.
        const QString schemaPath = run.path() + QStringLiteral("/schema.rng");
        writeFile(schemaPath, modMain::relaxNgSchema(language, workers));
        pugi::xml_document schema;
        const modXml::ParseError schemaError = modXml::loadXmlFile(schemaPath, schema);
        FUZZ_CHECK(schemaError.errorCode == 0, modXml::parseErrorText(schemaError));
        QJsonParseError error;
        const QByteArray data = modMain::editorData(language, index.ids, workers);
        QJsonDocument::fromJson(data, &error);
        FUZZ_CHECK(error.error == QJsonParseError::NoError, QString::fromUtf8(data.left(2000)));
    }
    return 0;
}
