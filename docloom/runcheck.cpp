#include "runcheck.h"

#include "modmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <gumbo.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_set>

namespace modMain {

namespace {

bool isTag(pugi::xml_node node, const char *name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

bool isPaged(pugi::xml_node node)
{
    return isTag(node, "topic") || isTag(node, "element") || isTag(node, "attribute") || isTag(node, "value");
}

bool isContent(pugi::xml_node node)
{
    return isTag(node, "description") || isTag(node, "sample") || isTag(node, "keywords");
}

QString startTag(pugi::xml_node node)
{
    QString tag = QLatin1Char('<') + QString::fromUtf8(node.name());
    if (const pugi::xml_attribute name = node.attribute("name"))
        tag += QStringLiteral(" name=\"") + QString::fromUtf8(name.value()) + QLatin1Char('"');
    return tag + QLatin1Char('>');
}

using NodeSet = std::unordered_set<size_t>;

size_t key(pugi::xml_node node)
{
    return node.hash_value();
}

struct Place
{
    pugi::xml_node node;
    bool inTopic;   // below a topic, where the walk looks for elements
};

// Visits the elements below the root in document order, with whether a topic encloses them;
// visit returns whether to go into the element.
template <typename Visit>
void forEachPlace(pugi::xml_node root, Visit visit)
{
    std::vector<Place> stack;
    for (pugi::xml_node child = root.last_child(); child; child = child.previous_sibling())
        stack.push_back({child, false});
    while (!stack.empty()) {
        const Place place = stack.back();
        stack.pop_back();
        if (place.node.type() != pugi::node_element || !visit(place))
            continue;
        const bool inTopic = place.inTopic || isTag(place.node, "topic");
        for (pugi::xml_node child = place.node.last_child(); child; child = child.previous_sibling())
            stack.push_back({child, inTopic});
    }
}

// The nodes below which the walk finds something: every ancestor of a topic, and inside a
// topic every ancestor of an element. Each ancestor is marked once.
NodeSet holders(pugi::xml_node root)
{
    NodeSet marked;
    forEachPlace(root, [&](const Place &place) {
        if (isContent(place.node))
            return false;
        if (isTag(place.node, "topic") || (place.inTopic && isTag(place.node, "element"))) {
            for (pugi::xml_node up = place.node.parent(); up && marked.insert(key(up)).second; up = up.parent()) {
            }
        }
        return true;
    });
    return marked;
}

} // namespace

RunCheck::RunCheck(const pugi::xml_document &document, const modXml::IdIndex &ids, const QByteArray &parsedText,
                   const QString &syntaxPath)
    : ids(ids), lines(parsedText), syntaxPath(syntaxPath)
{
    checkStructure(document);
}

void RunCheck::note(pugi::xml_node node, const QString &text)
{
    syntaxFindings.push_back({lines.lineOf(node), text});
}

void RunCheck::checkStructure(const pugi::xml_document &document)
{
    const pugi::xml_node root = document.document_element();
    if (!root)
        return;
    const NodeSet holding = holders(root);
    forEachPlace(root, [&](const Place &place) {
        const pugi::xml_node node = place.node;
        const pugi::xml_node parent = node.parent();
        bool read = false;
        if (isTag(node, "topic"))
            read = true;
        else if (isTag(node, "element"))
            read = place.inTopic;
        else if (isTag(node, "attribute"))
            read = place.inTopic && isTag(parent, "element");
        else if (isTag(node, "value"))
            read = place.inTopic && isTag(parent, "attribute");
        if (read) {
            if (node.attribute("name").value()[0] == '\0')
                note(node, QLatin1Char('<') + QString::fromUtf8(node.name()) + QStringLiteral("> has no name"));
            const char *link = node.attribute("link").value();
            if (*link && modXml::linkSource(ids, node) == node)
                note(node, startTag(node) + QStringLiteral(" links to \"") + QString::fromUtf8(link)
                               + QStringLiteral("\", which no id names"));
            return true;
        }
        // Descriptions and samples are copied whole, for a paged node or a link target.
        if (isContent(node) && (isPaged(parent) || parent.attribute("id")))
            return false;
        // A link target, or a group around topics or elements.
        if (!isContent(node) && (node.attribute("id") || holding.count(key(node))))
            return true;
        note(node, startTag(node) + QStringLiteral(" is skipped: it is not read inside <")
                       + QString::fromUtf8(parent.name()) + QLatin1Char('>'));
        return false;
    });
}

void RunCheck::checkNesting(const std::vector<modXml::TopicElements> &topics, qint64 pages, qint64 nodes)
{
    // Without nesting the pages are about one a node; the pages checked stay a few times that.
    pagesTracked = qsizetype(4 * nodes + 16);
    if (pages <= 100 * nodes)
        return;
    for (const modXml::TopicElements &topic : topics) {
        if (topic.enclosing == size_t(-1))
            continue;
        size_t outermost = topic.enclosing;
        while (topics[outermost].enclosing != size_t(-1))
            outermost = topics[outermost].enclosing;
        note(topics[outermost].topic,
             startTag(topics[outermost].topic) + QStringLiteral(" holds topics inside it, and every topic writes the "
                                                                "pages of the elements below it again: ")
                 + QString::number(pages) + QStringLiteral(" pages for ") + QString::number(nodes)
                 + QStringLiteral(" nodes"));
        return;
    }
}

void RunCheck::pageWritten(const QByteArray &name, pugi::xml_node node)
{
    if (!safePageName(name))
        return;     // refused, and counted among the files not written
    const auto first = firstWriter.constFind(name);
    if (first == firstWriter.cend()) {
        if (pagesTracked >= 0 && pages.size() >= pagesTracked) {
            pagesLeftOut = true;
            return;
        }
        firstWriter.insert(name, node);
        pages.append(name);
        return;
    }
    if (node)
        note(node, startTag(node) + QStringLiteral(" writes ") + QString::fromUtf8(name)
                       + QStringLiteral(" again, over the page of line ") + QString::number(lines.lineOf(*first)));
}

namespace {

struct PageFinding
{
    int line;
    QString text;
};

// A link of a page to an anchor of another file of the help folder.
struct AnchorLink
{
    int line;
    QString text;       // the attribute as written, for the finding
    QString target;     // the file, as a path below the help folder
    QByteArray anchor;
};

struct PageScan
{
    QSet<QByteArray> anchors;
    std::vector<PageFinding> findings;
    std::vector<AnchorLink> anchorLinks;
};

class Gumbo
{
public:
    explicit Gumbo(const QByteArray &text)
        : output(gumbo_parse_with_options(&kGumboDefaultOptions, text.constData(), size_t(text.size())))
    {
    }
    ~Gumbo() { gumbo_destroy_output(&kGumboDefaultOptions, output); }
    Gumbo(const Gumbo &) = delete;
    Gumbo &operator=(const Gumbo &) = delete;

