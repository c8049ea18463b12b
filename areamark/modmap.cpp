#include "modmap.h"

#include "htmldepth.h"

#include <QHash>

#include <gumbo.h>

#include <algorithm>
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

// The parser's tree of a page. Its nesting is capped, which keeps every byte's offset; the
// tree's texts point into the text parsed, which lives as long as the tree.
struct Parsed
{
    explicit Parsed(const QByteArray &page) : text(toolkit::capHtmlDepth(page))
    {
        GumboOptions options = kGumboDefaultOptions;
        options.max_errors = 0;   // the parse errors are not used; recording them costs time
        output.reset(gumbo_parse_with_options(&options, text.constData(), size_t(text.size())));
    }
    GumboNode *root() const { return output->root; }
    const char *base() const { return text.constData(); }

    QByteArray text;
    std::unique_ptr<GumboOutput, OutputDeleter> output;
};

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

// The text a reader sees. The parser decodes the references of a UTF-8 page; in another
// encoding its bytes are read first.
QString attributeText(const GumboAttribute *attr, const modCharset::Charset &charset)
{
    if (!attr)
        return QString();
    if (charset.isUtf8())
        return QString::fromUtf8(attr->value);
    return attributeValueText(rawValue(attr), charset);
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

// Coordinates as the store takes them: the nearest integers, an exact half to the even one.
// None for a number past what an integer holds; the store's own range is checked on taking.
std::optional<QList<int>> roundedCoords(const QList<double> &numbers, qsizetype count)
{
    QList<int> coords;
    coords.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const double rounded = std::nearbyint(numbers[i]);   // the default rounding: a half to even
        if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
            return std::nullopt;
        coords.append(int(rounded));
    }
    return coords;
}

// An area as browsers take it: a rectangle from its first four numbers, a circle from three
// with a radius of 0 or more, a polygon from an even count of at least six.
PageArea readArea(const GumboNode *node, const modCharset::Charset &charset)
{
    PageArea area;
    area.shape.kind = shapeKind(node);
    area.shape.link = attributeText(attribute(node, "href"), charset);
    area.shape.alt = attributeText(attribute(node, "alt"), charset);
    area.shape.title = attributeText(attribute(node, "title"), charset);
    area.shape.target = attributeText(attribute(node, "target"), charset);
    const GumboVector &all = node->v.element.attributes;
    for (unsigned int i = 0; i < all.length; ++i) {
        const auto *attr = static_cast<const GumboAttribute *>(all.data[i]);
        const QByteArrayView name(attr->name);
        if (name == "shape" || name == "coords" || name == "href" || name == "nohref" || name == "alt"
            || name == "title" || name == "target")
            continue;
        area.shape.attributes.append(
            AreaAttribute{QString::fromUtf8(attr->original_name.data, qsizetype(attr->original_name.length)),
                          attributeText(attr, charset)});
    }
    if (area.shape.kind == ShapeKind::None) {
        area.kept = Kept::Default;
        return area;
    }
    const GumboAttribute *coords = attribute(node, "coords");
    const QList<double> numbers = coords ? parseCoords(QByteArrayView(coords->value)) : QList<double>();
    const qsizetype count = numbers.size();
    qsizetype used = 0;
    if (area.shape.kind == ShapeKind::Rectangle && count >= 4)
        used = 4;
    else if (area.shape.kind == ShapeKind::Circle && count >= 3 && numbers[2] >= 0)
        used = 3;
    else if (area.shape.kind == ShapeKind::Polygon && count >= 6)
        used = count - count % 2;
    if (used == 0) {
        area.kept = Kept::Ignored;
        return area;
    }
    const std::optional<QList<int>> rounded = roundedCoords(numbers, used);
    if (rounded)
        area.shape.coords = *rounded;
    else
        area.kept = Kept::PastLimits;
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
    QList<PageArea> areas;
    qsizetype end = 0;
    qsizetype endTag = -1;
};

