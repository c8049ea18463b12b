/*
 * Reads color palettes from GIMP palette, CSS and JSON design token text into one Reading, and
 * writes a Palette back in the same three formats. readFile loads the bytes, formatOf picks the
 * format and read passes them to its reader, which returns swatches and line-numbered problems
 * side by side, so one unreadable color does not stop the others. Tokens go through a Json tree
 * that TokenWalk then walks, while CssScanner works straight on the text. Going out, the CSS and
 * token writers first make the names unique, since a repeated one would collide with the earlier
 * entry.
 */
#include "palettefile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>
#include <vector>

namespace paletteFile {

namespace {

// ---- Shared ----

// Colors are the same when their bytes and their alpha as a byte are.
quint32 valueKey(const Swatch &s)
{
    // nearbyint rounds a half to the even neighbor in the default rounding mode: alpha 0.5 gives
    // 127.5 and so 128, and opaque pure red at half alpha gets the key 0xff000080. The channels
    // must be 0 to 255, or their bits would run into the neighboring byte.
    const int a = int(std::nearbyint(std::clamp(s.alpha, 0.0, 1.0) * 255));
    return quint32(s.color.red) << 24 | quint32(s.color.green) << 16 | quint32(s.color.blue) << 8 | quint32(a);
}

QString quotedText(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// ---- GIMP palettes ----

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The next blank-separated word from at, which moves past it.
QStringView nextWord(QStringView line, qsizetype &at)
{
    // At the end of the line both loops stop at once and the word comes back empty, which is how
    // gplColor notices that a number is missing.
    while (at < line.size() && isBlank(line[at]))
        ++at;
    const qsizetype start = at;
    while (at < line.size() && !isBlank(line[at]))
        ++at;
    return line.mid(start, at - start);
}

// Reads one color row: three numbers, or four with alpha, and whatever follows the last of them as
// the name. On failure it returns nothing and puts the reason in problem; readGpl adds the line
// number.
std::optional<Swatch> gplColor(QStringView line, bool withAlpha, QString &problem)
{
    const int count = withAlpha ? 4 : 3;
    // The fourth value starts at 255, so a row without an alpha channel comes out with alpha 1.0.
    int values[4] = {0, 0, 0, 255};
    qsizetype at = 0;
    for (int k = 0; k < count; ++k) {
        const qsizetype before = at;
        const QStringView word = nextWord(line, at);
        // The test for an empty word is needed because all_of is true for an empty range. Asking
        // for digits alone also turns away signs, so -5 is refused here and not converted.
        bool ok = !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
        const long value = ok ? word.toLong(&ok) : 0;
        if (!ok) {
            // A name after too few numbers is the usual fault; say how many were there.
            problem = k == 0 ? QStringLiteral("expected %1 numbers 0 to 255, then a name").arg(count)
                             : QStringLiteral("expected %1 numbers 0 to 255, found %2").arg(count).arg(k);
            // A word that begins with a digit was meant as a number: in "255 12x 0" the message
            // quotes 12x, while "255 128 Orange" reports that 2 numbers were found.
            if (!word.isEmpty() && !ok && k > 0 && word.front().isDigit())
                problem = quotedText(word.toString()) + QStringLiteral(" is not a number 0 to 255");
            at = before;
            return std::nullopt;
        }
        if (value > 255) {
            problem = QString::number(value) + QStringLiteral(" is over 255");
            return std::nullopt;
        }
        values[k] = int(value);
    }
    Swatch s;
    s.color = {values[0], values[1], values[2]};
    s.alpha = values[3] / 255.0;
    // at now stands just behind the last number, so the name may hold blanks of its own; only
    // those around it are trimmed.
    s.name = line.mid(at).trimmed().toString();
    return s;
}

// ---- A small JSON reader that keeps the order of keys and the line of each value ----

struct Json
{
    // The type tells which of the fields below holds the value; the others keep their defaults.
    enum Type { null, boolean, number, string, array, object } type = null;
    double numberValue = 0;
    bool boolValue = false;
    QString text;
    // The children are held by pointer because a Json cannot contain itself by value. The root
    // thus owns the whole tree, and plain pointers into it last as long as the root does.
    std::vector<std::pair<QString, std::unique_ptr<Json>>> members;   // objects, in order
    std::vector<std::unique_ptr<Json>> items;                           // arrays
    int line = 0;

    // Searches in file order, so the first of two equal keys wins. Null means that the key is
    // absent; a JSON null is a Json of type null. It is meant for objects, and on other types it
    // finds nothing because members is empty.
    const Json *member(QStringView key) const
    {
        for (const auto &[k, v] : members) {
            if (k == key)
                return v.get();
        }
        return nullptr;
    }
};

// A recursive descent reader with one position and one line count. A null result or nullopt means
// that fail has noted the reason, and each caller just passes it up.
class JsonReader
{
public:
    // Keeps a view and no copy, so the text must outlive the reader. The tree does not depend on
    // it, as its strings are built anew.
    explicit JsonReader(QStringView text) : s(text) {}

    std::unique_ptr<Json> document()
    {
        skipBlank();
        std::unique_ptr<Json> v = value(0);
        if (!v)
            return nullptr;
        skipBlank();
        // One file holds one value; anything but blanks behind it makes the whole document fail.
        if (pos < s.size()) {
            fail(QStringLiteral("text after the end of the JSON value"));
            return nullptr;
        }
        return v;
    }

    Problem problem;

private:
    QStringView s;
    qsizetype pos = 0;
    int line = 1;

    void fail(const QString &message)
    {
        // Only the first problem is kept, with the line reached at that moment.
        if (problem.message.isEmpty())
            problem = {line, message};
    }

    // The one place where line goes up. That is enough because a raw line break can stand only
    // between tokens: stringToken refuses one inside a string.
    void skipBlank()
    {
        while (pos < s.size()) {
            const QChar c = s[pos];
            if (c == u'\n')
                ++line;
            else if (c != u' ' && c != u'\t' && c != u'\r')
                break;
            ++pos;
        }
    }

    QString found() const
    {
        return pos < s.size() ? quotedText(s.mid(pos, 1).toString()) : QStringLiteral("the end of the file");
    }

    // Reads the value that starts exactly at pos, so callers skip blanks first, and leaves pos
    // just behind it. depth is 0 for the root and grows by one with each object or array around
    // the value.
    std::unique_ptr<Json> value(int depth)
    {
        // Bounds the recursion, so that a file of nothing but opening brackets ends in a message
        // and not in an exhausted stack. Depth 200 is still read, 201 is refused.
        if (depth > 200) {
            fail(QStringLiteral("values nested too deep"));
            return nullptr;
        }
        auto v = std::make_unique<Json>();
        v->line = line;
        if (pos >= s.size()) {
            fail(QStringLiteral("expected a JSON value, found the end of the file"));
            return nullptr;
        }
        const QChar c = s[pos];
        if (c == u'{') {
            v->type = Json::object;
            ++pos;
            skipBlank();
            // The empty object needs its own test, because the loop below insists on a key. For
            // the same reason a comma before the closing brace is an error: after the comma the
            // loop finds } where a key must start.
            if (pos < s.size() && s[pos] == u'}') {
                ++pos;
                return v;
            }
            for (;;) {
                skipBlank();
                if (pos >= s.size() || s[pos] != u'"') {
                    fail("expected a key in double quotes, found " + found());
                    return nullptr;
                }
                std::optional<QString> key = stringToken();
                if (!key)
                    return nullptr;
                skipBlank();
                if (pos >= s.size() || s[pos] != u':') {
                    fail("expected \":\" after a key, found " + found());
                    return nullptr;
                }
                ++pos;
                skipBlank();
                std::unique_ptr<Json> member = value(depth + 1);
                if (!member)
                    return nullptr;
                v->members.emplace_back(*key, std::move(member));
                skipBlank();
                if (pos < s.size() && s[pos] == u',') {
                    ++pos;
                    continue;
                }
                if (pos < s.size() && s[pos] == u'}') {
                    ++pos;
                    return v;
                }
                fail("expected \",\" or \"}\", found " + found());
                return nullptr;
            }
        }
        if (c == u'[') {
            v->type = Json::array;
            ++pos;
            skipBlank();
            if (pos < s.size() && s[pos] == u']') {
                ++pos;
                return v;
            }
            for (;;) {
                skipBlank();
                // After a comma a value must follow, so in [1,] this call meets the closing
                // bracket and reports it as found where a value was expected.
                std::unique_ptr<Json> item = value(depth + 1);
                if (!item)
                    return nullptr;
                v->items.push_back(std::move(item));
                skipBlank();
                if (pos < s.size() && s[pos] == u',') {
                    ++pos;
                    continue;
                }
                if (pos < s.size() && s[pos] == u']') {
                    ++pos;
                    return v;
                }
                fail("expected \",\" or \"]\", found " + found());
                return nullptr;
            }
        }
        if (c == u'"') {
            v->type = Json::string;
            std::optional<QString> text = stringToken();
            if (!text)
                return nullptr;
            v->text = *text;
            return v;
        }
        // Only the beginning is compared, so truex is taken as true and the x is left for the
        // caller, which refuses it as neither a comma, a closing bracket nor the end of the text.
        for (const auto &[word, type, flag] : {std::tuple{u"true", Json::boolean, true},
                                               std::tuple{u"false", Json::boolean, false},
                                               std::tuple{u"null", Json::null, false}}) {
            const QStringView w(word);
            if (s.mid(pos).startsWith(w)) {
                pos += w.size();
                v->type = type;
                v->boolValue = flag;
                return v;
            }
        }
        if (c == u'-' || c.isDigit()) {
            const qsizetype start = pos;
            while (pos < s.size() && (s[pos].isDigit() || QStringView(u"+-.eE").contains(s[pos])))
                ++pos;
            bool ok = false;
            v->numberValue = s.mid(start, pos - start).toDouble(&ok);
            if (!ok) {
                pos = start;
                fail(quotedText(s.mid(start, pos - start).toString()) + QStringLiteral(" is not a number"));
                return nullptr;
            }
            v->type = Json::number;
            return v;
        }
        fail("expected a JSON value, found " + found());
        return nullptr;
    }

    // Called with pos on the opening quote, and leaves it behind the closing one. Keys and string
    // values both come through here.
    std::optional<QString> stringToken()
    {
        ++pos;
        QString out;
        while (pos < s.size()) {
            const QChar c = s[pos++];
            if (c == u'"')
                return out;
            if (c == u'\n') {
                fail(QStringLiteral("a line break inside a string"));
                return std::nullopt;
            }
            if (c != u'\\') {
                out += c;
                continue;
            }
            // A backslash as the very last character has nothing to escape, so this leaves the
            // loop for the message about the missing quote.
            if (pos >= s.size())
                break;
            const QChar e = s[pos++];
            switch (e.unicode()) {
            case u'n': out += u'\n'; break;
            case u't': out += u'\t'; break;
            case u'r': out += u'\r'; break;
            case u'b': out += u'\b'; break;
            case u'f': out += u'\f'; break;
            case u'u': {
                bool ok = false;
                const uint code = s.mid(pos, 4).toUInt(&ok, 16);
                // The length is checked as well, because near the end of the text mid returns
                // fewer than four characters, and two hexadecimal digits alone would convert
                // without complaint.
                if (!ok || pos + 4 > s.size()) {
                    fail(QStringLiteral("\\u needs four hexadecimal digits"));
                    return std::nullopt;
                }
                pos += 4;
                // Each escape gives one UTF-16 unit. A character beyond the first 65536 is written
                // as two escapes in a row, and the two units join up in out.
                out += QChar(char16_t(code));
                break;
            }
            // Covers the escaped quote, backslash and slash, which stand for themselves; an
            // unknown escape is also taken as its bare character.
            default: out += e; break;
            }
        }
        fail(QStringLiteral("a string without its closing double quote"));
        return std::nullopt;
    }
};

// ---- Design tokens ----

struct TokenWalk
{
    // Set before the walk and unchanged during it: references are looked up from the root wherever
    // the walk stands, and the results are added to reading. Both must outlive the walk.
    const Json *root = nullptr;
    Reading *reading = nullptr;

    // Follows a dotted path down through the objects: "color.brand" is the member brand of the
    // member color. The result may be a token or a mere group; colorText tells them apart by
    // looking for $value.
    const Json *find(const QString &path) const
    {
        const Json *node = root;
        for (const QString &part : path.split(u'.')) {
            node = node && node->type == Json::object ? node->member(part) : nullptr;
            if (!node)
                return nullptr;
        }
        return node;
    }

    // The CSS text of a $value, or nothing with the reason in problem.
    std::optional<QString> colorText(const Json &value, QString &problem, int hops = 0) const
    {
        if (value.type == Json::string) {
            const QString text = value.text.trimmed();
            // Text in braces refers to another token: "{color.brand}" is replaced by the text of
            // that token's $value, which may be a reference again. The target's $type is not
            // looked at; the type of the referring token decides in group.
            if (text.startsWith(u'{') && text.endsWith(u'}')) {
                const QString target = text.mid(1, text.size() - 2);
                const Json *token = find(target);
                const Json *targetValue = token && token->type == Json::object ? token->member(u"$value") : nullptr;
                if (!targetValue) {
                    problem = "the reference " + text + " names no token";
                    return std::nullopt;
                }
                // Counting the hops catches a circle without remembering the tokens visited. 17
                // references in a row are followed and the next is reported, so an honest chain
                // longer than that gets the same message.
                if (hops > 16) {
                    problem = "the reference " + text + " goes round in a circle";
                    return std::nullopt;
                }
                return colorText(*targetValue, problem, hops + 1);
            }
            return text;
        }
        if (value.type != Json::object) {
            problem = QStringLiteral("a color's $value is a CSS color text or an object with colorSpace and components");
            return std::nullopt;
        }
        const Json *space = value.member(u"colorSpace");
        const Json *components = value.member(u"components");
        const Json *hex = value.member(u"hex");
        const Json *alpha = value.member(u"alpha");
        QString alphaText;
        // The slash form fits all the CSS functions built below, so the alpha can simply be put
        // before the closing parenthesis.
        if (alpha && alpha->type == Json::number)
            alphaText = " / " + QString::number(alpha->numberValue, 'g', 10);
        // Components come before hex when both are given. The parts are written out as CSS so that
        // cssColor::read does the conversion: hsl with 210, 50, 40 and alpha 0.5 becomes "hsl(210
        // 50% 40% / 0.5)", and srgb with 1, 0.5, 0 becomes "color(srgb 1 0.5 0)".
        if (space && space->type == Json::string && components && components->type == Json::array
            && components->items.size() == 3) {
            QStringList parts;
            for (const auto &c : components->items) {
                if (c->type == Json::number)
                    parts << QString::number(c->numberValue, 'g', 12);
                else if (c->type == Json::string && c->text == u"none")
                    parts << QStringLiteral("none");
                else {
                    problem = QStringLiteral("components are numbers or \"none\"");
                    return std::nullopt;
                }
            }
            const QString name = space->text;
            static const QStringList functions{u"hsl"_qs, u"hwb"_qs, u"lab"_qs, u"lch"_qs, u"oklab"_qs, u"oklch"_qs};
            if (name == u"hsl" || name == u"hwb") {
                // Saturation, lightness, whiteness and blackness are given 0 to 100.
                for (int k = 1; k < 3; ++k) {
                    // The keyword none takes no percent sign. The hue, part 0, is left out of the
                    // loop because it is an angle.
                    if (parts[k] != u"none")
                        parts[k] += u'%';
                }
            }
            if (functions.contains(name))
                return name + u'(' + parts.join(u' ') + alphaText + u')';
            return "color(" + name + u' ' + parts.join(u' ') + alphaText + u')';
        }
        if (hex && hex->type == Json::string) {
            QString text = hex->text;
            // Seven characters are # and six digits, so there is room for an alpha pair: "#3366cc"
            // with alpha 0.5 becomes "#3366cc80". At 255 nothing is added, and a hex text of
            // another length is passed on without the separate alpha.
            if (alpha && alpha->type == Json::number && text.size() == 7) {
                const int a = int(std::nearbyint(std::clamp(alpha->numberValue, 0.0, 1.0) * 255));
                if (a < 255)
                    text += QString::asprintf("%02x", a);
            }
            return text;
        }
        problem = QStringLiteral("a color's $value object needs colorSpace and three components, or hex");
        return std::nullopt;
    }

    // Visits a group or token and everything below it. path is the dotted name so far, empty at
    // the root, and becomes the swatch's name; inheritedType is the nearest $type above, which a
    // $type on the node itself replaces.
    void group(const Json &node, const QString &path, const QString &inheritedType, int depth)
    {
        QString type = inheritedType;
        if (const Json *t = node.member(u"$type"); t && t->type == Json::string)
            type = t->text;
        // A $value makes the node a token, and the walk goes no deeper there. Tokens of another
        // type, or with none at all, are passed over without a problem.
        if (const Json *value = node.member(u"$value")) {
            if (type != u"color")
                return;
            QString problem;
            const std::optional<QString> text = colorText(*value, problem);
            if (text) {
                cssColor::Reading r = cssColor::read(*text);
                // A space Tintwell does not know: the hex the file gives beside it stands in.
                const Json *hex = value->type == Json::object ? value->member(u"hex") : nullptr;
                if (!r.ok && hex && hex->type == Json::string) {
                    const cssColor::Reading fallback = cssColor::read(hex->text);
                    if (fallback.ok) {
                        r = fallback;
                        // The hex text was read without the alpha given beside it, so a number
                        // there replaces whatever alpha the fallback had.
                        if (const Json *a = value->member(u"alpha"); a && a->type == Json::number)
                            r.alpha = std::clamp(a->numberValue, 0.0, 1.0);
                    }
                }
                if (r.ok) {
                    // Equal colors are kept apart here, each under its own path, unlike in a style
                    // sheet, where CssScanner merges them.
                    reading->palette.swatches.append({r.color, r.alpha, path});
                    return;
                }
                problem = "cannot read " + quotedText(*text) + ": " + r.refusal();
            }
            reading->problems.append({value->line, path + ": " + problem});
            return;
        }
        if (depth > 100)
            return;
        for (const auto &[key, member] : node.members) {
            // Keys with a dollar sign describe the group and are not tokens, and a member that is
            // no object cannot hold a $value.
            if (key.startsWith(u'$') || member->type != Json::object)
                continue;
            group(*member, path.isEmpty() ? key : path + u'.' + key, type, depth + 1);
        }
    }
};

// ---- Style sheets ----

class CssScanner
{
public:
    // Both arguments are only referred to, so they must outlive the scanner. sheet is meant to run
    // once, as listed goes on from what was added before.
    CssScanner(QStringView text, Reading &reading) : s(text), reading(reading) {}

    // Cuts the sheet into declarations in one pass. start marks the text behind the last brace or
    // semicolon; a semicolon or closing brace inside a block ends a declaration there, whereas an
    // opening brace drops the text, which was a selector or an at-rule such as "a:hover".
    void sheet()
    {
        qsizetype start = 0;
        int startLine = 1;
        int depth = 0;
        int parens = 0;
        qsizetype i = 0;
        int line = 1;
        while (i < s.size()) {
            const QChar c = s[i];
            if (c == u'\n') {
                ++line;
                ++i;
            } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
                // Comments are jumped over here so that braces, quotes and semicolons in them do
                // not count. They still lie between start and i, so declaration has to remove them
                // again. An unclosed comment runs to the end.
                const qsizetype end = s.indexOf(u"*/", i + 2);
                const qsizetype stop = end < 0 ? s.size() : end + 2;
                line += int(s.mid(i, stop - i).count(u'\n'));
                i = stop;
            } else if (c == u'"' || c == u'\'') {
                i = stringEnd(i, line);
            } else if (c == u'(') {
                ++parens;
                ++i;
            } else if (c == u')') {
                // Never below 0: a stray closing parenthesis would otherwise keep the count off 0,
                // and no later brace or semicolon would be noticed.
                parens = std::max(0, parens - 1);
                ++i;
            } else if (parens == 0 && (c == u'{' || c == u'}' || c == u';')) {
                if (c != u'{' && depth > 0)
                    declaration(start, i, startLine);
                if (c == u'{')
                    ++depth;
                else if (c == u'}')
                    depth = std::max(0, depth - 1);
                ++i;
                start = i;
                startLine = line;
            } else {
                ++i;
            }
        }
        // A sheet that breaks off inside a block still gives its last declaration.
        if (depth > 0)
            declaration(start, s.size(), startLine);
    }

private:
    QStringView s;
    Reading &reading;
    // From valueKey to the index in the palette's swatches. Indexes stay right because swatches
    // are only appended, while pointers could be lost when the list grows.
    QHash<quint32, qsizetype> listed;

    // From the opening quote at i to the index behind the closing one. A backslash skips the
    // character after it, so an escaped quote does not end the string; if that runs past the end
    // of the text, min brings the result back to the size.
    qsizetype stringEnd(qsizetype i, int &line) const
    {
        const QChar quote = s[i++];
        while (i < s.size() && s[i] != quote) {
            if (s[i] == u'\\')
                ++i;
            else if (s[i] == u'\n')
                ++line;
            ++i;
        }
        return std::min(i + 1, s.size());
    }

    // Lists each color once, at the place where it first came. A later name only fills an empty
    // one: after "color: #f00", "--brand: #f00" names that same swatch brand, but a second
    // variable of the same color changes nothing.
    void add(const cssColor::Reading &r, const QString &name)
    {
        const Swatch swatch{r.color, r.alpha, name};
        const quint32 key = valueKey(swatch);
        if (const auto found = listed.constFind(key); found != listed.cend()) {
            Swatch &earlier = reading.palette.swatches[*found];
            if (earlier.name.isEmpty())
                earlier.name = name;
            return;
        }
        listed.insert(key, reading.palette.swatches.size());
        reading.palette.swatches.append(swatch);
    }

    // Decides only whether bare words count as color names. Outside these properties a word like
    // tan may be a font or an animation; # colors and color functions are looked for in every
    // property.
    static bool colorProperty(QStringView name)
    {
        static const QStringList exact{u"color"_qs, u"background"_qs, u"fill"_qs, u"stroke"_qs,
                                       u"outline"_qs, u"box-shadow"_qs, u"text-shadow"_qs, u"caret-color"_qs,
                                       u"accent-color"_qs, u"stop-color"_qs, u"flood-color"_qs,
                                       u"lighting-color"_qs, u"scrollbar-color"_qs, u"text-emphasis"_qs};
        for (const QString &e : exact) {
            if (name.compare(e, Qt::CaseInsensitive) == 0)
                return true;
        }
        return name.endsWith(u"-color", Qt::CaseInsensitive) || name.startsWith(u"border", Qt::CaseInsensitive)
               || name.startsWith(u"outline", Qt::CaseInsensitive)
               || name.startsWith(u"column-rule", Qt::CaseInsensitive)
               || name.startsWith(u"text-decoration", Qt::CaseInsensitive);
    }

    // Handles the text from from up to but not including to, where line is the line at from. It
    // splits at the first colon outside comments, and text without a colon is no declaration.
    void declaration(qsizetype from, qsizetype to, int line)
    {
        // Comments become blanks, their line breaks kept, so that lines still count.
        QString text;
        qsizetype colon = -1;
        for (qsizetype i = from; i < to; ++i) {
            const QChar c = s[i];
            if (c == u'/' && i + 1 < to && s[i + 1] == u'*') {
                const qsizetype end = s.indexOf(u"*/", i + 2);
                // The comment's end is held to the declaration's end. Going on from stop - 1 makes
                // the loop's own step land on stop.
                const qsizetype stop = end < 0 || end + 2 > to ? to : end + 2;
                const int breaks = int(s.mid(i, stop - i).count(u'\n'));
                text += breaks > 0 ? QString(breaks, u'\n') : QStringLiteral(" ");
                i = stop - 1;
                continue;
            }
            if (c == u':' && colon < 0)
                colon = text.size();
            text += c;
        }
        if (colon < 0)
            return;
        const QString name = text.left(colon).trimmed();
        if (name.isEmpty() || name.contains(u' ') || name.contains(u'\n'))
            return;
        QString value = text.mid(colon + 1);
        const int valueLine = line + int(QStringView(text).left(colon).count(u'\n'));
        // Must go before the value is read as a whole below, where the extra words would spoil the
        // color.
        if (const qsizetype important = value.lastIndexOf(u"!important", -1, Qt::CaseInsensitive); important >= 0)
            value.truncate(important);
        if (name.startsWith(u"--")) {
            // A variable that is nothing but one color gives its name to the swatch: "--brand:
            // #3366cc" is listed as brand. With anything else in it, such as a shadow, its colors
            // are listed unnamed and bare words are not tried.
            const cssColor::Reading whole = cssColor::read(value.trimmed());
            if (whole.ok) {
                add(whole, name.mid(2));
                return;
            }
            scanValue(value, valueLine, false);
            return;
        }
        scanValue(value, valueLine, colorProperty(name));
    }

    static bool nameChar(QChar c)
    {
        return c.isLetterOrNumber() || c == u'-' || c == u'_' || c.unicode() >= 0x80;
    }

    void refuse(const QString &text, int line, const cssColor::Reading &r)
    {
        reading.problems.append({line, "cannot read " + quotedText(text) + ": " + r.refusal()});
    }

    // Picks the colors out of a value that may hold other things. What plainly claims to be a
    // color, a # token or a color function, is reported when it cannot be read; a bare word that
    // fails is just no color.
    void scanValue(const QString &value, int line, bool namesToo)
    {
        static const QStringList colorFunctions{u"rgb"_qs, u"rgba"_qs, u"hsl"_qs, u"hsla"_qs, u"hwb"_qs,
                                                u"lab"_qs, u"lch"_qs, u"oklab"_qs, u"oklch"_qs, u"color"_qs};
        qsizetype i = 0;
        while (i < value.size()) {
            const QChar c = value[i];
            if (c == u'\n') {
                ++line;
                ++i;
            } else if (c == u'"' || c == u'\'') {
                const QChar quote = c;
                // Quoted text is stepped over, so a # inside a content string is not taken for a
                // color.
                for (++i; i < value.size() && value[i] != quote; ++i) {
                    if (value[i] == u'\\')
                        ++i;
                }
                ++i;
            } else if (c == u'#') {
                qsizetype end = i + 1;
                // The token runs on through all name characters, so a misspelt color is refused
                // whole and not read from its first digits.
                while (end < value.size() && nameChar(value[end]))
                    ++end;
                const QString token = value.mid(i, end - i);
                const cssColor::Reading r = cssColor::read(token);
                if (r.ok)
                    add(r, QString());
                else
                    refuse(token, line, r);
                // A word starts only where no name character comes before it. In 10px the digits
                // are passed one by one, and px is then no word because a 0 stands in front of it.
                i = end;
            } else if (nameChar(c) && !c.isDigit() && (i == 0 || !nameChar(value[i - 1]))) {
                qsizetype end = i;
                while (end < value.size() && nameChar(value[end]))
                    ++end;
                const QString word = value.mid(i, end - i);
                if (end < value.size() && value[end] == u'(') {
                    const qsizetype close = matchingParen(value, end);
                    // An address can hold a # that is no color, as in url(#shape), so the whole
                    // call is skipped.
                    if (word.compare(u"url", Qt::CaseInsensitive) == 0) {
                        i = close;
                        continue;
                    }
                    if (colorFunctions.contains(word.toLower())) {
                        const QString call = value.mid(i, close - i);
                        const QString inner = call.toLower();
                        // Colors made of variables or of another color are the browser's to compute.
                        const bool computed = inner.contains(u"var(") || inner.contains(u"calc(")
                                              || inner.contains(u"env(") || inner.contains(u"attr(")
                                              || inner.contains(u"(from ");
                        // A computed color is neither listed nor reported, since it is no mistake
                        // in the sheet.
                        if (!computed) {
                            const cssColor::Reading r = cssColor::read(call);
                            if (r.ok)
                                add(r, QString());
                            else
                                refuse(call, line, r);
                        }
                        line += int(call.count(u'\n'));
                        i = close;
                        continue;
                    }
                    // For example, in linear-gradient(red, #00f) the scan goes on at red and finds
                    // both colors, red only if namesToo is set.
                    i = end + 1;   // into the function: its arguments may be colors
                    continue;
                }
                // Words such as solid or none end up here as well, so a failed reading is no
                // problem to report.
                if (namesToo && word.compare(u"transparent", Qt::CaseInsensitive) != 0) {
                    const cssColor::Reading r = cssColor::read(word);
                    if (r.ok)
                        add(r, QString());
                }
                i = end;
            } else {
                ++i;
            }
        }
    }

    // Returns the index behind the parenthesis that closes the one at open, counting nested pairs,
    // or the size of the text when it is never closed. Callers can therefore go on from the result
    // without a test.
    static qsizetype matchingParen(const QString &text, qsizetype open)
    {
        int depth = 0;
        for (qsizetype i = open; i < text.size(); ++i) {
            if (text[i] == u'(')
                ++depth;
            else if (text[i] == u')' && --depth == 0)
                return i + 1;
        }
        return text.size();
    }
};

// ---- Writing ----

bool cssNameChar(QChar c)
{
    // Capital letters are missing on purpose of the caller: cssIdentifier passes text already in
    // lower case.
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c.unicode() >= 0x80;
}

// Runs of other characters and hyphens shrink to one hyphen, and none is left at the ends: "Deep
// Sky / Blue" becomes "deep-sky-blue". A name of nothing but signs comes out empty, which cssNames
// then replaces by a number.
QString cssIdentifier(const QString &name)
{
    QString out;
    for (QChar c : name.toLower()) {
        if (cssNameChar(c) && c != u'-')
            out += c;
        else if (!out.endsWith(u'-'))
            out += u'-';
    }
    while (out.startsWith(u'-'))
        out.remove(0, 1);
    while (out.endsWith(u'-'))
        out.chop(1);
    return out;
}

// Dots and braces are replaced because a reference such as "{color.brand}" uses them as marks, and
// a dollar sign in front because group passes over such keys. The result can be empty.
QString tokenKey(const QString &name)
{
    QString out;
    for (QChar c : name) {
        if (c == u'{' || c == u'}' || c == u'.')
            out += u'-';
        else
            out += c;
    }
    if (out.startsWith(u'$'))
        out[0] = u'-';
    return out.trimmed();
}

void appendJsonString(QByteArray &out, const QString &text)
{
    out += '"';
    for (QChar c : text) {
        if (c == u'"' || c == u'\\') {
            out += '\\';
            out += char(c.unicode());
        } else if (c.unicode() < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c.unicode()));
            out += escape;
        } else {
            out += QString(c).toUtf8();
        }
    }
    out += '"';
}

