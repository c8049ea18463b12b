#include "modmap.h"

#include <QHash>

#include <gumbo.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace modMap {

namespace {

const QString movedProblem =
    QStringLiteral("The map is no longer where it was read: the page has changed since.");

struct OutputDeleter
{
    void operator()(GumboOutput *output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};
using Parsed = std::unique_ptr<GumboOutput, OutputDeleter>;

Parsed parse(QByteArrayView page)
{
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;   // the parse errors are not used; recording them costs time
    return Parsed(gumbo_parse_with_options(&options, page.data(), size_t(page.size())));
}

bool isHtml(const GumboNode *node, GumboTag tag)
{
    return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag
        && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

// Visits from and every node below it, in tree order. A template's content is not part
// of the page's tree, and the tree is walked without recursion, as a page may nest deeply.
template<typename Visit>
void walk(GumboNode *from, Visit visit)
{
    std::vector<GumboNode *> stack{from};
    while (!stack.empty()) {
        GumboNode *node = stack.back();
        stack.pop_back();
        visit(node);
        const GumboVector *children = nullptr;
        if (node->type == GUMBO_NODE_DOCUMENT)
            children = &node->v.document.children;
        else if (node->type == GUMBO_NODE_ELEMENT)
            children = &node->v.element.children;
        if (!children)
            continue;
        for (unsigned int i = children->length; i > 0; --i)
            stack.push_back(static_cast<GumboNode *>(children->data[i - 1]));
    }
}

const GumboAttribute *attribute(const GumboNode *element, const char *name)
{
    return gumbo_get_attribute(&element->v.element.attributes, name);
}

// The value as the page writes it, without its quotes and with no reference decoded.
QByteArrayView rawValue(const GumboAttribute *attr)
{
    // An attribute without a value has the empty value, and its "original value" is its name.
    if (!attr->value[0])
        return {};
    QByteArrayView raw(attr->original_value.data, qsizetype(attr->original_value.length));
    if (!raw.isEmpty() && (raw.front() == '"' || raw.front() == '\'')) {
        const char quote = raw.front();
        raw = raw.sliced(1);
        if (raw.endsWith(quote))
            raw.chop(1);
    }
    return raw;
}

// The text a shape's link or alternative text holds: mapMarkup writes a quote as "&quot;".
QString attributeText(const GumboAttribute *attr)
{
    if (!attr)
        return QString();
    return QString::fromUtf8(rawValue(attr)).replace(QLatin1String("&quot;"), QLatin1String("\""));
}

bool asciiEquals(const char *text, const char *lower)
{
    for (; *text && *lower; ++text, ++lower) {
        const char c = (*text >= 'A' && *text <= 'Z') ? char(*text + 32) : *text;
        if (c != *lower)
            return false;
    }
    return !*text && !*lower;
}

// None for a shape no map editor draws (default); a missing or unknown shape is a rectangle, as
// browsers take it.
ShapeKind shapeKind(const GumboNode *area)
{
    const GumboAttribute *shape = attribute(area, "shape");
    if (!shape)
        return ShapeKind::Rectangle;
    const char *value = shape->value;
    if (asciiEquals(value, "circle") || asciiEquals(value, "circ"))
        return ShapeKind::Circle;
    if (asciiEquals(value, "poly") || asciiEquals(value, "polygon"))
        return ShapeKind::Polygon;
    if (asciiEquals(value, "default"))
        return ShapeKind::None;
    return ShapeKind::Rectangle;
}

std::optional<MapArea> readArea(const GumboNode *node)
{
    MapArea area;
    area.kind = shapeKind(node);
    const GumboAttribute *coords = attribute(node, "coords");
    if (area.kind == ShapeKind::None || !coords)
        return std::nullopt;
    const std::optional<QList<int>> numbers = parseCoords(QByteArrayView(coords->value));
    if (!numbers)
        return std::nullopt;
    const qsizetype count = numbers->size();
    const bool fits = (area.kind == ShapeKind::Rectangle && count == 4) || (area.kind == ShapeKind::Circle && count == 3 && numbers->at(2) >= 0)
        || (area.kind == ShapeKind::Polygon && count >= 2 && count % 2 == 0);
    if (!fits)
        return std::nullopt;
    area.coords = *numbers;
    area.link = attributeText(attribute(node, "href"));
    area.alt = attributeText(attribute(node, "alt"));
    return area;
}

qsizetype tagStart(const GumboNode *element)
{
    return qsizetype(element->v.element.start_pos.offset);
}

qsizetype tagEnd(const GumboNode *element)
{
    return tagStart(element) + qsizetype(element->v.element.original_tag.length);
}

// The parser closes an element at whatever token ends it ("</p>" may end a map); only a "</map"
// of its own counts as the map's end tag.
bool endsWithMapTag(const GumboStringPiece &endTag)
{
    if (endTag.length < 5)
        return false;
    const char *text = endTag.data;
    const char lower[] = "</map";
    for (int i = 0; i < 5; ++i) {
        const char c = (text[i] >= 'A' && text[i] <= 'Z') ? char(text[i] + 32) : text[i];
        if (c != lower[i])
            return false;
    }
    if (endTag.length == 5)
        return true;
    const char next = text[5];
    return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\n' || next == '\r'
        || next == '\f';
}

// What one map element holds, and where it ends.
struct MapContent
{
    QList<MapArea> areas;
    int leftOut = 0;
    bool otherContent = false;
    qsizetype end = 0;
};

MapContent readMap(GumboNode *map, const char *page)
{
    MapContent content;
    qsizetype lastAreaEnd = tagEnd(map);
    walk(map, [&](GumboNode *node) {
        if (node == map)
            return;
        if (isHtml(node, GUMBO_TAG_AREA)) {
            if (const std::optional<MapArea> area = readArea(node))
                content.areas.append(*area);
            else
                ++content.leftOut;
            lastAreaEnd = std::max(lastAreaEnd, tagEnd(node));
        } else if (node->type != GUMBO_NODE_WHITESPACE && node->type != GUMBO_NODE_COMMENT) {
            content.otherContent = true;
        }
    });
    const GumboStringPiece &endTag = map->v.element.original_end_tag;
    content.end = endsWithMapTag(endTag) ? (endTag.data - page) + qsizetype(endTag.length) : lastAreaEnd;
    return content;
}

// A map that usemap can find under one name, with the attribute that carries the name.
struct NamedMap
{
    GumboNode *map = nullptr;
    const GumboAttribute *name = nullptr;
};

// The first map in tree order for every name and id; a map's name comes before its id.
QHash<QByteArray, NamedMap> namedMaps(GumboNode *root)
{
    QHash<QByteArray, NamedMap> maps;
    walk(root, [&](GumboNode *node) {
        if (!isHtml(node, GUMBO_TAG_MAP))
            return;
        for (const char *key : {"name", "id"}) {
            const GumboAttribute *attr = attribute(node, key);
            if (attr && attr->value[0] && !maps.contains(QByteArray(attr->value)))
                maps.insert(QByteArray(attr->value), NamedMap{node, attr});
        }
    });
    return maps;
}

// The map element at [start, start + size) of the parsed page, if there is one.
bool hasMapAt(GumboNode *root, const char *page, qsizetype start, qsizetype size)
{
    bool found = false;
    walk(root, [&](GumboNode *node) {
        if (!found && isHtml(node, GUMBO_TAG_MAP) && tagStart(node) == start)
            found = readMap(node, page).end == start + size;
    });
    return found;
}

QByteArray lineEndIn(QByteArrayView text)
{
    const qsizetype at = [&] {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n')
                return i;
        }
        return qsizetype(-1);
    }();
    if (at < 0)
        return QByteArray();
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
        return QByteArrayLiteral("\r\n");
    return QByteArray(1, text[at]);
}

bool fitsOffsets(qsizetype size)
{
    // The parser's positions are 32-bit.
    return size < qsizetype(std::numeric_limits<unsigned int>::max());
}

} // namespace

QList<PictureMap> pictureMaps(const QByteArray &page)
{
    QList<PictureMap> pictures;
    if (!fitsOffsets(page.size()))
        return pictures;
    const Parsed parsed = parse(page);
    const char *data = page.constData();
    const QHash<QByteArray, NamedMap> maps = namedMaps(parsed->root);
    QHash<const GumboNode *, MapContent> read;
    walk(parsed->root, [&](GumboNode *node) {
        if (!isHtml(node, GUMBO_TAG_IMG))
            return;
        const GumboAttribute *usemap = attribute(node, "usemap");
        if (!usemap)
            return;
        const QByteArrayView value(usemap->value);
        const qsizetype hash = value.indexOf('#');
        if (hash < 0)
            return;
        const auto named = maps.constFind(value.sliced(hash + 1).toByteArray());
        if (named == maps.cend())
            return;
        const QString mapName = QString::fromUtf8(rawValue(named->name));
        if (mapName.contains(QLatin1Char('"')))
            return;
        auto content = read.constFind(named->map);
        if (content == read.cend())
            content = read.insert(named->map, readMap(named->map, data));
        PictureMap picture;
        const GumboAttribute *src = attribute(node, "src");
        picture.src = src ? QString::fromUtf8(src->value) : QString();
        picture.mapName = mapName;
        picture.areas = content->areas;
        picture.leftOut = content->leftOut;
        picture.otherContent = content->otherContent;
        picture.place.start = tagStart(named->map);
        picture.place.element = page.sliced(picture.place.start, content->end - picture.place.start);
        picture.place.page = page;
        picture.pictureInside = tagStart(node) > picture.place.start
            && tagStart(node) < picture.place.start + picture.place.element.size();
        pictures.append(picture);
    });
    return pictures;
}

Replaced replaceMap(QByteArrayView page, const MapPlace &place, const QString &markup)
{
    Replaced result;
    const qsizetype start = place.start;
    const qsizetype size = place.element.size();
    if (start < 0 || start > page.size() - size || page.sliced(start, size) != place.element) {
        result.problem = movedProblem;
        return result;
    }
    // Changed elsewhere, the page may hold the same bytes in another meaning (inside a comment
    // opened further up, say): it has to be read again.
    if (page != place.page && (!fitsOffsets(page.size()) || !hasMapAt(parse(page)->root, page.data(), start, size))) {
        result.problem = movedProblem;
        return result;
    }
    QByteArray lineEnd = lineEndIn(place.element);
    if (lineEnd.isEmpty())
        lineEnd = lineEndIn(page);
    QByteArray map = markup.toUtf8();
    if (!lineEnd.isEmpty() && lineEnd != "\r\n")
        map.replace("\r\n", lineEnd);
    result.page.reserve(page.size() - size + map.size());
    result.page += page.first(start);
    result.page += map;
    result.page += page.sliced(start + size);
    return result;
}

std::optional<QList<int>> parseCoords(QByteArrayView text)
{
    QList<int> numbers;
    const char *at = text.data();
    const char *end = at + text.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    auto skipSpace = [&] {
        while (at < end && isSpace(*at))
            ++at;
    };
    skipSpace();
    while (at < end) {
        if (*at == '+' && at + 1 < end && at[1] != '-')
            ++at;   // from_chars takes a minus sign only
        double value = 0;
        const std::from_chars_result read = std::from_chars(at, end, value, std::chars_format::fixed);
        if (read.ec != std::errc() || read.ptr == at)
            return std::nullopt;
        at = read.ptr;
        const double rounded = std::nearbyint(value);   // the default rounding: an exact half to even
        if (!(rounded >= -32768 && rounded <= 32767))
            return std::nullopt;
        numbers.append(int(rounded));
        skipSpace();
        if (at < end && *at == ',') {
            ++at;
            skipSpace();
            if (at == end)
                return std::nullopt;   // a comma ends no list
        } else if (at < end && !isSpace(at[-1])) {
            return std::nullopt;       // "10px", "10%": no separator after the number
        }
    }
    if (numbers.isEmpty())
        return std::nullopt;
    return numbers;
}

} // namespace modMap
