#include "modmisc.h"

#include "toolkit.h"

#include <QFile>
#include <QVarLengthArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace modMisc {

std::optional<QByteArray> readWholeFile(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray contents = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return contents;
    }
    toolkit::messageBox(QStringLiteral("An error occurred while trying to open file ") + path,
                        toolkit::Buttons::Ok, toolkit::Icon::Warning, QStringLiteral("Open"));
    return std::nullopt;
}

namespace {

// Writes the contents and CR LF from the start of a file, or as they come to a pipe or device.
bool writeAll(int fd, const QByteArray &contents, bool positioned)
{
    static const char lineEnd[] = "\r\n";
    iovec pieces[2] = {{const_cast<char *>(contents.constData()), size_t(contents.size())},
                       {const_cast<char *>(lineEnd), 2}};
    iovec *next = pieces;
    int count = 2;
    off_t offset = 0;
    while (count > 0) {
        const ssize_t done = positioned ? pwritev(fd, next, count, offset) : writev(fd, next, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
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

} // namespace

bool writeWholeFile(const QString &path, const QByteArray &contents)
{
    return writeWholeFile(QFile::encodeName(path), contents);
}

bool writeWholeFile(const QByteArray &name, const QByteArray &contents)
{
    const off_t size = off_t(contents.size()) + 2;
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool created = fd >= 0;
    if (!created && errno == EEXIST)
        fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    // A link that points nowhere yet gets its target made, as a plain create would.
    if (!created && fd < 0 && errno == ENOENT)
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat info = {};
    if (!created && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        // A pipe or a device someone put in the page's place takes the text as it always did.
        const bool written = writeAll(fd, contents, false);
        return ::close(fd) == 0 && written;
    }
    // An existing page is overwritten in place, so it keeps its permissions and links; its
    // room is reserved first, so a full disk leaves the old text as it was. A file system
    // that cannot reserve is written without.
    if (!created && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0
        && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EIO)) {
        ::close(fd);
        return false;
    }
    bool written = writeAll(fd, contents, true) && (created || ftruncate(fd, size) == 0);
    written = ::close(fd) == 0 && written;
    // A page cut short must not pass for a page.
    if (!written)
        ::unlink(name.constData());
    return written;
}

std::optional<QString> parentFolder(const QString &path)
{
    QString folder = path;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const qsizetype separator = folder.lastIndexOf(QLatin1Char('/'));
    if (separator < 0)
        return std::nullopt;
    return folder.left(separator);
}

void replaceAll(QByteArray &text, QByteArrayView before, QByteArrayView after)
{
    if (before.isEmpty())
        return;
    // Pages are filled by many replacements each. string_view::find looks for the first byte
    // with memchr, far quicker on these short texts than a matcher that first builds tables.
    const std::string_view source(text.constData(), size_t(text.size()));
    const std::string_view needle(before.data(), size_t(before.size()));
    // In HTML a "<" starts every few bytes, so markup needles do better with memmem, which
    // looks at pairs of bytes.
    const bool markup = needle.front() == '<' && needle.size() > 1;
    auto find = [&](size_t from) {
        if (!markup)
            return source.find(needle, from);
        const void *hit = memmem(source.data() + from, source.size() - from, needle.data(), needle.size());
        return hit ? size_t(static_cast<const char *>(hit) - source.data()) : std::string_view::npos;
    };
    size_t hit = find(0);
    if (hit == std::string_view::npos)
        return;
    QVarLengthArray<size_t, 16> hits;
    for (; hit != std::string_view::npos; hit = find(hit + needle.size()))
        hits.append(hit);
    // The result goes into the buffer that the text before last held, so a page filled by
    // many replacements reuses two buffers instead of allocating one each time.
    thread_local QByteArray spare;
    spare.resize(text.size() + hits.size() * (after.size() - before.size()));
    char *out = spare.data();
    size_t from = 0;
    for (const size_t at : hits) {
        out = std::copy(source.data() + from, source.data() + at, out);
        out = std::copy(after.data(), after.data() + after.size(), out);
        from = at + needle.size();
    }
    std::copy(source.data() + from, source.data() + source.size(), out);
    text.swap(spare);
}

} // namespace modMisc