    // Calls visit(element) for every element, in document order.
    template <typename Visit>
    void forEachElement(Visit visit) const
    {
        std::vector<const GumboNode *> stack{output->root};
        while (!stack.empty()) {
            const GumboNode *node = stack.back();
            stack.pop_back();
            if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
                continue;
            visit(node->v.element);
            const GumboVector &children = node->v.element.children;
            for (unsigned i = children.length; i > 0; --i)
                stack.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
        }
    }

private:
    GumboOutput *output;
};

QByteArray readAll(const QString &path, bool *ok = nullptr)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? file.readAll() : QByteArray();
}

QSet<QByteArray> anchorsIn(const Gumbo &page)
{
    QSet<QByteArray> anchors;
    page.forEachElement([&](const GumboElement &element) {
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            if (std::strcmp(attribute->name, "id") == 0 || std::strcmp(attribute->name, "name") == 0)
                anchors.insert(QByteArray(attribute->value));
        }
    });
    return anchors;
}

bool hasScheme(const QByteArray &url)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(QString::fromUtf8(url)).hasMatch();
}

PageScan scanPage(const QString &helpFolder, const QString &name)
{
    PageScan scan;
    bool ok = false;
    const QByteArray text = readAll(helpFolder + QLatin1Char('/') + name, &ok);
    if (!ok)
        return scan;
    const Gumbo page(text);
    scan.anchors = anchorsIn(page);
    const QString pageFolder = QFileInfo(name).path();
    page.forEachElement([&](const GumboElement &element) {
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            if (std::strcmp(attribute->name, "href") != 0 && std::strcmp(attribute->name, "src") != 0)
                continue;
            const QByteArray url = QByteArray(attribute->value).trimmed();
            if (url.isEmpty() || url.startsWith('/') || url.startsWith('\\') || hasScheme(url))
                continue;
            const int line = int(attribute->name_start.line);
            const QString written = QString::fromUtf8(attribute->name) + QStringLiteral("=\"")
                                    + QString::fromUtf8(attribute->value) + QLatin1Char('"');
            const qsizetype hash = url.indexOf('#');
            QByteArray path = url.left(hash < 0 ? url.size() : hash);
            const QByteArray anchor = hash < 0 ? QByteArray() : QByteArray::fromPercentEncoding(url.mid(hash + 1));
            if (const qsizetype query = path.indexOf('?'); query >= 0)
                path.truncate(query);
            QString target = name;
            if (!path.isEmpty()) {
                target = QDir::cleanPath(pageFolder + QLatin1Char('/') + QString::fromUtf8(QByteArray::fromPercentEncoding(path)));
                if (target == QLatin1String("..") || target.startsWith(QLatin1String("../")))
                    continue;   // outside the help folder
                if (!QFileInfo(helpFolder + QLatin1Char('/') + target).isFile()) {
                    scan.findings.push_back({line, written + QStringLiteral(" names no file in the help folder")});
                    continue;
                }
            }
            if (hash >= 0 && !anchor.isEmpty())
                scan.anchorLinks.push_back({line, written, target, anchor});
        }
    });
    return scan;
}

} // namespace

