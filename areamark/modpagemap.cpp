/*
 * Moves the areas of an HTML image map into the editor's shape store and writes the edited store
 * back as page bytes, leaving unedited areas byte for byte. takeAreas stamps each entry's source
 * with the id of its area; rewriteMap matches entries to areas by that id, then copies, patches or
 * drops each old area and appends tags for the entries left over. Area offsets count from the
 * start of the page, so place.start is subtracted before indexing into place.element. rewriteMap
 * leaves the place as it was, so rebind has to follow once the page holds the new bytes, or
 * offsets, ids and shapes would describe the old page.
 */
#include "modpagemap.h"

#include "htmldepth.h"
#include "mapmarkup.h"
#include "modcharset.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace modPageMap {

namespace {

using modMap::Attribute;
using modMap::Kept;
using modMap::PageArea;

// Line ends are left out, because removal and lineStartBefore scan with this and must stop at the
// edge of the line.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// The first line end found decides, with CR LF taken as one. Text without a line end gives an
// empty array, which rewriteMap uses both to fall back to another source and to tell a map on one
// line.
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

// The values are given by position, so their order has to follow MapArea's. Coordinates come from
// coordsOf, as in areaTag, so the area recorded agrees with the tag written.
MapArea areaOf(const Shape &shape)
{
    return MapArea{shape.kind, modMisc::coordsOf(shape), shape.link, shape.alt, shape.title, shape.target,
                   shape.attributes};
}

// Decides in rewriteMap whether an area's bytes are copied untouched. A field missing from this
// comparison would have its edits dropped without notice when nothing else changed.
bool sameArea(const MapArea &a, const MapArea &b)
{
    return a.kind == b.kind && a.coords == b.coords && a.link == b.link && a.alt == b.alt && a.title == b.title
        && a.target == b.target && a.attributes == b.attributes;
}

// A value in double quotes, as mapMarkup writes values, escaped and in the encoding.
QByteArray quoted(const QString &value, const modCharset::Charset &charset, char quote = '"')
{
    // Escaping works on characters and has to come before encoding into bytes. The quotes
    // themselves are added last, so they are not escaped.
    return quote + modCharset::encode(modCharset::escaped(value, quote), charset) + quote;
}

// The characters listed are those HTML does not allow in a value without quotes. An empty value
// fails too, since nothing would stand after the equals sign.
bool bareValue(const QString &text)
{
    return !text.isEmpty() && std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
            || c == QLatin1Char('\f') || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('=')
            || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('`');
    });
}

// A value in the quote given ('"' or '\''), or with none (any other) where it can stand so.
QByteArray valueWith(char quote, const QString &value, const modCharset::Charset &charset)
{
    if (quote == '\'')
        return quoted(value, charset, '\'');
    // The quote may be any other byte here, such as the 'r' of shape=rect passed on by valueLike.
    // A value like "two words" cannot stand bare and falls through to double quotes.
    if (quote != '"' && bareValue(value))
        return modCharset::encode(modCharset::escaped(value, '\0'), charset);
    return quoted(value, charset);
}

// A value to stand where the attribute's value stood, in the same quotes.
QByteArray valueLike(QByteArrayView tag, const Attribute &attr, const QString &value, const modCharset::Charset &charset)
{
    // The first byte of the old value tells its quoting: a quote mark is reused, any other byte
    // means it stood bare. An attribute without a value, or with nothing after its equals sign,
    // passes '\0', which also asks for a bare value.
    return valueWith(attr.valueStart >= 0 && attr.valueStart < attr.end ? tag[attr.valueStart] : '\0', value, charset);
}

bool selfClosed(QByteArrayView tag)
{
    return tag.endsWith("/>");
}

// "nohref" as the tag can hold it: XML has no attribute without a value.
QByteArray noLink(QByteArrayView tag)
{
    return selfClosed(tag) ? QByteArrayLiteral("nohref=\"nohref\"") : QByteArrayLiteral("nohref");
}

QByteArray numbers(const QList<int> &coords)
{
    QByteArray text;
    for (int n : coords) {
        // Each number adds at least one digit, so an empty text means the first number and no
        // comma is due.
        if (!text.isEmpty())
            text += ',';
        text += QByteArray::number(n);
    }
    return text;
}