std::string hexOf(const cssColor::Rgb8 &c)
{
    // Exactly enough for #, six digits and the closing zero; the masks hold each channel to two
    // digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red & 255, c.green & 255, c.blue & 255);
    return text;
}

// A tree of token groups in the order their first color came.
struct TokenNode
{
    QString key;
    // Set for a color and null for a group. It points into the palette being written, which must
    // stay unchanged until the tree is out.
    const Swatch *swatch = nullptr;
    std::vector<std::unique_ptr<TokenNode>> children;

    // The group of that name; where a color has the name, a group beside it with a number.
    TokenNode *child(const QString &name)
    {
        QString key = name;
        for (int n = 2;; ++n) {
            // With a color blue already there, "blue.dark" gets the group blue-2, and a later
            // "blue.light" finds blue-2 and joins it. Color and group may not share a node, since
            // group stops at a $value and would miss the colors below.
            const auto same = std::find_if(children.begin(), children.end(), [&](const auto &c) { return c->key == key; });
            if (same == children.end())
                break;
            if (!(*same)->swatch)
                return same->get();
            key = name + u'-' + QString::number(n);
        }
        children.push_back(std::make_unique<TokenNode>());
        children.back()->key = key;
        return children.back().get();
    }
};

// Writes the children of node but not its own braces, which come from the level above or, for the
// root, from writeTokens. indent counts steps of two blanks.
void writeTokenNode(QByteArray &out, const TokenNode &node, int indent)
{
    const QByteArray pad(indent * 2, ' ');
    for (size_t k = 0; k < node.children.size(); ++k) {
        const TokenNode &c = *node.children[k];
        out += pad;
        appendJsonString(out, c.key);
        out += ": {\n";
        if (c.swatch) {
            const Swatch &s = *c.swatch;
            const auto component = [](int byte) { return cssColor::shortDecimal(byte / 255.0, 4); };
            out += pad + "  \"$type\": \"color\",\n";
            out += pad + "  \"$value\": {\"colorSpace\": \"srgb\", \"components\": [";
            out += component(s.color.red) + ", " + component(s.color.green) + ", " + component(s.color.blue);
            out += "], \"alpha\": " + cssColor::shortDecimal(std::clamp(s.alpha, 0.0, 1.0), 3);
            // The hex text repeats the exact bytes for readers that do not know the color space;
            // colorText in this reader goes by the components first.
            out += ", \"hex\": \"" + hexOf(s.color) + "\"}\n";
        } else {
            writeTokenNode(out, c, indent + 1);
        }
        // No comma follows the last child, as JSON does not allow one there.
        out += pad + (k + 1 < node.children.size() ? "},\n" : "}\n");
    }
}

} // namespace

