#include "modpage.h"

#include "modstring.h"
#include "toolkit.h"

#include <QFile>
#include <QSaveFile>

namespace modPage {

namespace {

const QString title = QStringLiteral("Areamark");

// Letter case is ignored for ASCII letters only; the positions stay those of the page.
QByteArray asciiLower(QByteArrayView text)
{
    QByteArray lower(text.data(), text.size());
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}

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

// bare and quoted are the lower-case src=path and src="path"; line is in lower case too.
qsizetype endOfReference(QByteArrayView line, QByteArrayView bare, QByteArrayView quoted)
{
    for (qsizetype at = line.indexOf(bare); at >= 0; at = line.indexOf(bare, at + 1)) {
        if (endsPath(line, at + bare.size()))
            return at + bare.size();
    }
    const qsizetype at = line.indexOf(quoted);
    return at < 0 ? -1 : at + quoted.size();
}

QByteArray bareNeedle(QByteArrayView relPath)
{
    return "src=" + asciiLower(relPath);
}

QByteArray quotedNeedle(QByteArrayView relPath)
{
    return "src=\"" + asciiLower(relPath) + '"';
}

void tell(const QString &text)
{
    toolkit::messageBox(text, toolkit::Buttons::Ok, toolkit::Icon::None, title);
}

void warn(const QString &what, const QString &path, const QString &reason)
{
    toolkit::messageBox(what + QLatin1String(" \"") + path + QLatin1String("\": ") + reason,
                        toolkit::Buttons::Ok, toolkit::Icon::Warning, title);
}

} // namespace

QList<Line> splitLines(QByteArrayView page)
{
    QList<Line> lines;
    qsizetype start = 0;
    const qsizetype size = page.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = page.at(i);
        if (c != '\r' && c != '\n')
            continue;
        const qsizetype endLength = (c == '\r' && i + 1 < size && page.at(i + 1) == '\n') ? 2 : 1;
        lines.append(Line{start, i - start, endLength});
        i += endLength - 1;
        start = i + 1;
    }
    if (start < size)
        lines.append(Line{start, size - start, 0});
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
    QString next = mapName;
    QChar &last = next[next.size() - 1];
    last = QChar(char16_t(last.unicode() + 1));
    return next;
}

QString freeMapName(QByteArrayView page, const QList<Line> &lines, const QString &mapName)
{
    const QByteArray lower = asciiLower(page);
    const QByteArrayView lowerView(lower);
    QString name = mapName;
    QByteArray needle = usemapNeedle(name);
    for (const Line &line : lines) {
        if (lowerView.sliced(line.start, line.length).contains(needle)) {
            name = nextMapName(name);
            needle = usemapNeedle(name);
        }
    }
    // A name used further up than the line that moved on to it would repeat; the guard ends
    // the search should every name of one code range be taken.
    for (int guard = 0; guard <= 0xFFFF && !name.isEmpty() && lowerView.contains(needle); ++guard) {
        name = nextMapName(name);
        needle = usemapNeedle(name);
    }
    return name;
}

qsizetype referenceEnd(QByteArrayView line, QByteArrayView relPath)
{
    return endOfReference(asciiLower(line), bareNeedle(relPath), quotedNeedle(relPath));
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
    result.mapName = freeMapName(page, lines, mapName);

    const QByteArray lineEnd = pageLineEnd(page, lines);
    const QByteArray lower = asciiLower(page);
    const QByteArrayView lowerView(lower);
    const QByteArrayView pageView(page);
    const QByteArray attribute = ' ' + usemapText(result.mapName).toUtf8();
    const QByteArray path = relPath ? relPath->toUtf8() : QByteArray();
    const QByteArray bare = bareNeedle(path);
    const QByteArray quoted = quotedNeedle(path);

    // The map is the same for every end of body: the name no longer changes.
    QByteArray mapBlock;
    bool mapBuilt = false;

    QByteArray &out = result.page;
    out.reserve(page.size() + page.size() / 8 + 1024);
    for (const Line &line : lines) {
        const QByteArrayView text = pageView.sliced(line.start, line.length);
        const QByteArrayView lowerText = lowerView.sliced(line.start, line.length);
        if (lowerText.contains(QByteArrayView("</body>"))) {
            if (!mapBuilt) {
                QByteArray map = markup(result.mapName).toUtf8();
                if (lineEnd != "\r\n")
                    map.replace("\r\n", lineEnd);
                mapBlock = lineEnd + map + lineEnd;
                mapBuilt = true;
            }
            out += mapBlock;
        }
        const qsizetype at = relPath ? endOfReference(lowerText, bare, quoted) : -1;
        if (at >= 0) {
            out += text.first(at);
            out += attribute;
            out += text.sliced(at);
            result.referenceFound = true;
        } else {
            out += text;
        }
        if (line.endLength > 0)
            out += pageView.sliced(line.start + line.length, line.endLength);
        else
            out += lineEnd;
    }
    return result;
}

QString saveIntoPage(const QString &pagePath, const QString &imagePath, const QString &mapName,
                     const MarkupFor &markup)
{
    QFile in(pagePath);
    if (!in.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("Cannot read"), pagePath, in.errorString());
        return mapName;
    }
    const QByteArray page = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        warn(QStringLiteral("Cannot read"), pagePath, in.errorString());
        return mapName;
    }
    in.close();

    const Rewrite rewrite = rewritePage(page, relPathFor(imagePath, pagePath), mapName, markup);
    if (rewrite.tooLong) {
        tell(QLatin1String("Interrupted (file exceeds ") + QString::number(maxLines)
             + QLatin1String(" lines)"));
        return mapName;
    }

    // Replacing the page through a new file would succeed even where the page itself may not
    // be written; the page's own permission decides.
    QFile probe(pagePath);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
        warn(QStringLiteral("Cannot write"), pagePath, probe.errorString());
        return mapName;
    }
    probe.close();
    // The new page goes to a temporary file beside the page (beside a link's target) and takes
    // the page's place only once complete.
    QSaveFile out(pagePath);
    if (!out.open(QIODevice::WriteOnly)) {
        warn(QStringLiteral("Cannot write"), pagePath, out.errorString());
        return mapName;
    }

    if (!rewrite.referenceFound) {
        const toolkit::Answer answer = toolkit::messageBox(
            QLatin1String("Didn't find the image reference ")
                + QLatin1String(" (it should be in the same folder or in a folder below the HTML file).")
                + QLatin1Char('\r') + QLatin1String("Paste map anyway and copy the map-name to clipboard?"),
            toolkit::Buttons::YesNo, toolkit::Icon::None, title);
        if (answer != toolkit::Answer::Yes)
            return rewrite.mapName;
        toolkit::clipboardClear();
        toolkit::clipboardSetText(usemapText(rewrite.mapName));
    }

    if (out.write(rewrite.page) != rewrite.page.size() || !out.commit()) {
        warn(QStringLiteral("Cannot write"), pagePath, out.errorString());
        return mapName;
    }
    return rewrite.mapName;
}

} // namespace modPage
