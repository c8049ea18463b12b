#include "modpage.h"

#include "htmldepth.h"
#include "modcharset.h"
#include "modmap.h"
#include "modstring.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace modPage {

namespace {

// Letter case is ignored for ASCII letters only; the positions stay those of the page.
QByteArray asciiLower(QByteArrayView text)
{
    QByteArray lower(text.size(), Qt::Uninitialized);
    const char *from = text.data();
    char *to = lower.data();
    const qsizetype size = text.size();
    qsizetype i = 0;
    // Eight bytes at a time: a byte gets 0x20 added when it is 7-bit and from 'A' to 'Z'.
    constexpr quint64 ones = 0x0101010101010101ULL;
    for (; i + 8 <= size; i += 8) {
        quint64 x;
        std::memcpy(&x, from + i, 8);
        const quint64 low7 = x & (0x7F * ones);
        const quint64 atLeastA = low7 + (0x80 - 'A') * ones;
        const quint64 aboveZ = low7 + (0x80 - 'Z' - 1) * ones;
        const quint64 upper = atLeastA & ~aboveZ & ~x & (0x80 * ones);
        x |= upper >> 2;
        std::memcpy(to + i, &x, 8);
    }
    for (; i < size; ++i) {
        const char c = from[i];
        to[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
    return lower;
}

// Finds a text again and again as the lines of a page are visited in order, searching the page
// once from start to end however many lines it has.
class Finder
{
public:
    Finder(QByteArrayView text, const QByteArray &needle) : text(text), needle(needle) {}

    // The first hit that starts at or after from and ends by end; -1 when there is none.
    qsizetype find(qsizetype from, qsizetype end)
    {
        if (!searched || from < searchedFrom || (hit >= 0 && hit < from)) {
            hit = indexIn(from);
            searchedFrom = from;
            searched = true;
        }
        return (hit >= 0 && hit + needle.size() <= end) ? hit : -1;
    }

private:
    // glibc's memmem outpaces a Boyer-Moore matcher on short needles.
    qsizetype indexIn(qsizetype from) const
    {
        if (from > text.size())
            return -1;
        const void *found = ::memmem(text.data() + from, size_t(text.size() - from), needle.constData(),
                                     size_t(needle.size()));
        return found ? static_cast<const char *>(found) - text.data() : -1;
    }

    QByteArrayView text;
    QByteArray needle;
    bool searched = false;
    qsizetype searchedFrom = 0;
    qsizetype hit = -1;
};

QByteArray usemapNeedle(const QString &mapName)
{
    return asciiLower(usemapText(mapName).toUtf8());
}

bool endsPath(QByteArrayView line, qsizetype end)
{
    if (end == line.size())
        return true;
    const char c = line.at(end);
    if (c == ' ' || c == '\t' || c == '>')
        return true;
    return c == '/' && end + 1 < line.size() && line.at(end + 1) == '>';
}

// Where the reference in the line [start, end) of the lower-case page ends; -1 when none.
qsizetype endOfReference(QByteArrayView lower, qsizetype start, qsizetype end, Finder &bare,
                         qsizetype bareSize, Finder &quoted, qsizetype quotedSize)
{
    const QByteArrayView line = lower.first(end);
    for (qsizetype at = bare.find(start, end); at >= 0; at = bare.find(at + 1, end)) {
        if (endsPath(line, at + bareSize))
            return at + bareSize;
    }
    const qsizetype at = quoted.find(start, end);
    return at < 0 ? -1 : at + quotedSize;
}

QByteArray bareNeedle(QByteArrayView relPath)
{
    return "src=" + asciiLower(relPath);
}

QByteArray quotedNeedle(QByteArrayView relPath)
{
    return "src=\"" + asciiLower(relPath) + '"';
}

// The path as the page's own bytes name it: a src in a page in windows-1252 or Shift_JIS
// writes a name beyond ASCII in that encoding.
QByteArray pathInPage(QByteArrayView page, const QString &relPath)
{
    const bool ascii = std::all_of(relPath.cbegin(), relPath.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return relPath.toUtf8();
    const modCharset::Charset charset = modCharset::sniff(page).charset;
    return charset.isUtf8() ? relPath.toUtf8() : modCharset::encode(relPath, charset);
}

QString failure(const QString &what, const QString &path, const QString &reason)
{
    return what + QLatin1String(" \"") + path + QLatin1String("\": ") + reason;
}

} // namespace

QList<Line> splitLines(QByteArrayView page)
{
    QList<Line> lines;
    const char *data = page.data();
    const qsizetype size = page.size();
    // memchr for each of the two ends, each resumed only once passed.
    auto next = [&](char c, qsizetype from) {
        const void *hit = from < size ? std::memchr(data + from, c, size_t(size - from)) : nullptr;
        return hit ? static_cast<const char *>(hit) - data : size;
    };
    qsizetype start = 0;
    qsizetype cr = next('\r', 0);
    qsizetype lf = next('\n', 0);
    while (start < size) {
        if (cr < start)
            cr = next('\r', start);
        if (lf < start)
            lf = next('\n', start);
        const qsizetype at = std::min(cr, lf);
        if (at == size) {
            lines.append(Line{start, size - start, 0});
            break;
        }
        const qsizetype endLength = (at == cr && lf == cr + 1 && lf < size) ? 2 : 1;
        lines.append(Line{start, at - start, endLength});
        start = at + endLength;
    }
    return lines;
}

QByteArray pageLineEnd(QByteArrayView page, const QList<Line> &lines)
{
    if (lines.isEmpty() || lines.first().endLength == 0)
        return QByteArrayLiteral("\r\n");
    const Line &first = lines.first();
    return page.sliced(first.start + first.length, first.endLength).toByteArray();
}

QString usemapText(const QString &mapName)
{
    return QLatin1String("usemap=\"#") + mapName + QLatin1Char('"');
}

QString nextMapName(const QString &mapName)
{
    if (mapName.isEmpty())
        return mapName;
    // The last character is a code point: a pair of surrogates moves on as one, and the
    // surrogate codes, which are no text of their own, are passed over.
    qsizetype last = mapName.size() - 1;
    char32_t code = mapName.at(last).unicode();
    if (last > 0 && mapName.at(last).isLowSurrogate() && mapName.at(last - 1).isHighSurrogate()) {
        --last;
        code = QChar::surrogateToUcs4(mapName.at(last), mapName.at(last + 1));
    }
    ++code;
    if (code >= 0xD800 && code <= 0xDFFF)
        code = 0xE000;
    if (code > 0x10FFFF)
        return mapName + QLatin1Char('a');   // no code is left above: the name grows instead
    return mapName.first(last) + QString::fromUcs4(&code, 1);
}

namespace {

// The name without its last character: the part a bump keeps.
QStringView namePrefix(const QString &name)
{
    qsizetype last = name.size() - 1;
    if (last > 0 && name.at(last).isLowSurrogate() && name.at(last - 1).isHighSurrogate())
        --last;
    return QStringView(name).first(last);
}

// The last character of a name as the lower-case page spells it.
QByteArray lastKey(const QString &name)
{
    return asciiLower(QStringView(name).sliced(namePrefix(name).size()).toUtf8());
}

// A name of one prefix that the page uses: the bytes of its last character, and the index of
// the line that holds the whole attribute (-1 when it runs over a line end).
struct NameUse
{
    qsizetype line;
    QByteArrayView key;
};

// Every usemap="#PREFIX followed by one character and a double quote, in one pass.
QList<NameUse> namesInUse(QByteArrayView lower, const QList<Line> &lines, const QString &prefix)
{
    QList<NameUse> uses;
    const QByteArray needle = usemapNeedle(prefix).chopped(1);   // without the closing quote
    Finder finder(lower, needle);
    qsizetype line = 0;
    for (qsizetype at = finder.find(0, lower.size()); at >= 0; at = finder.find(at + 1, lower.size())) {
        // A character is one to four bytes in UTF-8, none of them a double quote unless it is
        // the quote itself.
        const qsizetype from = at + needle.size();
        const qsizetype quote = lower.first(std::min(lower.size(), from + 5)).indexOf('"', from + 1);
        if (quote < 0)
            continue;
        while (line < lines.size() && lines[line].start + lines[line].length <= at)
            ++line;
        const bool inLine = line < lines.size() && lines[line].start <= at
                            && quote < lines[line].start + lines[line].length;
        uses.append(NameUse{inLine ? line : -1, lower.sliced(from, quote - from)});
    }
    return uses;
}

QString freeMapNameLower(QByteArrayView lower, const QList<Line> &lines, const QString &mapName)
{
    QString name = mapName;
    if (name.isEmpty())
        return name;
    QString prefix = namePrefix(name).toString();
    QList<NameUse> uses = namesInUse(lower, lines, prefix);
    // Line by line: a line that names the current name moves it on once, and the lines below
    // are checked against the new one.
    qsizetype next = 0;
    while (next < uses.size()) {
        const qsizetype line = uses[next].line;
        qsizetype end = next + 1;
        while (end < uses.size() && uses[end].line == line)
            ++end;
        const QByteArray key = lastKey(name);
        if (line >= 0 && std::any_of(uses.cbegin() + next, uses.cbegin() + end,
                                     [&](const NameUse &use) { return use.key == key; })) {
            name = nextMapName(name);
            if (namePrefix(name) != prefix) {
                prefix = namePrefix(name).toString();
                uses = namesInUse(lower, lines, prefix);
                end = std::find_if(uses.cbegin(), uses.cend(), [&](const NameUse &use) { return use.line > line; })
                      - uses.cbegin();
            }
        }
        next = end;
    }
    // A name used further up than the line that moved on to it would repeat.
    for (;;) {
        QSet<QByteArrayView> used;
        used.reserve(uses.size());
        for (const NameUse &use : uses)
            used.insert(use.key);
        while (namePrefix(name) == prefix && used.contains(lastKey(name)))
            name = nextMapName(name);
        if (namePrefix(name) == prefix)
            return name;
        prefix = namePrefix(name).toString();
        uses = namesInUse(lower, lines, prefix);
    }
}

} // namespace

QString freeMapName(QByteArrayView page, const QList<Line> &lines, const QString &mapName)
{
    return freeMapNameLower(asciiLower(page), lines, mapName);
}

qsizetype referenceEnd(QByteArrayView line, QByteArrayView relPath)
{
    const QByteArray lower = asciiLower(line);
    const QByteArray bareText = bareNeedle(relPath);
    const QByteArray quotedText = quotedNeedle(relPath);
    Finder bare(lower, bareText);
    Finder quoted(lower, quotedText);
    return endOfReference(lower, 0, lower.size(), bare, bareText.size(), quoted, quotedText.size());
}

std::optional<QString> relPathFor(const QString &imagePath, const QString &pagePath)
{
    if (!imagePath.startsWith(modString::folderOf(pagePath), Qt::CaseSensitive))
        return std::nullopt;
    return modString::replaceChar(modString::relativePath(imagePath, pagePath), QStringLiteral("\\"),
                                  QStringLiteral("/"));
}

Rewrite rewritePage(const QByteArray &page, const std::optional<QString> &relPath,
                    const QString &mapName, const MarkupFor &markup)
{
    Rewrite result;
    const QList<Line> lines = splitLines(page);
    if (lines.size() > maxLines) {
        result.tooLong = true;
        return result;
    }
    const QByteArray lower = asciiLower(page);
    const QByteArrayView lowerView(lower);
    result.mapName = freeMapNameLower(lowerView, lines, mapName);

    const QByteArray lineEnd = pageLineEnd(page, lines);
    const QByteArrayView pageView(page);
    // What is written goes in the page's own encoding, a character it lacks as a reference.
    const modCharset::Charset charset = modCharset::sniff(page).charset;
    const QByteArray attribute = ' ' + modCharset::encode(usemapText(result.mapName), charset);
    const QByteArray path = relPath ? pathInPage(page, *relPath) : QByteArray();
    const QByteArray bareText = bareNeedle(path);
    const QByteArray quotedText = quotedNeedle(path);
    Finder bare(lowerView, bareText);
    Finder quoted(lowerView, quotedText);
    Finder endOfBody(lowerView, QByteArrayLiteral("</body>"));

    // The map is the same for every end of body: the name no longer changes.
    QByteArray mapBlock;
    bool mapBuilt = false;
    auto addMap = [&](QByteArray &to) {
        if (!mapBuilt) {
            QByteArray map = modCharset::encode(markup(result.mapName), charset);
            if (lineEnd != "\r\n")
                map.replace("\r\n", lineEnd);
            mapBlock = lineEnd + map + lineEnd;
            mapBuilt = true;
        }
        to += mapBlock;
    };

    QByteArray &out = result.page;
    out.reserve(page.size() + page.size() / 8 + 1024);
    for (const Line &line : lines) {
        const qsizetype end = line.start + line.length;
        const QByteArrayView text = pageView.sliced(line.start, line.length);
        if (endOfBody.find(line.start, end) >= 0)
            addMap(out);
        const qsizetype at = relPath ? endOfReference(lowerView, line.start, end, bare, bareText.size(), quoted,
                                                      quotedText.size())
                                     : -1;
        if (at >= 0) {
            out += text.first(at - line.start);
            out += attribute;
            out += text.sliced(at - line.start);
            result.referenceFound = true;
        } else {
            out += text;
        }
        if (line.endLength > 0)
            out += pageView.sliced(line.start + line.length, line.endLength);
        else
            out += lineEnd;
    }
    // HTML lets a page leave out the end of its body: the map then follows the last line.
    if (!mapBuilt)
        addMap(out);
    return result;
}

bool isXhtml(QByteArrayView page, const QString &pagePath)
{
    if (pagePath.endsWith(QLatin1String(".xhtml"), Qt::CaseInsensitive))
        return true;
    if (page.startsWith("\xEF\xBB\xBF"))
        page = page.sliced(3);
    if (page.startsWith("<?xml"))
        return true;
    // The first html start tag, as far as a page's head lets it stand.
    const QByteArray lower = asciiLower(page.first(std::min<qsizetype>(page.size(), 4096)));
    for (qsizetype at = lower.indexOf("<html"); at >= 0; at = lower.indexOf("<html", at + 1)) {
        if (at + 5 < lower.size() && !QByteArrayView(" \t\r\n\f>/").contains(lower[at + 5]))
            continue;
        bool xmlns = false;
        toolkit::readHtmlTag(lower, at, [&](qsizetype nameStart, qsizetype nameEnd, qsizetype, qsizetype) {
            xmlns = xmlns || QByteArrayView(lower).sliced(nameStart, nameEnd - nameStart) == "xmlns";
        });
        return xmlns;
    }
    return false;
}

PageSize referencedSize(QByteArrayView page, const std::optional<QString> &relPath)
{
    PageSize size;
    if (!relPath)
        return size;
    const QList<Line> lines = splitLines(page);
    const QByteArray lower = asciiLower(page);
    const QByteArray path = pathInPage(page, *relPath);
    const QByteArray bareText = bareNeedle(path);
    const QByteArray quotedText = quotedNeedle(path);
    Finder bare(lower, bareText);
    Finder quoted(lower, quotedText);
    for (const Line &line : lines) {
        const qsizetype end = line.start + line.length;
        const qsizetype at = endOfReference(lower, line.start, end, bare, bareText.size(), quoted, quotedText.size());
        if (at < 0)
            continue;
        size.found = true;
        // The tag the reference stands in, which may begin on a line above.
        const qsizetype lt = lower.lastIndexOf('<', at);
        if (lt < 0 || lower.lastIndexOf('>', at) > lt || !QByteArrayView(lower).sliced(lt).startsWith("<img"))
            return size;
        toolkit::readHtmlTag(page, lt, [&](qsizetype nameStart, qsizetype nameEnd, qsizetype valueStart, qsizetype valueEnd) {
            if (valueStart < 0)
                return;
            const QByteArrayView name = QByteArrayView(lower).sliced(nameStart, nameEnd - nameStart);
            QByteArrayView value = page.sliced(valueStart, valueEnd - valueStart);
            if (value.startsWith('"') || value.startsWith('\'')) {
                value = value.sliced(1);
                if (!value.isEmpty() && (value.back() == '"' || value.back() == '\''))
                    value.chop(1);
            }
            if (name == "width" && size.width < 0)
                size.width = modMap::htmlDimension(value);
            else if (name == "height" && size.height < 0)
                size.height = modMap::htmlDimension(value);
        });
        return size;
    }
    return size;
}

bool IntoPage::prepare(const QString &pagePath, const QString &imagePath, const QString &mapName,
                       const MarkupFor &markup)
{
    return prepare(pagePath, imagePath, mapName, [&](const QString &name, const PageSize &, bool) { return markup(name); });
}

bool IntoPage::prepare(const QString &pagePath, const QString &imagePath, const QString &mapName,
                       const PageMarkupFor &markup)
{
    path = pagePath;
    QFile in(pagePath);
    if (!in.open(QIODevice::ReadOnly))
        return fail(failure(QStringLiteral("Cannot read"), pagePath, in.errorString()), true);
    const QByteArray page = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return fail(failure(QStringLiteral("Cannot read"), pagePath, in.errorString()), true);
    in.close();

    const std::optional<QString> relPath = relPathFor(imagePath, pagePath);
    const PageSize size = referencedSize(page, relPath);
    const bool xhtml = isXhtml(page, pagePath);
    result = rewritePage(page, relPath, mapName, [&](const QString &name) { return markup(name, size, xhtml); });
    if (result.tooLong)
        return fail(QLatin1String("Interrupted (file exceeds ") + QString::number(maxLines) + QLatin1String(" lines)"),
                    false);
    if (!out.open(pagePath))
        return fail(failure(QStringLiteral("Cannot write"), pagePath, out.reason()), true);
    return true;
}

bool IntoPage::write()
{
    if (!out.write(result.page))
        return fail(failure(QStringLiteral("Cannot write"), path, out.reason()), true);
    return true;
}

bool IntoPage::fail(const QString &message, bool systemFailure)
{
    why = message;
    warning = systemFailure;
    return false;
}

} // namespace modPage
