/*
 * Collects elements, attributes and values into lookup tables and measures the tags of sample
 * texts against them. addElement fills the tables and has to run for the whole language first,
 * because checkSample reports whatever is absent at the time it runs. checkSample flattens a
 * sample into one string, cuts the tags out of it, decides whether the sample is markup, and then
 * looks up tag names, attributes and values. Offsets into that string travel with the tags, so a
 * finding can be turned back into a line. Lookups are exact; the case-folded table only serves
 * suggestions.
 */
#include "samplecheck.h"

#include <algorithm>
#include <climits>

namespace modMain {

namespace {

bool isNameStart(char c)
{
    // Plain char may be signed, so bytes of 0x80 and up would compare as negative without the
    // cast. Counting them all as name characters keeps UTF-8 names in one piece.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string foldCase(std::string_view name)
{
    std::string lower(name);
    // Folds ASCII letters only, whatever the locale, and leaves the bytes of UTF-8 sequences as
    // they are.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return lower;
}

QString qtext(std::string_view bytes)
{
    // The length is passed because a view into the sample text has no terminating null of its own.
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// What a sample shows, with the line in the syntax file where each of its pieces begins.
struct SampleText
{
    std::string text;
    // Pairs of offset in text and line in the syntax file, ascending by offset because pieces are
    // recorded as the text grows; lineAt searches them by bisection.
    std::vector<std::pair<size_t, int>> pieces;
    std::vector<size_t> lineEnds;

    explicit SampleText(pugi::xml_node sample, const modXml::LineTable &lines)
    {
        // In document order, without recursion: a sample may nest deeply.
        std::vector<pugi::xml_node> stack;
        // Children are pushed last to first, so that the first one is popped first.
        for (pugi::xml_node child = sample.last_child(); child; child = child.previous_sibling())
            stack.push_back(child);
        while (!stack.empty()) {
            const pugi::xml_node node = stack.back();
            stack.pop_back();
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
                // Recorded before the append, while text.size() is still the offset at which this
                // piece will begin.
                pieces.emplace_back(text.size(), lines.lineOf(node));
                text += node.value();
            } else if (node.type() == pugi::node_element) {
                // <tab/> indents; an element around text only dresses it.
                if (!node.first_child())
                    text += ' ';
                for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
                    stack.push_back(child);
            }
        }
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            lineEnds.push_back(at);
    }

    int lineAt(size_t offset, int fallback) const
    {
        const auto after = std::upper_bound(pieces.begin(), pieces.end(), std::make_pair(offset, INT_MAX));
        if (after == pieces.begin() || after[-1].second <= 0)
            return fallback;
        const auto ends = [this](size_t at) { return std::lower_bound(lineEnds.begin(), lineEnds.end(), at); };
        return after[-1].second + int(ends(offset) - ends(after[-1].first));
    }
};

struct TagAttribute
{
    size_t at;
    std::string_view name;
    // Tells a bare attribute from one with an empty value; valueAt and value mean something only
    // when this is true.
    bool valued = false;
    size_t valueAt = 0;
    std::string_view value;
};

// The names and values are views into the sample text, so a Tag must not outlive the SampleText it
// was read from.
struct Tag
{
    size_t at;      // of the name
    std::string_view name;
    bool end = false;
    std::vector<TagAttribute> attributes;
};

// Reads the start or end tag at text[at], which is "<"; on success moves at past it. A word
// in square brackets stands for attributes or a value. What does not close as a tag is text.
bool readTag(std::string_view text, size_t &at, Tag &tag)
{
    const size_t n = text.size();
    size_t i = at + 1;
    tag.end = i < n && text[i] == '/';
    if (tag.end)
        ++i;
    if (i >= n || !isNameStart(text[i]))
        return false;
    tag.at = i;
    while (i < n && isNameChar(text[i]))
        ++i;
    tag.name = text.substr(tag.at, i - tag.at);
    // The caller reuses one Tag for all reads, so attributes of an earlier or failed read have to
    // go.
    tag.attributes.clear();
    for (;;) {
        const size_t before = i;
        while (i < n && isBlank(text[i]))
            ++i;
        if (i >= n)
            return false;
        // An end tag may hold nothing but blanks before its ">", so "/>" closes start tags only.
        if (text[i] == '>' || (!tag.end && text.substr(i, 2) == "/>")) {
            at = i + (text[i] == '>' ? 1 : 2);
            return true;
        }
        if (tag.end)
            return false;
        if (text[i] == '[') {
            const size_t close = text.find(']', i);
            if (close == std::string_view::npos)
                return false;
            i = close + 1;
            continue;
        }
        // An attribute needs a blank before it: if no blank was skipped, i still equals before and
        // the text is no tag, as in a="1"b="2".
        if (i == before || !isNameStart(text[i]))
            return false;
        TagAttribute attribute;
        attribute.at = i;
        while (i < n && isNameChar(text[i]))
            ++i;
        attribute.name = text.substr(attribute.at, i - attribute.at);
        // Looks ahead with j and leaves i at the end of the name. When no "=" follows, the blanks
        // are still there for the next round, which needs them as a separator: in <a b c>, both b
        // and c are read as bare attributes.
        size_t j = i;
        while (j < n && isBlank(text[j]))
            ++j;
        if (j < n && text[j] == '=') {
            ++j;
            while (j < n && isBlank(text[j]))
                ++j;
            if (j >= n)
                return false;
            size_t end;
            if (text[j] == '"' || text[j] == '\'') {
                end = text.find(text[j], j + 1);
                if (end == std::string_view::npos)
                    return false;
                attribute.valueAt = j + 1;
                i = end + 1;
            } else {
                // An unquoted value may contain a slash but stops before "/>": x=a/b> gives a/b,
                // and x=1/> gives 1.
                end = j;
                while (end < n && !isBlank(text[end]) && text[end] != '>' && text[end] != '<' && text[end] != '"'
                       && text[end] != '\'' && text[end] != '=' && text.substr(end, 2) != "/>")
                    ++end;
                if (end == j)
                    return false;
                attribute.valueAt = j;
                i = end;
            }
            attribute.valued = true;
            attribute.value = text.substr(attribute.valueAt, end - attribute.valueAt);
        }
        tag.attributes.push_back(attribute);
    }
}

// Skips a comment, CDATA section, declaration or processing instruction at text[at]; false
// when none stands there.
bool skipOther(std::string_view text, size_t &at)
{
    const std::string_view rest = text.substr(at);
    std::string_view close;
    if (rest.starts_with("<!--"))
        close = "-->";
    else if (rest.starts_with("<![CDATA["))
        close = "]]>";
    else if (rest.starts_with("<!") || rest.starts_with("<?"))
        close = ">";
    else
        return false;
    // The longer openings are tested first, so a comment such as <!-- a > b --> ends at its "-->"
    // and not at the first ">". One that never closes takes the rest of the text, which ends the
    // caller's scan.
    const size_t end = text.find(close, at + 2);
    at = end == std::string_view::npos ? text.size() : end + close.size();
    return true;
}

// Namespace declarations and the xml: attributes belong to XML, not to the language.
bool isXmlAttribute(std::string_view name)
{
    return name == "xmlns" || name.starts_with("xmlns:") || name.starts_with("xml:");
}

} // namespace

bool SampleLanguage::Names::add(std::string_view name)
{
    if (!exact.emplace(name).second)
        return false;
    // try_emplace keeps the first spelling when several names differ only in case.
    folded.try_emplace(foldCase(name), name);
    return true;
}

// Meant for names that the exact lookup has missed; a name that is present could come back as
// itself.
std::string SampleLanguage::Names::otherCase(std::string_view name) const
{
    const auto other = folded.find(foldCase(name));
    return other == folded.end() ? std::string() : other->second;
}

void SampleLanguage::addElement(pugi::xml_node element)
{
    const std::string name = element.attribute("name").value();
    elementNames.add(name);
    // Finds the existing entry when the name was seen before, so attributes of repeated
    // definitions add up.
    Element &definition = elements[name];
    for (pugi::xml_node attribute = element.child("attribute"); attribute;
         attribute = attribute.next_sibling("attribute")) {
        const std::string attributeName = attribute.attribute("name").value();
        definition.attributeNames.add(attributeName);
        Attribute &values = definition.attributes[attributeName];
        pugi::xml_node value = attribute.child("value");
        // Once set, this stays set, and checkSample then accepts any value even if other
        // definitions list some.
        if (!value)
            values.anyValue = true;
        for (; value; value = value.next_sibling("value")) {
            if (values.values.add(value.attribute("name").value()))
                values.listed.emplace_back(value.attribute("name").value());
        }
    }
}

QString SampleLanguage::valueFinding(const std::string &element, const std::string &attribute,
                                     const Attribute &definition, std::string_view value) const
{
    QString finding = QStringLiteral("sample: \"") + qtext(value) + QStringLiteral("\" is not a value of <")
                      + qtext(element) + QLatin1Char(' ') + qtext(attribute) + QLatin1Char('>');
    if (const std::string other = definition.values.otherCase(value); !other.empty())
        return finding + QStringLiteral(" (did you mean \"") + qtext(other) + QStringLiteral("\"?)");
    // Long lists are cut: ten values show as the first eight and "...".
    constexpr size_t shown = 8;
    QStringList listed;
    for (size_t i = 0; i < std::min(shown, definition.listed.size()); ++i)
        listed.append(qtext(definition.listed[i]));
    if (definition.listed.size() > shown)
        listed.append(QStringLiteral("..."));
    return finding + QStringLiteral(" (it lists ") + listed.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void SampleLanguage::checkSample(pugi::xml_node sample, const modXml::LineTable &lines,
                                 std::vector<Finding> &out) const
{
    const SampleText shown(sample, lines);
    const std::string_view text = shown.text;
    // For a blank sample find_first_not_of gives npos, which min turns into the text size, an
    // offset where no tag can start.
    const size_t firstShown = std::min(text.size(), text.find_first_not_of(" \t\r\n"));
    bool markup = false;
    std::vector<Tag> tags;
    Tag read;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        const size_t start = at;
        if (skipOther(text, at)) {
            markup = markup || start == firstShown;
        } else if (readTag(text, at, read)) {
            markup = markup || start == firstShown;
            tags.push_back(read);
        } else {
            // Steps over this "<" alone, so a tag further on is still found: in "<a <b>" the first
            // read fails and <b> is read next.
            ++at;
        }
    }
    // Text that does not begin with a tag counts as markup once one tag, start or end, bears a
    // known name in exact case.
    for (size_t i = 0; i < tags.size() && !markup; ++i)
        markup = elementNames.contains(tags[i].name);
    if (!markup)
        return;

    const int sampleLine = lines.lineOf(sample);
    // Turns an offset in the flattened text into a line, or uses the sample's own line when that
    // offset has none.
    auto note = [&](size_t at, const QString &finding) { out.push_back({shown.lineAt(at, sampleLine), finding}); };
    std::unordered_set<std::string_view> opened;
    for (const Tag &tag : tags) {
        const std::string name(tag.name);
        // True when an earlier tag had exactly this name. An unknown end tag is then skipped,
        // while one with no such tag before it is still reported; repeated unknown start tags are
        // reported each time.
        const bool seen = !opened.insert(tag.name).second;
        const auto element = elements.find(name);
        if (element == elements.end()) {
            if (tag.end && seen)
                continue;   // the start tag has been reported
            QString finding = QStringLiteral("sample: <") + qtext(name)
                              + QStringLiteral("> is not an element of the syntax file");
            if (const std::string other = elementNames.otherCase(name); !other.empty())
                finding += QStringLiteral(" (did you mean <") + qtext(other) + QStringLiteral(">?)");
            note(tag.at, finding);
            continue;
        }
        // End tags pass through with an empty list. A value is checked only for a known attribute
        // whose definitions all list values, so valueFinding has at least one to show.
        for (const TagAttribute &attribute : tag.attributes) {
            if (isXmlAttribute(attribute.name))
                continue;
            const std::string attributeName(attribute.name);
            const auto definition = element->second.attributes.find(attributeName);
            if (definition == element->second.attributes.end()) {
                QString finding = QStringLiteral("sample: <") + qtext(name)
                                  + QStringLiteral("> takes no attribute \"") + qtext(attributeName)
                                  + QLatin1Char('"');
                if (const std::string other = element->second.attributeNames.otherCase(attributeName); !other.empty())
                    finding += QStringLiteral(" (did you mean \"") + qtext(other) + QStringLiteral("\"?)");
                note(attribute.at, finding);
                continue;
            }
            // A value in square brackets stands for any.
            if (attribute.valued && !definition->second.anyValue && attribute.value.find('[') == std::string_view::npos
                && !definition->second.values.contains(attribute.value))
                note(attribute.valueAt, valueFinding(name, attributeName, definition->second, attribute.value));
        }
    }
}

} // namespace modMain
