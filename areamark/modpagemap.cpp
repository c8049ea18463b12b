#include "modpagemap.h"

#include "mapmarkup.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace modPageMap {

namespace {

using modMap::Attribute;
using modMap::Kept;
using modMap::PageArea;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

QByteArray lineEndIn(QByteArrayView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            return i + 1 < text.size() && text[i + 1] == '\n' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\r");
        if (text[i] == '\n')
            return QByteArrayLiteral("\n");
    }
    return QByteArray();
}

QList<int> coordsOf(const Shape &shape)
{
    switch (shape.kind) {
    case ShapeKind::Rectangle:
        return {shape.rect.x1, shape.rect.y1, shape.rect.x2, shape.rect.y2};
    case ShapeKind::Circle:
        return {shape.circle.x, shape.circle.y, shape.circle.r};
    default: {
        QList<int> coords;
        for (const PolyPoint &point : shape.poly) {
            if (!point.used)
                break;
            coords << point.x << point.y;
        }
        return coords;
    }
    }
}

MapArea areaOf(const Shape &shape)
{
    return MapArea{shape.kind, coordsOf(shape), shape.link, shape.alt};
}

bool sameArea(const MapArea &a, const MapArea &b)
{
    return a.kind == b.kind && a.coords == b.coords && a.link == b.link && a.alt == b.alt;
}

// The area line mapMarkup writes for the shape.
QByteArray designLine(const Shape &shape)
{
    ShapeStore one;
    Shape drawn = shape;
    drawn.source = -1;
    modMisc::insertShape(one, 0, drawn);
    const QString map = modMisc::mapMarkup(one, QString());
    const QString head = QStringLiteral("<map name=\"\">\r\n");
    const QString tail = QStringLiteral("\r\n</map>");
    return map.mid(head.size(), map.size() - head.size() - tail.size()).toUtf8();
}

// A value as mapMarkup writes it, in double quotes.
QByteArray quoted(const QString &value)
{
    return '"' + value.toUtf8().replace('"', "&quot;") + '"';
}

// A value to stand where the attribute's value stood, in the same quotes.
QByteArray valueLike(QByteArrayView tag, const Attribute &attr, const QString &value)
{
    QByteArray text = value.toUtf8();
    const char quote = attr.valueStart >= 0 && attr.valueStart < attr.end ? tag[attr.valueStart] : '\0';
    if (quote == '\'')
        return '\'' + text.replace('\'', "&#39;") + '\'';
    if (quote != '"') {
        const bool bare = !text.isEmpty()
            && std::none_of(text.cbegin(), text.cend(), [](char c) {
                   return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '"' || c == '\''
                       || c == '=' || c == '<' || c == '>' || c == '`';
               });
        if (bare)
            return text;
    }
    return '"' + text.replace('"', "&quot;") + '"';
}

QByteArray numbers(const QList<int> &coords)
{
    QByteArray text;
    for (int n : coords) {
        if (!text.isEmpty())
            text += ',';
        text += QByteArray::number(n);
    }
    return text;
}

struct Edit
{
    qsizetype at;
    qsizetype length;
    QByteArray text;
};

// The area's tag with the values that differ from the area as read put in.
QByteArray patched(QByteArrayView tag, const MapArea &was, const MapArea &now)
{
    const QList<Attribute> attributes = modMap::attributesOf(tag);
    auto find = [&](const char *name) -> const Attribute * {
        for (const Attribute &attr : attributes) {
            if (attr.name == name)
                return &attr;
        }
        return nullptr;
    };
    qsizetype nameEnd = 1;
    while (nameEnd < tag.size() && !QByteArrayView(" \t\n\r\f/>").contains(tag[nameEnd]))
        ++nameEnd;
    const Attribute *coords = find("coords");
    const Attribute *href = find("href");
    const Attribute *nohref = find("nohref");
    const Attribute *alt = find("alt");
    QList<Edit> edits;
    auto setValue = [&](const Attribute &attr, const char *name, const QString &value) {
        if (attr.valueStart >= 0)
            edits.append({attr.valueStart, attr.end - attr.valueStart, valueLike(tag, attr, value)});
        else
            edits.append({attr.start, attr.end - attr.start, name + ("=" + quoted(value))});
    };
    const qsizetype afterCoords = coords ? coords->end : nameEnd;
    if (now.coords != was.coords) {
        const QByteArray text = numbers(now.coords);
        if (coords && coords->valueStart >= 0 && coords->valueStart < coords->end)
            edits.append({coords->valueStart, coords->end - coords->valueStart,
                          valueLike(tag, *coords, QString::fromLatin1(text))});
        else if (coords)
            edits.append({coords->start, coords->end - coords->start, "coords=\"" + text + '"'});
        else
            edits.append({nameEnd, 0, " coords=\"" + text + '"'});
    }
    qsizetype afterLink = href ? href->end : nohref ? nohref->end : afterCoords;
    if (now.link != was.link) {
        if (href && now.link.isEmpty())
            edits.append({href->start, href->end - href->start, "nohref"});
        else if (href)
            setValue(*href, "href", now.link);
        else if (nohref)
            edits.append({nohref->start, nohref->end - nohref->start, "href=" + quoted(now.link)});
        else
            edits.append({afterCoords, 0, " href=" + quoted(now.link)});
    }
    if (now.alt != was.alt) {
        if (alt)
            setValue(*alt, "alt", now.alt);
        else if (!now.alt.isEmpty())
            edits.append({afterLink, 0, " alt=" + quoted(now.alt)});
    }
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.at < b.at; });
    QByteArray out;
    qsizetype from = 0;
    for (const Edit &edit : edits) {
        out += tag.sliced(from, edit.at - from);
        out += edit.text;
        from = edit.at + edit.length;
    }
    out += tag.sliced(from);
    return out;
}

