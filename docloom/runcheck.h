#pragma once

#include "modxml.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace modMain {

// The mistakes a run can point at: nodes of the syntax file that the walk passes over or
// cannot use, pages written twice, links to no id, and links of the written pages that name
// no file or anchor of the help folder. Each finding is "FILE:LINE: text".
class RunCheck
{
public:
    RunCheck(const pugi::xml_document &document, const modXml::IdIndex &ids, const QByteArray &parsedText,
             const QString &syntaxPath);

    // Called for every page the run writes, in order; node is none for the index.
    void pageWritten(const QByteArray &name, pugi::xml_node node);
    // Says where topics nested in topics make the run write more than 100 pages a node.
    void checkNesting(const std::vector<modXml::TopicElements> &topics, qint64 pages, qint64 nodes);
    // The findings of the syntax file by line, then those of the pages in the order written.
    QStringList findings(const QString &helpFolder);

private:
    struct Finding
    {
        int line;
        QString text;
    };
    void checkStructure(const pugi::xml_document &document);
    void note(pugi::xml_node node, const QString &text);

    const modXml::IdIndex &ids;
    const modXml::LineTable lines;
    const QString syntaxPath;
    std::vector<Finding> syntaxFindings;
    QHash<QByteArray, pugi::xml_node> firstWriter;   // page name: the node that wrote it first
    QList<QByteArray> pages;                          // distinct pages, in the order first written
    qsizetype pagesTracked = -1;                      // at most so many, so memory follows the file
    bool pagesLeftOut = false;
};

} // namespace modMain