QStringList RunCheck::findings(const QString &helpFolder)
{
    QStringList out;
    if (pagesLeftOut)
        syntaxFindings.push_back({0, QStringLiteral("the pages after the first ") + QString::number(pagesTracked)
                                         + QStringLiteral(" are not checked")});
    std::stable_sort(syntaxFindings.begin(), syntaxFindings.end(),
                     [](const auto &a, const auto &b) { return a.line < b.line; });
    for (const auto &finding : syntaxFindings) {
        const QString where = finding.line > 0 ? syntaxPath + QLatin1Char(':') + QString::number(finding.line)
                                               : syntaxPath;
        out.append(where + QStringLiteral(": ") + finding.text);
    }

    // Pages are read back on a few threads; each page's findings stay with it.
    std::vector<PageScan> scans(size_t(pages.size()));
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < scans.size();)
            scans[i] = scanPage(helpFolder, QFile::decodeName(pages[qsizetype(i)]));
    };
    std::vector<std::thread> threads;
    for (int i = 1; i < defaultThreads(); ++i)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();

    QHash<QString, QSet<QByteArray>> otherFiles;
    QHash<QString, size_t> scanOf;
    for (size_t i = 0; i < scans.size(); ++i)
        scanOf.insert(QFile::decodeName(pages[qsizetype(i)]), i);
    auto anchorsOf = [&](const QString &target) -> const QSet<QByteArray> & {
        if (const auto page = scanOf.constFind(target); page != scanOf.cend())
            return scans[*page].anchors;
        auto other = otherFiles.find(target);
        if (other == otherFiles.end())
            other = otherFiles.insert(target, anchorsIn(Gumbo(readAll(helpFolder + QLatin1Char('/') + target))));
        return *other;
    };
    for (size_t i = 0; i < scans.size(); ++i) {
        PageScan &scan = scans[i];
        for (const AnchorLink &link : scan.anchorLinks) {
            if (!anchorsOf(link.target).contains(link.anchor))
                scan.findings.push_back({link.line, link.text + QStringLiteral(": ") + link.target
                                                        + QStringLiteral(" has no id or name \"")
                                                        + QString::fromUtf8(link.anchor) + QLatin1Char('"')});
        }
        std::stable_sort(scan.findings.begin(), scan.findings.end(),
                         [](const PageFinding &a, const PageFinding &b) { return a.line < b.line; });
        const QString path = helpFolder + QLatin1Char('/') + QFile::decodeName(pages[qsizetype(i)]);
        for (const PageFinding &finding : scan.findings)
            out.append(path + QLatin1Char(':') + QString::number(finding.line) + QStringLiteral(": ") + finding.text);
    }
    return out;
}

} // namespace modMain
