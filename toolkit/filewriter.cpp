#include "filewriter.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace toolkit {

namespace {

constexpr qsizetype nameMax = 255;
constexpr QByteArrayView copyPrefix(".kit~");
constexpr QByteArrayView copySuffix(".part");
constexpr qsizetype markSize = 16;

// The bytes to write, as the two pieces callers hand over.
struct Pieces
{
    QByteArrayView first, second;
    qsizetype size() const { return first.size() + second.size(); }
};

// Writes the pieces from the start of the file, or as they come to a pipe or a device.
bool writeAll(int fd, Pieces bytes, bool positioned)
{
    iovec pieces[2] = {{const_cast<char *>(bytes.first.data()), size_t(bytes.first.size())},
                       {const_cast<char *>(bytes.second.data()), size_t(bytes.second.size())}};
    iovec *next = pieces;
    int count = 2;
    off_t offset = 0;
    while (count > 0 && next->iov_len == 0) {
        ++next;
        --count;
    }
    while (count > 0) {
        const ssize_t done = positioned ? ::pwritev(fd, next, count, offset) : ::writev(fd, next, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = EIO;
            return false;
        }
        offset += done;
        size_t left = size_t(done);
        for (; count > 0 && left >= next->iov_len; ++next, --count)
            left -= next->iov_len;
        if (count > 0) {
            next->iov_base = static_cast<char *>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
    return true;
}

// Whether the file from its start holds exactly the pieces, given its size; errno tells why not.
bool fileHolds(int fd, off_t fileSize, Pieces bytes)
{
    if (fileSize != off_t(bytes.size())) {
        errno = EIO;
        return false;
    }
    char buffer[1 << 15];
    const QByteArrayView pieces[2] = {bytes.first, bytes.second};
    int piece = 0;
    qsizetype inPiece = 0;
    off_t offset = 0;
    while (offset < fileSize) {
        const ssize_t n = ::pread(fd, buffer, size_t(std::min<off_t>(sizeof buffer, fileSize - offset)), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        for (qsizetype at = 0; at < n;) {
            while (inPiece == pieces[piece].size()) {
                ++piece;
                inPiece = 0;
            }
            const qsizetype length = std::min<qsizetype>(n - at, pieces[piece].size() - inPiece);
            if (std::memcmp(buffer + at, pieces[piece].data() + inPiece, size_t(length)) != 0) {
                errno = EIO;
                return false;
            }
            at += length;
            inPiece += length;
        }
        offset += n;
    }
    return true;
}

bool fdHolds(int fd, Pieces bytes)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && fileHolds(fd, st.st_size, bytes);
}

// FNV-1a: the same name gives the same copy name in every run.
quint64 nameHash(QByteArrayView name)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char c : name) {
        hash ^= uchar(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

bool notSupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

bool mayNotCreate(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

} // namespace

namespace detail {

class WriteJob
{
public:
    WriteJob(Durability durability, Guesses &guesses, bool removeLeftover)
        : durability(durability), removeLeftover(removeLeftover), guesses(guesses)
    {
    }
    ~WriteJob()
    {
        closeFd(page);
        closeFd(copy);
        if (copyNamed)
            ::unlink(hiddenPath.constData());
    }

    bool open(const QByteArray &path);
    // With a folder open, the file is first looked for by its name there.
    bool findFile(const QByteArray &path, int folderFd = -1, const QByteArray &name = {});
    bool prepare();
    bool createNew(const QByteArray &path, Pieces bytes, int folderFd = -1, const QByteArray &name = {});
    bool holds(Pieces bytes) const
    {
        return readable && !special && fileHolds(page, st.st_size, bytes);
    }
    bool write(Pieces bytes);

    bool existed() const { return exists; }

    int err = 0;
    QString kept;

private:
    static void closeFd(int &fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    bool fail(int error = errno)
    {
        err = error;
        return false;
    }
    bool linkCopy(int fd, const char *to, int at = AT_FDCWD);
    bool placeCopy(int &error);
    bool writeInPlace(Pieces bytes);
    void keepCopy();

    const Durability durability;
    const bool removeLeftover;
    Guesses &guesses;
    QByteArray target;       // the file, links followed
    QByteArray hiddenPath;   // where the copy gets its name
    struct stat st = {};
    int page = -1;           // the file as it is, when it exists
    int copy = -1;
    bool exists = false;
    bool readable = false;
    bool writable = false;
    bool special = false;    // a pipe, a device: written as it comes
    bool inPlace = false;
    bool copyNamed = false;  // the copy has the hidden name, which goes when the writer does
};

// Opens the file, following symbolic links one by one, so that a link that points nowhere yet
// names the file to make.
bool WriteJob::findFile(const QByteArray &path, int folderFd, const QByteArray &name)
{
    // Opened for reading only: a file that holds its bytes already is not even opened for
    // writing, so watchers of the folder see nothing happen to it.
    target = path;
    constexpr int reading = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    for (int links = 0;; ++links) {
        page = links == 0 && folderFd >= 0 ? ::openat(folderFd, name.constData(), reading)
                                           : ::open(target.constData(), reading);
        if (page >= 0)
            break;
        if (errno == ENOENT)
            return true;
        if (errno != ELOOP || links >= 40)
            return fail();
        char to[4096];
        const ssize_t size = ::readlink(target.constData(), to, sizeof to);
        if (size <= 0 || size >= ssize_t(sizeof to))
            return fail(ELOOP);
        const QByteArray link(to, size);
        const qsizetype slash = target.lastIndexOf('/');
        target = (link.startsWith('/') || slash < 0) ? link : target.first(slash + 1) + link;
    }
    if (::fstat(page, &st) != 0)
        return fail();
    exists = true;
    if (!S_ISREG(st.st_mode)) {
        special = true;
        closeFd(page);
        return true;
    }
    readable = true;
    // Root writes through the permission bits; a file nobody may write stays as it is.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return fail(EACCES);
    return true;
}

bool WriteJob::open(const QByteArray &path)
{
    return findFile(path) && prepare();
}

// Chooses how the file is written and makes the copy where one is needed.
bool WriteJob::prepare()
{
    if (special)
        return true;
    if (exists) {
        // Whether this process may write the file; the same descriptor rewrites it in place.
        const int rw = ::open(target.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (rw < 0)
            return fail();
        closeFd(page);
        page = rw;
        writable = true;
        if (::fstat(page, &st) != 0)
            return fail();
    }
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.first(std::max<qsizetype>(slash, 1));
    const QByteArrayView name = QByteArrayView(target).sliced(slash + 1);
    if (name.isEmpty())
        return fail(EISDIR);
    hiddenPath = folder + '/' + hiddenCopyName(name);
    if (removeLeftover)
        ::unlink(hiddenPath.constData());
    // A file with further names or extended attributes is rewritten in place; the copy is
    // then only made where it is checked, to be kept should the rewrite break off.
    inPlace = exists && (st.st_nlink != 1 || ::flistxattr(page, nullptr, 0) > 0);
    if (inPlace && durability == Durability::Written)
        return true;

    const mode_t mode = exists ? S_IRUSR | S_IWUSR : 0666;
    copy = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (copy < 0 && notSupported(errno)) {
        // A file system without files that have no name: the copy is named from the start.
        copy = ::open(hiddenPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (copy < 0 && errno == EEXIST && ::unlink(hiddenPath.constData()) == 0)
            copy = ::open(hiddenPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        copyNamed = copy >= 0;
    }
    if (copy < 0) {
        // A folder where nothing may be made: an existing file is still rewritten in place.
        if (exists && mayNotCreate(errno)) {
            inPlace = true;
            return true;
        }
        return fail();
    }
    if (exists && !inPlace) {
        // Owner first: changing it clears the set-user and set-group bits.
        const bool owned = (st.st_uid == ::geteuid() && st.st_gid == ::getegid())
                           || ::fchown(copy, st.st_uid, st.st_gid) == 0;
        if (!owned || ::fchmod(copy, st.st_mode & 07777) != 0)
            inPlace = true;
    }
    return true;
}

// Makes the file as a new one, when there is none; false, and nothing changed, otherwise.
bool WriteJob::createNew(const QByteArray &path, Pieces bytes, int folderFd, const QByteArray &name)
{
    int fd = -1;
    if (folderFd >= 0) {
        fd = ::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    } else {
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : path.first(std::max<qsizetype>(slash, 1));
        fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    }
    if (fd < 0)
        return false;
    const bool made = writeAll(fd, bytes, true)
                      && (durability == Durability::Written || (::fdatasync(fd) == 0 && fdHolds(fd, bytes)))
                      && (folderFd >= 0 ? linkCopy(fd, name.constData(), folderFd) : linkCopy(fd, path.constData()));
    ::close(fd);
    return made;
}

// Gives the copy with no name yet the name (relative to the folder `at`): directly where the
// process may (root), else through the thread's view of its open files, a path lookup slower
// by half. The thread's view, not the process's: a thread may keep open files of its own.
bool WriteJob::linkCopy(int fd, const char *to, int at)
{
    if (guesses.nameDirectly.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", at, to, AT_EMPTY_PATH) == 0)
            return true;
        if (errno != ENOENT && errno != EPERM)
            return false;
        guesses.nameDirectly.store(false, std::memory_order_relaxed);
    }
    char self[48];
    std::snprintf(self, sizeof self, "/proc/thread-self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, at, to, AT_SYMLINK_FOLLOW) == 0;
}

bool WriteJob::write(Pieces bytes)
{
    if (err != 0)
        return false;
    if (special) {
        const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return fail();
        const bool written = writeAll(fd, bytes, false);
        const int error = errno;
        return (::close(fd) == 0 && written) || fail(written ? errno : error);
    }
    if (copy >= 0) {
        if (!writeAll(copy, bytes, true))
            return fail();
        if (durability == Durability::Flushed && (::fdatasync(copy) != 0 || !fdHolds(copy, bytes)))
            return fail();
        if (!inPlace) {
            int error = 0;
            if (placeCopy(error))
                return true;
            // A new file has nothing to rewrite in place.
            if (!exists)
                return fail(error);
        }
    }
    return writeInPlace(bytes);
}

// The complete copy takes the file's place; false, with the file as it was and error telling
// why, when it cannot (a file mounted in its place, say).
bool WriteJob::placeCopy(int &error)
{
    if (!copyNamed && !exists && linkCopy(copy, target.constData())) {
        closeFd(copy);
        return true;
    }
    if (!copyNamed) {
        // Left by a run killed between naming its copy and moving it.
        if (!linkCopy(copy, hiddenPath.constData())
            && (errno != EEXIST || ::unlink(hiddenPath.constData()) != 0 || !linkCopy(copy, hiddenPath.constData()))) {
            error = errno;
            return false;
        }
        copyNamed = true;
    }
    if (::rename(hiddenPath.constData(), target.constData()) != 0) {
        error = errno;
        ::unlink(hiddenPath.constData());
        copyNamed = false;
        return false;
    }
    copyNamed = false;
    closeFd(copy);
    return true;
}

bool WriteJob::writeInPlace(Pieces bytes)
{
    if (!writable)
        return fail(EACCES);
    const off_t size = off_t(bytes.size());
    if (size > 0 && ::fallocate(page, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP
        && errno != ENOSYS) {
        const int error = errno;
        // Gives back what was reserved; the file itself is as it was.
        [[maybe_unused]] const int released = ::ftruncate(page, st.st_size);
        return fail(error);
    }
    if (!writeAll(page, bytes, true) || ::ftruncate(page, size) != 0
        || (durability == Durability::Flushed && (::fdatasync(page) != 0 || !fdHolds(page, bytes)))) {
        fail();
        keepCopy();
        return false;
    }
    return true;
}

// The file may be half written: the whole new text stays in the copy, under its name.
void WriteJob::keepCopy()
{
    if (copy < 0)
        return;
    if (!copyNamed && !linkCopy(copy, hiddenPath.constData()))
        return;
    copyNamed = false;
    kept = QFile::decodeName(hiddenPath);
}

} // namespace detail

FileWriter::FileWriter(Durability durability)
    : durability(durability), job(std::make_unique<detail::WriteJob>(durability, guesses, true))
{
}

FileWriter::~FileWriter() = default;

bool FileWriter::open(const QByteArray &path)
{
    job = std::make_unique<detail::WriteJob>(durability, guesses, true);
    return job->open(path);
}

bool FileWriter::open(const QString &path)
{
    return open(QFile::encodeName(path));
}

bool FileWriter::write(QByteArrayView first, QByteArrayView second)
{
    return job->write({first, second});
}

QString FileWriter::reason() const
{
    QString text = qt_error_string(job->err);
    if (!job->kept.isEmpty())
        text += QLatin1String("\rThe new page is kept in ") + job->kept + QLatin1Char('.');
    return text;
}

WriteFolder::WriteFolder(const QByteArray &path, Durability durability)
    : folderPath(path), fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), durability(durability)
{
}

WriteFolder::WriteFolder(const QString &path, Durability durability)
    : WriteFolder(QFile::encodeName(path), durability)
{
}

WriteFolder::~WriteFolder()
{
    if (fd >= 0)
        ::close(fd);
}

WriteOutcome WriteFolder::write(const QByteArray &name, QByteArrayView first, QByteArrayView second)
{
    const QByteArray path = folderPath + '/' + name;
    const bool byName = fd >= 0 && !name.isEmpty() && !name.contains('/');
    const int at = byName ? fd : -1;
    const Pieces bytes{first, second};
    detail::WriteJob job(durability, guesses, false);
    // Files come in runs: all new in an empty folder, all there on the next run. A file tried
    // as new first spares a look for it, which waits on other threads making files beside it.
    if (guesses.filesNew.load(std::memory_order_relaxed) && job.createNew(path, bytes, at, name))
        return WriteOutcome::Written;
    // Compared before any copy is made: most files of a run again hold their bytes already.
    const bool found = job.findFile(path, at, name);
    if (guesses.filesNew.load(std::memory_order_relaxed) != !job.existed())
        guesses.filesNew.store(!job.existed(), std::memory_order_relaxed);
    if (job.holds(bytes))
        return WriteOutcome::Unchanged;
    if (found && job.prepare() && job.write(bytes))
        return WriteOutcome::Written;
    return WriteOutcome::Failed;
}

namespace {

// The mark of a copy's name: a hash of the rest of it that starts from one of its own, so
// that a user's file takes it by chance once in 2^64 names.
QByteArray markOf(QByteArrayView body)
{
    quint64 hash = nameHash("toolkit's hidden copy");
    for (const char c : body) {
        hash ^= uchar(c);
        hash *= 1099511628211ULL;
    }
    return QByteArray::number(hash, 16).rightJustified(markSize, '0');
}

} // namespace

QByteArray hiddenCopyName(QByteArrayView fileName)
{
    constexpr qsizetype room = nameMax - copyPrefix.size() - 1 - markSize - copySuffix.size();
    QByteArray body = fileName.toByteArray();
    if (body.size() > room) {
        // The start of the name, cut where a character starts, and a hash of all of it.
        qsizetype keep = room - 1 - 16;
        while (keep > 0 && (uchar(fileName.at(keep)) & 0xC0) == 0x80)
            --keep;
        body = fileName.first(keep).toByteArray() + '~'
               + QByteArray::number(nameHash(fileName), 16).rightJustified(16, '0');
    }
    return copyPrefix.toByteArray() + body + '~' + markOf(body) + copySuffix.toByteArray();
}

bool isHiddenCopyName(QByteArrayView fileName)
{
    const qsizetype bodySize = fileName.size() - copyPrefix.size() - 1 - markSize - copySuffix.size();
    if (bodySize < 1 || !fileName.startsWith(copyPrefix) || !fileName.endsWith(copySuffix))
        return false;
    const QByteArrayView body = fileName.sliced(copyPrefix.size(), bodySize);
    const QByteArrayView mark = fileName.sliced(copyPrefix.size() + bodySize + 1, markSize);
    return fileName.at(copyPrefix.size() + bodySize) == '~' && mark == markOf(body);
}

int removeHiddenCopies(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) && isHiddenCopyName(entry->d_name)
            && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace toolkit