MapContent readMap(GumboNode *map, const char *page, const modCharset::Charset &charset = {})
{
    MapContent content;
    qsizetype lastAreaEnd = tagEnd(map);
    walk(map, [&](GumboNode *node) {
        if (node == map || !isHtml(node, GUMBO_TAG_AREA))
            return;
        PageArea area = readArea(node, charset);
        area.id = int(content.areas.size());
        area.start = tagStart(node);
        area.end = tagEnd(node);
        content.areas.append(area);
        lastAreaEnd = std::max(lastAreaEnd, area.end);
    });
    const GumboStringPiece &endTag = map->v.element.original_end_tag;
    if (endsWithMapTag(endTag)) {
        content.endTag = endTag.data - page;
        content.end = content.endTag + qsizetype(endTag.length);
    } else {
        content.end = lastAreaEnd;
    }
    // An area whose bytes do not stand in order inside the map's own (one the parser moved
    // there) is kept as it is.
    qsizetype after = tagEnd(map);
    for (PageArea &area : content.areas) {
        if (area.start < after || area.end <= area.start || area.end > content.end
            || (content.endTag >= 0 && area.end > content.endTag)) {
            area.kept = Kept::Ignored;
            continue;
        }
        after = area.end;
    }
    return content;
}

// A map that usemap can find under one name, with the attribute that carries the name.
struct NamedMap
{
    GumboNode *map = nullptr;
    const GumboAttribute *name = nullptr;
};

// The first map in tree order for every name and id, as browsers find maps; a map's name
// comes before its id, and browsers drop one "#" that begins a name.
struct NamedMaps
{
    QHash<QByteArray, NamedMap> byKey;

    const NamedMap *find(const QByteArray &name) const
    {
        const auto it = byKey.constFind(name);
        return it != byKey.cend() ? &*it : nullptr;
    }
};

