/*
 * Fills a page template for one node of the syntax file and writes the result into the help
 * folder. writeHelpPage forms the file name, has renderHelpPage build the text and notes the
 * outcome in the report. renderHelpPage works on its own copy of the template and replaces the
 * placeholders one after another, with the node's tag name deciding title, list and heading. File
 * names and the links between pages both come from pageName, so a change there moves both
 * together.
 */
#include "helppage.h"

#include "modmisc.h"
#include "pagesections.h"

#include <QFile>

namespace modMain {

namespace {

const QByteArray defaultParagraph = QByteArrayLiteral("<p class=\"defaultAttributeValue\">This is the default ")
                                    + "value for this attribute. (If you take away attribute and "
                                    + "value, it will have the same effect.)</p>";

// A kind other than these four gives an empty title, which simply removes the placeholder.
QByteArray titleOf(const QByteArray &kind, const QByteArray &topic, const QByteArray &element,
                   const QByteArray &attribute)
{
    if (kind == "topic")
        return "Topic \"" + topic + "\"";
    if (kind == "element")
        return "Element \"" + element + "\"";
    if (kind == "attribute")
        return "Attribute \"" + attribute + "\" of element \"" + element + "\"";
    if (kind == "value")
        return "Value \"" + attribute + "\" of element \"" + element + "\"";
    return QByteArray();
}

QByteArray subnodesOf(const QByteArray &kind, const QByteArray &topic, const QByteArray &element,
                      const QByteArray &attribute, pugi::xml_node node)
{
    if (kind == "topic")
        return overviewList(topic, element, attribute, node, "element", "Elements");
    if (kind == "element")
        return overviewList(topic, element, attribute, node, "attribute", "Attributes");
    if (kind == "attribute")
        return overviewList(topic, element, attribute, node, "value", "Values");
    return QByteArray();
}

// Goes by the parent node: a fixed word under a topic, nothing under the syntax node, and
// otherwise the parent's name, so that an attribute's page names its element.
QByteArray usedInOf(pugi::xml_node node)
{
    const pugi::xml_node parent = node.parent();
    const QByteArray parentKind = modXml::tagName(parent);
    if (parentKind == "topic")
        return QByteArrayLiteral("station");
    if (parentKind == "syntax")
        return QByteArray();
    return modXml::attributeOrEmpty(parent, "name");
}

} // namespace

// Empty parts keep their underscores: topic "Text" alone gives "Text___.htm", and with element "b"
// it gives "Text_b__.htm". The navigation link in renderHelpPage spells out the first form itself
// and must change along with this.
QByteArray pageName(const QByteArray &topic, const QByteArray &element, const QByteArray &attribute,
                    const QByteArray &value)
{
    return topic + '_' + element + '_' + attribute + '_' + value + ".htm";
}

// Accepts a single path component only. Both kinds of slash are refused on every platform, while
// dots inside a longer name are allowed.
bool safePageName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\');
}

// The sample holds its tags as escaped text, so the searches are for "&lt;" and "&gt;". For
// element "b", "&lt;b" becomes "&lt;<strong>b</strong>". Without an element, as on a topic's page,
// no tag is made bold.
QByteArray renderSample(QByteArray sample, const QByteArray &element)
{
    modMisc::replaceAll(sample, "<tab/>", "&nbsp;&nbsp;&nbsp;");
    if (!element.isEmpty()) {
        modMisc::replaceAll(sample, QByteArray("&lt;" + element), QByteArray("&lt;<strong>" + element + "</strong>"));
        modMisc::replaceAll(sample, QByteArray("&lt;/" + element), QByteArray("&lt;/<strong>" + element + "</strong>"));
    }
    modMisc::replaceAll(sample, "&lt;text", "<span class=\"syntaxText\">&lt;text");
    modMisc::replaceAll(sample, "/text&gt;", "/text&gt;</span>");
    modMisc::replaceAll(sample, "&lt;choice", "<span class=\"syntaxChoice\">&lt;choice");
    modMisc::replaceAll(sample, "/choice&gt;", "/choice&gt;</span>");
    // The spans put in above contain no square brackets, so these two steps touch only brackets of
    // the sample itself.
    modMisc::replaceAll(sample, "[", "<span class=\"syntaxInline\">[");
    modMisc::replaceAll(sample, "]", "]</span>");
    return sample;
}

// Links the children of one kind. Where a child's name goes in the file name depends on the level:
// with only a topic it is the element, with topic and element the attribute, and otherwise the
// value.
QByteArray overviewList(const QByteArray &topic, const QByteArray &element, const QByteArray &attribute,
                        pugi::xml_node node, const char *kind, const QByteArray &heading)
{
    QByteArray list;
    for (pugi::xml_node child : modXml::children(node, kind)) {
        const QByteArray name = modXml::attributeOrEmpty(child, "name");
        QByteArray target;
        if (element.isEmpty() && !topic.isEmpty())
            target = pageName(topic, name, attribute, {});
        else if (!element.isEmpty() && !topic.isEmpty() && attribute.isEmpty())
            target = pageName(topic, element, name, {});
        else
            target = pageName(topic, element, attribute, name);
        list += "<a href=\"" + target + "\"><img src=\"icon/" + kind + ".gif\" alt=\"\" /> " + name + "</a> | ";
    }
    // Without children there is no heading either, and the placeholder disappears.
    if (list.isEmpty())
        return list;
    // Takes off the " | " that follows the last link.
    list.chop(3);
    return "<p class=\"overviewList\"><strong>" + heading + ":</strong> " + list + "</p>";
}

