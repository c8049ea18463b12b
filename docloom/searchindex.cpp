#include "searchindex.h"

#include "helppage.h"
#include "modmisc.h"
#include "workers.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>

namespace modMain {

namespace {

constexpr int sentenceLimit = 120;      // characters

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Elements that stand apart from the text around them, so their edges part words.
bool breaksWords(const char *tag)
{
    static constexpr std::string_view blocks[] = {
        "address", "article", "aside", "blockquote", "br", "caption", "dd", "details", "div", "dl", "dt",
        "figcaption", "figure", "footer", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "li", "main", "nav",
        "ol", "p", "pre", "section", "summary", "table", "tbody", "td", "tfoot", "th", "thead", "tr", "ul"};
    static_assert(std::is_sorted(std::begin(blocks), std::end(blocks)));
    return std::binary_search(std::begin(blocks), std::end(blocks), std::string_view(tag));
}

// Enough text for the first sentence however it is cut: the limit in characters of up to four
// bytes, and room for what may close the sentence.
constexpr qsizetype textNeeded = 4 * (sentenceLimit + 8);

// Appends the text, each run of white space as one blank, none at the start, until the
// limit in bytes.
void appendCollapsed(std::string &out, const char *text, qsizetype limit = textNeeded)
{
    const char *c = text;
    while (*c && qsizetype(out.size()) < limit) {
        if (isSpace(*c)) {
            while (isSpace(*c))
                ++c;
            if (!out.empty() && out.back() != ' ')
                out += ' ';
            continue;
        }
        const char *word = c;
        while (*c && !isSpace(*c))
            ++c;
        out.append(word, size_t(c - word));
    }
}

size_t sentenceEnd(std::string_view text);

// The text of the node, as far as its first sentence.
void appendText(std::string &out, pugi::xml_node node)
{
    // The description's own markup nests little; a stack keeps a deep one off the call stack.
    thread_local std::vector<pugi::xml_node> stack;
    stack.clear();
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
        stack.push_back(child);
    while (!stack.empty() && qsizetype(out.size()) < textNeeded) {
        const pugi::xml_node current = stack.back();
        stack.pop_back();
        if (!current) {
            appendCollapsed(out, " ");      // the end of an element that parts words
            if (sentenceEnd(out) < out.size())
                break;
            continue;
        }
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata) {
            appendCollapsed(out, current.value());
        } else if (current.type() == pugi::node_element) {
            if (breaksWords(current.name())) {
                appendCollapsed(out, " ");
                if (sentenceEnd(out) < out.size())
                    break;
                stack.push_back(pugi::xml_node());
            }
            for (pugi::xml_node child = current.last_child(); child; child = child.previous_sibling())
                stack.push_back(child);
        }
    }
}

QByteArray collapsed(const char *text)
{
    std::string out;
    appendCollapsed(out, text, std::numeric_limits<qsizetype>::max());
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return QByteArray(out.data(), qsizetype(out.size()));
}

bool closesSentence(char c)
{
    return c == ')' || c == '"' || c == '\'';
}

// Where the first sentence ends: after a full stop, question or exclamation mark followed by
// a blank or the end (closing brackets and quotes going with it); a full stop after a word
// that holds one already (e.g., i.e.) ends nothing.
size_t sentenceEnd(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '.' && c != '!' && c != '?')
            continue;
        size_t end = i + 1;
        while (end < text.size() && closesSentence(text[end]))
            ++end;
        if (end < text.size() && text[end] != ' ')
            continue;
        if (c == '.') {
            const size_t blank = text.rfind(' ', i);
            const size_t wordStart = blank == std::string_view::npos ? 0 : blank + 1;
            if (text.substr(wordStart, i - wordStart).find('.') != std::string_view::npos)
                continue;
        }
        return end;
    }
    return text.size();
}

bool continuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

QByteArray trimmed(std::string_view sentence)
{
    const auto characters = std::count_if(sentence.begin(), sentence.end(), [](char c) { return !continuationByte(c); });
    if (characters <= sentenceLimit)
        return QByteArray(sentence.data(), qsizetype(sentence.size()));
    // The end of the characters that leave room for the ellipsis.
    size_t cut = 0;
    for (int kept = 0; cut < sentence.size(); ++cut) {
        if (!continuationByte(sentence[cut]) && kept++ == sentenceLimit - 1)
            break;
    }
    // Room for the ellipsis; a whole word goes rather than a piece of one.
    const size_t blank = sentence.rfind(' ', cut);
    if (blank != std::string_view::npos && blank > 0)
        cut = blank;
    sentence = sentence.substr(0, cut);
    while (!sentence.empty() && std::string_view(" ,;:").find(sentence.back()) != std::string_view::npos)
        sentence.remove_suffix(1);
    return QByteArray(sentence.data(), qsizetype(sentence.size())) + "\xE2\x80\xA6";
}

