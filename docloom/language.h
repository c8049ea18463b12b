#pragma once

#include "modxml.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The language the syntax file describes, gathered by element name for the outputs that are
// not pages: the schema and the editor data. Elements of one name are one definition, holding
// what all their places allow. Names of values and children are the document's own texts: the
// document outlives the description.
namespace modMain {

class Workers;

struct AttributeDefinition
{
    QByteArray name;
    std::vector<std::string_view> values;   // every value listed anywhere, in the order first met
    bool anyText = false;               // a place of it lists no values: it takes any text
    std::vector<pugi::xml_node> nodes;  // where it is described, in document order
    std::vector<pugi::xml_node> valueNodes;   // the first node of each value
};

struct ElementDefinition
{
    QByteArray name;
    std::vector<pugi::xml_node> nodes;  // where it is described, in document order
    std::vector<AttributeDefinition> attributes;
    std::vector<std::string_view> children;   // the elements it holds, in the order first met
    QString differences;    // how its places differ, when they do
    bool holdsItself = false;   // directly or through the elements it holds (links included)
};

struct Language
{
    std::vector<ElementDefinition> elements;   // in the order first met
    std::vector<QByteArray> roots;             // the elements a topic holds directly
    QStringList leftOut;    // names that no schema could take, each with why
};

// The elements nested directly in the node: its element children, and those inside grouping
// elements within it. Descriptions, samples, keywords, attributes and topics are not looked into.
std::vector<pugi::xml_node> nestedElements(pugi::xml_node node);

// The elements the topics of the index hold, and those they hold in turn; what each element
// says is gathered on the workers. parsedText gives the text the document was parsed from,
// asked only to say at which lines places differ.
Language describeLanguage(const modXml::DocumentIndex &index, Workers &workers,
                          const std::function<QByteArray()> &parsedText);

// Appends to out the texts of items 0 up to count - 1, each written by append, in that order;
// parts of the items are written side by side on the workers. Up to 64 bytes more then fit
// without a copy.
void appendInParts(QByteArray &out, Workers &workers, size_t count,
                   const std::function<void(std::string &text, size_t item)> &append);

// Whether the name may name an element or attribute of a schema: an XML name without a colon
// (attributes may also take the xml: prefix).
bool isSchemaName(const QByteArray &name, bool attribute);

// The description of the node (or of its link target) as plain text: tags dropped, blanks
// collapsed, paragraphs apart by an empty line, line breaks kept.
QByteArray plainDescription(const modXml::IdIndex &ids, pugi::xml_node node);
// The same into out, which it empties first (its room stays, for the next).
void plainDescriptionInto(const modXml::IdIndex &ids, pugi::xml_node node, std::string &out);

// The schema of the language in RELAX NG's XML syntax.
QByteArray relaxNgSchema(const Language &language, Workers &workers);
// The language as HTML custom data, the JSON that editors read for completion and hover text.
QByteArray editorData(const Language &language, const modXml::IdIndex &ids, Workers &workers);

// Reads the syntax file below the base folder and writes the schema and the editor data to
// the paths given (an empty path: not that one); no pages. threads as a run's: 0 as many as
// help. Messages through the toolkit; returns the exit status, 0 or 1.
int writeLanguageFiles(const QString &baseFolder, const QString &schemaPath, const QString &editorDataPath,
                       int threads = 0);

} // namespace modMain
