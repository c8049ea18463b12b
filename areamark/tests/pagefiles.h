#pragma once

// What the tests of writing pages share: files read and written whole, the immutable flag,
// and the small disk of toolkit's tests.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/smalldisk.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pageFiles {

using smallDisk::fillBut;
using smallDisk::ownMountNamespace;
using smallDisk::SmallDisk;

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

// Sets or clears the immutable flag, which stops even root from changing a file or a folder's
// entries; false where the file system or the process's rights do not allow it.
inline bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

inline bool canOpenForWriting(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

} // namespace pageFiles
