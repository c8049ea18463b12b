/*
 * Walks once through an XML text and answers whether it is well-formed, without building anything.
 * One cursor, at, is shared by the methods: a rule starts where the last one stopped and moves
 * past what it accepts. A grammar rule that fails makes the whole answer false, so the cursor is
 * mostly left where the rule gave up; the optional parts of the declaration are the exception.
 * Control goes from the declaration to the root element and on to whatever may trail it. As false
 * only means "not sure", a rule may be stricter than XML but must not be laxer.
 */
#include "plainxml.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace modXml {

namespace {

// A scanner for the plain kind of XML that syntax files are written in. It gives up (false)
// on anything it does not know for sure to be well-formed, and the full check takes over.
class PlainScanner
{
public:
    explicit PlainScanner(std::string_view text) : text(text) {}

    // Works once per scanner, as the cursor is not reset. After the root only misc() may follow,
    // so a second root element or stray text leaves at short of the end and gives false.
    bool document()
    {
        // A byte order mark would otherwise stand as text before the root and fail the scan.
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            at = 3;
        // The blank after "<?xml" tells a declaration from an instruction such as
        // "<?xml-stylesheet". A bare "<?xml?>" falls through to misc(), which refuses its target
        // name.
        if (text.substr(at, 5) == "<?xml" && at + 5 < text.size() && isSpace(text[at + 5]) && !declaration())
            return false;
        if (!misc())
            return false;
        if (!starts("<") || !element())
            return false;
        return misc() && at == text.size();
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    // Bytes that stand for themselves in text: ASCII, no control character, no markup.
    static constexpr std::array<bool, 256> plainText = [] {
        std::array<bool, 256> table{};
        // Bytes from 0x80 up stay false and go through character() for the UTF-8 check. "]" is
        // left out so that the fast run in element() stops there and "]]>" can be noticed.
        for (int c = 0x20; c < 0x80; ++c)
            table[size_t(c)] = c != '<' && c != '&' && c != ']';
        table['\t'] = table['\n'] = table['\r'] = true;
        return table;
    }();
    // XML also allows colons and non-ASCII letters in names; a text with a name such as "a:b"
    // therefore gets false here.
    static bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }
    static bool isXmlChar(uint32_t c)
    {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
               || (c >= 0x10000 && c <= 0x10FFFF);
    }

    // Needs at <= text.size(), since substr throws beyond that; the methods move at only over
    // bytes they have already seen. Close to the end substr gives a shorter piece, which does not
    // match.
    bool starts(std::string_view what) const { return text.substr(at, what.size()) == what; }
    bool skipSpace()
    {
        const size_t from = at;
        while (at < text.size() && isSpace(text[at]))
            ++at;
        return at > from;
    }
    // Moves the cursor only on a match, so alternatives can be tried one after another from the
    // same spot.
    bool expect(std::string_view what)
    {
        if (!starts(what))
            return false;
        at += what.size();
        return true;
    }

