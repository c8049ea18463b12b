#include "modmisc.h"

#include <QFile>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace modMisc {

FileText readWholeFile(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray contents = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return {std::move(contents), QString()};
    }
    return {std::nullopt, QStringLiteral("An error occurred while trying to open file ") + path};
}

toolkit::WriteOutcome writeWholeFile(const QString &path, const QByteArray &contents)
{
    return writeWholeFile(QFile::encodeName(path), contents);
}

toolkit::WriteOutcome writeWholeFile(const QByteArray &name, const QByteArray &contents)
{
    // Killed or not, each page is its old or its new text. A flush of each page would make
    // that hold across a power loss too, at many times the run's time.
    // Pages come in runs: all new in an empty help folder, all there on the next run.
    thread_local bool lastWasNew = false;
    return toolkit::writeFile(name, contents, "\r\n", toolkit::Durability::Written, true, &lastWasNew);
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