// Names as the tag reader keeps them: ASCII letters in lower case, every other character as
// it is (bytes that are no UTF-8 read alike on both sides).
QString asciiLower(QString name)
{
    for (QChar &c : name) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return name;
}

// One replacement in a tag: length bytes at offset at give way to text, and length 0 is an
// insertion. Offsets refer to the tag as read, not as changed so far, so patched can collect edits
// in any order, sort them and apply them in one pass. Their ranges must not overlap.
struct Edit
{
    qsizetype at;
    qsizetype length;
    QByteArray text;
};

// How a tag writes the attributes it adds: in the quotes its values mostly stand in (double
// ones when they are as many), and with names in capitals when all its names are.
struct TagStyle
{
    char quote = '"';   // '"', '\'' or '\0' for values without quotes where they can stand so
    bool upperNames = false;
    qsizetype addAt = 0; // just after its last attribute, or its name: before "/>" or ">"
};

// Counts the quoting of the values already in the tag and picks the commonest kind. An attribute
// without a value, or with an empty unquoted one, has no say.
TagStyle styleOf(QByteArrayView tag, qsizetype nameEnd)
{
    TagStyle style;
    style.addAt = nameEnd;
    int doubles = 0, singles = 0, bare = 0;
    bool letters = false, lower = false;
    // The callback's nameEnd is the end of the attribute's name and hides the parameter of the
    // same name, which is the end of the element's name.
    toolkit::readHtmlTag(tag, 0, [&](qsizetype nameStart, qsizetype nameEnd, qsizetype valueStart, qsizetype end) {
        style.addAt = std::max(style.addAt, end);
        for (qsizetype i = nameStart; i < nameEnd; ++i) {
            const char c = tag[i];
            if (c >= 'a' && c <= 'z')
                lower = true;
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                letters = true;
        }
        if (valueStart < 0 || valueStart >= end)
            return;
        if (tag[valueStart] == '"')
            ++doubles;
        else if (tag[valueStart] == '\'')
            ++singles;
        else
            ++bare;
    });
    // Without the check for letters, a tag that has no attributes would count as written in
    // capitals.
    style.upperNames = letters && !lower;
    // Bare must beat both kinds of quotes outright. With two bare values, two in double quotes and
    // none in single ones, added values get double quotes.
    if (bare > doubles && bare > singles)
        style.quote = '\0';
    else if (singles > doubles)
        style.quote = '\'';
    return style;
}

// The coordinates moved by whole pixels, each number as written with its fraction kept; none
// when the change is no such move or the numbers have no fractions.
std::optional<QByteArray> movedAsWritten(QByteArrayView raw, const MapArea &was, const MapArea &now)
{
    const qsizetype count = was.coords.size();
    // At least one x and one y are needed to read off the move, and both lists must pair up number
    // by number.
    if (count < 2 || now.coords.size() != count || was.kind != now.kind)
        return std::nullopt;
    const int dx = now.coords[0] - was.coords[0];
    const int dy = now.coords[1] - was.coords[1];
    for (qsizetype i = 0; i < count; ++i) {
        // Even places hold x and odd ones y, except a circle's third number, its radius, which
        // must not have changed. A rectangle going from 10,20,30,40 to 15,18,35,38 is a move by 5
        // and -2; had only the last number changed, the answer would be none.
        const int by = (was.kind == ShapeKind::Circle && i == 2) ? 0 : (i % 2 ? dy : dx);
        if (now.coords[i] - was.coords[i] != by)
            return std::nullopt;
    }
    const QList<double> exact = modMap::parseCoords(raw);
    // With fewer numbers in the text than in the area, there is no written form to pair with each
    // coordinate.
    if (exact.size() < count)
        return std::nullopt;
    // The digits after each number's point, field by field as parseCoords splits them.
    QList<int> decimals;
    auto isDelimiter = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == ',' || c == ';'; };
    qsizetype at = 0;
    while (at < raw.size() && isDelimiter(raw[at]))
        ++at;
    while (at < raw.size()) {
        const qsizetype field = at;
        while (at < raw.size() && !isDelimiter(raw[at]))
            ++at;
        const QByteArrayView text = raw.sliced(field, at - field);
        const qsizetype point = text.indexOf('.');
        int digits = 0;
        // Without a point, indexOf gives -1 and the loop does not start. Counting stops at the
        // first character that is no digit, so "10.25" gives 2 and "10" gives 0.
        for (qsizetype i = point + 1; point >= 0 && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            ++digits;
        decimals.append(digits);
        while (at < raw.size() && isDelimiter(raw[at]))
            ++at;
    }
    // Whole numbers gain nothing from this path, so the caller's plain integers are used instead.
    if (decimals.size() < count || std::all_of(decimals.cbegin(), decimals.cbegin() + count, [](int d) { return d == 0; }))
        return std::nullopt;
    QByteArray text;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        // The move is added to the exact number, not to the rounded coordinate. "10.25,20.5" moved
        // by 5 and -2 becomes "15.25,18.5", each number keeping its count of decimals; the
        // separators become commas.
        text += QByteArray::number(exact[i] + (now.coords[i] - was.coords[i]), 'f', decimals[i]);
    }
    return text;
}

