// The maps of a page read back for editing, and one map written back in its place: the areas
// are whole shapes, the place is where the page holds the map, and writing back changes no
// byte outside it. Written back unedited, the page comes back byte for byte; with one area
// moved or given other properties, every byte outside that area's element stays.

#include "fuzzsupport.h"
#include "htmldepth.h"
#include "modcharset.h"
#include "modmap.h"
#include "modpagemap.h"

#include <algorithm>
#include <cmath>

namespace {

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
    const QByteArray otherMap = "<map name=\"imapa\">\r\n<area shape=rect coords=\"1,2,3,4\" nohref>\r\n</map>";
    for (const modMap::PictureMap &map : maps) {
        const modMap::MapPlace &place = map.place;
        FUZZ_CHECK(place.page == page, describe(map));
        FUZZ_CHECK(place.start >= 0 && place.start + place.element.size() <= page.size(), describe(map));
        FUZZ_CHECK(page.sliced(place.start, place.element.size()) == place.element, describe(map));
        FUZZ_CHECK(place.element.startsWith('<'), describe(map));
        FUZZ_CHECK(map.leftOut >= 0, describe(map));
        for (const auto &area : map.areas) {
            const qsizetype n = area.coords.size();
            FUZZ_CHECK((area.kind == ShapeKind::Rectangle && n == 4)
                           || (area.kind == ShapeKind::Circle && n == 3 && area.coords[2] >= 0)
                           || (area.kind == ShapeKind::Polygon && n >= 6 && n % 2 == 0),
                       describe(map) + QStringLiteral(": kind %1, %2 numbers").arg(int(area.kind)).arg(n));
        }
        qsizetype areasEnd = place.start;
        for (const modMap::PageArea &area : place.areas) {
            if (area.kept == modMap::Kept::No) {
                FUZZ_CHECK(area.start >= areasEnd && area.end > area.start, describe(map));
                FUZZ_CHECK(area.end <= place.start + place.element.size(), describe(map));
                areasEnd = area.end;
            }
        }

        // Taken into a store and written back unedited: the map's bytes as they were.
        modMap::MapPlace taken = place;
        ShapeStore store;
        modPageMap::takeAreas(store, taken);
        const modPageMap::Rewritten rewritten = modPageMap::rewriteMap(taken, store);
        FUZZ_CHECK(rewritten.element == place.element, describe(map) + QStringLiteral(": ") + QString::fromUtf8(rewritten.element));
        const modMap::Replaced unedited = modMap::replaceElement(page, taken, rewritten.element);
        FUZZ_CHECK(unedited.ok() && unedited.page == page, describe(map));

        // One area moved: only its own bytes change.
        if (store.shapeCount > 0) {
            const Shape before = modMisc::shapeAt(store, 0);
            const Shape moved = modMisc::movedBy(before, before.rect.x1 < 0 ? 3 : -3, 2);
            modMisc::replaceShape(store, 0, moved);
            const modPageMap::Rewritten one = modPageMap::rewriteMap(taken, store);
            const modMap::Replaced edited = modMap::replaceElement(page, taken, one.element);
            FUZZ_CHECK(edited.ok(), edited.problem);
            const auto area = std::find_if(taken.areas.cbegin(), taken.areas.cend(), [&](const modMap::PageArea &a) {
                return a.id == before.source;
            });
            FUZZ_CHECK(area != taken.areas.cend(), describe(map));
            const qsizetype tail = page.size() - area->end;
            FUZZ_CHECK(edited.page.first(area->start) == page.first(area->start), describe(map));
            FUZZ_CHECK(edited.page.size() >= area->start + tail && edited.page.last(tail) == page.last(tail),
                       describe(map) + QStringLiteral(": ") + QString::fromUtf8(one.element));
        }

        // Given a title, a target and one attribute more, and its other attributes dropped:
        // only the area's bytes change, and its tag reads as holding them.
        if (store.shapeCount > 0) {
            Shape given = modMisc::shapeAt(store, 0);
            given.title = QStringLiteral("a \"title\" it's");
            given.target = QStringLiteral("_blank");
            given.attributes = {{QStringLiteral("data-fuzz"), QStringLiteral("1 > 0")}};
            ShapeStore changed = store;
            modMisc::replaceShape(changed, 0, given);
            const modPageMap::Rewritten one = modPageMap::rewriteMap(taken, changed);
            const modMap::Replaced edited = modMap::replaceElement(page, taken, one.element);
            FUZZ_CHECK(edited.ok(), edited.problem);
            const auto area = std::find_if(taken.areas.cbegin(), taken.areas.cend(), [&](const modMap::PageArea &a) {
                return a.id == given.source;
            });
            FUZZ_CHECK(area != taken.areas.cend(), describe(map));
            const qsizetype tail = page.size() - area->end;
            FUZZ_CHECK(edited.page.first(area->start) == page.first(area->start), describe(map));
            FUZZ_CHECK(edited.page.size() >= area->start + tail && edited.page.last(tail) == page.last(tail),
                       describe(map) + QStringLiteral(": ") + QString::fromUtf8(one.element));
            const QByteArray tag = edited.page.sliced(area->start, edited.page.size() - tail - area->start);
            QStringList names;
            for (const modMap::Attribute &attr : modMap::attributesOf(tag))
                names.append(QString::fromUtf8(attr.name));
            FUZZ_CHECK(tag.endsWith('>') && names.contains("title") && names.contains("target")
                           && names.contains("data-fuzz"),
                       describe(map) + QStringLiteral(": ") + QString::fromUtf8(tag));
            for (const AreaAttribute &other : modMisc::shapeAt(store, 0).attributes) {
                QString name = other.name;
                for (QChar &c : name) {
                    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                        c = QChar(c.unicode() + 32);
                }
                if (name != QLatin1String("data-fuzz"))
                    FUZZ_CHECK(!names.contains(name), QString::fromUtf8(tag));
            }
        }

        // Another map written over the page as read: the bytes before and after the map stay.
        const modMap::Replaced replaced = modMap::replaceElement(page, place, otherMap);
        FUZZ_CHECK(replaced.ok(), replaced.problem);
        const qsizetype after = page.size() - place.start - place.element.size();
        FUZZ_CHECK(replaced.page.size() == place.start + otherMap.size() + after, describe(map));
        FUZZ_CHECK(replaced.page.first(place.start) == page.first(place.start), describe(map));
        FUZZ_CHECK(replaced.page.last(after) == page.last(after), describe(map));
        FUZZ_CHECK(replaced.page.sliced(place.start, otherMap.size()) == otherMap, describe(map));
    }

