#pragma once

#include "modxml.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace modMain {

class Workers;

// The mistakes a run can point at: nodes of the syntax file that the walk passes over or
// cannot use, samples that the language they show lacks, pages written twice, links to no id,
// and links of the written pages that name no file or anchor of the help folder. Each finding
// is "FILE:LINE: text"; a link that the page template writes is reported once, at the
// template's line, with the pages it shows in.
class RunCheck
{
public:
    RunCheck(const pugi::xml_document &document, const modXml::IdIndex &ids, const QByteArray &parsedText,
             const QString &syntaxPath, const QByteArray &pageTemplate);

    // Called for every page the run writes, in order, with the name of the topic it was
    // written for; node is none for the index.
    void pageWritten(const QByteArray &name, pugi::xml_node node, const QByteArray &topic = QByteArray());
    // The index template and the search template (none without a search), so that what their
    // pages get wrong is told at their lines too.
    void otherTemplates(const modXml::DocumentIndex &document, const QByteArray &indexTemplate,
                        const QByteArray *searchTemplate);
    // Says where topics nested in topics make the run write more than 100 pages a node.
    void checkNesting(const std::vector<modXml::TopicElements> &topics, qint64 pages, qint64 nodes);
    // The findings of the syntax file by line, those of the template by line, then those of
    // the pages in the order written. The pages are read back on the workers' threads.
    QStringList findings(const QString &helpFolder, Workers &workers);

private:
    struct Finding
    {
        int line;
        QString text;
    };
    struct Page
    {
        QByteArray name;
        pugi::xml_node first;   // the node that wrote it first
        pugi::xml_node last;    // and the one whose page stands in the file
        QByteArray topic;
    };
    void checkStructure(const pugi::xml_document &document);
    void note(pugi::xml_node node, const QString &text);
    QByteArray renderMarked(const Page &page) const;
    // Which template a page comes from: 0 the page template, 1 the index's, 2 the search's.
    static int templateOf(const Page &page);

    const modXml::IdIndex &ids;
    const modXml::LineTable lines;
    const QString syntaxPath;
    const QString templatePath;
    const std::optional<QByteArray> markedTemplate;     // none: the template's parts cannot be told apart
    std::optional<QByteArray> markedIndex;              // the index rendered from its marked template
    std::optional<QByteArray> markedSearch;
    std::vector<Finding> syntaxFindings;
    QHash<QByteArray, size_t> pageIndex;
    std::vector<Page> pages;                            // distinct pages, in the order first written
    qsizetype pagesTracked = -1;                        // at most so many, so memory follows the file
    bool pagesLeftOut = false;
};

} // namespace modMain
