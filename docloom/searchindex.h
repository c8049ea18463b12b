#pragma once

#include "modmain.h"
#include "modxml.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// The search of the help: search.htm, filled from the search template, and searchindex.js, a
// script that holds what the search page looks through for every page. A script rather than
// data fetched at run time, so that the search works from file:// too.
namespace modMain {

class Workers;

// One page as the search sees it.
struct SearchEntry
{
    QByteArray page;                // the page's file name
    QByteArray kind;                // "topic", "element", "attribute" or "value"
    QByteArray name;
    QList<QByteArray> above;        // names of the nodes above it, outermost first
    QByteArray keywords;            // its own keywords, white space collapsed
    QByteArray sentence;            // the first sentence of its description, trimmed

    bool operator==(const SearchEntry &other) const = default;
};

// The pages of a run, in the order they are written. A node has one entry: the page of the
// topic nearest to it (topics nested in topics write further copies of it). Of two nodes
// that write one page name, the later one's entry stands where the first was. Pages whose
// names the run refuses are left out.
class SearchIndex
{
public:
    // The texts of the entries are taken from the nodes on the workers' threads.
    SearchIndex(const modXml::DocumentIndex &document, Workers &workers);

    // The entries, their page names made from the names as the search page makes them.
    std::vector<SearchEntry> entries() const;
    // searchindex.js without its last line end.
    QByteArray script() const;

private:
    struct Row
    {
        int kind;       // 0 topic, 1 element, 2 attribute, 3 value
        int name;       // string
        int path;       // the names above it; 0 for none
        int keywords;   // string
        QByteArray sentence;
    };
    int string(const QByteArray &text);
    int path(int parent, int name);
    int pathAbove(pugi::xml_node node);
    // What an entry shows of its node: its keywords, white space collapsed, and its first
    // sentence.
    struct Texts
    {
        QByteArray keywords, sentence;
    };
    static Texts textsOf(const modXml::IdIndex &ids, pugi::xml_node node);
    int add(int kind, pugi::xml_node node, const QByteArray &name, const QByteArray &page, int above, Texts &&texts);

    std::vector<QByteArray> strings;
    QHash<QByteArray, int> stringIds;
    std::vector<std::pair<int, int>> paths;     // parent path and last name; paths[0] is empty
    QHash<quint64, int> pathIds;
    std::vector<Row> rows;
    QHash<QByteArray, size_t> rowOfPage;
    // For each node met so far, the path of the nodes below it.
    std::unordered_map<size_t, int> pathBelow;
};

// The text of a description as a reader sees it, white space collapsed, cut after its first
// sentence and trimmed to at most 120 characters (the last of them an ellipsis, U+2026).
QByteArray firstSentence(pugi::xml_node description);

// The search template with its placeholders filled.
QByteArray renderSearchPage(QByteArray pageTemplate);

// BASE/tool/help_search.tpl when it is there: only then is the search written.
std::optional<QString> searchTemplateOf(const QString &baseFolder);

// Writes the index's script as searchindex.js and search.htm, filled from the search
// template, into the help folder, noting in the report what could not be written.
void writeSearch(const QString &baseFolder, const QByteArray &pageTemplate, const QByteArray &indexScript,
                 RunReport &report);

} // namespace modMain
