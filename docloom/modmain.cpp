#include "modmain.h"

#include "modmisc.h"
#include "pagepipeline.h"
#include "runcheck.h"
#include "toolkit.h"

#include <QThread>

#include <algorithm>
#include <future>
#include <optional>

namespace modMain {

void RunReport::noteWritten(bool written, const QString &path)
{
    if (written)
        return;
    if (unwritten == 0)
        firstUnwritten = path;
    ++unwritten;
}

int Main()
{
    return mainFor(toolkit::programFolder());
}

std::optional<QString> baseFolderOf(const QString &programFolder)
{
    std::optional<QString> baseFolder = modMisc::parentFolder(programFolder);
    if (!baseFolder) {
        toolkit::messageBox(QStringLiteral("The folder ") + programFolder
                                + QStringLiteral(" has no parent folder to hold tool and help."),
                            toolkit::Buttons::Ok, toolkit::Icon::Warning, QStringLiteral("Docloom"));
    }
    return baseFolder;
}

int mainFor(const QString &programFolder)
{
    const std::optional<QString> baseFolder = baseFolderOf(programFolder);
    return baseFolder ? runAndReport(*baseFolder, RunOptions()) : 1;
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
    // Three writers and three renderers keep a disk busy; more only crowd a shared machine.
    return std::clamp(QThread::idealThreadCount(), 1, 6);
}

namespace {

qint64 filesOf(const std::vector<modXml::TopicElements> &topics, const std::vector<pugi::xml_node> &elements)
{
    qint64 files = 1;
    for (const modXml::TopicElements &topic : topics) {
        files += 1 + qint64(topic.last - topic.first);
        for (size_t i = topic.first; i < topic.last; ++i) {
            for (pugi::xml_node attribute = elements[i].child("attribute"); attribute;
                 attribute = attribute.next_sibling("attribute")) {
                ++files;
                for (pugi::xml_node value = attribute.child("value"); value; value = value.next_sibling("value"))
                    ++files;
            }
        }
    }
    return files;
}

} // namespace

RunReport generateHelp(const QString &baseFolder, const RunOptions &options)
{
    RunReport report;
    const std::optional<QByteArray> pageTemplate = modMisc::readWholeFile(baseFolder + QStringLiteral("/tool/help.tpl"));
    std::optional<QByteArray> indexTemplate = modMisc::readWholeFile(baseFolder + QStringLiteral("/tool/help_index.tpl"));
    report.allRead = pageTemplate && indexTemplate;
    const QByteArray page = pageTemplate.value_or(QByteArray());
    QByteArray index = indexTemplate.value_or(QByteArray());

    pugi::xml_document document;
    QByteArray parsedText;
    const QString syntaxPath = baseFolder + QStringLiteral("/tool/syntax.xml");
    if (modXml::loadXmlFile(syntaxPath, document, options.check ? &parsedText : nullptr).errorCode != 0)
        report.allRead = false;
    const int threads = options.threads > 0 ? options.threads : defaultThreads();
    // The id index and the topic walk each take a pass over the document; both come before
    // the first page, so with threads to spare they go side by side.
    std::future<modXml::IdIndex> indexing = std::async(threads > 1 ? std::launch::async : std::launch::deferred,
                                                       [&document] { return modXml::indexIds(document); });
    std::vector<pugi::xml_node> elements;
    const std::vector<modXml::TopicElements> topics = modXml::topicsWithElements(document, elements);
    const modXml::IdIndex ids = indexing.get();
    if (options.total)
        *options.total = filesOf(topics, elements);

    std::optional<RunCheck> check;
    if (options.check)
        check.emplace(document, ids, parsedText, syntaxPath, page);
    std::optional<PagePipeline> pipeline;
    if (threads > 1) {
        // Writing many small files waits on the file system more than on the processor; half
        // the threads write, half render.
        const int writers = std::max(1, threads / 2);
        pipeline.emplace(ids, page, baseFolder + QStringLiteral("/help"), threads - writers, writers, 256,
                         options.written);
    }
    auto writePage = [&](const QByteArray &t, const QByteArray &e, const QByteArray &a, const QByteArray &v,
                         pugi::xml_node node, bool isDefault) {
        QByteArray name;
        if (pipeline) {
            name = pageName(t, e, a, v);
            pipeline->add(name, safePageName(name), t, e, a, node, isDefault);
        } else {
            name = writeHelpPage(ids, baseFolder, t, e, a, v, node, page, isDefault, report);
            if (options.written)
                ++*options.written;
        }
        if (check)
            check->pageWritten(name, node, t);
        return name;
    };

    for (const modXml::TopicElements &topicElements : topics) {
        const pugi::xml_node topic = topicElements.topic;
        const QByteArray t = nameOf(topic);
        writePage(t, {}, {}, {}, topic, false);
        QByteArray elementItems;
        for (size_t i = topicElements.first; i < topicElements.last; ++i) {
            const pugi::xml_node element = elements[i];
            const QByteArray e = nameOf(element);
            const QByteArray pE = writePage(t, e, {}, {}, element, false);
            elementItems += linkedName("element", "element", pE, e);
            QByteArray attributeItems;
            for (pugi::xml_node attribute : modXml::children(element, "attribute")) {
                const QByteArray a = nameOf(attribute);
                const QByteArray pA = writePage(t, e, a, {}, attribute, false);
                attributeItems += linkedName("attribute", "attribute", pA, a);
                QByteArray valueItems;
                for (pugi::xml_node value : modXml::children(attribute, "value")) {
                    const QByteArray v = nameOf(value);
                    const bool isDefault = modXml::attributeOrEmpty(value, "default") == "true";
                    const QByteArray pV = writePage(t, e, a, v, value, isDefault);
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
    if (pipeline)
        pipeline->finish(report);

    const QString indexPath = baseFolder + QStringLiteral("/help/index.htm");
    const bool indexWritten = modMisc::writeWholeFile(indexPath, index);
    report.noteWritten(indexWritten, indexPath);
    if (options.written)
        ++*options.written;
    if (check) {
        check->pageWritten("index.htm", pugi::xml_node());
        report.findings = check->findings(baseFolder + QStringLiteral("/help"));
    }
    return report;
}

} // namespace modMain
