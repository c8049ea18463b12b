#pragma once

// What the tests of writing pages share: files read and written whole, and what toolkit's
// tests of writing files offer (a small disk, the immutable flag).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/filetests.h"

#include <fcntl.h>
#include <unistd.h>

namespace pageFiles {

using fileTests::fillBut;
using fileTests::ownMountNamespace;
using fileTests::setImmutable;
using fileTests::SmallDisk;

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Every name in a folder, hidden ones too: a temporary file left behind shows.
// The page's path and those of count - 1 further names of it (hard links) beside it, name1.htm
// and on; empty when a name cannot be made.
inline QStringList withNames(const QString &pagePath, int count)
{
    QStringList paths{pagePath};
    const QByteArray page = QFile::encodeName(pagePath);
    for (int i = 1; i < count; ++i) {
        paths.append(QFileInfo(pagePath).dir().filePath(QString("name%1.htm").arg(i)));
        if (::link(page.constData(), QFile::encodeName(paths.last()).constData()) != 0)
            return {};
    }
    return paths;
}

inline QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden);
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool canOpenForWriting(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

} // namespace pageFiles
