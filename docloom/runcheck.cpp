/*
 * Checks a help run and words its findings for the syntax file, the templates and the written
 * pages. The constructor walks the syntax document; otherTemplates and pageWritten then gather
 * what is needed to render pages again, and findings, called last, reads the files back, parses
 * them and tests their links. To tell a template's line from a node's own text, pages are rendered
 * a second time from templates that carry mark characters, and Origins compares the result with
 * the file. checkNesting sets the cap that pageWritten obeys, so it has to run before the pages
 * are reported.
 */
#include "runcheck.h"

#include "commandline.h"
#include "modmain.h"
#include "helppage.h"
#include "modmisc.h"
#include "samplecheck.h"
#include "workers.h"
#include "searchindex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include "htmldepth.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>

namespace modMain {

namespace {

bool isTag(pugi::xml_node node, const char *name)
{
    // Processing instructions have names too, so the name alone would not prove an element.
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

bool isPaged(pugi::xml_node node)
{
    return isTag(node, "topic") || isTag(node, "element") || isTag(node, "attribute") || isTag(node, "value");
}

// The kinds whose inner nodes are not walked: holders and checkStructure both stop at them.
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

// Stands for the node itself, not for its name or content: two elements of the same name get
// different keys, and two handles to one node get the same.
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
    // Children are pushed last to first, so that the first is popped next; this gives document
    // order without recursion, however deep the document is. The root itself is not visited.
    for (pugi::xml_node child = root.last_child(); child; child = child.previous_sibling())
        stack.push_back({child, false});
    while (!stack.empty()) {
        const Place place = stack.back();
        stack.pop_back();
        if (place.node.type() != pugi::node_element || !visit(place))
            continue;
        // Once set, the flag passes down to everything below, through groups as well.
        const bool inTopic = place.inTopic || isTag(place.node, "topic");
        for (pugi::xml_node child = place.node.last_child(); child; child = child.previous_sibling())
            stack.push_back({child, inTopic});
    }
}

// Whether the walk reads the node as a topic, element, attribute or value.
bool isRead(const Place &place)
{
    const pugi::xml_node node = place.node;
    if (isTag(node, "topic"))
        return true;
    if (isTag(node, "element"))
        return place.inTopic;
    // Unlike an element, which may sit in groups at any depth below a topic, an attribute or a
    // value counts only as a direct child of its element or attribute.
    if (isTag(node, "attribute"))
        return place.inTopic && isTag(node.parent(), "element");
    if (isTag(node, "value"))
        return place.inTopic && isTag(node.parent(), "attribute");
    return false;
}

// The nodes below which the walk finds something: every ancestor of a topic, inside a topic
// every ancestor of an element, and every ancestor of a node that a read node links to (a
// library of shared descriptions). Each ancestor is marked once.
NodeSet holders(pugi::xml_node root, const modXml::IdIndex &ids)
{
    NodeSet marked;
    auto markAbove = [&](pugi::xml_node node) {
        // A marked node has all its ancestors marked already, so the climb can stop at the first
        // one found in the set. This keeps the whole marking in step with the number of nodes.
        for (pugi::xml_node up = node.parent(); up && marked.insert(key(up)).second; up = up.parent()) {
        }
    };
    forEachPlace(root, [&](const Place &place) {
        if (isContent(place.node))
            return false;
        if (isTag(place.node, "topic") || (place.inTopic && isTag(place.node, "element")))
            markAbove(place.node);
        if (isRead(place)) {
            // linkSource hands back the node itself when no link leads elsewhere; its own
            // ancestors need no marking on that account.
            if (const pugi::xml_node source = modXml::linkSource(ids, place.node); source != place.node)
                markAbove(source);
        }
        return true;
    });
    return marked;
}

// Marks that rendering carries through: around the node's own texts, and after every line
// end of the template, so that a page tells which of its parts come from which template line.
constexpr char ownTextStart = '\x01';
constexpr char ownTextEnd = '\x02';
constexpr char lineMark = '\x05';

// A template that already holds a mark character gives nothing, since its own characters could not
// be told from the marks. Its pages are still checked, but their findings are then listed page by
// page, without a template line.
std::optional<QByteArray> markTemplate(const QByteArray &page)
{
    if (page.contains(ownTextStart) || page.contains(ownTextEnd) || page.contains(lineMark))
        return std::nullopt;
    QByteArray marked;
    marked.reserve(page.size() + page.size() / 16 + 64);
    for (qsizetype i = 0; i < page.size(); ++i) {
        marked += page[i];
        if (page[i] == '\n' || (page[i] == '\r' && (i + 1 == page.size() || page[i + 1] != '\n')))
            marked += lineMark;
    }
    // The placeholder stays between its two marks, so what rendering puts in its place ends up
    // between them.
    for (const char *own : {"[description]", "[sample]", "[keywords]"})
        modMisc::replaceAll(marked, own, QByteArray(ownTextStart + QByteArray(own) + ownTextEnd));
    return marked;
}

// Which template line each stretch of a written page comes from; 0 for a node's own text.
class Origins
{
public:
    Origins() = default;
    // From the page rendered from the marked template and the file as read back; knows
    // nothing when the two differ.
    Origins(const QByteArray &marked, const QByteArray &file)
    {
        // The file has to be the rendered page followed by one CR LF, which is left out of the
        // comparison.
        if (!file.endsWith("\r\n"))
            return;
        const qsizetype body = file.size() - 2;
        const char *from = marked.constData();
        const char *const end = from + marked.size();
        qsizetype at = 0;
        int line = 1;
        bool own = false;
        std::vector<std::pair<qsizetype, int>> found{{0, 1}};
        for (;;) {
            // Each round compares the text up to the next mark with the file. The marks are not in
            // the file, so at counts file bytes only.
            const char *mark = std::find_if(from, end, [](char c) {
                return c == ownTextStart || c == ownTextEnd || c == lineMark;
            });
            const qsizetype length = mark - from;
            if (at + length > body || std::memcmp(file.constData() + at, from, size_t(length)) != 0)
                return;
            at += length;
            if (mark == end)
                break;
            // Own text does not move the line count: its line ends carry no mark, so after it the
            // count goes on from the template line where the placeholder stood.
            if (*mark == lineMark)
                ++line;
            else
                own = *mark == ownTextStart;
            found.emplace_back(at, own ? 0 : line);
            from = mark + 1;
        }
        // The match must also reach the end of the body. runs is filled only here, so a difference
        // anywhere leaves it empty and lineAt answers 0.
        if (at == body)
            runs = std::move(found);
    }

