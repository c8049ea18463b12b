#pragma once

#include "modxml.h"
#include "runreport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The help generator: one pass over the syntax file, one page per topic, element, attribute
// and value, and the index page. Names and page texts are UTF-8 bytes.
namespace modMain {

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

} // namespace modMain