// What a deleted area takes with it: its line when it stands alone on one, with the line end;
// otherwise the blanks that would be left over around it.
std::pair<qsizetype, qsizetype> removal(QByteArrayView element, qsizetype start, qsizetype end)
{
    qsizetype before = start;
    while (before > 0 && isBlank(element[before - 1]))
        --before;
    qsizetype after = end;
    while (after < element.size() && isBlank(element[after]))
        ++after;
    const bool lineStart = before > 0 && isLineEnd(element[before - 1]);
    const bool atEnd = after == element.size();
    const bool lineEnd = !atEnd && isLineEnd(element[after]);
    if (lineStart && lineEnd) {
        const qsizetype endLength = element[after] == '\r' && after + 1 < element.size() && element[after + 1] == '\n' ? 2 : 1;
        return {before, after + endLength};
    }
    if (lineStart && atEnd) {
        const qsizetype endLength = before >= 2 && element[before - 1] == '\n' && element[before - 2] == '\r' ? 2 : 1;
        return {before - endLength, after};
    }
    if (lineStart)
        return {start, after};
    if (lineEnd || atEnd)
        return {before, after};
    return {start, after};
}

// The blanks before the text at offset on its line, when only blanks stand there; none otherwise.
std::optional<qsizetype> lineStartBefore(QByteArrayView element, qsizetype at)
{
    qsizetype before = at;
    while (before > 0 && isBlank(element[before - 1]))
        --before;
    if (before > 0 && isLineEnd(element[before - 1]))
        return before;
    return std::nullopt;
}

} // namespace

int takeAreas(ShapeStore &store, modMap::MapPlace &place)
{
    int taken = 0;
    for (PageArea &area : place.areas) {
        if (area.kept != Kept::No)
            continue;
        if (modMisc::appendAreas(store, {area.shape}) == 1) {
            store.shapes[size_t(store.shapeCount - 1)].source = area.id;
            ++taken;
        } else {
            area.kept = Kept::PastLimits;
        }
    }
    return taken;
}

QList<int> keptCounts(const modMap::MapPlace &place)
{
    QList<int> counts(4, 0);
    for (const PageArea &area : place.areas)
        ++counts[int(area.kept)];
    return counts;
}

namespace {

// A name or a path in a message, in double quotes.
QString inQuotes(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString areasText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 area") : QString::number(count) + QStringLiteral(" areas");
}

} // namespace

// The picture's file name first, so that two pictures of long names in one folder differ at
// their beginning; its folder follows.
QString pictureItem(const modMap::PictureMap &picture)
{
    const qsizetype slash = picture.src.lastIndexOf(QLatin1Char('/'));
    const QString folder = picture.src.first(slash + 1);
    return picture.src.sliced(slash + 1) + (folder.isEmpty() ? QString() : QStringLiteral(" in ") + folder)
        + QStringLiteral(" (map \"") + picture.mapName + QStringLiteral("\", ")
        + areasText(picture.place.areas.size()) + QLatin1Char(')');
}

QString keptMessage(const modMap::MapPlace &place, const QString &mapName, const QString &pagePath)
{
    const QList<int> counts = modPageMap::keptCounts(place);
    const int kept = counts[int(modMap::Kept::Default)] + counts[int(modMap::Kept::Ignored)]
                     + counts[int(modMap::Kept::PastLimits)];
    if (kept == 0)
        return QString();
    QStringList lines;
    lines.append(QStringLiteral("Areamark took ") + areasText(counts[int(modMap::Kept::No)])
                 + QStringLiteral(" of the map ") + inQuotes(mapName) + QStringLiteral(" in the page ") + inQuotes(pagePath)
                 + QStringLiteral("; ") + QString::number(kept) + (kept == 1 ? QStringLiteral(" more stays") : QStringLiteral(" more stay"))
                 + QStringLiteral(" in the page as written there, not offered for editing:"));
    const int defaults = counts[int(modMap::Kept::Default)];
    if (defaults > 0)
        lines.append(areasText(defaults) + QStringLiteral(" of shape default, which covers the whole picture"));
    const int ignored = counts[int(modMap::Kept::Ignored)];
    if (ignored > 0)
        lines.append(areasText(ignored) + QStringLiteral(" that browsers ignore: too few coordinates, a circle of negative radius or a polygon of fewer than "
                                      "3 points"));
    const int past = counts[int(modMap::Kept::PastLimits)];
    if (past > 0)
        lines.append(areasText(past) + QStringLiteral(" past Areamark's limits of 101 rectangles, 101 circles, 101 "
                                                      "polygons of at most 40 points, 301 shapes and coordinates "
                                                      "from -32768 to 32767"));
    return lines.join(QLatin1Char('\r'));
}