std::optional<Format> formatFromName(QStringView name)
{
    if (name == u"gpl")
        return Format::gpl;
    if (name == u"css")
        return Format::css;
    if (name == u"tokens")
        return Format::tokens;
    return std::nullopt;
}

// A known suffix decides without a look at the contents. Otherwise the first 64 bytes do, and CSS
// is what remains, having no fixed beginning to test for.
Format formatOf(const QString &path, QByteArrayView bytes)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"gpl")
        return Format::gpl;
    if (suffix == u"css")
        return Format::css;
    if (suffix == u"json")
        return Format::tokens;
    const QByteArray start = bytes.first(std::min<qsizetype>(bytes.size(), 64)).toByteArray().trimmed();
    if (start.startsWith("GIMP Palette") || start.startsWith("\xEF\xBB\xBFGIMP Palette"))
        return Format::gpl;
    if (start.startsWith('{'))
        return Format::tokens;
    return Format::css;
}

Reading read(QByteArrayView bytes, Format format, const QString &fallbackName)
{
    switch (format) {
    case Format::gpl:
        return readGpl(bytes, fallbackName);
    case Format::css:
        return readCss(bytes, fallbackName);
    case Format::tokens:
        return readTokens(bytes, fallbackName);
    }
    return {};
}

// Reads line by line after the header; a bad row becomes a problem and the next row is still read.
// Without the header nothing is read at all.
Reading readGpl(QByteArrayView bytes, const QString &fallbackName)
{
    Reading r;
    r.palette.name = fallbackName;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    if (lines.isEmpty() || lines.front().trimmed() != u"GIMP Palette") {
        r.problems.append({1, QStringLiteral("not a GIMP palette: the first line is not \"GIMP Palette\"")});
        return r;
    }
    bool withAlpha = false;
    // Starts behind the header. n counts from 0 and people count from 1, hence n + 1 in the
    // problem below.
    for (qsizetype n = 1; n < lines.size(); ++n) {
        QStringView line = lines.at(n);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u"Name:")) {
            r.palette.name = trimmed.mid(5).trimmed().toString();
            continue;
        }
        if (trimmed.startsWith(u"Columns:"))
            continue;
        if (trimmed.startsWith(u"Channels:")) {
            // Holds for the rows after this line, so it has to come before the colors; from then
            // on each row needs its fourth number.
            withAlpha = trimmed.mid(9).trimmed().compare(u"RGBA", Qt::CaseInsensitive) == 0;
            continue;
        }
        QString problem;
        if (const std::optional<Swatch> s = gplColor(trimmed, withAlpha, problem))
            r.palette.swatches.append(*s);
        else
            r.problems.append({int(n + 1), problem});
    }
    return r;
}

