// The into-HTML rewrite of a page. Input: the map name on the first line (empty: imapa), the
// picture's path relative to the page on the second (empty: the picture lies elsewhere), then
// the page's bytes. The rewrite runs on the bytes, and again through the page's file.

#include "fuzzsupport.h"
#include "mapmarkup.h"
#include "modcharset.h"
#include "modpage.h"

#include <QFile>

namespace {

QByteArray lowered(QByteArrayView text)
{
    QByteArray lower = text.toByteArray();
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return lower;
}

// Lines end at CR LF, CR or LF; a line end at the very end starts no further line.
QList<QByteArrayView> pageLines(QByteArrayView page, QByteArray &firstEnd)
{
    QList<QByteArrayView> lines;
    firstEnd = QByteArrayLiteral("\r\n");
    qsizetype start = 0;
    while (start < page.size()) {
        qsizetype at = start;
        while (at < page.size() && page[at] != '\r' && page[at] != '\n')
            ++at;
        lines.append(page.sliced(start, at - start));
        if (at == page.size())
            break;
        const qsizetype endLength = page[at] == '\r' && at + 1 < page.size() && page[at + 1] == '\n' ? 2 : 1;
        if (lines.size() == 1)
            firstEnd = page.sliced(at, endLength).toByteArray();
        start = at + endLength;
    }
    return lines;
}

bool isSubsequence(QByteArrayView part, QByteArrayView whole)
{
    qsizetype j = 0;
    for (qsizetype i = 0; i < whole.size() && j < part.size(); ++i) {
        if (whole[i] == part[j])
            ++j;
    }
    return j == part.size();
}

QString markupFor(const QString &mapName)
{
    ShapeStore store;
    store.rects[0] = RectShape{10, 20, 30, 40, true};
    store.circles[0] = CircleShape{50, 60, 7, true};
    store.rectCount = 1;
    store.circleCount = 1;
    store.shapes[0].kind = ShapeKind::Rectangle;
    store.shapes[0].link = QStringLiteral("a.htm");
    store.shapes[1].kind = ShapeKind::Circle;
    store.shapeCount = 2;
    return modMisc::mapMarkup(store, mapName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArrayView> parts = fuzz::split(fuzz::bytes(data, size), '\n', 3);
    if (parts.size() < 3)
        return 0;
    // The program always has a name: "imapa", or that of a page's map (a byte order mark alone
    // reads as none).
    const QString named = QString::fromUtf8(parts[0]);
    const QString mapName = named.isEmpty() ? QStringLiteral("imapa") : named;
    const std::optional<QString> relPath = parts[1].isEmpty() ? std::nullopt
                                                              : std::optional(QString::fromUtf8(parts[1]));
    const QByteArray page = parts[2].toByteArray();

    const modPage::Rewrite rewrite = modPage::rewritePage(page, relPath, mapName, markupFor);
    QByteArray lineEnd;
    const QList<QByteArrayView> lines = pageLines(page, lineEnd);
    FUZZ_CHECK(rewrite.tooLong == (lines.size() > modPage::maxLines), QString::number(lines.size()));

    if (!rewrite.tooLong) {
        const QByteArray lowerPage = lowered(page);
        // What is written is in the page's encoding; map names are told apart as UTF-8, so a
        // name beyond ASCII is free only on a UTF-8 page.
        const modCharset::Charset charset = modCharset::sniff(page).charset;
        const QByteArray usemap = lowered(modCharset::encode(modPage::usemapText(rewrite.mapName), charset));
        FUZZ_CHECK(!rewrite.mapName.isEmpty(), rewrite.mapName);
        const bool ascii = std::all_of(rewrite.mapName.cbegin(), rewrite.mapName.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (charset.isUtf8() || ascii)
            FUZZ_CHECK(!lowerPage.contains(usemap), rewrite.mapName);
        // A bumped name is valid text, never a lone surrogate or a NUL.
        if (mapName.isValidUtf16() && !mapName.contains(QChar(0)))
            FUZZ_CHECK(rewrite.mapName.isValidUtf16() && !rewrite.mapName.contains(QChar(0)), rewrite.mapName);

        // The page's bytes in order, and beside them only the insertions: an attribute for
        // every line with the reference, a map block for every line with the end of the body
        // (or one after the last line), a line end for a last line without one.
        FUZZ_CHECK(isSubsequence(page, rewrite.page), QString());
        qsizetype references = 0;
        qsizetype ends = 0;
        // A path beyond ASCII stands in the page in the page's own encoding.
        const QString relText = relPath.value_or(QString());
        const bool asciiPath = std::all_of(relText.cbegin(), relText.cend(), [](QChar c) { return c.unicode() < 0x80; });
        const QByteArray path = asciiPath || charset.isUtf8() ? relText.toUtf8() : modCharset::encode(relText, charset);
        for (const QByteArrayView line : lines) {
            const QByteArrayView lower = QByteArrayView(lowerPage).sliced(line.data() - page.data(), line.size());
            if (relPath && lower.contains("src=") && modPage::referenceEnd(line, path) >= 0)
                ++references;
            if (lower.contains("</body>"))
                ++ends;
        }
        QByteArray map = modCharset::encode(markupFor(rewrite.mapName), charset);
        map.replace("\r\n", lineEnd);
        const qsizetype attributeSize = 1 + usemap.size();
        const qsizetype blockSize = 2 * lineEnd.size() + map.size();
        const bool openEnd = !page.isEmpty() && !page.endsWith('\r') && !page.endsWith('\n');
        const qsizetype maps = ends == 0 ? 1 : ends;
        FUZZ_CHECK(rewrite.page.size()
                       == page.size() + references * attributeSize + maps * blockSize
                              + (openEnd ? lineEnd.size() : 0),
                   QStringLiteral("%1 bytes from %2, %3 references, %4 ends")
                       .arg(rewrite.page.size())
                       .arg(page.size())
                       .arg(references)
                       .arg(ends));
        FUZZ_CHECK(rewrite.referenceFound == (references > 0), QString::number(references));
    }

    // The command's steps on the page's file, the question answered Yes: written whole with what
    // the rewrite gave, or not at all.
    const QString pagePath = fuzz::scratchFile(QStringLiteral("page.htm"), page);
    // Without a path the picture lies outside the page's folder.
    const QString imagePath = relPath ? fuzz::scratchFolder() + QLatin1Char('/') + *relPath : QStringLiteral("/pic.gif");
    modPage::IntoPage into;
    const bool prepared = into.prepare(pagePath, imagePath, mapName, markupFor);
    FUZZ_CHECK(prepared != rewrite.tooLong, into.problem());
    if (prepared)
        FUZZ_CHECK(into.write(), into.problem());
    QFile written(pagePath);
    FUZZ_CHECK(written.open(QIODevice::ReadOnly), written.errorString());
    const QByteArray after = written.readAll();
    if (rewrite.tooLong) {
        FUZZ_CHECK(after == page, QString());
        FUZZ_CHECK(into.problem() == QStringLiteral("Interrupted (file exceeds 2000 lines)") && !into.systemFailure(),
                   into.problem());
    } else {
        const modPage::Rewrite expected
            = modPage::rewritePage(page, modPage::relPathFor(imagePath, pagePath), mapName, markupFor);
        FUZZ_CHECK(after == expected.page && into.rewrite().mapName == expected.mapName, into.rewrite().mapName);
    }
    return 0;
}