Rewritten rewriteMap(const modMap::MapPlace &place, const ShapeStore &store)
{
    Rewritten result;
    result.nextId = place.nextId;
    const QByteArrayView element(place.element);
    const qsizetype base = place.start;

    // Each entry's area, while the entries follow the areas' order; an entry out of it, or one
    // whose area is gone, is written as a new area.
    QHash<int, qsizetype> byId;
    for (qsizetype i = 0; i < place.areas.size(); ++i) {
        if (place.areas[i].kept == Kept::No)
            byId.insert(place.areas[i].id, i);
    }
    const int count = store.shapeCount;
    QList<qsizetype> areaEntry(place.areas.size(), -1);
    QList<Shape> shapes;
    shapes.reserve(count);
    result.entryIds.resize(count, -1);
    qsizetype last = -1;
    for (int i = 0; i < count; ++i) {
        shapes.append(modMisc::shapeAt(store, i));
        const qsizetype at = byId.value(store.shapes[size_t(i)].source, -1);
        if (at > last) {
            areaEntry[at] = i;
            last = at;
        }
    }

    QByteArray lineEnd = lineEndIn(element);
    if (lineEnd.isEmpty())
        lineEnd = lineEndIn(place.page);
    if (lineEnd.isEmpty())
        lineEnd = QByteArrayLiteral("\r\n");
    QByteArray indent;
    for (qsizetype i = place.areas.size() - 1; i >= 0; --i) {
        const qsizetype start = place.areas[i].start - base;
        if (const std::optional<qsizetype> line = lineStartBefore(element, start)) {
            indent = element.sliced(*line, start - *line).toByteArray();
            break;
        }
    }

    QByteArray &out = result.element;
    out.reserve(element.size() + 256);
    qsizetype cursor = 0;
    auto put = [&](PageArea area, QByteArrayView bytes) {
        area.start = base + out.size();
        out += bytes;
        area.end = base + out.size();
        result.areas.append(area);
    };
    for (qsizetype i = 0; i < place.areas.size(); ++i) {
        const PageArea &area = place.areas[i];
        const qsizetype start = area.start - base;
        const qsizetype end = area.end - base;
        const qsizetype entry = areaEntry[i];
        if (area.kept != Kept::No || entry >= 0) {
            out += element.sliced(cursor, start - cursor);
            cursor = end;
            const QByteArrayView bytes = element.sliced(start, end - start);
            if (area.kept != Kept::No) {
                put(area, bytes);
                continue;
            }
            const MapArea now = areaOf(shapes[entry]);
            PageArea written = area;
            written.shape = now;
            put(written, sameArea(now, area.shape) ? bytes.toByteArray() : patched(bytes, area.shape, now));
            result.entryIds[entry] = area.id;
            continue;
        }
        auto [from, to] = removal(element, start, end);
        from = std::max(from, cursor);
        out += element.sliced(cursor, from - cursor);
        cursor = std::max(to, cursor);
    }

    const qsizetype endTag = place.endTag >= 0 ? place.endTag - base : element.size();
    const std::optional<qsizetype> line = lineStartBefore(element, endTag);
    const qsizetype insertAt = std::max(line ? *line : endTag, cursor);
    out += element.sliced(cursor, insertAt - cursor);
    for (int i = 0; i < count; ++i) {
        if (result.entryIds[i] >= 0)
            continue;
        PageArea area;
        area.id = result.nextId++;
        area.shape = areaOf(shapes[i]);
        if (line) {
            out += indent;
            put(area, designLine(shapes[i]));
            out += lineEnd;
        } else {
            out += lineEnd + indent;
            put(area, designLine(shapes[i]));
        }
        result.entryIds[i] = area.id;
    }
    out += element.sliced(insertAt);
    return result;
}

void rebind(modMap::MapPlace &place, const Rewritten &rewritten, const QByteArray &page)
{
    if (place.endTag >= 0)
        place.endTag = place.start + rewritten.element.size() - (place.start + place.element.size() - place.endTag);
    place.element = page.sliced(place.start, rewritten.element.size());
    place.page = page;
    place.areas = rewritten.areas;
    place.nextId = rewritten.nextId;
}

} // namespace modPageMap