    // One character of text, checked to be allowed in XML (UTF-8, no control characters).
    bool character()
    {
        const auto byte = uchar(text[at]);
        if (byte < 0x80) {
            ++at;
            return byte >= 0x20 || isSpace(char(byte));
        }
        int length = 0;
        uint32_t code = 0;
        // 0xC0 and 0xC1 could only begin overlong forms, bytes above 0xF4 lead past 0x10FFFF, and
        // 0x80 to 0xBF cannot begin a character; they all end in false.
        if (byte >= 0xC2 && byte <= 0xDF)
            length = 2, code = byte & 0x1F;
        else if (byte >= 0xE0 && byte <= 0xEF)
            length = 3, code = byte & 0x0F;
        else if (byte >= 0xF0 && byte <= 0xF4)
            length = 4, code = byte & 0x07;
        else
            return false;
        if (at + size_t(length) > text.size())
            return false;
        for (int i = 1; i < length; ++i) {
            const auto next = uchar(text[at + size_t(i)]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: C3 A9 gives 0x03 first, then (0x03 << 6) | 0x29 =
            // 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code that needs each length, indexed by length. E0 80 80 decodes to 0,
        // below 0x800, and is refused as overlong; ED A0 80 gives the surrogate 0xD800, which
        // isXmlChar() refuses.
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        at += size_t(length);
        return code >= least[length] && isXmlChar(code);
    }

    bool name(std::string_view *out = nullptr)
    {
        const size_t from = at;
        if (at >= text.size() || !isNameStart(text[at]))
            return false;
        while (at < text.size() && isNameChar(text[at]))
            ++at;
        if (out)
            *out = text.substr(from, at - from);
        return true;
    }

    // "&" has been seen: one of the five entities every XML file knows, or a character reference.
    bool reference()
    {
        ++at;
        // The ";" belongs to each entry, so "&ltx;" does not pass as "lt".
        for (std::string_view entity : {"amp;", "lt;", "gt;", "quot;", "apos;"}) {
            if (expect(entity))
                return true;
        }
        if (!expect("#"))
            return false;
        const bool hex = expect("x");
        uint32_t code = 0;
        int digits = 0;
        for (; at < text.size() && text[at] != ';'; ++at, ++digits) {
            const char c = text[at];
            int value = -1;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                value = c - 'A' + 10;
            // At most seven digits keep code within 32 bits, as 0xFFFFFFF and 9999999 both fit. A
            // longer reference gives false even when the extra digits are leading zeros.
            if (value < 0 || digits >= 7)
                return false;
            code = code * (hex ? 16 : 10) + uint32_t(value);
        }
        // "&#x41;" gives 4 * 16 + 1 = 65 and passes; "&#0;" fails the range check and "&#;" the
        // digit count.
        return digits > 0 && expect(";") && isXmlChar(code);
    }

    // Text up to the end marker, which is consumed; every character checked.
    bool until(std::string_view end)
    {
        while (at < text.size()) {
            if (starts(end)) {
                at += end.size();
                return true;
            }
            if (!character())
                return false;
        }
        return false;
    }

    bool comment()
    {
        at += 4;
        while (at < text.size()) {
            // Inside a comment "--" may appear only as part of its end, so the first one decides.
            // A comment closed by "--->" is refused too.
            if (starts("--"))
                return expect("-->");
            if (!character())
                return false;
        }
        return false;
    }

    bool processingInstruction()
    {
        at += 2;
        std::string_view target;
        // The target "xml" is reserved in any letter case; setting bit 0x20 turns a capital into
        // its small letter.
        if (!name(&target) || (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm'
                               && (target[2] | 0x20) == 'l'))
            return false;
        if (expect("?>"))
            return true;
        return skipSpace() && until("?>");
    }

    // "=" between optional blanks, then the quote that opens the value.
    bool valueStart(char &quote)
    {
        skipSpace();
        if (!expect("="))
            return false;
        skipSpace();
        if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
            return false;
        quote = text[at++];
        return true;
    }

    bool declaration()
    {
        // Leaves the cursor on the blank after "<?xml", because each pseudo-attribute starts by
        // asking for one.
        at += 5;
        // An absent key puts the cursor back and gives false. Once the key has matched, a failure
        // leaves the cursor further on, so the callers for optional keys reset it themselves.
        auto pseudoAttribute = [this](std::string_view key, auto accept) {
            const size_t from = at;
            if (!skipSpace() || !expect(key)) {
                at = from;
                return false;
            }
            char quote = 0;
            if (!valueStart(quote))
                return false;
            const size_t end = text.find(quote, at);
            if (end == std::string_view::npos)
                return false;
            const std::string_view value = text.substr(at, end - at);
            at = end + 1;
            return accept(value);
        };
        auto caseless = [](std::string_view a, std::string_view b) {
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                       return (x | 0x20) == (y | 0x20);
                   });
        };
        // Turns false only when a value was read and refused, which tells that case from an absent
        // key. An encoding without "=" keeps it true, but the cursor goes back before the key and
        // the closing "?>" then fails to match.
        bool ok = true;
        if (!pseudoAttribute("version", [](std::string_view v) { return v == "1.0"; }))
            return false;
        const size_t beforeEncoding = at;
        if (!pseudoAttribute("encoding", [&](std::string_view v) { return ok = caseless(v, "utf-8"); })) {
            if (!ok)
                return false;
            at = beforeEncoding;
        }
        const size_t beforeStandalone = at;
        if (!pseudoAttribute("standalone", [&](std::string_view v) { return ok = v == "yes" || v == "no"; })) {
            if (!ok)
                return false;
            at = beforeStandalone;
        }
        skipSpace();
        return expect("?>");
    }

