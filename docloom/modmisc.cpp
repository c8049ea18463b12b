#include "modmisc.h"

#include <QFile>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    toolkit::WriteFolder folder(slash < 0 ? QStringLiteral(".") : path.left(std::max<qsizetype>(slash, 1)),
                                pageDurability);
    return writeWholeFile(folder, QFile::encodeName(path.mid(slash + 1)), contents);
}

toolkit::WriteOutcome writeWholeFile(toolkit::WriteFolder &folder, const QByteArray &name, const QByteArray &contents)
{
    return folder.write(name, contents, "\r\n");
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

namespace {

// The first place at or after from where needle (of two bytes or more) starts: the places
// where the needle's first and its last byte both match are found sixteen at a time, and only
// those few are compared whole. No table is built, so short texts cost no setup.
size_t findFrom(std::string_view text, std::string_view needle, size_t from)
{
    const size_t length = needle.size();
    if (text.size() < length || from > text.size() - length)
        return std::string_view::npos;
    const char *data = text.data();
    const char first = needle.front();
    const char last = needle.back();
    const size_t end = text.size() - length + 1;    // where a match may no longer start
    auto matchesAt = [&](size_t at) {
        return std::memcmp(data + at + 1, needle.data() + 1, length - 2) == 0;
    };
    size_t at = from;
#ifdef __SSE2__
    const __m128i firsts = _mm_set1_epi8(first);
    const __m128i lasts = _mm_set1_epi8(last);
    for (; at + 16 <= end; at += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at + length - 1));
        auto candidates = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, firsts), _mm_cmpeq_epi8(ends, lasts))));
        for (; candidates != 0; candidates &= candidates - 1) {
            const size_t candidate = at + size_t(__builtin_ctz(candidates));
            if (matchesAt(candidate))
                return candidate;
        }
    }
#endif
    for (; at < end; ++at) {
        if (data[at] == first && data[at + length - 1] == last && matchesAt(at))
            return at;
    }
    return std::string_view::npos;
}

} // namespace

void replaceAll(QByteArray &text, QByteArrayView before, QByteArrayView after)
{
    if (before.isEmpty())
        return;
    const std::string_view source(text.constData(), size_t(text.size()));
    const std::string_view needle(before.data(), size_t(before.size()));
    // A needle that starts with a byte pages hold seldom ("[" of the placeholders) is found by
    // looking for that byte, which the library does many bytes at a time. In HTML a "<" starts
    // every few bytes, so markup needles go by their first and last byte together.
    const bool markup = needle.front() == '<' && needle.size() > 1;
    auto find = [&](size_t from) { return markup ? findFrom(source, needle, from) : source.find(needle, from); };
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
