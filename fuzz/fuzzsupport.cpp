/*
 * Hands a fuzz target its input as Qt bytes, cut into parts or written to a file, and ends the
 * process when a check fails. The results of bytes() and split() point into the caller's memory,
 * so they must not outlive it. The scratch functions report their own failures through fail() too.
 */
#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

void fail(const char *file, int line, const char *condition, const QString &detail)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n  %s\n", file, line, condition,
                 detail.toLocal8Bit().constData());
    // Aborting skips static destructors, so the scratch folder stays on disk after a failure.
    std::abort();
}

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

QList<QByteArrayView> split(QByteArrayView input, char separator, int count)
{
    QList<QByteArrayView> parts;
    // With count 3, "a,b,c,d" gives "a", "b" and "c,d"; empty input still gives one empty part.
    while (parts.size() + 1 < count) {
        const qsizetype at = input.indexOf(separator);
        if (at < 0)
            break;
        parts.append(input.first(at));
        input = input.sliced(at + 1);
    }
    parts.append(input);
    return parts;
}

QString scratchFolder()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        const QByteArray base = qgetenv("KIT_FUZZ_SCRATCH");
        const QString parent = base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base);
        auto dir = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/kitfuzz-XXXXXX"));
        if (!dir->isValid())
            fail(__FILE__, __LINE__, "scratch folder", dir->errorString());
        return dir;
    }();
    return folder->path();
}

QString scratchFile(const QString &name, const QByteArray &contents)
{
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    // Truncating keeps a longer earlier input from leaving its tail behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        fail(__FILE__, __LINE__, "scratch file written", path + QStringLiteral(": ") + file.errorString());
    return path;
}

} // namespace fuzz
