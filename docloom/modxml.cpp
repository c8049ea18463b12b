#include "modxml.h"

#include "plainxml.h"
#include "workers.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace modXml {

namespace {

// Visits every node below the root in document order, without recursion: descriptions may be
// nested deeper than the stack would like.
template <typename Visit>
void walk(pugi::xml_node root, Visit visit)
{
    pugi::xml_node node = root.first_child();
    while (node) {
        visit(node);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling())
            node = node.parent();
        if (node == root)
            return;
        node = node.next_sibling();
    }
}

bool isElement(pugi::xml_node node, const char *name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

void appendEscaped(QByteArray &out, const char *text, bool inAttribute)
{
    // Plain runs go in whole; only the characters that need an entity are looked at one by one.
    const char *run = text;
    for (const char *p = text;; ++p) {
        const char *entity = nullptr;
        switch (*p) {
        case '<': entity = "&lt;"; break;
        case '&': entity = "&amp;"; break;
        case '>': entity = inAttribute ? nullptr : "&gt;"; break;
        case '"': entity = inAttribute ? "&quot;" : nullptr; break;
        case '\0':
            out.append(run, p - run);
            return;
        default: break;
        }
        if (entity) {
            out.append(run, p - run);
            out.append(entity);
            run = p + 1;
        }
    }
}

void appendStartTag(QByteArray &out, pugi::xml_node element)
{
    out += '<';
    out += element.name();
    for (pugi::xml_attribute attribute : element.attributes()) {
        out += ' ';
        out += attribute.name();
        out += "=\"";
        appendEscaped(out, attribute.value(), true);
        out += '"';
    }
}

void appendLeaf(QByteArray &out, pugi::xml_node node)
{
    switch (node.type()) {
    case pugi::node_pcdata:
        appendEscaped(out, node.value(), false);
        break;
    case pugi::node_cdata:
        out += "<![CDATA[";
        out += node.value();
        out += "]]>";
        break;
    case pugi::node_comment:
        out += "<!--";
        out += node.value();
        out += "-->";
        break;
    case pugi::node_pi:
        out += "<?";
        out += node.name();
        if (*node.value()) {
            out += ' ';
            out += node.value();
        }
        out += "?>";
        break;
    default:
        break;
    }
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The parser reads a file in another encoding as UTF-8 and reports its error offset in that
// text, so the error is located in the same text.
QByteArray asParsed(const QByteArray &source, pugi::xml_encoding encoding)
{
    std::optional<QStringConverter::Encoding> from;
    switch (encoding) {
    case pugi::encoding_latin1: from = QStringConverter::Latin1; break;
    case pugi::encoding_utf16_le: from = QStringConverter::Utf16LE; break;
    case pugi::encoding_utf16_be: from = QStringConverter::Utf16BE; break;
    case pugi::encoding_utf32_le: from = QStringConverter::Utf32LE; break;
    case pugi::encoding_utf32_be: from = QStringConverter::Utf32BE; break;
    default: return source;
    }
    QStringDecoder decoder(*from, QStringConverter::Flag::ConvertInitialBom);
    return QString(decoder(source)).toUtf8();
}

} // namespace

ParseError locateError(const QByteArray &source, qsizetype offset)
{
    ParseError error;
    offset = std::clamp<qsizetype>(offset, 0, source.size());
    qsizetype lineStart = source.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    offset = std::max(offset, lineStart);
    error.line = 1;
    for (qsizetype i = lineStart; i < offset; ++i) {
        const char c = source.at(i);
        if (c == '\n' || (c == '\r' && (i + 1 >= source.size() || source.at(i + 1) != '\n'))) {
            ++error.line;
            lineStart = i + 1;
        }
    }
    qsizetype lineEnd = lineStart;
    while (lineEnd < source.size() && !isLineEnd(source.at(lineEnd)))
        ++lineEnd;
    error.srcText = source.mid(lineStart, lineEnd - lineStart);
    // Characters, not bytes: UTF-8 continuation bytes do not start a character.
    error.linePos = 1;
    for (qsizetype i = lineStart; i < offset; ++i) {
        if ((uchar(source.at(i)) & 0xC0) != 0x80)
            ++error.linePos;
    }
    return error;
}

namespace {

// The parser takes a bare "&", an undeclared entity, a second root element and the like
// without a word; a stream reader that keeps to the rules of well-formed XML finds them.
// Its error is located at the character where it stopped.
ParseError strictCheck(const QByteArray &source, pugi::xml_encoding encoding)
{
    // Read through a device, so the reader decodes the file piece by piece, not all at once.
    QBuffer device;
    device.setData(source);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&device);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return ParseError();
    const QByteArray text = asParsed(source, encoding);
    qsizetype at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (qint64 line = 1; line < reader.lineNumber() && at < text.size(); ++at) {
        if (text.at(at) == '\n' || (text.at(at) == '\r' && (at + 1 >= text.size() || text.at(at + 1) != '\n')))
            ++line;
    }
    for (qint64 column = 1; column < reader.columnNumber() && at < text.size(); ++column) {
        do
            ++at;
        while (at < text.size() && (uchar(text.at(at)) & 0xC0) == 0x80);
    }
    ParseError error = locateError(text, at);
    error.errorCode = int(reader.error());
    error.reason = reader.errorString();
    return error;
}

} // namespace

