#pragma once

#include "filewriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Writing a map into an HTML page. The page is handled as bytes, so every byte the rewrite
// does not mean to change comes back as it was, whatever the page's encoding.
namespace modPage {

// The largest page handled, in lines.
constexpr qsizetype maxLines = 2000;

// One line of a page: where its text starts, how long it is, and how many bytes of line end
// follow it (2 for CR LF, 1 for CR or LF, 0 for a last line without one).
struct Line
{
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype endLength = 0;
};

// The page's lines; a line ends at CR LF, CR or LF. An empty page has no lines, and a line end
// at the very end of the page starts no further line.
QList<Line> splitLines(QByteArrayView page);

// The line end of the page's first line; CR LF when it has none.
QByteArray pageLineEnd(QByteArrayView page, const QList<Line> &lines);

// `usemap="#name"`: the attribute that ties a picture to the map (without the leading blank).
QString usemapText(const QString &mapName);

// The name with its last character moved on by one code (imapa gives imapb). The surrogate
// codes are passed over and the character after U+FFFF is U+10000; past U+10FFFF the name gets
// an "a" more. An empty name stays empty.
QString nextMapName(const QString &mapName);

// The map name after reading the page: the name moves on at every line that names the current
// one in a usemap attribute (letter case ignored), and then on until the page does not name it
// anywhere. The names in use are found in one pass over the page.
QString freeMapName(QByteArrayView page, const QList<Line> &lines, const QString &mapName);

// Where the picture's reference in a line ends (0-based, just after it), letter case ignored;
// -1 when the line holds none. The unquoted src=relPath counts only where the path ends there
// (blank, tab, ">", "/>" or end of line); otherwise src="relPath" is looked for.
qsizetype referenceEnd(QByteArrayView line, QByteArrayView relPath);

// The path by which the page refers to the picture, with "/" between folders; none when the
// picture lies outside the page's folder and its subfolders (paths compared exactly).
std::optional<QString> relPathFor(const QString &imagePath, const QString &pagePath);

// The map markup for a given map name, lines joined by CR LF.
using MarkupFor = std::function<QString(const QString &mapName)>;

// The width and height that the tag holding the picture's first reference gives it, -1 where
// it gives none (or a percentage); found is false when no line holds the reference.
struct PageSize
{
    bool found = false;
    int width = -1;
    int height = -1;
};
PageSize referencedSize(QByteArrayView page, const std::optional<QString> &relPath);

// Whether the page is XHTML: an XML declaration, an xmlns on its html element, or a name
// ending in ".xhtml".
bool isXhtml(QByteArrayView page, const QString &pagePath);

// The map markup for a map name, the size the page shows the picture at, and whether the page
// is XHTML (whose parser takes no bare values or unclosed areas).
using PageMarkupFor = std::function<QString(const QString &mapName, const PageSize &size, bool xhtml)>;

struct Rewrite
{
    bool tooLong = false;          // more than maxLines lines: nothing else is filled in
    QByteArray page;               // the page as it is to be written
    QString mapName;               // the name the map and the attribute carry
    bool referenceFound = false;   // some line received the attribute
};

// The page with the attribute after every line's picture reference and the map before every
// line that holds "</body>", or after the last line when none does (the empty page too).
// Inserted lines, and a last line without a line end, get pageLineEnd; every other line keeps
// its own.
Rewrite rewritePage(const QByteArray &page, const std::optional<QString> &relPath,
                    const QString &mapName, const MarkupFor &markup);

// The into-HTML command once the page is chosen, in the two steps around the question it may
// ask: the page is read, rewritten and opened for writing, then written with
// toolkit::FileWriter. Shows nothing; a failure is told by problem(), in the words the user is shown.
class IntoPage
{
public:
    // False when the page cannot be read, is too long or cannot be written.
    bool prepare(const QString &pagePath, const QString &imagePath, const QString &mapName,
                 const MarkupFor &markup);
    // The same with a markup that may follow the page: the size it shows the picture at, XHTML.
    bool prepare(const QString &pagePath, const QString &imagePath, const QString &mapName,
                 const PageMarkupFor &markup);
    // The page as it is to be written, with its map name; after a successful prepare.
    const Rewrite &rewrite() const { return result; }
    // Writes the prepared page; false when it could not be written, the page then as it was.
    bool write();
    QString problem() const { return why; }
    // The problem is a failure of the system (reading or writing), not a page too long.
    bool systemFailure() const { return warning; }

private:
    bool fail(const QString &message, bool systemFailure);

    QString path;
    Rewrite result;
    toolkit::FileWriter out;
    QString why;
    bool warning = false;
};

} // namespace modPage
