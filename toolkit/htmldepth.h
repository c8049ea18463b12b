#pragma once

#include <QByteArray>
#include <QByteArrayView>

// HTML parsers spend time on every tag in proportion to how deeply it is nested, so a page of
// thousands of nested elements takes a time that grows with the square of its size. Browsers
// stop nesting at a few hundred levels; this does the same to a page before it is parsed.
namespace toolkit {

// The deepest nesting kept, in elements.
constexpr int htmlDepthLimit = 512;

// The page with every start tag that would open an element deeper than maxDepth, and the end
// tag that closes it, turned into a comment of the same bytes' length ("<div>" reads "<?iv>"),
// so the content of those elements becomes content of the element at depth maxDepth. Every
// byte offset and line stays where it was; only the bytes of the tags turned are changed. The
// nesting is followed as HTML's parser follows it, closely enough that a page nested less
// deeply comes back as it is, shared rather than copied. Elements whose content is text
// (script, style, textarea, title) and void elements are never turned, and one map or link (a)
// at a time stays whole past the limit, so that a map keeps its areas and a link its target
// at any depth.
QByteArray capHtmlDepth(const QByteArray &page, int maxDepth = htmlDepthLimit);

// Reads the start or end tag whose "<" stands at `at` in text, as HTML's tokenizer reads it:
// its name, then attributes with values in quotes, in apostrophes or bare. For each attribute,
// attribute(nameStart, nameEnd, valueStart, end) is called (valueStart -1 without a value; the
// value runs from valueStart, its quote included, to end). Returns just after the tag's ">",
// or -1 when the text ends first; selfClosing tells whether the tag ends in "/>".
template<typename Attribute>
qsizetype readHtmlTag(QByteArrayView text, qsizetype at, Attribute attribute, bool *selfClosing = nullptr)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    const qsizetype size = text.size();
    const char *data = text.data();
    qsizetype i = at + 1;
    if (i < size && data[i] == '/')
        ++i;
    while (i < size && !isSpace(data[i]) && data[i] != '/' && data[i] != '>')
        ++i;
    if (selfClosing)
        *selfClosing = false;
    for (;;) {
        while (i < size && (isSpace(data[i]) || data[i] == '/')) {
            if (data[i] == '/' && i + 1 < size && data[i + 1] == '>') {
                if (selfClosing)
                    *selfClosing = true;
                return i + 2;
            }
            ++i;
        }
        if (i >= size)
            return -1;
        if (data[i] == '>')
            return i + 1;
        const qsizetype nameStart = i;
        qsizetype j = data[i] == '=' ? i + 1 : i;
        while (j < size && !isSpace(data[j]) && data[j] != '/' && data[j] != '>' && data[j] != '=')
            ++j;
        const qsizetype nameEnd = j;
        i = j;
        while (i < size && isSpace(data[i]))
            ++i;
        qsizetype valueStart = -1;
        if (i < size && data[i] == '=') {
            ++i;
            while (i < size && isSpace(data[i]))
                ++i;
            valueStart = i;
            if (i < size && (data[i] == '"' || data[i] == '\'')) {
                const qsizetype close = text.indexOf(data[i], i + 1);
                if (close < 0)
                    return -1;
                i = close + 1;
            } else {
                while (i < size && !isSpace(data[i]) && data[i] != '>')
                    ++i;
            }
        } else {
            i = nameEnd;
        }
        attribute(nameStart, nameEnd, valueStart, valueStart < 0 ? nameEnd : i);
    }
}

} // namespace toolkit
