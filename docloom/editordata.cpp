#include "language.h"

#include <cstring>

namespace modMain {

namespace {

QByteArray jsonString(const QByteArray &text)
{
    QByteArray out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (uchar(c) < 0x20)
                out += "\\u00" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    return out + '"';
}

// The first description among the nodes, as plain text.
QByteArray descriptionOf(const modXml::IdIndex &ids, const std::vector<pugi::xml_node> &nodes)
{
    for (const pugi::xml_node node : nodes) {
        const QByteArray text = plainDescription(ids, node);
        if (!text.isEmpty())
            return text;
    }
    return QByteArray();
}

// "name" and, when there is one, "description" of an entry, at the indent given.
void appendNamed(QByteArray &out, const QByteArray &indent, const QByteArray &name, const QByteArray &description)
{
    out += indent + "\"name\": " + jsonString(name);
    if (!description.isEmpty())
        out += ",\n" + indent + "\"description\": " + jsonString(description);
}

const char defaultText[] = "This is the default value for this attribute. (If you take away attribute and value, "
                           "it will have the same effect.)";

} // namespace

QByteArray editorData(const Language &language, const modXml::IdIndex &ids)
{
    QByteArray out = "{\n  \"version\": 1.1,\n  \"tags\": [";
    bool firstTag = true;
    for (const ElementDefinition &element : language.elements) {
        out += firstTag ? "\n    {\n" : ",\n    {\n";
        firstTag = false;
        appendNamed(out, "      ", element.name, descriptionOf(ids, element.nodes));
        out += ",\n      \"attributes\": [";
        bool firstAttribute = true;
        for (const AttributeDefinition &attribute : element.attributes) {
            out += firstAttribute ? "\n        {\n" : ",\n        {\n";
            firstAttribute = false;
            appendNamed(out, "          ", attribute.name, descriptionOf(ids, attribute.nodes));
            if (!attribute.values.empty()) {
                out += ",\n          \"values\": [";
                for (size_t v = 0; v < attribute.values.size(); ++v) {
                    const pugi::xml_node node = attribute.valueNodes[v];
                    QByteArray description = plainDescription(ids, node);
                    // As on the value's page, after its description.
                    if (std::strcmp(node.attribute("default").value(), "true") == 0)
                        description += (description.isEmpty() ? "" : "\n\n") + QByteArray(defaultText);
                    out += v == 0 ? "\n            {\n" : ",\n            {\n";
                    appendNamed(out, "              ", attribute.values[v], description);
                    out += "\n            }";
                }
                out += "\n          ]";
            }
            out += "\n        }";
        }
        out += firstAttribute ? "]\n    }" : "\n      ]\n    }";
    }
    out += firstTag ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

} // namespace modMain