// The alphabet of the numbers: the first half marks a five-bit group that more follow, the
// second half the last group of a number.
constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void appendNumber(QByteArray &out, quint64 number)
{
    char groups[13];
    int count = 0;
    do {
        groups[count++] = char(number & 31);
        number >>= 5;
    } while (number != 0);
    while (count > 1)
        out += digits[int(groups[--count])];
    out += digits[32 + int(groups[0])];
}

quint64 zigzag(qint64 number)
{
    return number >= 0 ? quint64(number) * 2 : quint64(-number) * 2 - 1;
}

void appendUnit(QByteArray &out, char32_t unit)
{
    static const char hex[] = "0123456789abcdef";
    char escape[6] = {'\\', 'u'};
    for (int i = 0; i < 4; ++i)
        escape[2 + i] = hex[(unit >> (12 - 4 * i)) & 15];
    out.append(escape, 6);
}

// The code point of the UTF-8 sequence at text[at], moving at past it; U+FFFD for bytes that
// are not UTF-8.
char32_t decodeUtf8(const QByteArray &text, qsizetype &at)
{
    const auto byte = [&text](qsizetype i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80)
        return lead;
    const int more = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (more < 0 || lead >= 0xF5)
        return 0xFFFD;
    char32_t point = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        if (at >= text.size() || (byte(at) & 0xC0) != 0x80)
            return 0xFFFD;
        point = (point << 6) | (byte(at++) & 0x3F);
    }
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (point < least[more] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000))
        return 0xFFFD;
    return point;
}

// Text for a JavaScript string literal, in ASCII: whatever encoding the page declares, it
// reads the same.
void appendJsText(QByteArray &out, const QByteArray &utf8)
{
    qsizetype at = 0;
    while (at < utf8.size()) {
        const qsizetype plain = at;
        while (at < utf8.size() && utf8[at] >= 0x20 && utf8[at] < 0x7F && utf8[at] != '"' && utf8[at] != '\\')
            ++at;
        out.append(utf8.constData() + plain, at - plain);
        if (at == utf8.size())
            break;
        const char c = utf8[at];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
            ++at;
        } else if (c == '\n') {
            out += "\\n";
            ++at;
        } else {
            const char32_t point = decodeUtf8(utf8, at);
            if (point > 0xFFFF) {
                appendUnit(out, 0xD800 + ((point - 0x10000) >> 10));
                appendUnit(out, 0xDC00 + ((point - 0x10000) & 0x3FF));
            } else {
                appendUnit(out, point);
            }
        }
    }
}

void appendJsString(QByteArray &out, const QByteArray &utf8)
{
    out += '"';
    appendJsText(out, utf8);
    out += '"';
}

const char *const kindNames[] = {"topic", "element", "attribute", "value"};

} // namespace

QByteArray firstSentence(pugi::xml_node description)
{
    thread_local std::string text;     // kept for the next description, as its room is
    text.clear();
    appendText(text, description);
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    const std::string_view view(text);
    return trimmed(view.substr(0, sentenceEnd(view)));
}

