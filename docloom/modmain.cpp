#include "modmain.h"

#include "helppage.h"
#include "modmisc.h"
#include "pagepipeline.h"
#include "runcheck.h"
#include "searchindex.h"
#include "toolkit.h"
#include "workers.h"

#include <QDir>
#include <QThread>

#include <algorithm>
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

// Appends an item of the index's lists. Built by appending, which copies each piece whole.
void appendLinkedName(QByteArray &items, QByteArrayView liClass, QByteArrayView spanClass, const QByteArray &page,
                      const QByteArray &name)
{
    items.append("<li class=\"").append(liClass).append("\"><span class=\"").append(spanClass);
    items.append("\"><a href=\"").append(page).append("\">").append(name).append("</a></span>");
}

// Appends the items as a list; no items, no list.
void appendEnclosed(QByteArray &to, const QByteArray &items)
{
    if (!items.isEmpty())
        to.append("<ul>").append(items).append("</ul>");
}

} // namespace

int defaultThreads(bool pagesThere)
{
    // Six threads that each render and make pages keep the folder's lock busy; more gain
    // nothing. Over pages already there a run mostly renders and reads back, work for the
    // processor that keeps gaining up to about ten. The walk that hands them the pages takes
    // one more.
    return std::clamp(QThread::idealThreadCount(), 1, pagesThere ? 11 : 7);
}

namespace {

struct PageCount
{
    qint64 files = 1;   // the pages and the index
    qint64 nodes = 0;   // the topics, elements, attributes and values that get a page
};

// Elements below topics nested in topics get a page for each topic around them.
PageCount countPages(const modXml::DocumentIndex &document)
{
    PageCount count;
    // An element's page, and one for each attribute and value below it.
    std::vector<qint64> pagesOf(document.elements.size());
    for (size_t i = 0; i < pagesOf.size(); ++i)
        pagesOf[i] = 1 + qint64(document.belowStart[i + 1] - document.belowStart[i]);
    std::vector<bool> counted(pagesOf.size(), false);
    count.nodes = qint64(document.topics.size());
    for (const modXml::TopicElements &topic : document.topics) {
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

QByteArray walkPages(const modXml::DocumentIndex &document, QByteArray index,
                     const std::function<void(const HelpPage &)> &reached)
{
    auto page = [&](const QByteArray &t, const QByteArray &e, const QByteArray &a, const QByteArray &v,
                    pugi::xml_node node, bool isDefault) {
        HelpPage reachedPage{pageName(t, e, a, v), t, e, a, v, node, isDefault};
        reached(reachedPage);
        return std::move(reachedPage.name);
    };
    const std::vector<modXml::Below> &below = document.below;
    for (const modXml::TopicElements &topicElements : document.topics) {
        const pugi::xml_node topic = topicElements.topic;
        const QByteArray t = nameOf(topic);
        page(t, {}, {}, {}, topic, false);
        QByteArray elementItems;
        for (size_t i = topicElements.first; i < topicElements.last; ++i) {
            const pugi::xml_node element = document.elements[i];
            const QByteArray e = nameOf(element);
            const QByteArray pE = page(t, e, {}, {}, element, false);
            appendLinkedName(elementItems, "element", "element", pE, e);
            QByteArray attributeItems;
            const size_t end = document.belowStart[i + 1];
            for (size_t b = document.belowStart[i]; b < end;) {
                const modXml::Below &attribute = below[b++];
                const QByteArray a(attribute.name);
                const QByteArray pA = page(t, e, a, {}, attribute.node, false);
                appendLinkedName(attributeItems, "attribute", "attribute", pA, a);
                QByteArray valueItems;
                for (; b < end && below[b].isValue; ++b) {
                    const modXml::Below &value = below[b];
                    const QByteArray v(value.name);
                    const QByteArray pV = page(t, e, a, v, value.node, value.isDefault);
                    // A value item stays open: the next item or the list's end closes it.
                    appendLinkedName(valueItems,
                                     modMisc::chooseValue<QByteArrayView>(value.isDefault, "defaultValue", "value"),
                                     "value", pV, v);
                }
                appendEnclosed(attributeItems, valueItems);
                attributeItems.append("</li>");
            }
            appendEnclosed(elementItems, attributeItems);
            elementItems.append("</li>");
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
    const QString help = baseFolder + QStringLiteral("/help");
    // Pages already there ask for more threads; copies a killed run left count too, which
    // changes only how many.
    const bool pagesThere = !QDir(help).isEmpty(QDir::Files | QDir::Hidden);
    Workers workers(options.threads > 0 ? options.threads : defaultThreads(pagesThere));
    // What killed runs left beside the pages goes before any page is written.
    Workers::Parts leftovers = workers.start(1, [&help](size_t) { toolkit::removeHiddenCopies(help); });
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
    leftovers.wait();
    if (options.onlyWhenAllRead && !report.allRead)
        return report;
    const modXml::DocumentIndex documentIndex = modXml::indexDocument(document, workers);
    const std::vector<modXml::TopicElements> &topics = documentIndex.topics;
    const modXml::IdIndex &ids = documentIndex.ids;
    std::optional<RunCheck> check;
    if (options.total || options.check) {
        const PageCount count = countPages(documentIndex);
        if (options.total)
            *options.total = count.files;
        if (options.check) {
            check.emplace(document, ids, parsedText, syntaxPath, page);
            check->checkNesting(topics, count.files - 1, count.nodes);
        }
    }
    // The search index is made beside the pages.
    QByteArray searchIndex;
    Workers::Parts searching;
    if (searchPath)
        searching = workers.start(1, [&](size_t) { searchIndex = SearchIndex(documentIndex, workers).script(); });
    // The pages are written one after the other, or rendered and written on the workers.
    std::optional<PagePipeline> pipeline;
    std::optional<toolkit::WriteFolder> helpFolder;
    if (workers.threads() > 1)
        pipeline.emplace(workers, ids, page, help, options.written, report);
    else
        helpFolder.emplace(help, modMisc::pageDurability);
    const QByteArray index = walkPages(documentIndex, indexTemplate, [&](const HelpPage &reached) {
        if (pipeline) {
            pipeline->add(reached.name, safePageName(reached.name), reached.topic, reached.element,
                          reached.attribute, reached.node, reached.isDefault);
        } else {
            writeHelpPage(ids, baseFolder, *helpFolder, reached.topic, reached.element, reached.attribute, reached.value,
                          reached.node, page, reached.isDefault, report);
            if (options.written)
                ++*options.written;
        }
        if (check)
            check->pageWritten(reached.name, reached.node, reached.topic);
    });
    if (pipeline)
        pipeline->finish();

    const QString indexPath = help + QStringLiteral("/index.htm");
    report.noteWritten(modMisc::writeWholeFile(indexPath, index), indexPath);
    if (options.written)
        ++*options.written;
    if (searchPath) {
        searching.wait();
        writeSearch(baseFolder, searchTemplate, searchIndex, report);
    }
    if (check) {
        check->otherTemplates(documentIndex, indexTemplate, searchPath ? &searchTemplate : nullptr);
        check->pageWritten("index.htm", pugi::xml_node());
        if (searchPath)
            check->pageWritten("search.htm", pugi::xml_node());
        report.findings = check->findings(help, workers);
    }
    return report;
}

} // namespace modMain