QByteArray renderHelpPage(const modXml::IdIndex &ids, const QByteArray &topic, const QByteArray &element,
                          const QByteArray &attribute, pugi::xml_node node, QByteArray page, bool isDefault)
{
    QByteArray ownName = modXml::attributeOrEmpty(node, "name");
    // Description and sample come from the node this one links to, while name, keywords and kind
    // stay its own.
    const pugi::xml_node source = modXml::linkSource(ids, node);
    const QByteArray keywords = modXml::textContent(modXml::firstChild(node, "keywords"));
    QByteArray description = modXml::innerXml(modXml::firstChild(source, "description"));
    if (isDefault)
        description += defaultParagraph;
    // The unrendered sample is kept as well, because the section test below asks whether it has
    // text.
    const QByteArray sampleMarkup = modXml::innerXml(modXml::firstChild(source, "sample"));
    const QByteArray sample = renderSample(sampleMarkup, element);

    const QByteArray kind = modXml::tagName(node);
    // Only a template that asks for them changes: the pages of others stay as they were.
    const bool withContains = page.contains("[contains]");
    // Sections are looked for and filled while the page is still the bare template, so inserted
    // descriptions cannot be taken for section marks. The contains list is built only if a section
    // or a placeholder needs it.
    const bool withSections = hasSections(page);
    const QByteArray contains = withContains || withSections ? containsList(topic, node) : QByteArray();
    if (withSections)
        fillSections(page, {hasText(description), hasText(sampleMarkup), hasText(keywords), !contains.isEmpty()});
    // A topic's page has no name of its own to show here.
    if (element.isEmpty())
        ownName.clear();
    QByteArray xmlReference;
    if (kind == "topic") {
        // The heading takes the block's start marker; the block itself becomes a comment.
        const QByteArray heading = "<h2><img src=\"icon/" + topic + ".gif\" alt=\"\" /> " + topic + "</h2>";
        modMisc::replaceAll(page, "<!-- moreInfoTable -->", QByteArray(heading + "\r\n<!-- "));
        modMisc::replaceAll(page, "<!-- /moreInfoTable -->", " -->");
    } else {
        xmlReference = "<img src=\"icon/" + kind + ".gif\" alt=\"\" /> <a href=\"xml_" + kind + ".htm\">" + kind
                       + "</a>";
    }
    const QByteArray subnodes = subnodesOf(kind, topic, element, attribute, node);
    const QByteArray title = titleOf(kind, topic, element, attribute);
    // Left without its closing bracket so that the same start serves both to find the link and to
    // write it again with the class added. For topic "Text" it ends in "Text___.htm" and a quote.
    const QByteArray navigation = "<div><a href=\"" + topic + "___.htm\"";

    // Each step works on the result of the one before, inserted text included.
    modMisc::replaceAll(page, "[title]", title);
    modMisc::replaceAll(page, "[nameOf]", ownName);
    modMisc::replaceAll(page, "[usedIn]", usedInOf(node));
    modMisc::replaceAll(page, "[xmlReference]", xmlReference);
    modMisc::replaceAll(page, "[topicTitleOf]", topic);
    // Lowered as Unicode text, so letters outside ASCII change too.
    modMisc::replaceAll(page, "[topicNameOf]", QString::fromUtf8(topic).toLower().toUtf8());
    modMisc::replaceAll(page, "[description]", description);
    modMisc::replaceAll(page, "[sample]", sample);
    modMisc::replaceAll(page, "[subnodes]", subnodes);
    if (withContains)
        modMisc::replaceAll(page, "[contains]", contains);
    modMisc::replaceAll(page, "[keywords]", keywords);
    // Marks the current topic's link. It matches only where the link directly follows "<div>" and
    // has no further attributes.
    modMisc::replaceAll(page, QByteArray(navigation + ">"), QByteArray(navigation + " class=\"current\">"));
    // Comes after the insertions, so breaks and rules within descriptions and samples are
    // rewritten as well.
    modMisc::replaceAll(page, "<br/>", "<br />");
    modMisc::replaceAll(page, "<hr/>", "<hr />");
    return page;
}

// A refused name is noted as a failed write, and its page is not even rendered.
QByteArray writeHelpPage(const modXml::IdIndex &ids, const QString &baseFolder, toolkit::WriteFolder &helpFolder,
                         const QByteArray &topic,
                         const QByteArray &element, const QByteArray &attribute, const QByteArray &value,
                         pugi::xml_node node, const QByteArray &pageTemplate, bool isDefault,
                         RunReport &report)
{
    const QByteArray name = pageName(topic, element, attribute, value);
    // The full path serves the report only; the file is written by its bare name, relative to
    // helpFolder.
    const QString path = baseFolder + QStringLiteral("/help/") + QFile::decodeName(name);
    // A name that reaches outside the help folder is refused, not written.
    report.noteWritten(safePageName(name)
                           ? modMisc::writeWholeFile(helpFolder, name, renderHelpPage(ids, topic, element, attribute, node,
                                                                                     pageTemplate, isDefault))
                           : toolkit::WriteOutcome::Failed,
                       path);
    // Returned whether or not the write succeeded; the outcome is found only in the report.
    return name;
}

} // namespace modMain