SearchIndex::SearchIndex(const modXml::DocumentIndex &document, Workers &workers)
{
    const std::vector<modXml::TopicElements> &topics = document.topics;
    const std::vector<pugi::xml_node> &elements = document.elements;
    string(QByteArray());
    paths.emplace_back(0, 0);
    // An element's entry belongs to the topic nearest to it: the last in document order whose
    // elements hold it, as nested topics come after the topics around them.
    std::vector<size_t> owner(elements.size(), topics.size());
    for (size_t t = 0; t < topics.size(); ++t)
        std::fill(owner.begin() + qsizetype(topics[t].first), owner.begin() + qsizetype(topics[t].last), t);
    // Each node the entries are made of, in their order, with the entries of the topic,
    // element and attribute it stands in.
    struct Planned
    {
        int kind;
        pugi::xml_node node;
        size_t topic, element, attribute;
    };
    std::vector<Planned> planned;
    for (size_t t = 0; t < topics.size(); ++t) {
        const size_t topic = planned.size();
        planned.push_back({0, topics[t].topic, topic, 0, 0});
        for (size_t i = topics[t].first; i < topics[t].last; ++i) {
            if (owner[i] != t)
                continue;
            const size_t element = planned.size();
            planned.push_back({1, elements[i], topic, element, 0});
            size_t at = 0;
            for (size_t b = document.belowStart[i]; b < document.belowStart[i + 1]; ++b) {
                const modXml::Below &node = document.below[b];
                if (!node.isValue)
                    at = planned.size();
                planned.push_back({node.isValue ? 3 : 2, node.node, topic, element, at});
            }
        }
    }
    // The names, texts and page names are most of the work, and each node's stand alone.
    std::vector<QByteArray> names(planned.size());
    std::vector<QByteArray> pages(planned.size());
    std::vector<Texts> texts(planned.size());
    // In a few parts for each thread, so that those that end early take over the rest.
    const size_t parts = 4 * size_t(workers.threads());
    auto inParts = [&](auto &&work) {
        workers.forEach(parts, [&](size_t p) {
            for (size_t i = planned.size() * p / parts, to = planned.size() * (p + 1) / parts; i < to; ++i)
                work(i);
        });
    };
    inParts([&](size_t i) {
        names[i] = modXml::attributeOrEmpty(planned[i].node, "name");
        texts[i] = textsOf(document.ids, planned[i].node);
    });
    inParts([&](size_t i) {
        const Planned &entry = planned[i];
        const QByteArray &t = names[entry.topic];
        switch (entry.kind) {
        case 0:
            pages[i] = pageName(t, {}, {}, {});
            break;
        case 1:
            pages[i] = pageName(t, names[i], {}, {});
            break;
        case 2:
            pages[i] = pageName(t, names[entry.element], names[i], {});
            break;
        default:
            pages[i] = pageName(t, names[entry.element], names[entry.attribute], names[i]);
        }
    });

    rows.reserve(planned.size());
    rowOfPage.reserve(qsizetype(planned.size()));
    pathBelow.reserve(planned.size());
    int elementPath = 0, attributePath = 0;
    for (size_t i = 0; i < planned.size(); ++i) {
        const pugi::xml_node node = planned[i].node;
        switch (planned[i].kind) {
        case 0:
            add(0, node, names[i], pages[i], pathAbove(node), std::move(texts[i]));
            // Below a topic, the path starts afresh with the topic, as its page names do.
            pathBelow[node.hash_value()] = path(0, string(names[i]));
            break;
        case 1:
            elementPath = add(1, node, names[i], pages[i], pathAbove(node), std::move(texts[i]));
            break;
        case 2:
            attributePath = add(2, node, names[i], pages[i], elementPath, std::move(texts[i]));
            break;
        default:
            add(3, node, names[i], pages[i], attributePath, std::move(texts[i]));
        }
    }
    // Only the rows, strings and paths are written out.
    pathBelow = {};
    pathIds = {};
    stringIds = {};
    rowOfPage = {};
}

SearchIndex::Texts SearchIndex::textsOf(const modXml::IdIndex &ids, pugi::xml_node node)
{
    return {collapsed(modXml::textContent(modXml::firstChild(node, "keywords")).constData()),
            firstSentence(modXml::firstChild(modXml::linkSource(ids, node), "description"))};
}

int SearchIndex::string(const QByteArray &text)
{
    const auto found = stringIds.constFind(text);
    if (found != stringIds.constEnd())
        return found.value();
    const int id = int(strings.size());
    strings.push_back(text);
    stringIds.insert(text, id);
    return id;
}

int SearchIndex::path(int parent, int name)
{
    const quint64 key = (quint64(quint32(parent)) << 32) | quint32(name);
    const auto found = pathIds.constFind(key);
    if (found != pathIds.constEnd())
        return found.value();
    const int id = int(paths.size());
    paths.emplace_back(parent, name);
    pathIds.insert(key, id);
    return id;
}

// The path below the nearest ancestor met before, which the nodes between take too.
int SearchIndex::pathAbove(pugi::xml_node node)
{
    std::vector<size_t> between;
    int above = 0;
    for (pugi::xml_node parent = node.parent(); parent; parent = parent.parent()) {
        const auto found = pathBelow.find(parent.hash_value());
        if (found != pathBelow.end()) {
            above = found->second;
            break;
        }
        between.push_back(parent.hash_value());
    }
    for (const size_t key : between)
        pathBelow.emplace(key, above);
    return above;
}

// Adds the node's entry; returns the path of the nodes below it.
int SearchIndex::add(int kind, pugi::xml_node node, const QByteArray &nodeName, const QByteArray &page, int above,
                     Texts &&texts)
{
    const int name = string(nodeName);
    const int below = path(above, name);
    pathBelow[node.hash_value()] = below;
    if (!safePageName(page))
        return below;
    Row row{kind, name, above, string(texts.keywords), std::move(texts.sentence)};
    const auto at = rowOfPage.constFind(page);
    if (at == rowOfPage.constEnd()) {
        rowOfPage.insert(page, rows.size());
        rows.push_back(std::move(row));
    } else {
        rows[at.value()] = std::move(row);
    }
    return below;
}

