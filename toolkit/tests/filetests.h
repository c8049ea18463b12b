#pragma once

// What the tests of writing files share: a small file system of a test's own, to see what
// writers do when the disk is full (a tmpfs mounted in a mount namespace of the test process
// alone, so nobody else sees it and nothing stays mounted should the test end early), and the
// immutable flag, which stops even root.

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace fileTests {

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

} // namespace fileTests