Reading readCss(QByteArrayView bytes, const QString &fallbackName)
{
    Reading r;
    r.palette.name = fallbackName;
    const QString text = QString::fromUtf8(bytes);
    CssScanner(text, r).sheet();
    return r;
}

Reading readTokens(QByteArrayView bytes, const QString &fallbackName)
{
    Reading r;
    r.palette.name = fallbackName;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    JsonReader reader(text);
    const std::unique_ptr<Json> root = reader.document();
    // A syntax error leaves no tree, so the result has this one problem and no colors, even if
    // some came before the error.
    if (!root) {
        r.problems.append({reader.problem.line, "not JSON: " + reader.problem.message});
        return r;
    }
    if (root->type != Json::object) {
        r.problems.append({root->line, QStringLiteral("a token file is one JSON object")});
        return r;
    }
    TokenWalk walk{root.get(), &r};
    // The walk copies what it keeps into r, so the tree may go when this function returns.
    walk.group(*root, QString(), QString(), 0);
    return r;
}

Reading readFile(const QString &path)
{
    QFile file(path);
    const QString base = QFileInfo(path).completeBaseName();
    if (!file.open(QIODevice::ReadOnly)) {
        Reading r;
        r.palette.name = base;
        r.problems.append({0, file.errorString()});
        return r;
    }
    const QByteArray bytes = file.readAll();
    return read(bytes, formatOf(path, bytes), base);
}