    int lineAt(qsizetype offset) const
    {
        const auto after = std::upper_bound(runs.begin(), runs.end(), offset,
                                            [](qsizetype value, const auto &run) { return value < run.first; });
        return after == runs.begin() ? 0 : after[-1].second;
    }

private:
    std::vector<std::pair<qsizetype, int>> runs;   // from this offset on
};

} // namespace

// The structure is checked right here; links have to wait for findings, when the pages are on
// disk. templatePath serves the messages only, as the template's text comes in as pageTemplate.
RunCheck::RunCheck(const pugi::xml_document &document, const modXml::IdIndex &ids, const QByteArray &parsedText,
                   const QString &syntaxPath, const QByteArray &pageTemplate)
    : ids(ids), lines(parsedText), syntaxPath(syntaxPath),
      templatePath(QFileInfo(syntaxPath).path() + QStringLiteral("/help.tpl")),
      markedTemplate(markTemplate(pageTemplate))
{
    checkStructure(document);
}

void RunCheck::otherTemplates(const modXml::DocumentIndex &document, const QByteArray &indexTemplate,
                              const QByteArray *searchTemplate)
{
    if (std::optional<QByteArray> marked = markTemplate(indexTemplate)) {
        // The topics' lists are the syntax file's, not the template's.
        for (const modXml::TopicElements &topic : document.topics) {
            const QByteArray placeholder = '[' + modXml::attributeOrEmpty(topic.topic, "name") + ']';
            // Two topics of the same name share one placeholder; the second finds it wrapped
            // already and leaves it, or the marks would be doubled.
            if (!marked->contains(QByteArray(ownTextStart + placeholder)))
                modMisc::replaceAll(*marked, placeholder, QByteArray(ownTextStart + placeholder + ownTextEnd));
        }
        // The pages handed to the callback are of no interest here; only the index text that
        // walkPages returns is kept.
        markedIndex = walkPages(document, *marked, [](const HelpPage &) {});
    }
    // A null pointer means there is no search template, and markedSearch stays as it is.
    if (searchTemplate) {
        if (const std::optional<QByteArray> marked = markTemplate(*searchTemplate))
            markedSearch = renderSearchPage(*marked);
    }
}

// Keeps the findings in the order they turn up; findings sorts them by line before they are
// listed.
void RunCheck::note(pugi::xml_node node, const QString &text)
{
    syntaxFindings.push_back({lines.lineOf(node), text});
}

// Works in two walks: holders first marks the nodes that lead to something read, then the second
// walk judges each node by that set. A group can be accepted only with this knowledge of what lies
// below it or is linked to.
void RunCheck::checkStructure(const pugi::xml_document &document)
{
    const pugi::xml_node root = document.document_element();
    if (!root)
        return;
    const NodeSet holding = holders(root, ids);
    SampleLanguage language;
    std::vector<pugi::xml_node> samples;
    NodeSet sampleSet;
    forEachPlace(root, [&](const Place &place) {
        const pugi::xml_node node = place.node;
        const pugi::xml_node parent = node.parent();
        if (isRead(place)) {
            // pugixml gives an empty string for an absent attribute, so a missing name and an
            // empty one are reported alike.
            if (node.attribute("name").value()[0] == '\0')
                note(node, QLatin1Char('<') + QString::fromUtf8(node.name()) + QStringLiteral("> has no name"));
            const char *link = node.attribute("link").value();
            const pugi::xml_node source = modXml::linkSource(ids, node);
            if (*link && source == node)
                note(node, startTag(node) + QStringLiteral(" links to \"") + QString::fromUtf8(link)
                               + QStringLiteral("\", which no id names"));
            if (isTag(node, "element"))
                language.addElement(node);
            // The sample may belong to a link target that many nodes share; the set lets it be
            // checked once, not once per link.
            if (const pugi::xml_node sample = source.child("sample"); sample && sampleSet.insert(key(sample)).second)
                samples.push_back(sample);
            return true;
        }
        // Descriptions and samples are copied whole, for a paged node or a link target.
        if (isContent(node) && (isPaged(parent) || parent.attribute("id")))
            return false;
        // A link target, or a group around topics, elements or link targets.
        if (!isContent(node) && (node.attribute("id") || holding.count(key(node))))
            return true;
        // What is left is reported once and not entered, so the nodes inside it bring no findings
        // of their own.
        note(node, startTag(node) + QStringLiteral(" is skipped: it is not read inside <")
                       + QString::fromUtf8(parent.name()) + QLatin1Char('>'));
        return false;
    });
    // Samples wait for the end of the walk, when language has been given the elements of the whole
    // document, those after a sample included.
    std::vector<SampleLanguage::Finding> found;
    for (const pugi::xml_node sample : samples)
        language.checkSample(sample, lines, found);
    for (SampleLanguage::Finding &finding : found)
        syntaxFindings.push_back({finding.line, std::move(finding.text)});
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
        // enclosing is a position in topics, and size_t(-1) marks a topic with none around it. The
        // climb leads from the first nested topic to the outermost one, which is reported once for
        // the whole document.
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

// Keeps one entry per file name, in the order the names first appear. When a name comes again,
// first stays for the message, while last and topic follow the newer page, since that is what the
// file now holds. A null node stands for the index or search page.
void RunCheck::pageWritten(const QByteArray &name, pugi::xml_node node, const QByteArray &topic)
{
    if (!safePageName(name))
        return;     // refused, and counted among the files not written
    const auto known = pageIndex.constFind(name);
    if (known == pageIndex.cend()) {
        // A negative pagesTracked means no cap. Only new names are turned away; a page already
        // held is still updated below, so that it is compared with the right node.
        if (pagesTracked >= 0 && qsizetype(pages.size()) >= pagesTracked) {
            pagesLeftOut = true;
            return;
        }
        // Runs before the push, when the size is still the position the new page will take.
        pageIndex.insert(name, pages.size());
        pages.push_back({name, node, node, topic});
        return;
    }
    Page &page = pages[*known];
    if (node)
        note(node, startTag(node) + QStringLiteral(" writes ") + QString::fromUtf8(name)
                       + QStringLiteral(" again, over the page of line ") + QString::number(lines.lineOf(page.first)));
    page.last = node;     // the later page wins
    page.topic = topic;
}

// The result is a position in the templatePaths array of findings: 0 for a node's page, 1 for the
// index, 2 for the search page. Both places must keep the same order.
int RunCheck::templateOf(const Page &page)
{
    if (page.last)
        return 0;
    return page.name == "search.htm" ? 2 : 1;
}

// Rebuilds the arguments of the page from the node and its parents. They must match those used
// when the file was written: if the two texts differ, Origins knows no lines. An empty result
// means that there is no marked template to render from.
QByteArray RunCheck::renderMarked(const Page &page) const
{
    const pugi::xml_node node = page.last;
    if (!node) {
        const std::optional<QByteArray> &marked = templateOf(page) == 1 ? markedIndex : markedSearch;
        return marked.value_or(QByteArray());
    }
    if (!markedTemplate)
        return QByteArray();
    const QByteArray kind = modXml::tagName(node);
    QByteArray element, attribute;
    if (kind == "element") {
        element = modXml::attributeOrEmpty(node, "name");
    } else if (kind == "attribute") {
        element = modXml::attributeOrEmpty(node.parent(), "name");
        attribute = modXml::attributeOrEmpty(node, "name");
    } else if (kind == "value") {
        // A value sits directly in its attribute and that in its element, hence the two steps up.
        element = modXml::attributeOrEmpty(node.parent().parent(), "name");
        attribute = modXml::attributeOrEmpty(node.parent(), "name");
    }
    const bool isDefault = kind == "value" && modXml::attributeOrEmpty(node, "default") == "true";
    return renderHelpPage(ids, page.topic, element, attribute, node, *markedTemplate, isDefault);
}

namespace {

struct PageFinding
{
    // The line in the written page, unlike templateLine.
    int line;
    QString text;
    int templateLine;   // 0: from the node's own text, or not known
    QString missing;    // a file the link names that is not there, below the help folder
};

// Counts the insertions, deletions and replacements that turn one name into the other, keeping a
// single row of the table. "ab" and "b" give 1. A result above the limit says only that the names
// are too far apart, not by how much.
int editDistance(const QString &a, const QString &b, int limit)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        int best = row[0];
        for (qsizetype j = 1; j <= b.size(); ++j) {
            // The old cell is saved before it is overwritten, because the next column needs it as
            // its diagonal.
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
            best = std::min(best, row[size_t(j)]);
        }
        // The smallest number of a row cannot shrink in later rows, so the final distance is past
        // the limit as well.
        if (best > limit)
            return limit + 1;
    }
    return row.back();
}

// The file of a folder below the help folder whose name is nearest one that a link names,
// when one is close: at most three edits, and a quarter of the name. Each folder is listed
// once; only so many names are looked up, so a help full of broken links stays quick.
class NearestName
{
public:
    explicit NearestName(const QString &helpFolder) : helpFolder(helpFolder) {}
    QString of(const QString &target)
    {
        // Empty answers are stored too, so a target with nothing near it is not searched for
        // again.
        if (const auto known = answers.constFind(target); known != answers.cend())
            return *known;
        if (answers.size() >= 256)
            return QString();
        const QString folder = QFileInfo(target).path();
        const QString name = QFileInfo(target).fileName();
        auto listed = folders.find(folder);
        if (listed == folders.end())
            listed = folders.insert(folder, QDir(helpFolder + QLatin1Char('/') + folder).entryList(QDir::Files, QDir::Name));
        // A name of 9 characters, such as table.htm, may differ by 2 edits; one of 3 characters
        // still gets 1, and one of 20 gets 3 rather than 5.
        const int limit = std::min<int>(3, std::max<int>(1, int(name.size()) / 4));
        QString nearest;
        int best = limit + 1;
        for (const QString &candidate : *listed) {
            // Names that differ in length by as much as the best so far cannot be nearer.
            if (std::abs(candidate.size() - name.size()) >= best)
                continue;
            // With best - 1 as the limit, the count breaks off as soon as the candidate cannot
            // win. On a tie the earlier candidate in name order stays.
            const int distance = editDistance(name, candidate, best - 1);
            if (distance < best) {
                best = distance;
                nearest = candidate;
            }
        }
        // QFileInfo gives "." as the folder of a bare file name, which should not show in the
        // suggestion.
        if (!nearest.isEmpty() && folder != QLatin1String("."))
            nearest = folder + QLatin1Char('/') + nearest;
        answers.insert(target, nearest);
        return nearest;
    }

private:
    // Held by reference: the string given to the constructor has to outlive this object.
    const QString &helpFolder;
    QHash<QString, QStringList> folders;
    QHash<QString, QString> answers;
};

// A link of a page to an anchor of another file of the help folder.
struct AnchorLink
{
    int line;
    int templateLine;
    QString text;       // the attribute as written, for the finding
    // This is the page itself when the link is an anchor alone, such as #top.
    QString target;     // the file, as a path below the help folder
    QByteArray anchor;
};

// What one page yields by itself. Its anchor links are set aside until all pages are scanned,
// because the anchors they name may be on a page scanned later or by another thread.
struct PageScan
{
    QSet<QByteArray> anchors;
    std::vector<PageFinding> findings;
    std::vector<AnchorLink> anchorLinks;
};

class Gumbo
{
public:
    // The nesting is capped as browsers cap it, so that a deeply nested page takes a time that
    // grows with its size; offsets and lines stay.
    explicit Gumbo(const QByteArray &text)
        : capped(toolkit::capHtmlDepth(text)),
          output(gumbo_parse_with_options(&kGumboDefaultOptions, capped.constData(), size_t(capped.size())))
    {
    }
    ~Gumbo() { gumbo_destroy_output(&kGumboDefaultOptions, output); }
    // A copy would destroy the same parse tree a second time.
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
            // Texts and comments have no children to follow; a template node stores its data as an
            // element does.
            if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
                continue;
            visit(node->v.element);
            const GumboVector &children = node->v.element.children;
            for (unsigned i = children.length; i > 0; --i)
                stack.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
        }
    }

