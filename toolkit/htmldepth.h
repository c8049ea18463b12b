#pragma once

#include <QByteArray>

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
// (script, style, textarea, title) and void elements are never turned.
QByteArray capHtmlDepth(const QByteArray &page, int maxDepth = htmlDepthLimit);

} // namespace toolkit