// The area's tag with the values that differ from the area as read put in.
QByteArray patched(QByteArrayView tag, const MapArea &was, const MapArea &now, const modCharset::Charset &charset)
{
    // Each difference between the two areas becomes an Edit against the unchanged tag; the edits
    // are sorted and spliced in at the end. Bytes outside the edits, unknown attributes among
    // them, come through as they were. The pointers that find returns point into this list, which
    // must therefore not change.
    const QList<Attribute> attributes = modMap::attributesOf(tag);
    auto find = [&](QByteArrayView name) -> const Attribute * {
        for (const Attribute &attr : attributes) {
            if (attr.name == name)
                return &attr;
        }
        return nullptr;
    };
    // Starts after the '<' and stops at a blank, slash or '>', so "<area/>" gives 5. Attributes
    // missing from the tag can be inserted from here on.
    qsizetype nameEnd = 1;
    while (nameEnd < tag.size() && !QByteArrayView(" \t\n\r\f/>").contains(tag[nameEnd]))
        ++nameEnd;
    const Attribute *coords = find("coords");
    const Attribute *href = find("href");
    const Attribute *nohref = find("nohref");
    const Attribute *alt = find("alt");
    QList<Edit> edits;
    // A value is replaced within its own quotes. An attribute that is a bare name, such as alt
    // alone, is replaced whole by name and quoted value.
    auto setValue = [&](const Attribute &attr, const char *name, const QString &value) {
        if (attr.valueStart >= 0)
            edits.append({attr.valueStart, attr.end - attr.valueStart, valueLike(tag, attr, value, charset)});
        else
            edits.append({attr.start, attr.end - attr.start, name + ("=" + quoted(value, charset))});
    };
    // Missing attributes go in as coords, link, alt: each has the end of the one before it as its
    // place, or that one's own fallback when it is missing too.
    const qsizetype afterCoords = coords ? coords->end : nameEnd;
    if (now.coords != was.coords) {
        const bool hasValue = coords && coords->valueStart >= 0 && coords->valueStart < coords->end;
        QByteArray text = numbers(now.coords);
        if (hasValue) {
            QByteArrayView raw = tag.sliced(coords->valueStart, coords->end - coords->valueStart);
            // The quotes are taken off so that only numbers are parsed; valueLike puts the same
            // kind back. A missing closing quote is tolerated.
            if (raw.startsWith('"') || raw.startsWith('\'')) {
                raw = raw.sliced(1);
                if (!raw.isEmpty() && (raw.back() == '"' || raw.back() == '\''))
                    raw.chop(1);
            }
            text = movedAsWritten(raw, was, now).value_or(text);
        }
        // There are three cases: an existing value is replaced, a coords with no value is
        // rewritten whole, and a missing coords is inserted right after the element's name.
        if (hasValue)
            edits.append({coords->valueStart, coords->end - coords->valueStart,
                          valueLike(tag, *coords, QString::fromLatin1(text), charset)});
        else if (coords)
            edits.append({coords->start, coords->end - coords->start, "coords=\"" + text + '"'});
        else
            edits.append({nameEnd, 0, " coords=\"" + text + '"'});
    }
    qsizetype afterLink = href ? href->end : nohref ? nohref->end : afterCoords;
    // href and nohref replace each other in place, so clearing href="a.htm" leaves nohref where it
    // stood, and giving a nohref area a link turns that word into the href. With neither present,
    // the link goes after the coordinates.
    if (now.link != was.link) {
        if (href && now.link.isEmpty())
            edits.append({href->start, href->end - href->start, noLink(tag)});
        else if (href)
            setValue(*href, "href", now.link);
        else if (nohref)
            edits.append({nohref->start, nohref->end - nohref->start, "href=" + quoted(now.link, charset)});
        else
            edits.append({afterCoords, 0, " href=" + quoted(now.link, charset)});
    }
    // An alt that is emptied stays in the tag with an empty quoted value, unlike title and target,
    // which are removed.
    if (now.alt != was.alt) {
        if (alt)
            setValue(*alt, "alt", now.alt);
        else if (!now.alt.isEmpty())
            edits.append({afterLink, 0, " alt=" + quoted(now.alt, charset)});
    }
    const TagStyle style = styleOf(tag, nameEnd);
    auto nameIn = [&](const QString &name) { return (style.upperNames ? name.toUpper() : name).toUtf8(); };
    // Added attributes share one offset, the end of the last attribute, and come out in the order
    // they were added because the sort is stable.
    auto add = [&](const QString &name, const QString &value) {
        edits.append({style.addAt, 0, ' ' + nameIn(name) + '=' + valueWith(style.quote, value, charset)});
    };
    // An attribute taken out goes with the blanks before it, and so do the further ones of its
    // name, which browsers would read in its place.
    auto removeAttr = [&](const Attribute &attr) {
        toolkit::readHtmlTag(tag, 0, [&](qsizetype start, qsizetype end, qsizetype, qsizetype valueEnd) {
            // Bytes that are no UTF-8 read as one character, so such names are one name too.
            if (QString::fromUtf8(tag.sliced(start, end - start).toByteArray().toLower()) != QString::fromUtf8(attr.name))
                return;
            qsizetype from = start;
            // Stops at the end of the element's name, so the blanks taken are those between this
            // attribute and what precedes it.
            while (from > nameEnd && QByteArrayView(" \t\n\r\f").contains(tag[from - 1]))
                --from;
            // An attribute right after it keeps a blank before it, or it would run into the one before.
            const bool abutted = valueEnd < tag.size() && !QByteArrayView(" \t\n\r\f/>").contains(tag[valueEnd]);
            // In title="x"alt="y" the alt follows without a blank. Taking the title out then
            // leaves the blanks before it in place, or puts one in if there were none.
            if (abutted)
                edits.append({start, valueEnd - start, from == start ? QByteArray(" ") : QByteArray()});
            else
                edits.append({from, valueEnd - from, QByteArray()});
        });
    };
    // Unlike setValue, this keeps the name of an attribute without a value as it is spelt and
    // appends the equals sign and value, quoted in the tag's own style.
    auto change = [&](const Attribute &attr, const QString &value) {
        if (attr.valueStart >= 0)
            edits.append({attr.valueStart, attr.end - attr.valueStart, valueLike(tag, attr, value, charset)});
        else
            edits.append({attr.end, 0, '=' + valueWith(style.quote, value, charset)});
    };
    // A title or target emptied goes; an empty one of the page that stays empty is left alone.
    auto setOwn = [&](const char *name, const QString &wasValue, const QString &value) {
        if (value == wasValue)
            return;
        const Attribute *attr = find(name);
        if (attr && value.isEmpty())
            removeAttr(*attr);
        else if (attr)
            change(*attr, value);
        else if (!value.isEmpty())
            add(QString::fromLatin1(name), value);
    };
    setOwn("title", was.title, now.title);
    setOwn("target", was.target, now.target);
    if (now.attributes != was.attributes) {
        // Names match whatever their case, so respelling a name in the list is neither a removal
        // nor an addition, and the tag keeps its own spelling.
        auto indexIn = [](const AreaAttributes &list, const QString &name) {
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (list[i].name.compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            }
            return qsizetype(-1);
        };
        // This pass covers attributes that were there before, removing or changing them; the next
        // one covers those that are new. An old attribute not found in the tag is passed over, as
        // there are no bytes to edit.
        for (const AreaAttribute &old : was.attributes) {
            const Attribute *attr = nullptr;
            for (const Attribute &each : attributes) {
                if (QString::fromUtf8(each.name) == asciiLower(old.name)) {
                    attr = &each;
                    break;
                }
            }
            const qsizetype kept = indexIn(now.attributes, old.name);
            if (!attr)
                continue;
            if (kept < 0)
                removeAttr(*attr);
            else if (now.attributes[kept].value != old.value)
                change(*attr, now.attributes[kept].value);
        }
        for (const AreaAttribute &added : now.attributes) {
            // The name is written as spelt in the list, not put in capitals to suit the tag as
            // title and target are.
            if (indexIn(was.attributes, added.name) < 0)
                edits.append({style.addAt, 0, ' ' + added.name.toUtf8() + '=' + valueWith(style.quote, added.value, charset)});
        }
    }
    // Text put in at a place comes before text taken out from there.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit &a, const Edit &b) {
                         // Insertions at one offset count as equal and so keep the order they were
                         // appended in: coords, href and alt all put in after the element's name
                         // stay in that order.
                         return a.at < b.at || (a.at == b.at && a.length == 0 && b.length > 0);
                     });
    // After "name=" with nothing after it, an attribute put in would be read as that value: the
    // value is written empty first.
    QList<qsizetype> openValues;
    toolkit::readHtmlTag(tag, 0, [&](qsizetype, qsizetype, qsizetype valueStart, qsizetype end) {
        if (valueStart >= 0 && valueStart == end)
            openValues.append(end);
    });
    for (qsizetype i = 0; i < edits.size(); ++i) {
        // Only the first edit at an offset directly follows the open equals sign. Adding a title
        // to <area alt=> gives <area alt="" title="x">; without the empty quotes, title="x" would
        // be read as the value of alt.
        const bool first = i == 0 || edits[i - 1].at != edits[i].at;
        if (first && edits[i].length == 0 && edits[i].text.startsWith(' ') && openValues.contains(edits[i].at))
            edits[i].text.prepend("\"\"");
    }
    QByteArray out;
    qsizetype from = 0;
    // Relies on the edits being sorted and apart: an edit starting before the end of the previous
    // one would ask for a slice of negative length.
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
    // The area has the line to itself, so its indentation and line end go too. CR LF counts as one
    // end, or a stray LF would stay behind as an empty line.
    if (lineStart && lineEnd) {
        const qsizetype endLength = element[after] == '\r' && after + 1 < element.size() && element[after + 1] == '\n' ? 2 : 1;
        return {before, after + endLength};
    }
    // On the last line there is no line end after the area, so the one before it is taken instead.
    if (lineStart && atEnd) {
        const qsizetype endLength = before >= 2 && element[before - 1] == '\n' && element[before - 2] == '\r' ? 2 : 1;
        return {before - endLength, after};
    }
    // Something follows on the line: the indentation stays for it, and the blanks between go with
    // the area.
    if (lineStart)
        return {start, after};
    // The area closes its line, so the blanks before it go, or they would trail at the line's end.
    if (lineEnd || atEnd)
        return {before, after};
    // In the middle of a line only the blanks after the area go, so what stood on either side
    // stays as far apart as it was before the area.
    return {start, after};
}

