#pragma once

#include "filewriter.h"
#include "modxml.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// The help generator: one pass over the syntax file, one page per topic, element, attribute
// and value, and the index page. Names and page texts are UTF-8 bytes.
namespace modMain {

// What a run managed to read and write, for the final message and the exit status.
struct RunReport
{
    bool allRead = true;
    int unwritten = 0;
    QString firstUnwritten;     // path of the first file that could not be written
    QStringList findings;       // with RunOptions::check: "FILE:LINE: text" or "FILE: text"
    qint64 written = 0;         // files written, those that held their bytes already aside
    QString readProblem;        // with RunOptions::onlyWhenAllRead: what could not be read, and where
    std::function<void(const QString &path)> onWritten;   // told of each file written, in order

    void noteWritten(toolkit::WriteOutcome outcome, const QString &path);
    // Whether noteWritten needs the path for that outcome: most pages of a run again hold their
    // bytes already, and their paths are not made.
    bool needsPath(toolkit::WriteOutcome outcome) const
    {
        return outcome == toolkit::WriteOutcome::Failed ? unwritten == 0
                                                        : outcome == toolkit::WriteOutcome::Written && onWritten;
    }
    bool succeeded() const { return allRead && unwritten == 0; }
};

// How a run goes about its work; the pages are the same either way.
struct RunOptions
{
    int threads = 0;                        // 0: as many as help; 1: one page after the other
    bool check = false;                     // look for mistakes in the syntax file and the pages
    std::atomic<qint64> *written = nullptr; // files written so far, for a progress line
    std::atomic<qint64> *total = nullptr;   // the files the run writes, once known
    std::function<void(const QString &path)> onWritten;   // each file written, in the order of the walk
    bool onlyWhenAllRead = false;   // a template or syntax file not read writes nothing and shows no box
};

// The threads a run uses by default: 1 on a single core; more over pages already there.
int defaultThreads(bool pagesThere = false);

// The whole run; returns the process's exit status.
int Main();
// The run for a program that lies in that folder: tool/ and help/ are in its parent.
int mainFor(const QString &programFolder);
// The parent of the program's folder, or the message that says it has none.
struct BaseFolder
{
    std::optional<QString> folder;
    QString message;
};
BaseFolder baseFolderOf(const QString &programFolder);
// The run on that base folder with its final message (and, with the check, its findings on
// standard error); returns the exit status. A terminal on standard error shows the progress.
int runAndReport(const QString &baseFolder, const RunOptions &options);

// Reads the templates and the syntax file below the base folder and writes every page and
// the index into its help folder.
RunReport generateHelp(const QString &baseFolder, const RunOptions &options = {});

// A page the walk reaches: its name, the names of the levels above it, its node.
struct HelpPage
{
    QByteArray name;
    QByteArray topic, element, attribute, value;   // empty for the levels that do not apply
    pugi::xml_node node;
    bool isDefault = false;
};

// The walk over the syntax file: hands every page to reached as it comes, depth first in
// document order, and returns the index template with each topic's list filled in.
QByteArray walkPages(const modXml::DocumentIndex &document, QByteArray indexTemplate,
                     const std::function<void(const HelpPage &)> &reached);

// "Done.", followed by a line about the files that could not be written, if any.
QString doneText(const RunReport &report);

// topic + "_" + element + "_" + attribute + "_" + value + ".htm".
QByteArray pageName(const QByteArray &topic, const QByteArray &element, const QByteArray &attribute,
                    const QByteArray &value);
// False for a name that would not name a file directly inside the help folder.
bool safePageName(const QByteArray &name);

// The page of the node filled into a copy of the template.
QByteArray renderHelpPage(const modXml::IdIndex &ids, const QByteArray &topic, const QByteArray &element,
                          const QByteArray &attribute, pugi::xml_node node, QByteArray pageTemplate,
                          bool isDefault);

// Renders the page and writes it into the help folder (helpFolder, that of baseFolder); returns
// its page name, also when it could not be written (the report tells).
QByteArray writeHelpPage(const modXml::IdIndex &ids, const QString &baseFolder, toolkit::WriteFolder &helpFolder,
                         const QByteArray &topic,
                         const QByteArray &element, const QByteArray &attribute, const QByteArray &value,
                         pugi::xml_node node, const QByteArray &pageTemplate, bool isDefault,
                         RunReport &report);

// The line of links to the node's children of the given kind, or "" when it has none.
QByteArray overviewList(const QByteArray &topic, const QByteArray &element, const QByteArray &attribute,
                        pugi::xml_node node, const char *kind, const QByteArray &heading);

// The sample markup with its indentation and highlighting; the element's own name is
// emphasised when one is given.
QByteArray renderSample(QByteArray sample, const QByteArray &element);

} // namespace modMain
