// The maps of a page read back for editing, and one map written back in its place: the areas
// are whole shapes, the place is where the page holds the map, and writing back changes no
// byte outside it.

#include "fuzzsupport.h"
#include "modmap.h"

namespace {

QByteArray oneLineEnd(QByteArray text)
{
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return text;
}

// A CR not followed by LF, or an LF not after CR.
bool hasLone(QByteArrayView text, char end)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != end)
            continue;
        if (end == '\r' ? (i + 1 >= text.size() || text[i + 1] != '\n') : (i == 0 || text[i - 1] != '\r'))
            return true;
    }
    return false;
}

QString describe(const modMap::PictureMap &map)
{
    return QStringLiteral("%1 #%2 at %3, %4 bytes")
        .arg(map.src, map.mapName)
        .arg(map.place.start)
        .arg(map.place.element.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray page = fuzz::bytes(data, size);
    const QList<modMap::PictureMap> maps = modMap::pictureMaps(page);
    const QString markup = QStringLiteral("<map name=\"imapa\">\r\n<area shape=rect coords=\"1,2,3,4\" nohref>\r\n</map>");
    for (const modMap::PictureMap &map : maps) {
        const modMap::MapPlace &place = map.place;
        FUZZ_CHECK(place.page == page, describe(map));
        FUZZ_CHECK(place.start >= 0 && place.start + place.element.size() <= page.size(), describe(map));
        FUZZ_CHECK(page.sliced(place.start, place.element.size()) == place.element, describe(map));
        FUZZ_CHECK(place.element.startsWith('<'), describe(map));
        FUZZ_CHECK(map.leftOut >= 0, describe(map));
        for (const auto &area : map.areas) {
            const qsizetype n = area.coords.size();
            FUZZ_CHECK((area.kind == ShapeKind::Rectangle && n == 4) || (area.kind == ShapeKind::Circle && n == 3)
                           || (area.kind == ShapeKind::Polygon && n >= 2 && n % 2 == 0),
                       describe(map) + QStringLiteral(": kind %1, %2 numbers").arg(int(area.kind)).arg(n));
            for (const int c : area.coords)
                FUZZ_CHECK(c >= -32768 && c <= 32767, describe(map) + QString::number(c));
        }

        // Written back over the page as read: the bytes before and after the map stay.
        const modMap::Replaced replaced = modMap::replaceMap(page, place, markup);
        FUZZ_CHECK(replaced.ok(), replaced.problem);
        const qsizetype after = page.size() - place.start - place.element.size();
        FUZZ_CHECK(replaced.page.size() >= place.start + after, describe(map));
        FUZZ_CHECK(replaced.page.first(place.start) == page.first(place.start), describe(map));
        FUZZ_CHECK(replaced.page.last(after) == page.last(after), describe(map));
        const QByteArray written = replaced.page.sliced(place.start, replaced.page.size() - place.start - after);
        FUZZ_CHECK(oneLineEnd(written) == oneLineEnd(markup.toUtf8()), QString::fromUtf8(written));

        // The map written back as it was read gives the page again, where its text and its
        // line ends come back unchanged.
        const QString same = QString::fromUtf8(place.element);
        const bool oneKindOfEnd = int(place.element.contains("\r\n")) + int(hasLone(place.element, '\r'))
                                      + int(hasLone(place.element, '\n'))
                                  <= 1;
        if (same.toUtf8() == place.element && oneKindOfEnd)
            FUZZ_CHECK(modMap::replaceMap(page, place, same).page == page, describe(map));
    }

    // Coordinates as any attribute may hold them.
    if (const std::optional<QList<int>> coords = modMap::parseCoords(page.first(std::min<qsizetype>(page.size(), 256)))) {
        for (const int c : *coords)
            FUZZ_CHECK(c >= -32768 && c <= 32767, QString::number(c));
    }
    return 0;
}
