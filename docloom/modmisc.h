#pragma once

#include "filewriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// File and path helpers. Text files are handled as bytes in the locale's 8-bit code page
// (UTF-8 here), so every byte the generator does not replace reaches the output unchanged.
namespace modMisc {

// A file's text, or the message that says it could not be read.
struct FileText
{
    std::optional<QByteArray> contents;
    QString message;    // "An error occurred while trying to open file " + the path
};

// The whole file. Shows nothing; the caller shows the message, a warning titled "Open".
FileText readWholeFile(const QString &path);

// Killed or not, each page is its old or its new text. A flush of each page would make that
// hold across a power loss too, at many times the run's time.
constexpr toolkit::Durability pageDurability = toolkit::Durability::Written;

// Creates or overwrites the file with the contents and one CR LF; a file that holds exactly
// those bytes already is left as it is, its time and inode too (Unchanged). Shows nothing;
// Failed when the file could not be written whole, and then the file is as it was.
toolkit::WriteOutcome writeWholeFile(const QString &path, const QByteArray &contents);
// The same for the file named name in a folder that many pages go into (made with
// pageDurability).
toolkit::WriteOutcome writeWholeFile(toolkit::WriteFolder &folder, const QByteArray &name, const QByteArray &contents);

// The folder that holds the path ("/" separated; one trailing "/" is ignored), or nothing when
// the path holds no separator. "/usr" gives the empty text, which stands for the root.
std::optional<QString> parentFolder(const QString &path);

// Replaces every occurrence of before, left to right, each match starting after the last one.
// An empty before changes nothing.
void replaceAll(QByteArray &text, QByteArrayView before, QByteArrayView after);

template <typename T>
T chooseValue(bool condition, T first, T second)
{
    return condition ? first : second;
}

} // namespace modMisc