    // White space, comments and processing instructions around the root element.
    bool misc()
    {
        for (;;) {
            skipSpace();
            if (starts("<!--")) {
                if (!comment())
                    return false;
            } else if (starts("<?")) {
                if (!processingInstruction())
                    return false;
            } else {
                // Reached at the first thing that is none of the three. "<!" here would open a
                // document type, which this scanner does not follow.
                return !starts("<!");
            }
        }
    }

    bool startTag(std::vector<std::string_view> &open)
    {
        ++at;
        std::string_view tag;
        if (!name(&tag))
            return false;
        // The member lends its storage, so clearing it for the next tag keeps the memory already
        // allocated.
        std::vector<std::string_view> &seen = attributes;
        seen.clear();
        for (;;) {
            const bool space = skipSpace();
            // An empty element never enters open; a root such as "<a/>" thus leaves the vector
            // empty and element() is done at once.
            if (expect("/>"))
                return true;
            if (expect(">")) {
                open.push_back(tag);
                return true;
            }
            std::string_view attribute;
            // Attributes must be parted by blanks, and the same name twice in one tag is not
            // well-formed.
            if (!space || !name(&attribute) || std::find(seen.begin(), seen.end(), attribute) != seen.end())
                return false;
            seen.push_back(attribute);
            char quote = 0;
            if (!valueStart(quote))
                return false;
            while (at < text.size() && text[at] != quote) {
                // A raw "<" is not allowed in a value, and "&" must begin a reference. If the text
                // ends before the quote, the loop stops and the expect() below fails.
                if (text[at] == '<' || (text[at] == '&' ? !reference() : !character()))
                    return false;
            }
            if (!expect(std::string_view(&quote, 1)))
                return false;
        }
    }

    // The root element with everything inside it.
    bool element()
    {
        // The names still open, innermost last, as views into text. Depth uses this vector rather
        // than the call stack, so deep nesting does not exhaust it.
        std::vector<std::string_view> open;
        if (!startTag(open))
            return false;
        while (!open.empty()) {
            if (at >= text.size())
                return false;
            const char c = text[at];
            if (c == '<') {
                if (starts("</")) {
                    at += 2;
                    std::string_view tag;
                    if (!name(&tag) || tag != open.back())
                        return false;
                    skipSpace();
                    if (!expect(">"))
                        return false;
                    open.pop_back();
                } else if (starts("<!--")) {
                    if (!comment())
                        return false;
                } else if (starts("<![CDATA[")) {
                    // Within CDATA "<" and "&" are ordinary characters, so only the character
                    // check applies up to the first "]]>".
                    at += 9;
                    if (!until("]]>"))
                        return false;
                } else if (starts("<?")) {
                    if (!processingInstruction())
                        return false;
                } else if (starts("<!") || !startTag(open)) {
                    return false;
                }
            } else if (c == '&') {
                if (!reference())
                    return false;
            } else if (c == ']' && starts("]]>")) {
                // XML forbids a bare "]]>" in text; a "]" on its own goes on to character().
                return false;
            } else if (plainText[uchar(c)]) {
                // The common case: a run of ASCII text, taken in one go.
                do
                    ++at;
                while (at < text.size() && plainText[uchar(text[at])]);
            } else if (!character()) {
                return false;
            }
        }
        return true;
    }

    std::string_view text;
    size_t at = 0;
    std::vector<std::string_view> attributes;
};

} // namespace

bool plainWellFormed(std::string_view text)
{
    return PlainScanner(text).document();
}

} // namespace modXml