    // Texts in other encodings: what is read from any bytes is written back and read again the
    // same, a character the encoding lacks through its reference.
    const QByteArrayView head = QByteArrayView(page).first(std::min<qsizetype>(page.size(), 128));
    for (const char *name : {"windows-1252", "Shift_JIS", "EUC-KR", "UTF-8"}) {
        const modCharset::Charset charset{name};
        const QString text = modCharset::decode(head, charset);
        // The parser reads "&" as a reference's start, CR as a line end, and gives U+FFFD for
        // controls and noncharacters.
        const QList<uint> codes = text.toUcs4();
        if (std::any_of(codes.cbegin(), codes.cend(), [](uint c) {
                return c == '&' || (c < 0x20 && c != '\t' && c != '\n' && c != '\f') || (c >= 0x7F && c <= 0x9F)
                    || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
            }))
            continue;
        const QByteArray written = modCharset::encode(text, charset);
        FUZZ_CHECK(modMap::attributeValueText(written, charset) == text || charset.isUtf8(), QString::fromLatin1(name) + ": " + text);
    }
    (void)modCharset::sniff(page);

    // Coordinates as any attribute may hold them.
    for (const double c : modMap::parseCoords(page.first(std::min<qsizetype>(page.size(), 256))))
        FUZZ_CHECK(std::isfinite(c), QString::number(c));

    // The nesting cap keeps every offset and line.
    const QByteArray capped = toolkit::capHtmlDepth(page, 8);
    FUZZ_CHECK(capped.size() == page.size(), QStringLiteral("capped to %1 bytes").arg(capped.size()));
    for (qsizetype i = 0; i < page.size(); ++i) {
        const bool lineEnd = page[i] == '\n' || page[i] == '\r';
        FUZZ_CHECK(lineEnd == (capped[i] == '\n' || capped[i] == '\r'), QStringLiteral("byte %1").arg(i));
    }
    return 0;
}