// Gives one name for each swatch in the same order, all different; writeCss relies on equal
// indexes.
QStringList cssNames(const QList<Swatch> &swatches)
{
    QStringList names;
    QSet<QString> taken;
    // Named colors keep their names before the unnamed ones are counted.
    QList<QString> wanted;
    for (const Swatch &s : swatches)
        wanted << cssIdentifier(s.name);
    const auto hasLetter = [](const QString &n) {
        return std::any_of(n.begin(), n.end(), [](QChar c) { return c.isLetter(); });
    };
    // Collected before any name is given out, so that a numbered name does not take one that a
    // later swatch asks for itself. Names without a letter, such as 500, count as unnamed.
    for (const QString &w : wanted) {
        if (hasLetter(w))
            taken.insert(w);
    }
    QSet<QString> given;
    int unnamed = 0;
    for (const QString &w : wanted) {
        QString name = w;
        if (!hasLetter(name)) {
            do
                name = QStringLiteral("color-%1").arg(++unnamed);
            while (taken.contains(name));
        }
        if (given.contains(name)) {
            int n = 2;
            // For Red, Red and Red 2 the result is red, red-3 and red-2: the second avoids red-2
            // because the third swatch wants it.
            while (given.contains(name + u'-' + QString::number(n)) || taken.contains(name + u'-' + QString::number(n)))
                ++n;
            name += u'-' + QString::number(n);
        }
        given.insert(name);
        names << name;
    }
    return names;
}

