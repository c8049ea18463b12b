#include "language.h"

#include <string_view>

namespace modMain {

namespace {

QByteArray escaped(std::string_view text, bool inAttribute)
{
    if (text.find_first_of(inAttribute ? "&<>\"" : "&<>") == std::string_view::npos)
        return QByteArray(text.data(), qsizetype(text.size()));
    QByteArray out;
    out.reserve(qsizetype(text.size()) + 16);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += inAttribute ? "&quot;" : "\""; break;
        default: out += c; break;
        }
    }
    return out;
}

// A comment may hold neither "--" nor end in "-".
QByteArray comment(const QString &text, const char *indent)
{
    QByteArray body = text.toUtf8();
    while (body.contains("--"))
        body.replace("--", "- -");
    if (body.endsWith('-'))
        body += ' ';
    return indent + QByteArray("<!-- ") + body + " -->\n";
}

void appendAttribute(QByteArray &out, const AttributeDefinition &attribute)
{
    out += "      <optional>\n";
    if (attribute.anyText || attribute.values.empty()) {
        out += "        <attribute name=\"" + escaped(attribute.name.toStdString(), true) + "\"/>\n";
    } else {
        out += "        <attribute name=\"" + escaped(attribute.name.toStdString(), true) + "\">\n          <choice>\n";
        for (const std::string_view value : attribute.values)
            out += "            <value>" + escaped(value, false) + "</value>\n";
        out += "          </choice>\n        </attribute>\n";
    }
    out += "      </optional>\n";
}

} // namespace

QByteArray relaxNgSchema(const Language &language)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!-- The language that tool/syntax.xml describes, written by Docloom. -->\n"
                     "<grammar xmlns=\"http://relaxng.org/ns/structure/1.0\">\n";
    for (const QString &leftOut : language.leftOut)
        out += comment(leftOut, "  ");
    out += "  <start>\n";
    if (language.roots.empty()) {
        out += "    <notAllowed/>\n";
    } else {
        out += "    <choice>\n";
        for (const QByteArray &root : language.roots)
            out += "      <ref name=\"" + root + "\"/>\n";
        out += "    </choice>\n";
    }
    out += "  </start>\n";
    for (const ElementDefinition &element : language.elements) {
        out += "  <define name=\"" + element.name + "\">\n";
        if (!element.differences.isEmpty())
            out += comment(element.differences, "    ");
        if (element.holdsItself)
            out += comment(QStringLiteral("\"") + QString::fromUtf8(element.name)
                               + QStringLiteral("\" holds itself, through the elements it holds or their links: "
                                                "it refers to this definition instead of repeating it."),
                           "    ");
        out += "    <element name=\"" + element.name + "\">\n";
        for (const AttributeDefinition &attribute : element.attributes)
            appendAttribute(out, attribute);
        if (element.children.empty()) {
            out += "      <text/>\n";
        } else {
            out += "      <mixed>\n        <zeroOrMore>\n          <choice>\n";
            for (const std::string_view child : element.children) {
                out += "            <ref name=\"";
                out.append(child.data(), qsizetype(child.size()));
                out += "\"/>\n";
            }
            out += "          </choice>\n        </zeroOrMore>\n      </mixed>\n";
        }
        out += "    </element>\n  </define>\n";
    }
    out += "</grammar>\n";
    return out;
}

} // namespace modMain