NamedMaps namedMaps(GumboNode *root)
{
    NamedMaps maps;
    walk(root, [&](GumboNode *node) {
        if (!isHtml(node, GUMBO_TAG_MAP))
            return;
        for (const char *name : {"name", "id"}) {
            const GumboAttribute *attr = attribute(node, name);
            if (!attr)
                continue;
            QByteArray key(attr->value);
            if (name[0] == 'n' && key.startsWith('#'))
                key.remove(0, 1);
            if (!key.isEmpty() && !maps.byKey.contains(key))
                maps.byKey.insert(key, NamedMap{node, attr});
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

bool fitsOffsets(qsizetype size)
{
    // The parser's positions are 32-bit.
    return size < qsizetype(std::numeric_limits<unsigned int>::max());
}

int dimension(const GumboAttribute *attr)
{
    return attr ? htmlDimension(QByteArrayView(attr->value)) : -1;
}

// An XML declaration, or xmlns on the html element (the parser's root).
bool isXhtml(const QByteArray &page, const GumboNode *root)
{
    if (page.startsWith("<?xml") || page.startsWith("\xEF\xBB\xBF<?xml"))
        return true;
    return isHtml(root, GUMBO_TAG_HTML) && attribute(root, "xmlns") != nullptr;
}

} // namespace

QString attributeValueText(QByteArrayView raw, const modCharset::Charset &charset)
{
    const QString text = modCharset::decode(raw, charset);
    if (!text.contains(QLatin1Char('&')))
        return text;
    // The references as the parser decodes them in an attribute of its own: in quotes that the
    // value cannot hold, the other kind escaped.
    QByteArray value = text.toUtf8();
    const char quote = value.contains('"') ? '\'' : '"';
    if (quote == '\'' && value.contains('\''))
        value.replace('\'', "&#39;");
    const QByteArray tag = "<a x=" + QByteArray(1, quote) + value + quote + '>';
    std::unique_ptr<GumboOutput, OutputDeleter> output(gumbo_parse_with_options(&kGumboDefaultOptions, tag.constData(), size_t(tag.size())));
    QString decoded = text;
    walk(output->root, [&](GumboNode *node) {
        if (isHtml(node, GUMBO_TAG_A)) {
            if (const GumboAttribute *x = attribute(node, "x"))
                decoded = QString::fromUtf8(x->value);
        }
    });
    return decoded;
}

OpenedPage openPage(const QByteArray &page, const QString &pagePath)
{
    OpenedPage opened;
    const modCharset::PageCharset charset = modCharset::sniff(page);
    if (charset.utf16) {
        opened.refusal = modCharset::utf16Problem(pagePath);
        return opened;
    }
    opened.pictures = pictureMaps(page, charset.charset);
    if (pagePath.endsWith(QLatin1String(".xhtml"), Qt::CaseInsensitive)) {
        for (PictureMap &picture : opened.pictures)
            picture.place.xhtml = true;
    }
    opened.note = modCharset::openingNote(charset, page, pagePath);
    return opened;
}

QList<PictureMap> pictureMaps(const QByteArray &page)
{
    return pictureMaps(page, modCharset::sniff(page).charset);
}

QList<PictureMap> pictureMaps(const QByteArray &page, const modCharset::Charset &charset)
{
    QList<PictureMap> pictures;
    if (!fitsOffsets(page.size()))
        return pictures;
    const Parsed parsed(page);
    const bool xhtml = isXhtml(page, parsed.root());
    const NamedMaps maps = namedMaps(parsed.root());
    QHash<const GumboNode *, MapContent> read;
    walk(parsed.root(), [&](GumboNode *node) {
        if (!isHtml(node, GUMBO_TAG_IMG))
            return;
        const GumboAttribute *usemap = attribute(node, "usemap");
        if (!usemap)
            return;
        const QByteArrayView value(usemap->value);
        const qsizetype hash = value.indexOf('#');
        if (hash < 0)
            return;
        const NamedMap *named = maps.find(value.sliced(hash + 1).toByteArray());
        if (!named)
            return;
        const QString mapName = modCharset::decode(rawValue(named->name), charset);
        if (mapName.contains(QLatin1Char('"')))
            return;
        auto content = read.constFind(named->map);
        if (content == read.cend())
            content = read.insert(named->map, readMap(named->map, parsed.base(), charset));
        PictureMap picture;
        const GumboAttribute *src = attribute(node, "src");
        picture.src = attributeText(src, charset);
        if (const GumboAttribute *alt = attribute(node, "alt"))
            picture.alt = attributeText(alt, charset);
        picture.mapName = mapName;
        picture.width = dimension(attribute(node, "width"));
        picture.height = dimension(attribute(node, "height"));
        for (const PageArea &area : content->areas) {
            if (area.kept == Kept::No)
                picture.areas.append(area.shape);
            else if (area.kept != Kept::PastLimits)
                ++picture.leftOut;
        }
        MapPlace &place = picture.place;
        place.start = tagStart(named->map);
        place.element = page.sliced(place.start, content->end - place.start);
        place.page = page;
        place.endTag = content->endTag;
        place.areas = content->areas;
        place.nextId = int(place.areas.size());
        place.charset = charset;
        place.xhtml = xhtml;
        pictures.append(picture);
    });
    return pictures;
}

namespace {

// Whether the page still holds the map where it was read, and means it as a map.
bool stillThere(QByteArrayView page, const MapPlace &place)
{
    const qsizetype start = place.start;
    const qsizetype size = place.element.size();
    if (start < 0 || start > page.size() - size || page.sliced(start, size) != place.element)
        return false;
    // Changed elsewhere, the page may hold the same bytes in another meaning (inside a comment
    // opened further up, say): it has to be read again.
    if (page == place.page)
        return true;
    if (!fitsOffsets(page.size()))
        return false;
    const Parsed parsed(page.toByteArray());
    return hasMapAt(parsed.root(), parsed.base(), start, size);
}

Replaced spliced(QByteArrayView page, const MapPlace &place, QByteArrayView map)
{
    Replaced result;
    if (!stillThere(page, place)) {
        result.problem = movedProblem;
        return result;
    }
    const qsizetype start = place.start;
    const qsizetype size = place.element.size();
    result.page.reserve(page.size() - size + map.size());
    result.page += page.first(start);
    result.page += map;
    result.page += page.sliced(start + size);
    return result;
}

} // namespace

Replaced replaceElement(QByteArrayView page, const MapPlace &place, QByteArrayView element)
{
    return spliced(page, place, element);
}

int htmlDimension(QByteArrayView value)
{
    const QByteArrayView text = value.trimmed();
    qsizetype i = 0;
    double number = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && number < 1e6)
        number = number * 10 + (text[i++] - '0');
    if (i == 0)
        return -1;
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
            number += (text[i] - '0') * scale;
    }
    if (i < text.size() && text[i] == '%')
        return -1;
    const double rounded = std::nearbyint(number);
    return rounded >= 1 && rounded <= 32767 ? int(rounded) : -1;
}

QSize shownSize(const QSize &natural, int width, int height)
{
    if (natural.isEmpty() || (width < 0 && height < 0))
        return natural;
    if (width < 0)
        width = int(std::nearbyint(double(natural.width()) * height / natural.height()));
    if (height < 0)
        height = int(std::nearbyint(double(natural.height()) * width / natural.width()));
    return QSize(std::max(width, 1), std::max(height, 1));
}

QList<Attribute> attributesOf(QByteArrayView tag)
{
    QList<Attribute> attributes;
    toolkit::readHtmlTag(tag, 0, [&](qsizetype nameStart, qsizetype nameEnd, qsizetype valueStart, qsizetype end) {
        Attribute attr{tag.sliced(nameStart, nameEnd - nameStart).toByteArray().toLower(), nameStart, valueStart, end};
        // The first of two attributes with one name counts.
        if (std::none_of(attributes.cbegin(), attributes.cend(), [&](const Attribute &a) { return a.name == attr.name; }))
            attributes.append(attr);
    });
    return attributes;
}

QList<double> parseCoords(QByteArrayView text)
{
    // Chromium's reading, which the HTML standard's rules for a list of floating-point numbers
    // describe but for the text before a number, which it passes over instead of reading a 0.
    QList<double> numbers;
    const char *at = text.data();
    const char *end = at + text.size();
    auto isDelimiter = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == ',' || c == ';';
    };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (at < end && isDelimiter(*at))
        ++at;
    while (at < end) {
        while (at < end && !isDelimiter(*at) && !isDigit(*at) && *at != '.' && *at != '-')
            ++at;
        const char *field = at;
        while (at < end && !isDelimiter(*at))
            ++at;
        // The longest number at the field's start: a sign, digits with a point, an exponent.
        const char *p = field;
        if (p < at && *p == '-')
            ++p;
        const char *digits = p;
        while (p < at && isDigit(*p))
            ++p;
        qsizetype count = p - digits;
        if (p < at && *p == '.') {
            const char *fraction = ++p;
            while (p < at && isDigit(*p))
                ++p;
            count += p - fraction;
        }
        double value = 0;
        if (count > 0) {
            if (p < at && (*p == 'e' || *p == 'E')) {
                const char *q = p + 1;
                if (q < at && (*q == '+' || *q == '-'))
                    ++q;
                const char *exponent = q;
                while (q < at && isDigit(*q))
                    ++q;
                if (q > exponent)
                    p = q;
            }
            const char *from = field;
            // from_chars takes no "5." with nothing after the point in every library; strtod's
            // forms all read the same without it.
            QByteArray number(from, p - from);
            if (number.endsWith('.'))
                number.chop(1);
            if (number == "-" || number.isEmpty())
                number = "0";
            const std::from_chars_result read =
                std::from_chars(number.constData(), number.constData() + number.size(), value);
            if (read.ec != std::errc() || !std::isfinite(value))
                value = 0;   // past a double's range, or too small for one
        }
        numbers.append(value == 0 ? 0.0 : value);
        while (at < end && isDelimiter(*at))
            ++at;
    }
    return numbers;
}

} // namespace modMap
