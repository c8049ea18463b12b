/*
 * Reduces the syntax file of a base folder to one definition per element name and writes a schema
 * and editor data from it. Control starts at writeLanguageFiles, which loads and indexes the
 * document, has describeLanguage build the Language, makes the output texts and only then opens
 * the files. describeLanguage gathers what single elements say on worker threads and joins the
 * results on the calling thread, so the order of the definitions does not depend on timing. During
 * that work names are views or pointers into the document, which must outlive them. The
 * description functions are a path of their own, from a node's markup to plain text.
 */
#include "language.h"

#include "filewriter.h"
#include "modmain.h"
#include "toolkit.h"
#include "workers.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace modMain {

namespace {

bool isTag(pugi::xml_node node, const char *name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// The node and the nodes of the same kind its link leads to, one after the other; a chain of
// links that comes back stops there.
void linkChain(const modXml::IdIndex &ids, pugi::xml_node node, std::vector<pugi::xml_node> &chain)
{
    // The chain starts with the node itself, so callers treat a node without a link like one with
    // links.
    chain.assign(1, node);
    for (;;) {
        const pugi::xml_node target = modXml::linkSource(ids, chain.back());
        // The walk ends at a node that leads to itself, at a target of another kind or at one
        // already listed: for A linked to B and B back to A the chain is A, B.
        if (target == chain.back() || !isTag(target, node.name())
            || std::find(chain.begin(), chain.end(), target) != chain.end())
            return;
        chain.push_back(target);
    }
}

// A linear search instead of a set, so that the list keeps the order in which items were first
// met.
template <typename T>
void appendOnce(std::vector<T> &list, const T &item)
{
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

// What one place of an element allows, to tell places of one name apart; the names are the
// document's own texts.
struct Place
{
    pugi::xml_node node;
    std::vector<std::pair<std::string_view, std::vector<std::string_view>>> attributes;   // no values: any text
    std::vector<std::string_view> children;

    // Sorted and without repeats, so that two places compare as sets.
    void settle()
    {
        for (auto &attribute : attributes)
            sortUnique(attribute.second);
        // Brings equal names next to each other, which the joining below relies on.
        std::stable_sort(attributes.begin(), attributes.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        // One attribute named twice in a place: its values join.
        for (size_t i = 1; i < attributes.size();) {
            if (attributes[i].first == attributes[i - 1].first) {
                auto &into = attributes[i - 1].second;
                into.insert(into.end(), attributes[i].second.begin(), attributes[i].second.end());
                sortUnique(into);
                // The index stays where it is after the erase, so a third entry of the same name
                // is compared with the same joined entry: a{x}, a{y}, a{z} becomes a{x, y, z}.
                attributes.erase(attributes.begin() + qsizetype(i));
            } else {
                ++i;
            }
        }
        sortUnique(children);
    }
    // Compares what is allowed and not the node, so equal descriptions on different lines are
    // equal places. Both sides must have been settled, or a mere difference in order would count.
    bool operator==(const Place &other) const { return attributes == other.attributes && children == other.children; }

private:
    static void sortUnique(std::vector<std::string_view> &list)
    {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
};

QString linesText(const std::vector<int> &lines)
{
    QStringList numbers;
    for (int line : lines)
        numbers.append(QString::number(line));
    return (lines.size() == 1 ? QStringLiteral("line ") : QStringLiteral("lines ")) + numbers.join(QStringLiteral(", "));
}

// Collects the names used at any of the places, then asks for each name which places have it. The
// places must be settled: an attribute then occurs once in a place at most, so counting hits
// against places.size() is valid, and the children are sorted for the binary search. An empty
// result means that no difference was found.
QString differencesOf(const QByteArray &name, const std::vector<Place> &places, const modXml::LineTable &lines)
{
    std::vector<int> all;
    for (const Place &place : places)
        all.push_back(lines.lineOf(place.node));
    QStringList items;
    std::vector<std::string_view> attributeNames;
    std::vector<std::string_view> childNames;
    for (const Place &place : places) {
        for (const auto &attribute : place.attributes)
            appendOnce(attributeNames, attribute.first);
        for (const std::string_view child : place.children)
            appendOnce(childNames, child);
    }
    auto text = [](std::string_view name) { return QString::fromUtf8(name.data(), qsizetype(name.size())); };
    for (const std::string_view attribute : attributeNames) {
        // The lines at which the attribute occurs, and the distinct value lists it has there.
        std::vector<int> where;
        std::vector<std::vector<std::string_view>> valueSets;
        for (size_t i = 0; i < places.size(); ++i) {
            for (const auto &[placed, values] : places[i].attributes) {
                if (placed == attribute) {
                    where.push_back(all[i]);
                    appendOnce(valueSets, values);
                }
            }
        }
        if (where.size() != places.size())
            items.append(QStringLiteral("attribute \"") + text(attribute) + QStringLiteral("\" only at ")
                         + linesText(where));
        else if (valueSets.size() > 1)
            items.append(QStringLiteral("the values of attribute \"") + text(attribute) + QStringLiteral("\" differ"));
    }
    for (const std::string_view child : childNames) {
        std::vector<int> where;
        for (size_t i = 0; i < places.size(); ++i) {
            // Needs the order that settle() gave the children.
            if (std::binary_search(places[i].children.begin(), places[i].children.end(), child))
                where.push_back(all[i]);
        }
        if (where.size() != places.size())
            items.append(QStringLiteral("element \"") + text(child) + QStringLiteral("\" inside it only at ")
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
                       const std::unordered_map<std::string_view, size_t> &byName)
{
    // Names become indices into elements here, so that the search below works on plain numbers. A
    // child without a definition in byName gets no edge.
    const size_t count = elements.size();
    std::vector<std::vector<size_t>> edges(count);
    for (size_t i = 0; i < count; ++i) {
        for (const std::string_view child : elements[i].children) {
            if (const auto found = byName.find(child); found != byName.end()) {
                edges[i].push_back(found->second);
                // An element that directly holds itself is marked here, because a component of one
                // member is not marked further down.
                if (found->second == i)
                    elements[i].holdsItself = true;
            }
        }
    }
    // order is the number a node got when first visited, with size_t(-1) for not visited yet; low
    // is the smallest such number known to be reachable from it among nodes still on the stack.
    std::vector<size_t> order(count, size_t(-1)), low(count, 0);
    std::vector<bool> onStack(count, false);
    std::vector<size_t> stack;
    size_t next = 0;
    for (size_t start = 0; start < count; ++start) {
        if (order[start] != size_t(-1))
            continue;
        // Each pair is a node and the index of its next edge to follow, which takes the place of a
        // recursive call's local state.
        std::vector<std::pair<size_t, size_t>> calls{{start, 0}};
        order[start] = low[start] = next++;
        stack.push_back(start);
        onStack[start] = true;
        while (!calls.empty()) {
            // These are references into calls, and emplace_back below may move its contents; that
            // is why the branch goes straight to the next round without using them again.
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
            // A copy, since pop_back ends the life of the pair that node refers to.
            const size_t done = node;
            calls.pop_back();
            // What a recursive call would do on return: the caller can reach whatever the finished
            // node reaches.
            if (!calls.empty())
                low[calls.back().first] = std::min(low[calls.back().first], low[done]);
            // A smaller low means the node belongs to the component of a node visited earlier, so
            // it stays on the stack until that one is done.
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
            // When a holds b and b holds a, they get the orders 0 and 1 and both get low 0;
            // finishing a takes both off the stack, and both are marked. A single member has no
            // way back to itself through another element.
            if (component.size() > 1) {
                for (size_t m : component)
                    elements[m].holdsItself = true;
            }
        }
    }
}

// What nesting does not look into: texts copied whole, and the levels below an element.
bool isLeftAlone(const char *tag)
{
    for (const char *name : {"attribute", "value", "topic", "description", "sample", "keywords"}) {
        if (std::strcmp(tag, name) == 0)
            return true;
    }
    return false;
}

bool isNameStart(unsigned char c)
{
    // Bytes from 0x80 up belong to characters beyond ASCII in UTF-8 and are let through without
    // looking at which character they form.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A colon is neither a start nor a later character here, so "a:b" is refused, as are "1a" and the
// empty name.
bool isNcName(QByteArrayView name)
{
    if (name.isEmpty() || !isNameStart(uchar(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return isNameChar(uchar(c)); });
}

} // namespace

bool isSchemaName(const QByteArray &name, bool attribute)
{
    // A pure ASCII name needs no check of its encoding, which spares the two conversions for it.
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
    // Bytes that are not valid UTF-8 become replacement characters on decoding, so they do not
    // come back the same.
    if (!ascii && QString::fromUtf8(name).toUtf8() != name)
        return false;   // not UTF-8
    // Only the part after the prefix is checked: "xml:lang" passes through "lang", while "xml:"
    // leaves an empty name and fails.
    if (attribute && name.startsWith("xml:"))
        return isNcName(QByteArrayView(name).sliced(4));
    if (attribute && name == "xmlns")
        return false;   // a namespace declaration, never an attribute of a schema
    return isNcName(name);
}

// Walks the tree in document order without recursion and lists the nearest elements only: it
// passes through grouping tags but does not enter an "element" it has found. For a group holding
// A, which holds B, followed by C, the result is A and C. The list is cleared first, so a caller
// can reuse one vector.
void nestedElementsInto(pugi::xml_node node, std::vector<pugi::xml_node> &found)
{
    found.clear();
    pugi::xml_node child = node.first_child();
    while (child) {
        if (child.type() == pugi::node_element) {
            const char *tag = child.name();
            if (std::strcmp(tag, "element") == 0) {
                found.push_back(child);
            } else if (!isLeftAlone(tag) && child.first_child()) {
                child = child.first_child();
                continue;
            }
        }
        // Climbs until there is a next sibling; coming back to the starting node means all below
        // it has been seen.
        while (!child.next_sibling()) {
            child = child.parent();
            if (child == node)
                return;
        }
        child = child.next_sibling();
    }
}

std::vector<pugi::xml_node> nestedElements(pugi::xml_node node)
{
    std::vector<pugi::xml_node> found;
    nestedElementsInto(node, found);
    return found;
}

// Appends the texts of the items 0 to count - 1 to out in item order, whichever thread finishes
// first, because each part has its own string and the parts are joined in sequence. The callback
// runs on several threads at once for different items, so it must not change shared state without
// protection. With a count of 0 nothing is appended.
void appendInParts(QByteArray &out, Workers &workers, size_t count,
                   const std::function<void(std::string &text, size_t item)> &append)
{
    // A few parts a thread, so that a thread done early takes another.
    const size_t partCount = std::min(count, workers.threads() > 1 ? size_t(workers.threads()) * 4 : size_t(1));
    std::vector<std::string> parts(partCount);
    workers.forEach(partCount, [&](size_t part) {
        // Neighbouring parts share a boundary, so no item is skipped or done twice: 10 items in 8
        // parts give part 3 the items 3 and 4 (10 * 3 / 8 = 3, 10 * 4 / 8 = 5).
        for (size_t item = count * part / partCount, end = count * (part + 1) / partCount; item < end; ++item)
            append(parts[part], item);
        // What the part holds beside out is its text, not the room its growth made.
        parts[part].shrink_to_fit();
    });
    // The total is known before joining, so out grows once instead of with each part.
    qsizetype size = out.size();
    for (const std::string &part : parts)
        size += qsizetype(part.size());
    out.reserve(size + 64);     // and room for the few bytes that close the text
    for (std::string &part : parts) {
        out.append(part.data(), qsizetype(part.size()));
        std::string().swap(part);   // its room goes as soon as it is copied
    }
}

namespace {

// isSchemaName of a name the document holds.
bool schemaTakes(const char *name, bool attribute)
{
    // fromRawData wraps the document's bytes without copying them; the wrapper lives only for this
    // call.
    return isSchemaName(QByteArray::fromRawData(name, qsizetype(std::strlen(name))), attribute);
}

// What one element of the syntax file says, through its links: it depends on that element
// alone, so the elements are gathered side by side; what they make together is joined after.
struct Gathered
{
    struct Attribute
    {
        pugi::xml_node node;
        // Points into the document's text, as do the names in place.
        const char *name = "";
        bool usable = false;    // a name a schema can take
        std::vector<pugi::xml_node> values;   // through its links too
    };
    std::vector<Attribute> attributes;
    std::vector<pugi::xml_node> nested;   // the elements nested in it and its link targets
    Place place;
};

// Reads only the index and the document and returns a value of its own, which lets
// describeLanguage run it for many elements at once. Attributes and nested elements come from the
// node first and then from its link targets in chain order, so an attribute named in both is
// listed twice; joining them is left to settle() and describeLanguage.
Gathered gather(const modXml::IdIndex &ids, pugi::xml_node node)
{
    Gathered gathered;
    gathered.place.node = node;
    std::vector<pugi::xml_node> chain, valueChain, nested;
    linkChain(ids, node, chain);
    for (const pugi::xml_node holder : chain) {
        for (pugi::xml_node attribute = holder.first_child(); attribute; attribute = attribute.next_sibling()) {
            if (!isTag(attribute, "attribute"))
                continue;
            Gathered::Attribute &gatheredAttribute = gathered.attributes.emplace_back();
            gatheredAttribute.node = attribute;
            gatheredAttribute.name = attribute.attribute("name").value();
            gatheredAttribute.usable = schemaTakes(gatheredAttribute.name, true);
            // An attribute can have links of its own, apart from those of the element that holds
            // it.
            linkChain(ids, attribute, valueChain);
            for (const pugi::xml_node valueHolder : valueChain) {
                for (pugi::xml_node value = valueHolder.first_child(); value; value = value.next_sibling()) {
                    if (isTag(value, "value"))
                        gatheredAttribute.values.push_back(value);
                }
            }
            // An attribute with an unusable name stays in the list, so that describeLanguage can
            // report it, but takes no part in comparing places.
            if (!gatheredAttribute.usable)
                continue;
            std::vector<std::string_view> values;
            for (const pugi::xml_node value : gatheredAttribute.values)
                values.push_back(value.attribute("name").value());
            gathered.place.attributes.emplace_back(gatheredAttribute.name, std::move(values));
        }
        nestedElementsInto(holder, nested);
        for (const pugi::xml_node child : nested) {
            gathered.nested.push_back(child);
            const char *childName = child.attribute("name").value();
            if (schemaTakes(childName, false))
                gathered.place.children.push_back(childName);
        }
    }
    // Must come after the last addition, since comparing and searching places need them sorted.
    gathered.place.settle();
    return gathered;
}

} // namespace

// Works in steps that build on each other: gather the indexed elements in parallel, walk from the
// topics through nested elements and join those of one name, compare the places of each
// definition, mark the definitions that hold themselves, and drop roots without a definition. Only
// elements reached from a topic get a definition. parsedText is called once at most, and only when
// a message needs a line number.
Language describeLanguage(const modXml::DocumentIndex &index, Workers &workers,
                          const std::function<QByteArray()> &parsedText)
{
    Language language;
    std::vector<pugi::xml_node> topics;
    topics.reserve(index.topics.size());
    for (const modXml::TopicElements &topic : index.topics)
        topics.push_back(topic.topic);
    // The elements below topics, gathered beforehand on the workers; others as they are met.
    std::vector<Gathered> gathered(index.elements.size());
    // From a node's hash_value to its slot in gathered.
    std::unordered_map<size_t, size_t> gatheredAt;
    gatheredAt.reserve(index.elements.size());
    for (size_t i = 0; i < index.elements.size(); ++i)
        gatheredAt.emplace(index.elements[i].hash_value(), i);
    const size_t partCount = std::min(gathered.size(), size_t(workers.threads()) * 4);
    // Each part writes only its own range of slots in a vector whose size no longer changes, so
    // the threads need no lock.
    workers.forEach(partCount, [&](size_t part) {
        for (size_t i = gathered.size() * part / partCount, end = gathered.size() * (part + 1) / partCount; i < end; ++i)
            gathered[i] = gather(index.ids, index.elements[i]);
    });
    // Lines are only told where places differ or a name is left out.
    std::optional<modXml::LineTable> lineTable;
    // Makes the line table on first use and keeps it for later messages.
    auto lines = [&]() -> const modXml::LineTable & {
        if (!lineTable)
            lineTable.emplace(parsedText());
        return *lineTable;
    };
    // Maps a name to its index in language.elements; places and childNames run parallel to that
    // vector and grow together with it.
    std::unordered_map<std::string_view, size_t> byName;
    std::vector<std::vector<Place>> places;
    std::vector<std::unordered_set<std::string_view>> childNames;   // of each definition, as met
    std::unordered_set<std::string> leftOutNames;
    // Says, the first time, why a name is left out.
    auto leaveOut = [&](pugi::xml_node node, bool attribute) {
        const QByteArray name = node.attribute("name").value();
        // The leading letter keeps the two kinds apart, so an element and an attribute of the same
        // bad name are each reported once.
        if (leftOutNames.insert((attribute ? "a" : "e") + name.toStdString()).second)
            language.leftOut.append((attribute ? QStringLiteral("attribute \"") : QStringLiteral("element \""))
                                    + QString::fromUtf8(name) + QStringLiteral("\" (line ")
                                    + QString::number(lines().lineOf(node))
                                    + QStringLiteral(") is left out: it is not an XML name without a prefix"));
    };

    // The elements the topics hold, each followed by those it holds (through links too): for
    // plain nesting, document order.
    std::vector<pugi::xml_node> stack;
    std::unordered_set<size_t> reached;
    // Pushes in reverse, so that the first element found is the next one taken from the stack.
    auto reach = [&](const std::vector<pugi::xml_node> &found) {
        for (auto element = found.rbegin(); element != found.rend(); ++element) {
            if (!reached.count(element->hash_value()))
                stack.push_back(*element);
        }
    };
    std::vector<pugi::xml_node> found;
    // The topics go on in reverse as well, which leaves the first topic's elements on top.
    for (auto topic = topics.rbegin(); topic != topics.rend(); ++topic) {
        nestedElementsInto(*topic, found);
        reach(found);
    }
    std::unordered_set<std::string_view> rootNames;
    // A second pass in forward order, so that the roots keep document order; a name found in
    // several topics is a root once.
    for (const pugi::xml_node topic : topics) {
        nestedElementsInto(topic, found);
        for (const pugi::xml_node element : found) {
            const char *name = element.attribute("name").value();
            if (rootNames.insert(name).second)
                language.roots.push_back(QByteArray(name));
        }
    }
    // Holds the result for an element that was not gathered beforehand; it lives outside the loop
    // because element may refer to it.
    Gathered metHere;
    while (!stack.empty()) {
        const pugi::xml_node node = stack.back();
        stack.pop_back();
        // A node can be on the stack more than once when several holders lead to it before it is
        // taken. Checking here handles it once and also ends cycles made by nesting and links.
        if (!reached.insert(node.hash_value()).second)
            continue;
        const char *rawName = node.attribute("name").value();
        if (!schemaTakes(rawName, false)) {
            leaveOut(node, false);
            // What a left-out element holds is not followed from here; it is reached only if
            // something else leads to it.
            continue;
        }
        const auto at = gatheredAt.find(node.hash_value());
        if (at == gatheredAt.end())
            metHere = gather(index.ids, node);
        Gathered &element = at == gatheredAt.end() ? metHere : gathered[at->second];
        const std::string_view name = rawName;
        // For a name seen before, emplace changes nothing and entry leads to the existing
        // definition, so elements of one name share a definition.
        auto [entry, added] = byName.emplace(name, language.elements.size());
        if (added) {
            language.elements.emplace_back();
            language.elements.back().name = QByteArray(name.data(), qsizetype(name.size()));
            places.emplace_back();
            childNames.emplace_back();
        }
        // Valid for this round only: adding a definition in a later round may move the vector's
        // contents.
        ElementDefinition &definition = language.elements[entry->second];
        definition.nodes.push_back(node);
        for (const Gathered::Attribute &attribute : element.attributes) {
            if (!attribute.usable) {
                leaveOut(attribute.node, true);
                continue;
            }
            auto known = std::find_if(definition.attributes.begin(), definition.attributes.end(),
                                      [&](const AttributeDefinition &a) { return a.name == attribute.name; });
            // A new attribute is added at its first mention; later mentions, from links or other
            // places, add their nodes and values to it.
            if (known == definition.attributes.end()) {
                if (definition.attributes.empty())
                    definition.attributes.reserve(element.attributes.size());
                definition.attributes.emplace_back();
                definition.attributes.back().name = attribute.name;
                definition.attributes.back().values.reserve(attribute.values.size());
                definition.attributes.back().valueNodes.reserve(attribute.values.size());
                known = definition.attributes.end() - 1;
            }
            known->nodes.push_back(attribute.node);
            for (const pugi::xml_node value : attribute.values) {
                const char *valueName = value.attribute("name").value();
                // Values keep the order of their first mention, and valueNodes stays parallel to
                // values: the node kept is the one that named the value first.
                if (std::find(known->values.begin(), known->values.end(), valueName) == known->values.end()) {
                    known->values.push_back(valueName);
                    known->valueNodes.push_back(value);
                }
            }
            // A value list only narrows the attribute where every place of it lists some.
            if (attribute.values.empty())
                known->anyText = true;
        }
        for (const pugi::xml_node child : element.nested) {
            const char *childName = child.attribute("name").value();
            // childNames answers whether a child is known already, while definition.children keeps
            // the order in which children were met.
            if (schemaTakes(childName, false) && childNames[entry->second].insert(childName).second)
                definition.children.push_back(childName);
        }
        // The unfiltered list goes on the stack, so that a nested element with an unusable name is
        // reported when its turn comes.
        reach(element.nested);
        // The place may be moved out because each node gets this far only once; nothing reads
        // element.place afterwards.
        places[entry->second].push_back(std::move(element.place));
    }
    // What was gathered goes on the threads that made it.
    workers.forEach(partCount, [&](size_t part) {
        for (size_t i = gathered.size() * part / partCount, end = gathered.size() * (part + 1) / partCount; i < end; ++i)
            gathered[i] = Gathered();
    });
    for (size_t i = 0; i < language.elements.size(); ++i) {
        const std::vector<Place> &placed = places[i];
        // A definition is created in the same round that adds its first place, so placed is never
        // empty and begin() + 1 is valid. Comparing with the first place is enough, since equality
        // carries over between them.
        if (std::any_of(placed.begin() + 1, placed.end(), [&](const Place &p) { return !(p == placed.front()); }))
            language.elements[i].differences = differencesOf(language.elements[i].name, placed, lines());
    }
    markHoldingItself(language.elements, byName);
    // A root names a definition: one left out is no root.
    std::erase_if(language.roots, [&](const QByteArray &root) {
        return !byName.count(std::string_view(root.constData(), size_t(root.size())));
    });
    return language;
}

namespace {

// 2 for a block that stands apart by an empty line, 1 for one that begins a line, 0 for
// inline markup.
int breakOf(const char *name)
{
    auto is = [name](const char *tag) { return qstricmp(name, tag) == 0; };
    // Setting this bit turns an upper-case ASCII letter into its lower-case form, so one switch
    // serves both; the full comparison in is() ignores case too. An empty name ends in the
    // default.
    switch (name[0] | 0x20) {
    case 'p': return is("p") || is("pre") ? 2 : 0;
    case 'd': return is("div") || is("dl") ? 2 : is("dt") || is("dd") ? 1 : 0;
    case 'u': return is("ul") ? 2 : 0;
    case 'o': return is("ol") ? 2 : 0;
    case 'h':
        // h1 to h6 only. The tests run from left to right and stop at the end of the string, so a
        // bare "h" is not read past its end.
        return (name[1] >= '1' && name[1] <= '6' && name[2] == '\0') || is("hr") ? 2 : 0;
    case 't': return is("table") ? 2 : is("tr") ? 1 : 0;
    case 'b': return is("blockquote") ? 2 : is("br") ? 1 : 0;
    case 's': return is("section") ? 2 : 0;
    case 'f': return is("figure") ? 2 : is("figcaption") ? 1 : 0;
    case 'l': return is("li") ? 1 : 0;
    default: return 0;
    }
}

// Appends text to a string while blanks and breaks are held back until a visible character
// follows. Breaks at the start and blanks or breaks at the end thus never reach the output, and
// runs of blanks shrink to one space. The pending state lasts between calls, since one sentence
// may be spread over several text nodes.
class PlainText
{
public:
    explicit PlainText(std::string &out) : out(out) {}
    void text(const char *text, bool keepBlanks)
    {
        const size_t length = std::strlen(text);
        // Written through a pointer into room made beforehand: at most the text and a break.
        const size_t start = out.size();
        // Two extra bytes are enough: a break is only set between calls, so one call writes one at
        // most, and each later space stands for at least one blank skipped in this text.
        out.resize(start + length + 2);
        char *const begin = out.data();
        char *to = begin + start;
        for (const char *c = text, *end = text + length; c != end; ++c) {
            if (!keepBlanks && isBlank(*c)) {
                pendingSpace = true;
                continue;
            }
            if (pendingBreak || pendingSpace) {
                // A break wins over a space. With "x" in the string and a break of 1 pending, the
                // text " a  b" gives "x", a new line and "a b".
                if (to != begin && pendingBreak) {
                    *to++ = '\n';
                    if (pendingBreak == 2)
                        *to++ = '\n';
                } else if (to != begin) {
                    *to++ = ' ';
                }
                pendingBreak = 0;
                pendingSpace = false;
            }
            *to++ = *c;
        }
        // Cuts off the room that skipped blanks left unused.
        out.resize(size_t(to - begin));
    }
    // The stronger break stays: the end of an li asks for 1 and the end of its ul for 2, which
    // gives one empty line and not three line ends.
    void lineBreak(int level) { pendingBreak = std::max(pendingBreak, level); }

private:
    static bool isBlank(char c) { return uchar(c) <= ' ' && (c == ' ' || c == '\t' || c == '\n' || c == '\r'); }
    std::string &out;
    int pendingBreak = 0;
    bool pendingSpace = false;
};

} // namespace

QByteArray plainDescription(const modXml::IdIndex &ids, pugi::xml_node node)
{
    std::string text;
    plainDescriptionInto(ids, node, text);
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Walks the description of the node that modXml::linkSource gives for this one and feeds its text
// to PlainText. The string is cleared first, so without a description or with an empty one it ends
// up empty, and a caller can pass the same string for many nodes.
void plainDescriptionInto(const modXml::IdIndex &ids, pugi::xml_node node, std::string &out)
{
    out.clear();
    const pugi::xml_node description = modXml::firstChild(modXml::linkSource(ids, node), "description");
    if (!description || !description.first_child())
        return;
    PlainText plain(out);
    // A counter and not a flag, so that the end of an inner pre does not end the outer one.
    int inPre = 0;
    // The closing half of an element: it undoes the pre count and asks for the break after a
    // block. Each element entered must pass through here once, or blanks would be kept for the
    // rest of the text.
    auto leave = [&](pugi::xml_node element) {
        if (element.type() != pugi::node_element)
            return;
        if (qstricmp(element.name(), "pre") == 0)
            --inPre;
        if (const int level = breakOf(element.name()))
            plain.lineBreak(level);
    };
    // Document order without recursion: descriptions may nest deeply.
    pugi::xml_node current = description.first_child();
    for (;;) {
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata) {
            plain.text(current.value(), inPre > 0);
        } else if (current.type() == pugi::node_element) {
            // Blocks ask for a break before and after themselves; since PlainText keeps the larger
            // request, an empty br still gives a single line end.
            if (const int level = breakOf(current.name()))
                plain.lineBreak(level);
            if (qstricmp(current.name(), "pre") == 0)
                ++inPre;
            if (current.first_child()) {
                current = current.first_child();
                continue;
            }
            // An element without children is left at once, as the climb below only leaves parents.
            leave(current);
        }
        // Leaves each parent whose last child is done. The description itself ends the walk before
        // it is left, so its own tag never asks for a break.
        while (!current.next_sibling()) {
            current = current.parent();
            if (current == description)
                return;
            leave(current);
        }
        current = current.next_sibling();
    }
}

namespace {

void showProblem(const QString &text)
{
    toolkit::messageBox(text, toolkit::Buttons::Ok, toolkit::Icon::Warning, QStringLiteral("Docloom"));
}

} // namespace

// Writes the files whose path is not empty and returns the exit status: 0 when all went well, also
// when both paths are empty, and 1 after a message. A thread count of 0 or less picks the default.
int writeLanguageFiles(const QString &baseFolder, const QString &schemaPath, const QString &editorDataPath, int threads)
{
    Workers workers(threads > 0 ? threads : defaultThreads());
    pugi::xml_document document;
    const QString syntaxPath = baseFolder + QStringLiteral("/tool/syntax.xml");
    const modXml::ParseError error = modXml::loadXmlFile(syntaxPath, document, nullptr, &workers);
    if (error.errorCode != 0) {
        toolkit::messageBox(modXml::parseErrorText(error), toolkit::Buttons::Ok, toolkit::Icon::None,
                            QStringLiteral("Docloom"));
        return 1;
    }
    // The index and the definitions refer to nodes of document, so document has to stay alive
    // until both texts are made.
    const modXml::DocumentIndex index = modXml::indexDocument(document, workers);
    // The text, read again, only where a comment names lines.
    const Language language = describeLanguage(index, workers, [&] {
        pugi::xml_document again;
        QByteArray parsedText;
        modXml::loadXmlFile(syntaxPath, again, &parsedText);
        return parsedText;
    });
    struct Output
    {
        QString path;
        QByteArray text;
        std::unique_ptr<toolkit::FileWriter> writer;
    };
    std::vector<Output> outputs;
    // The texts are complete before any file is opened, and the schema comes first when both are
    // asked for.
    if (!schemaPath.isEmpty())
        outputs.push_back({schemaPath, relaxNgSchema(language, workers), nullptr});
    if (!editorDataPath.isEmpty())
        outputs.push_back({editorDataPath, editorData(language, index.ids, workers), nullptr});
    // Every file is opened before any is written, so that a folder that takes none changes nothing.
    for (Output &output : outputs) {
        // As the pages are written: whole after a kill, though not after a power loss.
        output.writer = std::make_unique<toolkit::FileWriter>(toolkit::Durability::Written);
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
