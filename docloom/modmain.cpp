#include "modmain.h"

#include "modmisc.h"
#include "pagepipeline.h"
#include "runcheck.h"
#include "searchindex.h"
#include "toolkit.h"

#include <QThread>

#include <algorithm>
#include <future>
#include <optional>

namespace modMain {

void RunReport::noteWritten(toolkit::WriteOutcome outcome, const QString &path)
{
    if (outcome == toolkit::WriteOutcome::Written) {
        ++written;
        if (onWritten)
            onWritten(path);
    } else if (outcome == toolkit::WriteOutcome::Failed) {
        if (unwritten == 0)
            firstUnwritten = path;
        ++unwritten;
    }
}

int Main()
{
    return mainFor(toolkit::programFolder());
}

BaseFolder baseFolderOf(const QString &programFolder)
{
    std::optional<QString> baseFolder = modMisc::parentFolder(programFolder);
    if (!baseFolder)
        return {std::nullopt, QStringLiteral("The folder ") + programFolder
                                  + QStringLiteral(" has no parent folder to hold tool and help.")};
    return {std::move(baseFolder), QString()};
}

int mainFor(const QString &programFolder)
{
    const BaseFolder base = baseFolderOf(programFolder);
    if (!base.folder) {
        toolkit::messageBox(base.message, toolkit::Buttons::Ok, toolkit::Icon::Warning, QStringLiteral("Docloom"));
        return 1;
    }
    return runAndReport(*base.folder, RunOptions());
}

QString doneText(const RunReport &report)
{
    QString text = QStringLiteral("Done.");
    if (report.unwritten == 1)
        text += QStringLiteral("\r\n1 file could not be written: ") + report.firstUnwritten;
    else if (report.unwritten > 1)
        text += QStringLiteral("\r\n%1 files could not be written, the first: %2")
                    .arg(report.unwritten)
                    .arg(report.firstUnwritten);
    return text;
}

namespace {

QByteArray nameOf(pugi::xml_node node)
{
    return modXml::attributeOrEmpty(node, "name");
}

QByteArray linkedName(const QByteArray &liClass, const QByteArray &spanClass, const QByteArray &page,
                      const QByteArray &name)
{
    return "<li class=\"" + liClass + "\"><span class=\"" + spanClass + "\"><a href=\"" + page + "\">" + name
           + "</a></span>";
}

QByteArray enclosed(const QByteArray &items)
{
    return items.isEmpty() ? items : "<ul>" + items + "</ul>";
}

} // namespace

int defaultThreads()
{
    // Six threads that each render and write keep a disk busy; more only crowd a shared machine.
    return std::clamp(QThread::idealThreadCount(), 1, 6);
}

namespace {

struct PageCount
{
    qint64 files = 1;   // the pages and the index
    qint64 nodes = 0;   // the topics, elements, attributes and values that get a page
};

// Elements below topics nested in topics get a page for each topic around them.
PageCount countPages(const std::vector<modXml::TopicElements> &topics, const std::vector<pugi::xml_node> &elements)
{
    PageCount count;
    std::vector<qint64> pagesOf(elements.size(), 1);
    for (size_t i = 0; i < elements.size(); ++i) {
        for (pugi::xml_node attribute : modXml::children(elements[i], "attribute"))
            pagesOf[i] += 1 + qint64(modXml::children(attribute, "value").size());
    }
    std::vector<bool> counted(elements.size(), false);
    count.nodes = qint64(topics.size());
    for (const modXml::TopicElements &topic : topics) {
        count.files += 1;
        for (size_t i = topic.first; i < topic.last; ++i) {
            count.files += pagesOf[i];
            if (!counted[i]) {
                counted[i] = true;
                count.nodes += pagesOf[i];
            }
        }
    }
    return count;
}

} // namespace

QByteArray walkPages(const std::vector<modXml::TopicElements> &topics, const std::vector<pugi::xml_node> &elements,
                     QByteArray index, const std::function<void(const HelpPage &)> &reached)
{
    auto page = [&](const QByteArray &t, const QByteArray &e, const QByteArray &a, const QByteArray &v,
                    pugi::xml_node node, bool isDefault) {
        HelpPage reachedPage{pageName(t, e, a, v), t, e, a, v, node, isDefault};
        reached(reachedPage);
        return std::move(reachedPage.name);
    };
    for (const modXml::TopicElements &topicElements : topics) {
        const pugi::xml_node topic = topicElements.topic;
        const QByteArray t = nameOf(topic);
        page(t, {}, {}, {}, topic, false);
        QByteArray elementItems;
        for (size_t i = topicElements.first; i < topicElements.last; ++i) {
            const pugi::xml_node element = elements[i];
            const QByteArray e = nameOf(element);
            const QByteArray pE = page(t, e, {}, {}, element, false);
            elementItems += linkedName("element", "element", pE, e);
            QByteArray attributeItems;
            for (pugi::xml_node attribute : modXml::children(element, "attribute")) {
                const QByteArray a = nameOf(attribute);
                const QByteArray pA = page(t, e, a, {}, attribute, false);
                attributeItems += linkedName("attribute", "attribute", pA, a);
                QByteArray valueItems;
                for (pugi::xml_node value : modXml::children(attribute, "value")) {
                    const QByteArray v = nameOf(value);
                    const bool isDefault = modXml::attributeOrEmpty(value, "default") == "true";
                    const QByteArray pV = page(t, e, a, v, value, isDefault);
                    // A value item stays open: the next item or the list's end closes it.
                    valueItems += linkedName(modMisc::chooseValue<QByteArray>(isDefault, "defaultValue", "value"),
                                             "value", pV, v);
                }
                attributeItems += enclosed(valueItems) + "</li>";
            }
            elementItems += enclosed(attributeItems) + "</li>";
        }
        modMisc::replaceAll(index, QByteArray("[" + t + "]"), QByteArray("<ul>" + elementItems + "</ul>"));
    }
    return index;
}

namespace {

void showBox(const QString &text, toolkit::Icon icon, const QString &title)
{
    toolkit::messageBox(text, toolkit::Buttons::Ok, icon, title);
}

// A template, or the empty text when it cannot be read (said in the "Open" box, or in the
// report when the run is not to write then).
QByteArray readTemplate(const QString &path, const RunOptions &options, RunReport &report)
{
    modMisc::FileText read = modMisc::readWholeFile(path);
    if (!read.contents) {
        if (!options.onlyWhenAllRead)
            showBox(read.message, toolkit::Icon::Warning, QStringLiteral("Open"));
        else if (report.allRead)
            report.readProblem = read.message;
        report.allRead = false;
    }
    return read.contents.value_or(QByteArray());
}

} // namespace

RunReport generateHelp(const QString &baseFolder, const RunOptions &options)
{
    RunReport report;
    report.onWritten = options.onWritten;
    // What killed runs left beside the pages goes before any page is written.
    std::future<int> leftovers = std::async(options.threads == 1 ? std::launch::deferred : std::launch::async,
                                            [&baseFolder] {
                                                return toolkit::removeHiddenCopies(baseFolder + QStringLiteral("/help"));
                                            });
    const QByteArray page = readTemplate(baseFolder + QStringLiteral("/tool/help.tpl"), options, report);
    const QByteArray indexTemplate = readTemplate(baseFolder + QStringLiteral("/tool/help_index.tpl"), options, report);
    const std::optional<QString> searchPath = searchTemplateOf(baseFolder);
    const QByteArray searchTemplate = searchPath ? readTemplate(*searchPath, options, report) : QByteArray();

    pugi::xml_document document;
    QByteArray parsedText;
    const QString syntaxPath = baseFolder + QStringLiteral("/tool/syntax.xml");
    const modXml::ParseError parseError = modXml::loadXmlFile(syntaxPath, document, options.check ? &parsedText : nullptr);
    if (parseError.errorCode != 0) {
        if (!options.onlyWhenAllRead)
            showBox(modXml::parseErrorText(parseError), toolkit::Icon::None, QStringLiteral("Docloom"));
        else if (report.allRead)
            report.readProblem = parseError.url + QLatin1Char(':') + QString::number(parseError.line) + QLatin1Char(':')
                                 + QString::number(parseError.linePos) + QStringLiteral(": ") + parseError.reason;
        report.allRead = false;
    }
    if (options.onlyWhenAllRead && !report.allRead)
        return report;
    const int threads = options.threads > 0 ? options.threads : defaultThreads();
    const std::launch aside = threads > 1 ? std::launch::async : std::launch::deferred;
    // Every page waits for the topics and the ids: the pass over the document that finds them
    // goes in parts side by side.
    const modXml::DocumentIndex documentIndex = modXml::indexDocument(document, threads);
    const std::vector<modXml::TopicElements> &topics = documentIndex.topics;
    const std::vector<pugi::xml_node> &elements = documentIndex.elements;
    const modXml::IdIndex &ids = documentIndex.ids;
    std::optional<RunCheck> check;
    if (options.total || options.check) {
        const PageCount count = countPages(topics, elements);
        if (options.total)
            *options.total = count.files;
        if (options.check) {
            check.emplace(document, ids, parsedText, syntaxPath, page);
            check->checkNesting(topics, count.files - 1, count.nodes);
        }
    }
    leftovers.get();
    // The pages are written one after the other, or rendered and written on threads.
    std::optional<PagePipeline> pipeline;
    if (threads > 1) {
        pipeline.emplace(ids, page, baseFolder + QStringLiteral("/help"), threads, 1024, options.written, report);
    }
    // The search index takes a walk of its own, beside the pages.
    std::future<QByteArray> searchIndex;
    if (searchPath)
        searchIndex = std::async(aside, [&] { return SearchIndex(ids, topics, elements).script(); });
    const QByteArray index = walkPages(topics, elements, indexTemplate, [&](const HelpPage &reached) {
        if (pipeline) {
            pipeline->add(reached.name, safePageName(reached.name), reached.topic, reached.element,
                          reached.attribute, reached.node, reached.isDefault);
        } else {
            writeHelpPage(ids, baseFolder, reached.topic, reached.element, reached.attribute, reached.value,
                          reached.node, page, reached.isDefault, report);
            if (options.written)
                ++*options.written;
        }
        if (check)
            check->pageWritten(reached.name, reached.node, reached.topic);
    });
    if (pipeline)
        pipeline->finish();

    const QString indexPath = baseFolder + QStringLiteral("/help/index.htm");
    report.noteWritten(modMisc::writeWholeFile(indexPath, index), indexPath);
    if (options.written)
        ++*options.written;
    if (searchPath)
        writeSearch(baseFolder, searchTemplate, searchIndex.get(), report);
    if (check) {
        check->pageWritten("index.htm", pugi::xml_node());
        if (searchPath)
            check->pageWritten("search.htm", pugi::xml_node());
        report.findings = check->findings(baseFolder + QStringLiteral("/help"));
    }
    return report;
}

} // namespace modMain