namespace {

// The file's text in a buffer the document can take over, so the text is held once.
char *readForDocument(QFile &file, size_t &size)
{
    const auto allocate = pugi::get_memory_allocation_function();
    const qint64 expected = file.isSequential() ? 0 : file.size();
    if (expected > 0 && quint64(expected) < std::numeric_limits<size_t>::max() / 2) {
        // Straight into the document's buffer: a copy of a large file costs more than parsing it.
        // A byte more than the size tells a file that grew meanwhile, which is read as it comes.
        auto *buffer = static_cast<char *>(allocate(size_t(expected) + 1));
        if (!buffer)
            return nullptr;
        const qint64 got = file.read(buffer, expected + 1);
        if (got >= 0 && got <= expected) {
            size = size_t(got);
            return buffer;
        }
        pugi::get_memory_deallocation_function()(buffer);
        if (!file.seek(0))
            return nullptr;
    }
    const QByteArray text = file.readAll();
    size = size_t(text.size());
    auto *buffer = static_cast<char *>(allocate(std::max<size_t>(size, 1)));
    if (buffer)
        std::memcpy(buffer, text.constData(), size);
    return buffer;
}

} // namespace

ParseError loadXmlFile(const QString &path, pugi::xml_document &document, QByteArray *parsedText,
                       modMain::Workers *workers)
{
    document.reset();
    ParseError error;
    pugi::xml_parse_result result;
    QFile file(path);
    size_t size = 0;
    char *buffer = file.open(QIODevice::ReadOnly) ? readForDocument(file, size) : nullptr;
    if (!buffer) {
        result.status = file.exists() ? pugi::status_io_error : pugi::status_file_not_found;
    } else {
        file.close();
        // The full check reads the file slowly; files of the plain kind do without it. The
        // parser works in the buffer itself, so what the checks need afterwards is copied first.
        QByteArray source;
        bool plain = false;
        modMain::Workers::Parts checking;
        if (workers && workers->threads() > 1) {
            source = QByteArray(buffer, qsizetype(size));
            checking = workers->start(1, [&](size_t) { plain = plainWellFormed(std::string_view(source.constData(), size)); });
        } else {
            plain = plainWellFormed(std::string_view(buffer, size));
            if (!plain || parsedText)
                source = QByteArray(buffer, qsizetype(size));
        }
        constexpr unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments
                                     | pugi::parse_pi;
        result = document.load_buffer_inplace_own(buffer, size, options);
        checking.wait();
        if (result) {
            if (!plain)
                error = strictCheck(source, result.encoding);
            if (error.errorCode == 0) {
                if (parsedText)
                    *parsedText = asParsed(source, result.encoding);
                return error;
            }
            document.reset();
            error.url = path;
            return error;
        }
        document.reset();
        if (plain && source.isEmpty() && file.open(QIODevice::ReadOnly))
            source = file.readAll();
        error = locateError(asParsed(source, result.encoding), qsizetype(result.offset));
    }
    error.errorCode = result.status;
    error.url = path;
    error.reason = QString::fromUtf8(result.description());
    return error;
}

namespace {

// A minified or generated file may be one line of megabytes: a line of more than 1000
// characters shows only the 80 around where parsing stopped (40 before it where there are),
// with "..." where it is cut; shorter lines are shown whole. Bytes that start no character are counted as the Character line counts
// them, so a run of them is also cut at the bytes 80 characters can take.
QByteArray shownSourceText(const ParseError &error)
{
    constexpr qsizetype context = 40;
    constexpr qsizetype maxBytes = 4;   // a character in UTF-8
    constexpr qsizetype wholeLine = 1000;
    const QByteArray &line = error.srcText;
    const auto startsCharacter = [&line](qsizetype i) { return (uchar(line.at(i)) & 0xC0) != 0x80; };
    qsizetype characters = 0;
    for (qsizetype i = 0; i < line.size(); ++i)
        characters += startsCharacter(i);
    if (characters <= wholeLine && line.size() <= wholeLine * maxBytes)
        return line;
    const qsizetype stop = std::clamp<qsizetype>(error.linePos - 1, 0, characters);
    const qsizetype from = std::max<qsizetype>(0, std::min(stop - context, characters - 2 * context));
    const qsizetype to = std::min(from + 2 * context, characters);
    qsizetype begin = 0;
    qsizetype stopByte = line.size();
    qsizetype end = line.size();
    for (qsizetype i = 0, index = 0; i < line.size(); ++i) {
        if (!startsCharacter(i))
            continue;
        if (index == from && from > 0)
            begin = i;
        if (index == stop)
            stopByte = i;
        if (index == to) {
            end = i;
            break;
        }
        ++index;
    }
    begin = std::max(begin, stopByte - (stop - from) * maxBytes);
    end = std::min(end, stopByte + (to - stop) * maxBytes);
    return (begin > 0 ? "..." : "") + line.mid(begin, end - begin) + (end < line.size() ? "..." : "");
}

} // namespace

