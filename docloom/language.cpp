#include "language.h"

#include "filewriter.h"
#include "toolkit.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace modMain {

namespace {

bool isTag(pugi::xml_node node, const char *name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

QByteArray nameOf(pugi::xml_node node)
{
    return QByteArray(node.attribute("name").value());
}

// The node and the nodes of the same kind its link leads to, one after the other; a chain of
// links that comes back stops there.
std::vector<pugi::xml_node> linkChain(const modXml::IdIndex &ids, pugi::xml_node node)
{
    std::vector<pugi::xml_node> chain{node};
    std::unordered_set<size_t> seen{node.hash_value()};
    for (;;) {
        const pugi::xml_node target = modXml::linkSource(ids, chain.back());
        if (target == chain.back() || !isTag(target, node.name()) || !seen.insert(target.hash_value()).second)
            return chain;
        chain.push_back(target);
    }
}

template <typename T>
void appendOnce(std::vector<T> &list, const T &item)
{
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

// What one place of an element allows, to tell places of one name apart.
struct Place
{
    int line = 0;
    std::map<QByteArray, std::set<QByteArray>> attributes;   // an empty set: any text
    std::set<QByteArray> children;
};

QString linesText(const std::vector<int> &lines)
{
    QStringList numbers;
    for (int line : lines)
        numbers.append(QString::number(line));
    return (lines.size() == 1 ? QStringLiteral("line ") : QStringLiteral("lines ")) + numbers.join(QStringLiteral(", "));
}

QString differencesOf(const QByteArray &name, const std::vector<Place> &places)
{
    std::vector<int> all;
    for (const Place &place : places)
        all.push_back(place.line);
    QStringList items;
    std::vector<QByteArray> attributeNames;
    std::vector<QByteArray> childNames;
    for (const Place &place : places) {
        for (const auto &attribute : place.attributes)
            appendOnce(attributeNames, attribute.first);
        for (const QByteArray &child : place.children)
            appendOnce(childNames, child);
    }
    for (const QByteArray &attribute : attributeNames) {
        std::vector<int> where;
        std::set<std::set<QByteArray>> valueSets;
        for (const Place &place : places) {
            if (const auto found = place.attributes.find(attribute); found != place.attributes.end()) {
                where.push_back(place.line);
                valueSets.insert(found->second);
            }
        }
        if (where.size() != places.size())
            items.append(QStringLiteral("attribute \"") + QString::fromUtf8(attribute) + QStringLiteral("\" only at ")
                         + linesText(where));
        else if (valueSets.size() > 1)
            items.append(QStringLiteral("the values of attribute \"") + QString::fromUtf8(attribute)
                         + QStringLiteral("\" differ"));
    }
    for (const QByteArray &child : childNames) {
        std::vector<int> where;
        for (const Place &place : places) {
            if (place.children.count(child))
                where.push_back(place.line);
        }
        if (where.size() != places.size())
            items.append(QStringLiteral("element \"") + QString::fromUtf8(child) + QStringLiteral("\" inside it only at ")
                         + linesText(where));
    }
    if (items.isEmpty())
        return QString();
    return QStringLiteral("element \"") + QString::fromUtf8(name) + QStringLiteral("\" is described at ")
           + linesText(all) + QStringLiteral(", which differ: ") + items.join(QStringLiteral("; "))
           + QStringLiteral(". This definition allows what any of them allows.");
}

// Marks the definitions that reach themselves through the elements they hold (Tarjan's
// strongly connected components, without recursion: the chains may be long).
void markHoldingItself(std::vector<ElementDefinition> &elements,
                       const std::unordered_map<std::string, size_t> &byName)
{
    const size_t count = elements.size();
    std::vector<std::vector<size_t>> edges(count);
    for (size_t i = 0; i < count; ++i) {
        for (const QByteArray &child : elements[i].children) {
            if (const auto found = byName.find(child.toStdString()); found != byName.end()) {
                edges[i].push_back(found->second);
                if (found->second == i)
                    elements[i].holdsItself = true;
            }
        }
    }
    std::vector<size_t> order(count, size_t(-1)), low(count, 0);
    std::vector<bool> onStack(count, false);
    std::vector<size_t> stack;
    size_t next = 0;
    for (size_t start = 0; start < count; ++start) {
        if (order[start] != size_t(-1))
            continue;
        std::vector<std::pair<size_t, size_t>> calls{{start, 0}};
        order[start] = low[start] = next++;
        stack.push_back(start);
        onStack[start] = true;
        while (!calls.empty()) {
            auto &[node, edge] = calls.back();
            if (edge < edges[node].size()) {
                const size_t to = edges[node][edge++];
                if (order[to] == size_t(-1)) {
                    order[to] = low[to] = next++;
                    stack.push_back(to);
                    onStack[to] = true;
                    calls.emplace_back(to, 0);
                } else if (onStack[to]) {
                    low[node] = std::min(low[node], order[to]);
                }
                continue;
            }
            const size_t done = node;
            calls.pop_back();
            if (!calls.empty())
                low[calls.back().first] = std::min(low[calls.back().first], low[done]);
            if (low[done] != order[done])
                continue;
            std::vector<size_t> component;
            size_t member;
            do {
                member = stack.back();
                stack.pop_back();
                onStack[member] = false;
                component.push_back(member);
            } while (member != done);
            if (component.size() > 1) {
                for (size_t m : component)
                    elements[m].holdsItself = true;
            }
        }
    }
}

bool isNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isNcName(QByteArrayView name)
{
    if (name.isEmpty() || !isNameStart(uchar(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return isNameChar(uchar(c)); });
}

} // namespace

bool isSchemaName(const QByteArray &name, bool attribute)
{
    if (QString::fromUtf8(name).toUtf8() != name)
        return false;   // not UTF-8
    if (attribute && name.startsWith("xml:"))
        return isNcName(QByteArrayView(name).sliced(4));
    if (attribute && name == "xmlns")
        return false;   // a namespace declaration, never an attribute of a schema
    return isNcName(name);
}

std::vector<pugi::xml_node> nestedElements(pugi::xml_node node)
{
    std::vector<pugi::xml_node> found;
    std::vector<pugi::xml_node> stack;
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
        stack.push_back(child);
    while (!stack.empty()) {
        const pugi::xml_node child = stack.back();
        stack.pop_back();
        if (child.type() != pugi::node_element)
            continue;
        if (isTag(child, "element")) {
            found.push_back(child);
            continue;
        }
        if (isTag(child, "attribute") || isTag(child, "value") || isTag(child, "topic")
            || isTag(child, "description") || isTag(child, "sample") || isTag(child, "keywords"))
            continue;
        for (pugi::xml_node inner = child.last_child(); inner; inner = inner.previous_sibling())
            stack.push_back(inner);
    }
    return found;
}

Language describeLanguage(const modXml::DocumentIndex &document, const modXml::LineTable &lines)
{
    Language language;
    std::unordered_map<std::string, size_t> byName;
    std::vector<std::vector<Place>> places;
    std::set<QByteArray> leftOutNames;
    auto usable = [&](pugi::xml_node node, bool attribute) {
        const QByteArray name = nameOf(node);
        if (isSchemaName(name, attribute))
            return true;
        const QByteArray key = (attribute ? "a" : "e") + name;
        if (leftOutNames.insert(key).second)
            language.leftOut.append((attribute ? QStringLiteral("attribute \"") : QStringLiteral("element \""))
                                    + QString::fromUtf8(name) + QStringLiteral("\" (line ")
                                    + QString::number(lines.lineOf(node))
                                    + QStringLiteral(") is left out: it is not an XML name without a prefix"));
        return false;
    };

    std::deque<pugi::xml_node> queue(document.elements.begin(), document.elements.end());
    std::unordered_set<size_t> queued;
    for (pugi::xml_node element : document.elements)
        queued.insert(element.hash_value());
    while (!queue.empty()) {
        const pugi::xml_node node = queue.front();
        queue.pop_front();
        if (!usable(node, false))
            continue;
        const QByteArray name = nameOf(node);
        auto [entry, added] = byName.emplace(name.toStdString(), language.elements.size());
        if (added) {
            language.elements.push_back({});
            language.elements.back().name = name;
            places.emplace_back();
        }
        ElementDefinition &definition = language.elements[entry->second];
        definition.nodes.push_back(node);
        Place place;
        place.line = lines.lineOf(node);
        for (const pugi::xml_node holder : linkChain(document.ids, node)) {
            for (const pugi::xml_node attribute : modXml::children(holder, "attribute")) {
                if (!usable(attribute, true))
                    continue;
                const QByteArray attributeName = nameOf(attribute);
                auto known = std::find_if(definition.attributes.begin(), definition.attributes.end(),
                                          [&](const AttributeDefinition &a) { return a.name == attributeName; });
                if (known == definition.attributes.end()) {
                    definition.attributes.emplace_back();
                    definition.attributes.back().name = attributeName;
                    known = definition.attributes.end() - 1;
                }
                known->nodes.push_back(attribute);
                std::set<QByteArray> &values = place.attributes[attributeName];
                bool listed = false;
                for (const pugi::xml_node valueHolder : linkChain(document.ids, attribute)) {
                    for (const pugi::xml_node value : modXml::children(valueHolder, "value")) {
                        const QByteArray valueName = nameOf(value);
                        listed = true;
                        values.insert(valueName);
                        if (std::find(known->values.begin(), known->values.end(), valueName) == known->values.end()) {
                            known->values.push_back(valueName);
                            known->valueNodes.push_back(value);
                        }
                    }
                }
                // A value list only narrows the attribute where every place of it lists some.
                if (!listed)
                    known->anyText = true;
            }
            for (const pugi::xml_node child : nestedElements(holder)) {
                if (queued.insert(child.hash_value()).second)
                    queue.push_back(child);
                const QByteArray childName = nameOf(child);
                if (!isSchemaName(childName, false))
                    continue;
                place.children.insert(childName);
                appendOnce(definition.children, childName);
            }
        }
        places[entry->second].push_back(std::move(place));
    }
    for (size_t i = 0; i < language.elements.size(); ++i) {
        if (places[i].size() > 1)
            language.elements[i].differences = differencesOf(language.elements[i].name, places[i]);
    }
    markHoldingItself(language.elements, byName);
    for (const modXml::TopicElements &topic : document.topics) {
        for (const pugi::xml_node element : nestedElements(topic.topic)) {
            const QByteArray name = nameOf(element);
            if (byName.count(name.toStdString()))
                appendOnce(language.roots, name);
        }
    }
    return language;
}

namespace {

bool isBlock(const char *name, int &breakLevel)
{
    static const char *const paragraphs[] = {"p", "div", "ul", "ol", "dl", "h1", "h2", "h3", "h4", "h5", "h6",
                                             "pre", "table", "blockquote", "section", "hr", "figure"};
    static const char *const lines[] = {"li", "dt", "dd", "tr", "br", "figcaption"};
    for (const char *block : paragraphs) {
        if (qstricmp(name, block) == 0) {
            breakLevel = 2;
            return true;
        }
    }
    for (const char *line : lines) {
        if (qstricmp(name, line) == 0) {
            breakLevel = 1;
            return true;
        }
    }
    return false;
}

class PlainText
{
public:
    void text(const char *text, bool keepBlanks)
    {
        for (const char *c = text; *c; ++c) {
            const bool blank = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r';
            if (blank && !keepBlanks) {
                pendingSpace = true;
                continue;
            }
            if (!out.isEmpty()) {
                if (pendingBreak)
                    out += pendingBreak == 2 ? "\n\n" : "\n";
                else if (pendingSpace)
                    out += ' ';
            }
            pendingBreak = 0;
            pendingSpace = false;
            out += *c;
        }
    }
    void lineBreak(int level) { pendingBreak = std::max(pendingBreak, level); }
    QByteArray result() const { return out; }

private:
    QByteArray out;
    int pendingBreak = 0;
    bool pendingSpace = false;
};

} // namespace

QByteArray plainDescription(const modXml::IdIndex &ids, pugi::xml_node node)
{
    const pugi::xml_node description = modXml::firstChild(modXml::linkSource(ids, node), "description");
    if (!description)
        return QByteArray();
    PlainText plain;
    // Each entry: the node, and whether it is being left.
    std::vector<std::pair<pugi::xml_node, bool>> stack;
    for (pugi::xml_node child = description.last_child(); child; child = child.previous_sibling())
        stack.emplace_back(child, false);
    int inPre = 0;
    while (!stack.empty()) {
        const auto [current, leaving] = stack.back();
        stack.pop_back();
        int level = 0;
        const bool block = current.type() == pugi::node_element && isBlock(current.name(), level);
        if (leaving) {
            if (qstricmp(current.name(), "pre") == 0)
                --inPre;
            if (block)
                plain.lineBreak(level);
            continue;
        }
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata) {
            plain.text(current.value(), inPre > 0);
            continue;
        }
        if (current.type() != pugi::node_element)
            continue;
        if (block)
            plain.lineBreak(level);
        if (qstricmp(current.name(), "pre") == 0)
            ++inPre;
        stack.emplace_back(current, true);
        for (pugi::xml_node child = current.last_child(); child; child = child.previous_sibling())
            stack.emplace_back(child, false);
    }
    return plain.result();
}

namespace {

void showProblem(const QString &text)
{
    toolkit::messageBox(text, toolkit::Buttons::Ok, toolkit::Icon::Warning, QStringLiteral("Docloom"));
}

} // namespace

int writeLanguageFiles(const QString &baseFolder, const QString &schemaPath, const QString &editorDataPath)
{
    pugi::xml_document document;
    QByteArray parsedText;
    const modXml::ParseError error =
        modXml::loadXmlFile(baseFolder + QStringLiteral("/tool/syntax.xml"), document, &parsedText);
    if (error.errorCode != 0) {
        toolkit::messageBox(modXml::parseErrorText(error), toolkit::Buttons::Ok, toolkit::Icon::None,
                            QStringLiteral("Docloom"));
        return 1;
    }
    const modXml::DocumentIndex index = modXml::indexDocument(document, 1);
    const Language language = describeLanguage(index, modXml::LineTable(parsedText));
    struct Output
    {
        QString path;
        QByteArray text;
        std::unique_ptr<toolkit::FileWriter> writer;
    };
    std::vector<Output> outputs;
    if (!schemaPath.isEmpty())
        outputs.push_back({schemaPath, relaxNgSchema(language), nullptr});
    if (!editorDataPath.isEmpty())
        outputs.push_back({editorDataPath, editorData(language, index.ids), nullptr});
    // Every file is opened before any is written, so that a folder that takes none changes nothing.
    for (Output &output : outputs) {
        output.writer = std::make_unique<toolkit::FileWriter>();
        if (!output.writer->open(output.path)) {
            showProblem(QStringLiteral("%1 could not be written: %2").arg(output.path, output.writer->reason()));
            return 1;
        }
    }
    for (Output &output : outputs) {
        if (!output.writer->write(output.text)) {
            showProblem(QStringLiteral("%1 could not be written: %2").arg(output.path, output.writer->reason()));
            return 1;
        }
    }
    return 0;
}

} // namespace modMain
