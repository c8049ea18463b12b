/*
 * Writes a language out as a RELAX NG grammar in XML text. relaxNgSchema builds the head, with
 * notes on what was left out and a start pattern of the roots, then has the workers append one
 * named definition per element, then closes the grammar. Definitions refer to each other by name,
 * so their nesting stays flat however deeply elements nest. The helpers append to a string the
 * caller passes in and share no state.
 */
#include "language.h"
#include "workers.h"

#include <string>
#include <string_view>

namespace modMain {

namespace {

void appendEscaped(std::string &out, std::string_view text, bool inAttribute)
{
    for (size_t at = 0;;) {
        // After the last special character this is npos; npos less at is still a huge count, which
        // substr cuts to the rest of the text.
        const size_t special = text.find_first_of(inAttribute ? "&<>\"" : "&<>", at);
        out.append(text.substr(at, special - at));
        if (special == std::string_view::npos)
            return;
        switch (text[special]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += "&quot;"; break;
        }
        at = special + 1;
    }
}

// The view borrows the bytes, so the array must outlive it unchanged.
std::string_view textOf(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

// A comment may hold neither "--" nor end in "-".
void appendComment(std::string &out, const QString &text, const char *indent)
{
    QByteArray body = text.toUtf8();
    // One pass can leave a pair behind: "---" becomes "- --", and only the second pass gives "- -
    // -".
    while (body.contains("--"))
        body.replace("--", "- -");
    if (body.endsWith('-'))
        body += ' ';
    out += indent;
    out += "<!-- ";
    out += textOf(body);
    out += " -->\n";
}

void appendAttribute(std::string &out, const AttributeDefinition &attribute)
{
    out += "      <optional>\n        <attribute name=\"";
    appendEscaped(out, textOf(attribute.name), true);
    // An attribute pattern without content accepts any text, while a choice without a value would
    // be invalid RELAX NG.
    if (attribute.anyText || attribute.values.empty()) {
        out += "\"/>\n";
    } else {
        out += "\">\n          <choice>\n";
        for (const std::string_view value : attribute.values) {
            out += "            <value>";
            appendEscaped(out, value, false);
            out += "</value>\n";
        }
        out += "          </choice>\n        </attribute>\n";
    }
    out += "      </optional>\n";
}

void appendDefinition(std::string &out, const ElementDefinition &element)
{
    out += "  <define name=\"";
    out += textOf(element.name);
    out += "\">\n";
    if (!element.differences.isEmpty())
        appendComment(out, element.differences, "    ");
    if (element.holdsItself)
        appendComment(out,
                      QStringLiteral("\"") + QString::fromUtf8(element.name)
                          + QStringLiteral("\" holds itself, through the elements it holds or their links: "
                                           "it refers to this definition instead of repeating it."),
                      "    ");
    out += "    <element name=\"";
    out += textOf(element.name);
    out += "\">\n";
    for (const AttributeDefinition &attribute : element.attributes)
        appendAttribute(out, attribute);
    // A choice needs at least one member, so an element without children takes text alone.
    // Otherwise the children may come in any order and number, with text between them.
    if (element.children.empty()) {
        out += "      <text/>\n";
    } else {
        out += "      <mixed>\n        <zeroOrMore>\n          <choice>\n";
        for (const std::string_view child : element.children) {
            // Each name referred to here needs a definition in the same grammar, or the schema is
            // invalid.
            out += "            <ref name=\"";
            out += child;
            out += "\"/>\n";
        }
        out += "          </choice>\n        </zeroOrMore>\n      </mixed>\n";
    }
    out += "    </element>\n  </define>\n";
}

} // namespace

QByteArray relaxNgSchema(const Language &language, Workers &workers)
{
    std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!-- The language that tool/syntax.xml describes, written by Docloom. -->\n"
                       "<grammar xmlns=\"http://relaxng.org/ns/structure/1.0\">\n";
    for (const QString &leftOut : language.leftOut)
        appendComment(head, leftOut, "  ");
    head += "  <start>\n";
    // Without roots, notAllowed keeps the schema valid but matches no document.
    if (language.roots.empty()) {
        head += "    <notAllowed/>\n";
    } else {
        head += "    <choice>\n";
        for (const QByteArray &root : language.roots) {
            head += "      <ref name=\"";
            head += textOf(root);
            head += "\"/>\n";
        }
        head += "    </choice>\n";
    }
    head += "  </start>\n";
    QByteArray out(head.data(), qsizetype(head.size()));
    // Each call reads the language and writes only to the text it is handed.
    appendInParts(out, workers, language.elements.size(), [&](std::string &text, size_t item) {
        appendDefinition(text, language.elements[item]);
    });
    out += "</grammar>\n";
    return out;
}

} // namespace modMain