QString parseErrorText(const ParseError &error)
{
    const QStringList lines = {
        QStringLiteral("Invalid XML file!"),
        QStringLiteral("File: ") + error.url,
        QStringLiteral("Line: ") + QString::number(error.line),
        QStringLiteral("Character: ") + QString::number(error.linePos),
        QStringLiteral("Source Text: ") + QString::fromUtf8(shownSourceText(error)),
        QStringLiteral("Description: ") + error.reason,
    };
    return lines.join(QLatin1String("\r\n"));
}

QByteArray attributeOrEmpty(pugi::xml_node element, const char *name)
{
    return QByteArray(element.attribute(name).value());
}

QByteArray innerXml(pugi::xml_node node)
{
    QByteArray out;
    pugi::xml_node child = node.first_child();
    while (child) {
        if (child.type() == pugi::node_element) {
            appendStartTag(out, child);
            if (child.first_child()) {
                out += '>';
                child = child.first_child();
                continue;
            }
            out += "/>";
        } else {
            appendLeaf(out, child);
        }
        while (!child.next_sibling()) {
            child = child.parent();
            if (child == node)
                return out;
            out += "</";
            out += child.name();
            out += '>';
        }
        child = child.next_sibling();
    }
    return out;
}

QByteArray textContent(pugi::xml_node node)
{
    QByteArray text;
    walk(node, [&text](pugi::xml_node n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            text += n.value();
    });
    return text;
}

QByteArray tagName(pugi::xml_node node)
{
    return node.type() == pugi::node_element ? QByteArray(node.name()) : QByteArray();
}

pugi::xml_node firstChild(pugi::xml_node node, const char *name)
{
    for (pugi::xml_node child : node.children()) {
        if (isElement(child, name))
            return child;
    }
    return pugi::xml_node();
}

std::vector<pugi::xml_node> children(pugi::xml_node node, const char *name)
{
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child : node.children()) {
        if (isElement(child, name))
            found.push_back(child);
    }
    return found;
}

LineTable::LineTable(const QByteArray &text)
{
    starts.push_back(0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text.at(i + 1) != '\n')))
            starts.push_back(i + 1);
    }
}