private:
    // Must stay above output: members are initialised in this order, and the parse tree points
    // into this text for as long as it lives.
    QByteArray capped;
    GumboOutput *output;
};

// Gives an empty array on failure; only ok tells an unreadable file from an empty one.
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

// Matches "mailto:a" and also a drive such as "C:", but not "a/b:c", as the slash comes before the
// colon.
bool hasScheme(const QByteArray &url)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(QString::fromUtf8(url)).hasMatch();
}

// Whether paths below the help folder name files, each asked of the file system once: most
// pages link the same few.
class FileCache
{
public:
    explicit FileCache(const QString &helpFolder) : helpFolder(helpFolder) {}
    bool isFile(const QString &target)
    {
        auto known = files.constFind(target);
        // A folder is not a file here, so a link to one is reported like a link to something
        // absent.
        if (known == files.cend())
            known = files.insert(target, QFileInfo(helpFolder + QLatin1Char('/') + target).isFile());
        return *known;
    }

private:
    const QString &helpFolder;
    QHash<QString, bool> files;
};

// marked: the page rendered from the marked template, or nothing.
PageScan scanPage(const QString &helpFolder, const QString &name, const QByteArray &marked, FileCache &files)
{
    PageScan scan;
    bool ok = false;
    const QByteArray text = readAll(helpFolder + QLatin1Char('/') + name, &ok);
    // A page that cannot be read yields neither findings nor anchors.
    if (!ok)
        return scan;
    const Origins origins = marked.isEmpty() ? Origins() : Origins(marked, text);
    const Gumbo page(text);
    scan.anchors = anchorsIn(page);
    const QString pageFolder = QFileInfo(name).path();
    page.forEachElement([&](const GumboElement &element) {
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            if (std::strcmp(attribute->name, "href") != 0 && std::strcmp(attribute->name, "src") != 0)
                continue;
            const QByteArray url = QByteArray(attribute->value).trimmed();
            // Only links relative to the page are followed; a leading slash also covers addresses
            // that start with two.
            if (url.isEmpty() || url.startsWith('/') || url.startsWith('\\') || hasScheme(url))
                continue;
            const int line = int(attribute->name_start.line);
            const int templateLine = origins.lineAt(qsizetype(attribute->name_start.offset));
            const QString written = QString::fromUtf8(attribute->name) + QStringLiteral("=\"")
                                    + QString::fromUtf8(attribute->value) + QLatin1Char('"');
            const qsizetype hash = url.indexOf('#');
            QByteArray path = url.left(hash < 0 ? url.size() : hash);
            const QByteArray anchor = hash < 0 ? QByteArray() : QByteArray::fromPercentEncoding(url.mid(hash + 1));
            // The anchor is cut off before the query, so a question mark inside an anchor stays
            // there. "a.htm?x=1#p%201" gives the path "a.htm" and the anchor "p 1".
            if (const qsizetype query = path.indexOf('?'); query >= 0)
                path.truncate(query);
            QString target = name;
            if (!path.isEmpty()) {
                // Decoding comes after the cuts, so an encoded # remains part of the file name.
                // cleanPath brings the path to the form of the page names, which findings needs to
                // look it up: from sub/b.htm, "../a.htm" becomes "a.htm".
                target = QDir::cleanPath(pageFolder + QLatin1Char('/') + QString::fromUtf8(QByteArray::fromPercentEncoding(path)));
                if (target == QLatin1String("..") || target.startsWith(QLatin1String("../")))
                    continue;   // outside the help folder
                if (!files.isFile(target)) {
                    scan.findings.push_back(
                        {line, written + QStringLiteral(" names no file in the help folder"), templateLine, target});
                    continue;
                }
            }
            // A bare "#" names no anchor and needs no check.
            if (hash >= 0 && !anchor.isEmpty())
                scan.anchorLinks.push_back({line, templateLine, written, target, anchor});
        }
    });
    return scan;
}

} // namespace