// The page names as the search page makes them.
std::vector<SearchEntry> SearchIndex::entries() const
{
    std::vector<SearchEntry> list;
    list.reserve(rows.size());
    for (const Row &row : rows) {
        SearchEntry entry{{}, kindNames[row.kind], strings[size_t(row.name)], {}, strings[size_t(row.keywords)],
                          row.sentence};
        for (int p = row.path; p != 0; p = paths[size_t(p)].first)
            entry.above.prepend(strings[size_t(paths[size_t(p)].second)]);
        const QList<QByteArray> &up = entry.above;
        switch (row.kind) {
        case 0:
            entry.page = pageName(entry.name, {}, {}, {});
            break;
        case 1:
            entry.page = pageName(up.value(0), entry.name, {}, {});
            break;
        case 2:
            entry.page = pageName(up.value(0), up.value(up.size() - 1), entry.name, {});
            break;
        default:
            entry.page = pageName(up.value(0), up.value(up.size() - 2), up.value(up.size() - 1), entry.name);
        }
        list.push_back(std::move(entry));
    }
    return list;
}

// The script defines helpSearchIndex with
// - strings: the names and keywords, the most used first, "" first of all;
// - paths: for each path from 1 on, the path it extends and the string it adds (path 0 holds
//   no name);
// - pages: for each page, 4 x its name's string + its kind (0 topic, 1 element, 2 attribute,
//   3 value), its path less the page before's (as 2n for n >= 0 and -2n-1 below), and its
//   keywords' string;
// - sentences: each page's first sentence, joined by line feeds.
// Numbers are written in groups of five bits, most significant first, a character of
// digits[0..31] for each but the last, of digits[32..63] for the last. A page's file name
// follows from the names: T___.htm, T_E__.htm, T_E_A_.htm, T_E_A_V.htm, where T is the
// first name of its path and E and A the last ones.
QByteArray SearchIndex::script() const
{
    // Only the paths that pages stand on, numbered anew in the same order: a path still
    // comes after the one it extends.
    std::vector<int> newPath(paths.size(), -1);
    newPath[0] = 0;
    for (const Row &row : rows) {
        for (int p = row.path; newPath[size_t(p)] < 0; p = paths[size_t(p)].first)
            newPath[size_t(p)] = 1;
    }
    std::vector<int> keptPaths;
    for (size_t p = 1; p < paths.size(); ++p) {
        if (newPath[p] > 0) {
            keptPaths.push_back(int(p));
            newPath[p] = int(keptPaths.size());
        }
    }

    std::vector<int> uses(strings.size(), 0);
    for (const Row &row : rows) {
        ++uses[size_t(row.name)];
        ++uses[size_t(row.keywords)];
    }
    for (const int p : keptPaths)
        ++uses[size_t(paths[size_t(p)].second)];
    std::vector<int> byUse(strings.size());
    std::iota(byUse.begin(), byUse.end(), 0);
    std::stable_sort(byUse.begin() + 1, byUse.end(), [&uses](int a, int b) { return uses[size_t(a)] > uses[size_t(b)]; });
    std::vector<int> newId(strings.size());
    for (size_t i = 0; i < byUse.size(); ++i)
        newId[size_t(byUse[i])] = int(i);

    qsizetype size = 256 + 12 * qsizetype(rows.size() + keptPaths.size());
    for (const QByteArray &text : strings)
        size += text.size() + 3;
    for (const Row &row : rows)
        size += row.sentence.size() + 2;
    QByteArray out;
    out.reserve(size);
    out += "/* The search index of the help pages beside it, read by search.htm. Written by docloom. */\r\n"
           "var helpSearchIndex = {\r\n\"strings\": [";
    for (size_t i = 0; i < byUse.size(); ++i) {
        if (i != 0 && uses[size_t(byUse[i])] == 0)
            break;      // names of nodes without a page, sorted last
        if (i != 0)
            out += ',';
        appendJsString(out, strings[size_t(byUse[i])]);
    }
    out += "],\r\n\"paths\": \"";
    for (const int p : keptPaths) {
        appendNumber(out, quint64(newPath[size_t(paths[size_t(p)].first)]));
        appendNumber(out, quint64(newId[size_t(paths[size_t(p)].second)]));
    }
    out += "\",\r\n\"pages\": \"";
    int previousPath = 0;
    for (const Row &row : rows) {
        appendNumber(out, quint64(newId[size_t(row.name)]) * 4 + quint64(row.kind));
        const int rowPath = newPath[size_t(row.path)];
        appendNumber(out, zigzag(qint64(rowPath) - previousPath));
        appendNumber(out, quint64(newId[size_t(row.keywords)]));
        previousPath = rowPath;
    }
    out += "\",\r\n\"sentences\": \"";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i != 0)
            out += "\\n";
        appendJsText(out, rows[i].sentence);
    }
    out += "\"\r\n};";
    return out;
}

} // namespace modMain