// The blanks before the text at offset on its line, when only blanks stand there; none otherwise.
std::optional<qsizetype> lineStartBefore(QByteArrayView element, qsizetype at)
{
    qsizetype before = at;
    while (before > 0 && isBlank(element[before - 1]))
        --before;
    // Offset 0 does not count as the start of a line, since no line end stands before it in the
    // element.
    if (before > 0 && isLineEnd(element[before - 1]))
        return before;
    return std::nullopt;
}

// At least one capital is required, so text without letters is not upper case. Other characters
// are ignored, which lets areaStyle pass a value with its quotes still on.
bool isUpper(QByteArrayView text)
{
    return std::any_of(text.cbegin(), text.cend(), [](char c) { return c >= 'A' && c <= 'Z'; })
        && std::none_of(text.cbegin(), text.cend(), [](char c) { return c >= 'a' && c <= 'z'; });
}

} // namespace

AreaStyle areaStyle(const modMap::MapPlace &place)
{
    AreaStyle style;
    if (place.areas.isEmpty())
        return place.xhtml ? xhtmlStyle() : style;
    const PageArea &last = place.areas.last();
    const qsizetype from = last.start - place.start;
    // Offsets that do not fit the element would make the slice below invalid; the default style is
    // used then.
    if (from < 0 || last.end - place.start > place.element.size())
        return style;
    const QByteArrayView tag = QByteArrayView(place.element).sliced(from, last.end - last.start);
    qsizetype nameEnd = 1;
    while (nameEnd < tag.size() && !QByteArrayView(" \t\n\r\f/>").contains(tag[nameEnd]))
        ++nameEnd;
    style.element = tag.sliced(1, nameEnd - 1).toByteArray();
    const QList<Attribute> attributes = modMap::attributesOf(tag);
    bool allQuoted = true;
    bool quoteFound = false;
    for (const Attribute &attr : attributes) {
        // attr.name is in lower case, so the spelling used on the page is read from the tag
        // itself.
        const QByteArrayView name = tag.sliced(attr.start, attr.name.size());
        if (attr.name == "shape" || attr.name == "coords" || attr.name == "href")
            style.upperNames = style.upperNames || isUpper(name);
        if (attr.valueStart < 0 || attr.valueStart >= attr.end)
            continue;
        const char first = tag[attr.valueStart];
        const bool isQuoted = first == '"' || first == '\'';
        // The first quoted value sets the quote for the whole new tag, whereas styleOf goes by the
        // majority when adding to an existing tag.
        if (isQuoted && !quoteFound) {
            style.quote = first;
            quoteFound = true;
        }
        allQuoted = allQuoted && isQuoted;
        if (attr.name == "shape") {
            style.quoteShape = isQuoted;
            style.upperShape = isUpper(tag.sliced(attr.valueStart, attr.end - attr.valueStart));
        }
    }
    // With no shape value to copy from, the keyword is quoted if there were quoted values and no
    // bare ones among the others.
    if (std::none_of(attributes.cbegin(), attributes.cend(), [](const Attribute &a) { return a.name == "shape" && a.valueStart >= 0; }))
        style.quoteShape = allQuoted && quoteFound;
    // The byte before "/>" tells whether a blank belongs to the closing. A line break there is not
    // a blank to isBlank, so it gives "/>" without one.
    if (selfClosed(tag))
        style.close = tag.size() >= 3 && isBlank(tag[tag.size() - 3]) ? QByteArrayLiteral(" />") : QByteArrayLiteral("/>");
    return style;
}

