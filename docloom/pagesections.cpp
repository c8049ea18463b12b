/*
 * Fits a template to one page by dropping the optional parts that page has nothing for.
 * fillSections makes one pass per section name over the same buffer, each on what the pass before
 * left, so a section may lie inside one of another name. A pass copies the stretches to keep into
 * a new buffer and swaps it in at the end.
 */
#include "pagesections.h"

#include "language.h"
#include "helppage.h"

#include <algorithm>
#include <cstring>

namespace modMain {

namespace {

// The length of the marker at, with its line end when it stands on a line of its own: the
// line goes with it.
qsizetype markerLength(const QByteArray &page, qsizetype at, qsizetype length)
{
    // With other text before it on the line, the marker goes alone; taking the line end too would
    // join that text to the next line.
    if (at > 0 && page[at - 1] != '\n')
        return length;
    if (page.mid(at + length, 2) == "\r\n")
        return length + 2;
    if (page.mid(at + length, 1) == "\n")
        return length + 1;
    return length;
}

void fillSection(QByteArray &page, const QByteArray &name, bool keep)
{
    const QByteArray start = "<!-- if" + name + " -->";
    const QByteArray end = "<!-- /if" + name + " -->";
    QByteArray out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = page.indexOf(start, from);
        // Searching for the end only past the start leaves a stray end marker further up as plain
        // text.
        const qsizetype close = at < 0 ? -1 : page.indexOf(end, at + start.size());
        if (close < 0) {
            if (from == 0)
                return;     // nothing to change: the page stays as it is
            out += QByteArrayView(page).sliced(from);
            page = std::move(out);
            return;
        }
        out += QByteArrayView(page).sliced(from, at - from);
        const qsizetype inner = at + markerLength(page, at, start.size());
        if (keep)
            out += QByteArrayView(page).sliced(inner, std::max<qsizetype>(0, close - inner));
        from = close + markerLength(page, close, end.size());
    }
}

} // namespace

bool hasSections(const QByteArray &pageTemplate)
{
    return pageTemplate.contains("<!-- if");
}

void fillSections(QByteArray &page, const PageFilling &filling)
{
    fillSection(page, "Description", filling.description);
    fillSection(page, "Sample", filling.sample);
    fillSection(page, "Keywords", filling.keywords);
    fillSection(page, "Contains", filling.contains);
}

QByteArray containsList(const QByteArray &topic, pugi::xml_node node)
{
    // A null node fails the type test, so it too yields an empty list.
    if (node.type() != pugi::node_element || std::strcmp(node.name(), "element") != 0)
        return QByteArray();
    QByteArray list;
    for (const pugi::xml_node nested : nestedElements(node)) {
        const QByteArray name(nested.attribute("name").value());
        if (!list.isEmpty())
            list += " | ";
        list += "<a href=\"" + pageName(topic, name, {}, {}) + "\">" + name + "</a>";
    }
    return list;
}

bool hasText(const QByteArray &text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; });
}

} // namespace modMain