int LineTable::lineAt(qsizetype offset) const
{
    return int(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
}

int LineTable::lineOf(pugi::xml_node node) const
{
    const ptrdiff_t offset = node.offset_debug();
    return offset < 0 ? 0 : lineAt(qsizetype(offset));
}

namespace {

// Topics enclosing a part from outside it; resolved when the parts are joined.
constexpr size_t enclosingOutside = size_t(-2);

// What a run of siblings and everything below them hold, in document order. Element indices
// count from the part's first element; a topic's enclosing topic is an index in the part, or
// enclosingOutside for the topic around the part.
struct Part
{
    std::vector<TopicElements> topics;
    std::vector<pugi::xml_node> elements;
    std::vector<Below> below;
    std::vector<size_t> belowStart;     // one for each element, counted in the part
    IdIndex ids;
};

// An element's attributes, each followed by its values.
void addBelow(Part &part, pugi::xml_node element)
{
    part.belowStart.push_back(part.below.size());
    for (pugi::xml_node attribute : element.children()) {
        if (!isElement(attribute, "attribute"))
            continue;
        part.below.push_back({attribute, attribute.attribute("name").value(), false, false});
        for (pugi::xml_node value : attribute.children()) {
            if (isElement(value, "value"))
                part.below.push_back({value, value.attribute("name").value(), true,
                                      std::strcmp(value.attribute("default").value(), "true") == 0});
        }
    }
}

// Walks the siblings from `from` up to `to` (a null node: to the last) with their subtrees.
// Elements count inside a topic only; inTopic says whether one encloses the siblings.
Part walkPart(pugi::xml_node from, pugi::xml_node to, bool inTopic)
{
    Part part;
    std::vector<size_t> open;      // topics of the part around the node, innermost last
    auto enter = [&](pugi::xml_node n) {
        if (n.type() != pugi::node_element)
            return;
        if (isElement(n, "topic")) {
            const size_t enclosing = !open.empty() ? open.back() : inTopic ? enclosingOutside : size_t(-1);
            part.topics.push_back({n, part.elements.size(), part.elements.size(), enclosing});
            open.push_back(part.topics.size() - 1);
        } else if ((inTopic || !open.empty()) && isElement(n, "element")) {
            part.elements.push_back(n);
            addBelow(part, n);
        }
        if (pugi::xml_attribute id = n.attribute("id"))
            part.ids.try_emplace(id.value(), n);
    };
    auto leave = [&](pugi::xml_node n) {
        if (isElement(n, "topic")) {
            part.topics[open.back()].last = part.elements.size();
            open.pop_back();
        }
    };
    for (pugi::xml_node top = from; top && top != to; top = top.next_sibling()) {
        pugi::xml_node node = top;
        for (;;) {
            enter(node);
            if (const pugi::xml_node child = node.first_child()) {
                node = child;
                continue;
            }
            for (;;) {
                leave(node);
                if (node == top)
                    break;
                if (const pugi::xml_node next = node.next_sibling()) {
                    node = next;
                    break;
                }
                node = node.parent();
            }
            if (node == top)
                break;
        }
    }
    return part;
}

// Appends a part walked after everything in the index so far; outside stands for the topic
// around the part.
void join(DocumentIndex &index, Part &&part, size_t outside)
{
    const size_t topicBase = index.topics.size();
    const size_t elementBase = index.elements.size();
    for (TopicElements &topic : part.topics) {
        topic.first += elementBase;
        topic.last += elementBase;
        if (topic.enclosing == enclosingOutside)
            topic.enclosing = outside;
        else if (topic.enclosing != size_t(-1))
            topic.enclosing += topicBase;
        index.topics.push_back(topic);
    }
    // The first part with anything in it is taken over whole, not copied.
    const size_t belowBase = index.below.size();
    if (index.elements.empty()) {
        index.elements = std::move(part.elements);
        index.below = std::move(part.below);
        index.belowStart = std::move(part.belowStart);
    } else {
        index.elements.insert(index.elements.end(), part.elements.begin(), part.elements.end());
        for (const size_t start : part.belowStart)
            index.belowStart.push_back(belowBase + start);
        index.below.insert(index.below.end(), part.below.begin(), part.below.end());
    }
    // An id that an earlier part holds already stays with the earlier element.
    index.ids.merge(part.ids);
}

DocumentIndex indexOf(const pugi::xml_document &document, modMain::Workers *workers)
{
    DocumentIndex index;
    const int threads = workers ? workers->threads() : 1;
    const pugi::xml_node root = document.document_element();
    if (!root || threads <= 1 || !root.first_child()) {
        join(index, walkPart(document.first_child(), pugi::xml_node(), false), size_t(-1));
        index.belowStart.push_back(index.below.size());
        return index;
    }
    // The root's children go in parts of about the same length; what stands around the root
    // (declaration, comments) and the root's own tag are walked here.
    join(index, walkPart(document.first_child(), root, false), size_t(-1));
    const bool rootIsTopic = isElement(root, "topic");
    if (rootIsTopic)
        index.topics.push_back({root, 0, 0, size_t(-1)});
    const size_t rootTopic = rootIsTopic ? index.topics.size() - 1 : size_t(-1);
    if (pugi::xml_attribute id = root.attribute("id"))
        index.ids.try_emplace(id.value(), root);
    std::vector<pugi::xml_node> starts{root.first_child()};
    const ptrdiff_t begin = root.first_child().offset_debug();
    const ptrdiff_t end = root.last_child().offset_debug();
    if (begin >= 0 && end > begin) {
        const ptrdiff_t share = (end - begin) / threads + 1;
        for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
            const ptrdiff_t at = child.offset_debug();
            if (at >= begin + share * ptrdiff_t(starts.size()))
                starts.push_back(child);
        }
    }
    std::vector<Part> parts(starts.size());
    workers->forEach(starts.size(), [&](size_t i) {
        parts[i] = walkPart(starts[i], i + 1 < starts.size() ? starts[i + 1] : pugi::xml_node(), rootIsTopic);
    });
    for (Part &part : parts)
        join(index, std::move(part), rootTopic);
    if (rootIsTopic)
        index.topics[rootTopic].last = index.elements.size();
    join(index, walkPart(root.next_sibling(), pugi::xml_node(), false), size_t(-1));
    index.belowStart.push_back(index.below.size());
    return index;
}

} // namespace

DocumentIndex indexDocument(const pugi::xml_document &document, modMain::Workers &workers)
{
    return indexOf(document, &workers);
}

pugi::xml_node linkSource(const IdIndex &ids, pugi::xml_node node)
{
    const char *link = node.attribute("link").value();
    if (!*link || std::strchr(link, '\''))
        return node;
    const auto target = ids.find(link);
    return target == ids.end() ? node : target->second;
}

} // namespace modXml
