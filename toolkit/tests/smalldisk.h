#pragma once

// A small file system of a test's own, to see what writers do when the disk is full: a tmpfs
// mounted in a mount namespace of the test process alone, so nobody else sees it and nothing
// stays mounted should the test end early.

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace smallDisk {

// Mounts made from here on happen in a mount namespace of this process alone, so that nobody
// else sees them and nothing stays mounted should the test end early. False where the process
// may not mount (it takes root).
inline bool ownMountNamespace()
{
    static const bool own = ::unshare(CLONE_NEWNS) == 0
                            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
}

// A small file system of the test's own; mount() says whether it could be mounted.
class SmallDisk
{
public:
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(QFile::encodeName(folder.path()).constData(), MNT_DETACH);
    }
    bool mount(int kilobytes)
    {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        mounted = ownMountNamespace() && folder.isValid()
                  && ::mount("tmpfs", QFile::encodeName(folder.path()).constData(), "tmpfs", 0, options.constData()) == 0;
        return mounted;
    }
    QString filePath(const QString &name) const { return folder.filePath(name); }
    QString path() const { return folder.path(); }

private:
    QTemporaryDir folder;
    bool mounted = false;
};

// Fills the file system that holds path but for the given number of 4 KiB blocks.
inline bool fillBut(const QString &path, qint64 blocks)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    qint64 filled = 0;
    while (::write(fd, block.constData(), block.size()) == block.size())
        filled += block.size();
    const bool done = filled >= blocks * 4096 && ::ftruncate(fd, filled - blocks * 4096) == 0;
    ::close(fd);
    return done;
}

} // namespace smallDisk