QByteArray write(const Palette &palette, Format format, cssColor::Notation notation)
{
    switch (format) {
    case Format::gpl:
        return writeGpl(palette);
    case Format::css:
        return writeCss(palette, notation);
    case Format::tokens:
        return writeTokens(palette);
    }
    return {};
}

QByteArray writeGpl(const Palette &palette)
{
    // One translucent color gives every row an alpha column, since the header holds for the whole
    // file. The test is made on the byte that would be written, so alpha 0.999 rounds to 255 and
    // counts as opaque.
    const bool withAlpha = std::any_of(palette.swatches.begin(), palette.swatches.end(), [](const Swatch &s) {
        return std::nearbyint(std::clamp(s.alpha, 0.0, 1.0) * 255) < 255;
    });
    QByteArray out("GIMP Palette\n");
    QString name = palette.name;
    name.replace(u'\n', u' ');
    out += "Name: " + name.toUtf8() + '\n';
    if (withAlpha)
        out += "Channels: RGBA\n";
    out += "#\n";
    for (const Swatch &s : palette.swatches) {
        char numbers[32];
        std::snprintf(numbers, sizeof numbers, "%3d %3d %3d", s.color.red & 255, s.color.green & 255,
                      s.color.blue & 255);
        out += numbers;
        if (withAlpha) {
            std::snprintf(numbers, sizeof numbers, " %3d", int(std::nearbyint(std::clamp(s.alpha, 0.0, 1.0) * 255)));
            out += numbers;
        }
        QString label = s.name;
        // A line break in a name would start a new row that readGpl could not read as a color.
        label.replace(u'\n', u' ');
        label.replace(u'\r', u' ');
        if (!label.isEmpty())
            out += '\t' + label.toUtf8();
        out += '\n';
    }
    return out;
}

