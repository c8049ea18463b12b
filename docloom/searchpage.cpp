#include "searchindex.h"

#include "modmisc.h"

#include <QFile>
#include <QFileInfo>

namespace modMain {

namespace {

// A combo box whose list box holds the results; the status tells how many there are.
const char searchBox[] = "<input type=\"search\" id=\"searchBox\" name=\"q\" title=\"Search the help\" "
                         "role=\"combobox\" aria-autocomplete=\"list\" aria-expanded=\"false\" "
                         "autocomplete=\"off\" spellcheck=\"false\" aria-controls=\"searchResults\" "
                         "aria-describedby=\"searchStatus\" autofocus />";

// search.js, compiled in. It runs where [searchResults] stands; the box may come later in
// the page, so it waits for the page when the box is not there yet. It holds no "</" or
// "<!--", which would end the script element early.
QByteArray searchScript()
{
    QFile script(QStringLiteral(":/docloom/search.js"));
    script.open(QIODevice::ReadOnly);
    return script.readAll();
}

// Gives the built-in markup and script the CR LF line ends that SearchIndex::script() writes too.
// The text must come with bare line feeds: one that already follows a carriage return would end up
// as CR CR LF. The parameter is the function's own copy, so it is changed in place and returned.
QByteArray withCrLf(QByteArray text)
{
    // Each line feed adds a byte: a, LF, b, LF is 4 bytes long and becomes 6. The replacement
    // contains the searched text itself, so replaceAll has to go on behind what it has put in;
    // looking at it again would never end.
    modMisc::replaceAll(text, "\n", "\r\n");
    return text;
}

} // namespace

QByteArray renderSearchPage(QByteArray page)
{
    static const QByteArray results = withCrLf(QByteArray(
        "<p id=\"searchStatus\" role=\"status\"></p>\n"
        "<ol id=\"searchResults\" role=\"listbox\" aria-label=\"Pages found\" hidden></ol>\n"
        "<script src=\"searchindex.js\"></script>\n<script>\n") + searchScript() + "</script>");
    modMisc::replaceAll(page, "[searchBox]", searchBox);
    modMisc::replaceAll(page, "[searchResults]", results);
    modMisc::replaceAll(page, "<br/>", "<br />");
    modMisc::replaceAll(page, "<hr/>", "<hr />");
    return page;
}

// Returns the path, not the contents, and the answer holds for the moment of the call: reading the
// file later can still fail.
std::optional<QString> searchTemplateOf(const QString &baseFolder)
{
    // The folder is expected without a slash at its end: /docs gives /docs/tool/help_search.tpl.
    // An empty name would give a path from the root of the file system, not from the current
    // folder.
    const QString path = baseFolder + QStringLiteral("/tool/help_search.tpl");
    // A folder of that name satisfies exists() as well. The path is wrapped by hand because both
    // branches of the conditional need a common type, which QString and nullopt do not have.
    return QFileInfo::exists(path) ? std::optional(path) : std::nullopt;
}

// Each file's outcome goes into the report under its own path, and a failure noted for the index
// does not keep the page from being written.
void writeSearch(const QString &baseFolder, const QByteArray &pageTemplate, const QByteArray &indexScript,
                 RunReport &report)
{
    // The page asks for searchindex.js by its bare name, and the links to results are bare file
    // names too, so the index, search.htm and the help pages have to share one folder.
    const QString indexPath = baseFolder + QStringLiteral("/help/searchindex.js");
    // load() in the page's script has to be able to read these bytes: three numbers for each page,
    // the second being the step from the path of the page before. A step of -2 is written as 3,
    // and load() turns the odd 3 back into -(3 + 1) / 2 = -2.
    report.noteWritten(modMisc::writeWholeFile(indexPath, indexScript), indexPath);
    // Unlike the index's name, this one is not spelled out in the page's script: remember() takes
    // the path from location when it clears the query.
    const QString pagePath = baseFolder + QStringLiteral("/help/search.htm");
    // If the index could not be written and no earlier one is there, this page still opens and its
    // status line says that searchindex.js could not be read.
    report.noteWritten(modMisc::writeWholeFile(pagePath, renderSearchPage(pageTemplate)), pagePath);
}

} // namespace modMain