QByteArray areaTag(const Shape &shape, const AreaStyle &style, const modCharset::Charset &charset)
{
    auto name = [&](const char *lower) {
        const QByteArray text(lower);
        return style.upperNames ? text.toUpper() : text;
    };
    // A kind that is neither circle nor polygon is written as a rectangle.
    const char *keyword = shape.kind == ShapeKind::Circle ? "circle" : shape.kind == ShapeKind::Polygon ? "poly" : "rect";
    const QByteArray shapeKeyword = style.upperShape ? QByteArray(keyword).toUpper() : QByteArray(keyword);
    const QByteArray shapeValue = style.quoteShape ? style.quote + shapeKeyword + style.quote : shapeKeyword;
    QByteArray tag = '<' + style.element + ' ' + name("shape") + '=' + shapeValue + ' ' + name("coords") + '=' + style.quote
        + numbers(modMisc::coordsOf(shape)) + style.quote;
    // With the default style, an area with coordinates 1,2,3,4 and no link becomes <area
    // shape=rect coords="1,2,3,4" nohref>; a self-closed style writes the nohref out with a value.
    if (shape.link.isEmpty())
        tag += ' ' + name("nohref") + (style.selfClosed() ? QByteArray("=") + style.quote + name("nohref") + style.quote : QByteArray());
    else
        tag += ' ' + name("href") + '=' + quoted(shape.link, charset, style.quote);
    if (!shape.alt.isEmpty())
        tag += ' ' + name("alt") + '=' + quoted(shape.alt, charset, style.quote);
    if (!shape.title.isEmpty())
        tag += ' ' + name("title") + '=' + quoted(shape.title, charset, style.quote);
    if (!shape.target.isEmpty())
        tag += ' ' + name("target") + '=' + quoted(shape.target, charset, style.quote);
    // These are written even when their value is empty, unlike alt, title and target above, and
    // their names keep their own case whatever the style says.
    for (const AreaAttribute &attribute : shape.attributes)
        tag += ' ' + attribute.name.toUtf8() + '=' + quoted(attribute.value, charset, style.quote);
    return tag + style.close;
}

