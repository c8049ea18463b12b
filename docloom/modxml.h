#pragma once

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace modMain {
class Workers;
}

// Access to the syntax file. Texts are UTF-8 bytes, the form pugixml keeps them in.
namespace modXml {

// What the parser says about a load; errorCode is 0 after a good load.
struct ParseError
{
    int errorCode = 0;
    QString url;
    int line = 0;           // from 1; 0 when no text was read
    int linePos = 0;        // characters from 1; 0 when no text was read
    QByteArray srcText;     // the line where parsing stopped, without its line end
    QString reason;
};

// Loads the file into the document, keeping text nodes made only of white space. On a failed
// load the document is left empty and the result tells what went wrong; its message is
// parseErrorText. Shows nothing.
// When asked, parsedText receives the text as the parser read it (UTF-8), in which node
// offsets count. With workers of more than one thread, the quick check of well-formedness
// runs beside the parse, on a copy of the text: while the parse runs the file is held twice,
// for a caller whose peak comes later only.
ParseError loadXmlFile(const QString &path, pugi::xml_document &document, QByteArray *parsedText = nullptr,
                       modMain::Workers *workers = nullptr);

// The parse error report as six lines joined by CR LF.
QString parseErrorText(const ParseError &error);

// Line, position and source text of the byte offset where parsing stopped.
ParseError locateError(const QByteArray &source, qsizetype offset);

// The attribute's value, or "" when the element has no such attribute.
QByteArray attributeOrEmpty(pugi::xml_node element, const char *name);

// The markup of the node's children, without the node's own tags. Empty elements are written
// "<name/>", text escapes "<", ">" and "&", attribute values stand in double quotes.
QByteArray innerXml(pugi::xml_node node);

// The text of the node and all its descendants, joined; "" for no node.
QByteArray textContent(pugi::xml_node node);

// The element's tag name; "" for no node or a node that is not an element.
QByteArray tagName(pugi::xml_node node);

// The first child element with that tag name, or no node.
pugi::xml_node firstChild(pugi::xml_node node, const char *name);
// The child elements with that tag name, in document order.
std::vector<pugi::xml_node> children(pugi::xml_node node, const char *name);

// A topic of the document with the elements below it: those are elements[first] up to
// elements[last - 1] of the list of every element below any topic, in document order.
struct TopicElements
{
    pugi::xml_node topic;
    size_t first = 0;
    size_t last = 0;
    size_t enclosing = size_t(-1);   // the index of the topic around this one, if any
};

// Line numbers of byte offsets in a text, from 1.
class LineTable
{
public:
    explicit LineTable(const QByteArray &text);
    int lineAt(qsizetype offset) const;
    // The line of the node's start tag in the text the document was parsed from; 0 when unknown.
    int lineOf(pugi::xml_node node) const;

private:
    std::vector<qsizetype> starts;
};

// Each id value with the first element in document order that carries it.
using IdIndex = std::unordered_map<std::string, pugi::xml_node>;

// An attribute of an element or a value of an attribute, as the pages take them.
struct Below
{
    pugi::xml_node node;
    const char *name = "";   // its name attribute, held by the document
    bool isValue = false;
    bool isDefault = false;  // a value whose default attribute is "true"
};
struct DocumentIndex
{
    std::vector<TopicElements> topics;
    std::vector<pugi::xml_node> elements;
    // What is below elements[i]: below[belowStart[i]] up to below[belowStart[i + 1]], each
    // attribute in order followed by its values.
    std::vector<Below> below;
    std::vector<size_t> belowStart;
    IdIndex ids;
};
// The topics with their elements, what is below the elements and the id index, from one pass
// over the document. With more than one thread, the root element's children are walked in
// parts side by side (balanced by their length in the text); the results are those of one
// walk in document order.
DocumentIndex indexDocument(const pugi::xml_document &document, modMain::Workers &workers);

// The node that lends its description and sample to this one: the target of its link, or the
// node itself when it has no link, the link names no id or holds an apostrophe.
pugi::xml_node linkSource(const IdIndex &ids, pugi::xml_node node);

} // namespace modXml
