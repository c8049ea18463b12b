/*
 * Each helper reports failure through its return value, an empty array, false or an empty path,
 * which the calling test has to check.
 */
#pragma once

// Files read, written and copied, and Chromium found, for the tests that load the help as its
// readers' browsers do.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace browserTests {

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

inline bool copyTree(const QString &from, const QString &to)
{
    // With QDir::Files alone the iterator leaves hidden files out.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // With from "a" and to "b", "a/x/y.htm" becomes "b/x/y.htm".
        const QString target = to + source.mid(from.size());
        // The iterator yields files but no folders, so each file's folder is made first;
        // QFile::copy fails when the target exists.
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

inline QString chromium()
{
    const QString found = QStandardPaths::findExecutable("chromium");
    return found.isEmpty() ? QStandardPaths::findExecutable("chromium-browser") : found;
}

} // namespace browserTests