AreaStyle xhtmlStyle()
{
    AreaStyle style;
    style.quoteShape = true;
    // A closing other than ">" also makes selfClosed() true, which is what has areaTag give nohref
    // a value.
    style.close = QByteArrayLiteral(" />");
    return style;
}

QString styledMapMarkup(const ShapeStore &store, const QString &mapName, const AreaStyle &style)
{
    QString text = QLatin1String("<map name=\"") + modCharset::escaped(mapName, '"') + QLatin1String("\">");
    // areaTag returns bytes that are read back here as UTF-8, so a default Charset has to encode
    // as UTF-8.
    for (int i = 0; i < store.shapeCount; ++i)
        text += QLatin1String("\r\n") + QString::fromUtf8(areaTag(modMisc::shapeAt(store, i), style, modCharset::Charset{}));
    return text + QLatin1String("\r\n</map>");
}

int takeAreas(ShapeStore &store, modMap::MapPlace &place)
{
    int taken = 0;
    for (PageArea &area : place.areas) {
        if (area.kept != Kept::No)
            continue;
        // Areas are offered one at a time, so one that does not fit does not hold back later ones:
        // a circle may still go in when there is no more room for polygons.
        if (modMisc::appendAreas(store, {area.shape}) == 1) {
            // The entry just appended is the last one. Its source is the link by which rewriteMap
            // finds the area again; without it the old area would be deleted and the shape written
            // as a new one. Taken areas stay Kept::No, so a second call on the same place would
            // take them again.
            store.shapes[size_t(store.shapeCount - 1)].source = area.id;
            ++taken;
        } else {
            // From now on rewriteMap copies this area's bytes as they are instead of treating it
            // as deleted for want of an entry.
            area.kept = Kept::PastLimits;
        }
    }
    return taken;
}