QByteArray writeCss(const Palette &palette, cssColor::Notation notation)
{
    const QStringList names = cssNames(palette.swatches);
    std::string out = ":root {\n";
    for (qsizetype k = 0; k < palette.swatches.size(); ++k) {
        const Swatch &s = palette.swatches.at(k);
        out += "  --";
        out += names.at(k).toStdString();
        out += ": ";
        cssColor::appendPrinted(out, s.color, notation, s.alpha);
        out += ";\n";
    }
    out += "}\n";
    return QByteArray::fromStdString(out);
}

// Builds the tree first and writes it afterwards, because swatches of one group may lie apart in
// the palette but must come out under a single key.
QByteArray writeTokens(const Palette &palette)
{
    TokenNode root;
    int unnamed = 0;
    for (const Swatch &s : palette.swatches) {
        QStringList path;
        for (const QString &part : s.name.split(u'.'))
            path << tokenKey(part);
        // Drops empty parts, so "a..b" is the same as "a.b". An unnamed swatch splits into one
        // empty part and is left with no path, which the numbering below relies on.
        path.removeAll(QString());
        if (path.isEmpty())
            path << QStringLiteral("color-%1").arg(++unnamed);
        TokenNode *node = &root;
        for (qsizetype k = 0; k + 1 < path.size(); ++k)
            node = node->child(path.at(k));
        // The same name twice would be one key twice; the later gets a number.
        QString key = path.back();
        const auto used = [&](const QString &k) {
            return std::any_of(node->children.begin(), node->children.end(),
                               [&](const auto &c) { return c->key == k; });
        };
        // used also sees groups: after "blue.dark", a color named blue becomes blue-2, beside the
        // group blue.
        if (used(key)) {
            int n = 2;
            while (used(key + u'-' + QString::number(n)))
                ++n;
            key += u'-' + QString::number(n);
        }
        node->children.push_back(std::make_unique<TokenNode>());
        node->children.back()->key = key;
        node->children.back()->swatch = &s;
    }
    QByteArray out("{\n");
    writeTokenNode(out, root, 1);
    out += "}\n";
    return out;
}

} // namespace paletteFile