// Lists the findings on the syntax file first, then those on the templates, then those on single
// pages. It reads the files from disk, so the pages must be written and reported by then.
QStringList RunCheck::findings(const QString &helpFolder, Workers &workers)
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

    // Pages are read back in parts, each with the files it looked up; each page's findings stay
    // with it.
    std::vector<PageScan> scans(pages.size());
    // Several parts per thread even out the load when some pages take longer than others.
    const size_t parts = std::min(scans.size(), 4 * size_t(workers.threads()));
    workers.forEach(parts, [&](size_t part) {
        FileCache files(helpFolder);
        // The bounds meet without gap or overlap: 10 pages in 4 parts split at 0, 2, 5, 7 and 10.
        // Each part writes only to its own range of scans, which was sized beforehand.
        for (size_t i = scans.size() * part / parts, to = scans.size() * (part + 1) / parts; i < to; ++i)
            scans[i] = scanPage(helpFolder, QFile::decodeName(pages[i].name), renderMarked(pages[i]), files);
    });

    QHash<QString, QSet<QByteArray>> otherFiles;
    QHash<QString, size_t> scanOf;
    for (size_t i = 0; i < scans.size(); ++i)
        scanOf.insert(QFile::decodeName(pages[i].name), i);
    // Prefers the anchors from the scan and parses another file only when a link first asks for
    // it. Use the reference at once: the next call may insert into otherFiles and move its
    // entries.
    auto anchorsOf = [&](const QString &target) -> const QSet<QByteArray> & {
        if (const auto page = scanOf.constFind(target); page != scanOf.cend())
            return scans[*page].anchors;
        auto other = otherFiles.find(target);
        if (other == otherFiles.end())
            other = otherFiles.insert(target, anchorsIn(Gumbo(readAll(helpFolder + QLatin1Char('/') + target))));
        return *other;
    };
    // What the template writes is told once per line and text, with the pages it shows in.
    struct TemplateFinding
    {
        int which;
        int line;
        QString text;
        size_t firstScan;
        size_t lastScan;
        qint64 pages = 1;
    };
    std::vector<TemplateFinding> fromTemplate;
    NearestName nearestName(helpFolder);
    QHash<QPair<QPair<int, int>, QString>, size_t> templateIndex;
    QStringList fromPages;
    for (size_t i = 0; i < scans.size(); ++i) {
        PageScan &scan = scans[i];
        for (const AnchorLink &link : scan.anchorLinks) {
            if (!anchorsOf(link.target).contains(link.anchor))
                scan.findings.push_back({link.line,
                                         link.text + QStringLiteral(": ") + link.target
                                             + QStringLiteral(" has no id or name \"") + QString::fromUtf8(link.anchor)
                                             + QLatin1Char('"'),
                                         link.templateLine, QString()});
        }
        // The anchor findings were added behind those of the scan, so the two kinds have to be
        // merged by line.
        std::stable_sort(scan.findings.begin(), scan.findings.end(),
                         [](const PageFinding &a, const PageFinding &b) { return a.line < b.line; });
        const QString path = helpFolder + QLatin1Char('/') + QFile::decodeName(pages[i].name);
        for (PageFinding &finding : scan.findings) {
            if (!finding.missing.isEmpty()) {
                // The suggestion is added before the grouping below, which compares whole texts.
                if (const QString nearest = nearestName.of(finding.missing); !nearest.isEmpty())
                    finding.text += QStringLiteral("; did you mean ") + nearest + QLatin1Char('?');
            }
            // 0 stands for a node's own text or an unknown origin, so the finding is told at its
            // place in the page.
            if (finding.templateLine == 0) {
                fromPages.append(path + QLatin1Char(':') + QString::number(finding.line) + QStringLiteral(": ")
                                 + finding.text);
                continue;
            }
            const int which = templateOf(pages[i]);
            const QPair<QPair<int, int>, QString> origin{{which, finding.templateLine}, finding.text};
            const auto known = templateIndex.constFind(origin);
            if (known == templateIndex.cend()) {
                templateIndex.insert(origin, fromTemplate.size());
                fromTemplate.push_back({which, finding.templateLine, std::move(finding.text), i, i});
            } else if (TemplateFinding &group = fromTemplate[*known]; group.lastScan != i) {
                ++group.pages;
                group.lastScan = i;
            }
        }
    }
    std::stable_sort(fromTemplate.begin(), fromTemplate.end(), [](const TemplateFinding &a, const TemplateFinding &b) {
        return std::pair(a.which, a.line) < std::pair(b.which, b.line);
    });
    const QString toolFolder = QFileInfo(templatePath).path();
    const QString templatePaths[] = {templatePath, toolFolder + QStringLiteral("/help_index.tpl"),
                                     toolFolder + QStringLiteral("/help_search.tpl")};
    for (const TemplateFinding &finding : fromTemplate) {
        // One page is named; for more, their number is given.
        const QString where = finding.pages == 1 ? QFile::decodeName(pages[finding.firstScan].name)
                                                 : groupedNumber(finding.pages) + QStringLiteral(" pages");
        out.append(templatePaths[finding.which] + QLatin1Char(':') + QString::number(finding.line) + QStringLiteral(": ")
                   + finding.text + QStringLiteral(" (in ") + where + QLatin1Char(')'));
    }
    return out + fromPages;
}

} // namespace modMain
