/*
 * Writes the language as JSON text by hand: a head, one entry for each element and a tail.
 * editorData has appendInParts call appendTag for the elements, and appendTag walks down through
 * attributes and values. Names and descriptions pass through appendJsonString, which alone does
 * the escaping. Commas are written before an entry, so each level has to know which entry is its
 * first.
 */
#include "language.h"
#include "workers.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace modMain {

namespace {

// Whether a byte must be written as an escape in a JSON string.
constexpr std::array<bool, 256> escapedBytes = [] {
    // Bytes from 0x80 up stay false, so UTF-8 sequences are copied unchanged.
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[size_t(c)] = true;
    table['"'] = table['\\'] = true;
    return table;
}();

void appendJsonString(std::string &out, std::string_view text)
{
    // Copies whole stretches instead of single bytes: run marks the start of what is not yet
    // copied and moves past each escaped byte.
    out += '"';
    const char *run = text.data();
    const char *const end = run + text.size();
    for (const char *c = run; c != end; ++c) {
        // A plain char may be negative and would then index outside the table.
        const uchar u = uchar(*c);
        if (!escapedBytes[u])
            continue;
        out.append(run, size_t(c - run));
        run = c + 1;
        switch (u) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
            break;
        }
        }
    }
    // The rest after the last escape, or the whole text if there was none.
    out.append(run, size_t(end - run));
    out += '"';
}

// The first description among the nodes, as plain text, into text.
void descriptionOf(const modXml::IdIndex &ids, const std::vector<pugi::xml_node> &nodes, std::string &text)
{
    // The caller reuses one string for many entries; with an empty node list the previous
    // description would otherwise remain.
    text.clear();
    for (const pugi::xml_node node : nodes) {
        plainDescriptionInto(ids, node, text);
        if (!text.empty())
            return;
    }
}

// "name" and, when there is one, "description" of an entry, at the indent given.
void appendNamed(std::string &out, const char *indent, std::string_view name, std::string_view description)
{
    // Ends without a comma or newline, so the caller can close the entry or add another member.
    out += indent;
    out += "\"name\": ";
    appendJsonString(out, name);
    if (!description.empty()) {
        out += ",\n";
        out += indent;
        out += "\"description\": ";
        appendJsonString(out, description);
    }
}

const char defaultText[] = "This is the default value for this attribute. (If you take away attribute and value, "
                           "it will have the same effect.)";

// The view does not own the bytes and is valid only while the array lives unchanged.
std::string_view textOf(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

// The tag's entry, with a comma before it but for the first.
void appendTag(std::string &out, const ElementDefinition &element, const modXml::IdIndex &ids, bool first)
{
    std::string description;
    out += first ? "\n    {\n" : ",\n    {\n";
    descriptionOf(ids, element.nodes, description);
    appendNamed(out, "      ", textOf(element.name), description);
    out += ",\n      \"attributes\": [";
    bool firstAttribute = true;
    for (const AttributeDefinition &attribute : element.attributes) {
        out += firstAttribute ? "\n        {\n" : ",\n        {\n";
        firstAttribute = false;
        descriptionOf(ids, attribute.nodes, description);
        appendNamed(out, "          ", textOf(attribute.name), description);
        if (!attribute.values.empty()) {
            out += ",\n          \"values\": [";
            for (size_t v = 0; v < attribute.values.size(); ++v) {
                // valueNodes runs parallel to values: the same index must mean the same value in
                // both.
                const pugi::xml_node node = attribute.valueNodes[v];
                plainDescriptionInto(ids, node, description);
                // As on the value's page, after its description.
                if (std::strcmp(node.attribute("default").value(), "true") == 0)
                    description += (description.empty() ? "" : "\n\n") + std::string(defaultText);
                out += v == 0 ? "\n            {\n" : ",\n            {\n";
                appendNamed(out, "              ", attribute.values[v], description);
                out += "\n            }";
            }
            out += "\n          ]";
        }
        out += "\n        }";
    }
    // An element without attributes closes its list on the same line, as "[]".
    out += firstAttribute ? "]\n    }" : "\n      ]\n    }";
}

} // namespace

QByteArray editorData(const Language &language, const modXml::IdIndex &ids, Workers &workers)
{
    QByteArray out = "{\n  \"version\": 1.1,\n  \"tags\": [";
    // The comma depends on the element's place in the language, not on whether text is empty, so
    // an entry reads the same whichever string it is added to.
    appendInParts(out, workers, language.elements.size(), [&](std::string &text, size_t item) {
        appendTag(text, language.elements[item], ids, item == 0);
    });
    out += language.elements.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

} // namespace modMain
