#pragma once

#include <QString>

// Text and path helpers of the into-HTML command. Positions are 1-based; 0 means "none".
// Paths use "/" between folders.
namespace modString {

// Position of the last occurrence of find in text, letter case ignored; 0 when there is none
// (also when find is empty).
qsizetype lastPos(const QString &text, const QString &find);

// path up to and including its last "/"; the empty text when path holds none.
QString folderOf(const QString &path);

// fullPath without as many leading characters as folderOf(basePath) has. The two paths are not
// compared: the caller checks that fullPath lies below basePath's folder.
QString relativePath(const QString &fullPath, const QString &basePath);

// text with every character equal to the one-character find replaced by the first character of
// replacement (exact comparison). text is returned unchanged when find is not one character or
// replacement is empty.
QString replaceChar(const QString &text, const QString &find, const QString &replacement);

} // namespace modString