QList<int> keptCounts(const modMap::MapPlace &place)
{
    // One slot for each Kept value used in keptMessage: No, Default, Ignored and PastLimits. The
    // value itself is the index, so an enumerator of 4 or more would need a longer list.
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
    // Without a slash lastIndexOf gives -1, so the folder is empty and the whole src is the name.
    // "img/nav/top.gif" with map "m" and 3 areas reads: top.gif in img/nav/ (map "m", 3 areas).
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
    // The lines are parted by a single CR, not CR LF, and the last one has none after it.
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
    // Kept areas are left out, so no entry can claim one and they are copied whatever the store
    // holds.
    for (qsizetype i = 0; i < place.areas.size(); ++i) {
        if (place.areas[i].kept == Kept::No)
            byId.insert(place.areas[i].id, i);
    }
    const int count = store.shapeCount;
    QList<qsizetype> areaEntry(place.areas.size(), -1);
    QList<Shape> shapes;
    shapes.reserve(count);
    // -1 marks an entry not yet written; the loop over new areas at the end relies on it.
    result.entryIds.resize(count, -1);
    qsizetype last = -1;
    for (int i = 0; i < count; ++i) {
        shapes.append(modMisc::shapeAt(store, i));
        const qsizetype at = byId.value(store.shapes[size_t(i)].source, -1);
        // Positions must rise strictly. With areas 1, 2, 3 and entries in the order 1, 3, 2, the
        // first two keep their areas; entry 2 is written anew at the end with a fresh id, and its
        // old area is dropped. A second entry with the same source also becomes a new area.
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
    // The last area that begins a line sets the indentation. If none does, it stays empty.
    for (qsizetype i = place.areas.size() - 1; i >= 0; --i) {
        const qsizetype start = place.areas[i].start - base;
        if (const std::optional<qsizetype> line = lineStartBefore(element, start)) {
            indent = element.sliced(*line, start - *line).toByteArray();
            break;
        }
    }

    QByteArray &out = result.element;
    out.reserve(element.size() + 256);
    // Everything in the old element before cursor has been copied or dropped. It must not move
    // back, or bytes would come out twice.
    qsizetype cursor = 0;
    // Takes the area by value and gives the copy its new page offsets, measured from what has been
    // written so far. They hold as long as the element still starts at place.start in the new
    // page.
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
            // Kept areas still pass through put, because edits before them shift their offsets.
            if (area.kept != Kept::No) {
                put(area, bytes);
                continue;
            }
            const MapArea now = areaOf(shapes[entry]);
            PageArea written = area;
            // The shape as now written becomes the basis for the next comparison; with the old
            // one, a later rewrite would find the same difference again.
            written.shape = now;
            put(written, sameArea(now, area.shape) ? bytes.toByteArray() : patched(bytes, area.shape, now, place.charset));
            result.entryIds[entry] = area.id;
            continue;
        }
        auto [from, to] = removal(element, start, end);
        // Blanks between two deleted areas on one line can belong to both removals. The first has
        // already moved cursor past them, so the second must not start before it.
        from = std::max(from, cursor);
        out += element.sliced(cursor, from - cursor);
        cursor = std::max(to, cursor);
    }

    const qsizetype endTag = place.endTag >= 0 ? place.endTag - base : element.size();
    const std::optional<qsizetype> line = lineStartBefore(element, endTag);
    // When the end tag has a line of its own, new areas go before its indentation, which stays
    // with the tag. A deletion may already have reached past that point, hence the limit by
    // cursor.
    const qsizetype insertAt = std::max(line ? *line : endTag, cursor);
    out += element.sliced(cursor, insertAt - cursor);
    const AreaStyle style = areaStyle(place);
    // A map on one line keeps its new areas on it; where deleted areas leave the end tag at the
    // start of a line, a new area takes that line.
    const bool oneLine = lineEndIn(element).isEmpty();
    for (int i = 0; i < count; ++i) {
        if (result.entryIds[i] >= 0)
            continue;
        PageArea area;
        // The counter is handed on in result.nextId, and rebind stores it in the place, so the
        // next rewrite goes on counting from there.
        area.id = result.nextId++;
        area.shape = areaOf(shapes[i]);
        const QByteArray tag = areaTag(shapes[i], style, place.charset);
        // The end tag begins its own line, so each new area is a complete line put above it.
        if (line) {
            out += indent;
            put(area, tag);
            out += lineEnd;
        } else if (oneLine) {
            put(area, tag);
        } else if (const std::optional<qsizetype> lineStart = lineStartBefore(out, out.size())) {
            // Deletions have left the output at the start of a line: the blanks there give way to
            // the usual indentation. This serves the first new area; the next finds a tag before
            // it and begins a new line below.
            out.truncate(*lineStart);
            out += indent;
            put(area, tag);
        } else {
            out += lineEnd + indent;
            put(area, tag);
        }
        result.entryIds[i] = area.id;
    }
    // The rest includes the end tag, with its indentation when it stands on its own line.
    out += element.sliced(insertAt);
    return result;
}

void rebind(modMap::MapPlace &place, const Rewritten &rewritten, const QByteArray &page)
{
    // Keeps the end tag's distance from the end of the element, since nothing after the new areas
    // changes. With start 100, old size 50 and end tag at 144, the distance is 6; a new size of 70
    // puts the tag at 164. This has to come before place.element is replaced, as it needs the old
    // size.
    if (place.endTag >= 0)
        place.endTag = place.start + rewritten.element.size() - (place.start + place.element.size() - place.endTag);
    // page must already hold the rewritten element at place.start; the slice is taken from there,
    // not from rewritten.
    place.element = page.sliced(place.start, rewritten.element.size());
    place.page = page;
    place.areas = rewritten.areas;
    place.nextId = rewritten.nextId;
}

} // namespace modPageMap
