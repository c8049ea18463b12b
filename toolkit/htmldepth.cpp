/*
 * Caps the nesting of an HTML page by reading its tags in one pass and keeping a stack of the
 * elements they open. The pass hops from one "<" to the next: comments and declarations are
 * skipped, while tags go to startTag or endTag, which first close what HTML closes implicitly and
 * then push or pop. An element that would stand too deep is still pushed, but marked as a shadow,
 * so that its end tag can be recognised and overwritten too. Reading uses the original bytes
 * throughout and changes go to a copy of equal length, so one offset fits both. Each open element
 * is indexed by name and by the scopes it bounds, which spares walking the stack.
 */
#include "htmldepth.h"

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace toolkit {

namespace {

// What the nesting depends on, for the elements whose rules differ from the rest.
enum Flag : unsigned {
    Void = 1u << 0,        // never holds content
    RawText = 1u << 1,     // content is text up to its own end tag
    NoPush = 1u << 2,      // html, head, body: merged into the one element there is
    ClosesP = 1u << 3,     // a start tag that ends an open p
    Heading = 1u << 4,
    // Only chooses the scope that an end tag such as </b> searches in endTag.
    Formatting = 1u << 5,
    // Stops the end tag of an ordinary element from reaching past it, and with few exceptions the
    // search for an open li, dd or dt.
    Special = 1u << 6,
    ScopeDefault = 1u << 7,
    ScopeButton = 1u << 8,
    ScopeList = 1u << 9,
    ScopeTable = 1u << 10,
    ForeignRoot = 1u << 11,
    Integration = 1u << 12, // HTML content again inside foreign content
    Breakout = 1u << 13,    // leaves foreign content
    Plaintext = 1u << 14,
    KeptDeep = 1u << 15,    // read at any depth: a map for its areas, a link for its target
};

// The scopes an open element is a boundary of.
enum Category { CatDefault, CatButton, CatList, CatTable, CatSpecial, CatListItem, categories };

// The flags of a name are the union of all lists it appears in: "xmp" is raw text, closes a p and
// is special. Names must be entered in lower case, as "foreignobject" is, because tag() lowers a
// name before it is looked up.
const std::unordered_map<std::string, unsigned> &knownNames()
{
    static const std::unordered_map<std::string, unsigned> names = [] {
        std::unordered_map<std::string, unsigned> m;
        auto add = [&](std::initializer_list<const char *> list, unsigned flags) {
            for (const char *name : list)
                m[name] |= flags;
        };
        add({"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img", "input",
             "keygen", "link", "meta", "param", "source", "track", "wbr"},
            Void);
        add({"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"}, RawText);
        add({"plaintext"}, Plaintext);
        add({"map", "a"}, KeptDeep);
        add({"html", "head", "body", "frameset"}, NoPush);
        add({"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
             "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol", "p",
             "search", "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "form",
             "li", "dd", "dt", "plaintext", "xmp", "hr"},
            ClosesP);
        add({"h1", "h2", "h3", "h4", "h5", "h6"}, Heading);
        add({"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"},
            Formatting);
        add({"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body",
             "br", "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "div", "dl", "dt",
             "embed", "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3",
             "h4", "h5", "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "keygen", "li",
             "link", "listing", "main", "marquee", "menu", "meta", "nav", "noembed", "noframes", "noscript",
             "object", "ol", "p", "param", "plaintext", "pre", "script", "search", "section", "select", "source",
             "style", "summary", "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title",
             "tr", "track", "ul", "wbr", "xmp"},
            Special);
        add({"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "foreignobject",
             "annotation-xml"},
            ScopeDefault);
        add({"button"}, ScopeButton);
        add({"ol", "ul"}, ScopeList);
        add({"html", "table", "template"}, ScopeTable);
        add({"svg", "math"}, ForeignRoot);
        add({"foreignobject", "desc", "mi", "mo", "mn", "ms", "mtext", "annotation-xml"}, Integration);
        add({"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em", "embed", "h1",
             "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu", "meta", "nobr", "ol",
             "p", "pre", "ruby", "s", "small", "span", "strong", "strike", "sub", "sup", "table", "tt", "u", "ul",
             "var"},
            Breakout);
        return m;
    }();
    return names;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// Serves a single run: the stack and the copy are built up as the page is read and are not reset.
class Nesting
{
public:
    // Keeps a reference and a raw pointer to the page, so the page must outlive the object.
    Nesting(const QByteArray &page, int maxDepth) : page(page), data(page.constData()), size(page.size()),
                                                     maxDepth(maxDepth) {}

    QByteArray run()
    {
        // token returns the offset to go on from, which is always past the "<" it was given, or -1
        // when nothing after it can be a tag.
        qsizetype at = 0;
        while (at < size) {
            const void *hit = std::memchr(data + at, '<', size_t(size - at));
            if (!hit)
                break;
            at = static_cast<const char *>(hit) - data;
            at = token(at);
            if (at < 0)
                break;
        }
        // Without a turned tag the page itself is returned, which shares its bytes instead of
        // copying them.
        return changed ? out : page;
    }

private:
    struct Entry
    {
        // Index into positions, given out by idOf.
        int id;
        unsigned flags;
        bool shadow;    // turned into a comment: the parser never sees it
        // Part of svg or math content, where the HTML rules for closing and for text elements do
        // not apply.
        bool foreign;
    };

    // The end of the markup that starts at the "<" at, or -1 when the rest of the page is
    // text or a comment.
    qsizetype token(qsizetype at)
    {
        const qsizetype next = at + 1;
        if (next >= size)
            return -1;
        const char c = data[next];
        if (c == '!')
            return declaration(at);
        if (c == '?')
            return until('>', next);
        if (c == '/') {
            // "</" before a letter is an end tag. "</>" yields nothing and is stepped over, and
            // "</" before anything else, as in "</3>", is a comment up to the next ">".
            if (next + 1 < size && isAlpha(data[next + 1]))
                return tag(at, true);
            return next + 1 < size && data[next + 1] == '>' ? next + 2 : until('>', next);
        }
        if (isAlpha(c))
            return tag(at, false);
        // A "<" before any other character is text. Going on directly after it matters for
        // "<<div>", where the second "<" opens a tag.
        return next;
    }

    // Gives the offset just after the first c at or beyond from, or -1 if there is none.
    qsizetype until(char c, qsizetype from)
    {
        const void *hit = from < size ? std::memchr(data + from, c, size_t(size - from)) : nullptr;
        return hit ? static_cast<const char *>(hit) - data + 1 : -1;
    }

    // With anyCase only the page's side is lowered, so text must be given in lower case.
    bool startsWith(qsizetype at, const char *text, bool anyCase = false) const
    {
        const qsizetype n = qsizetype(std::strlen(text));
        if (at + n > size)
            return false;
        for (qsizetype i = 0; i < n; ++i) {
            if ((anyCase ? lower(data[at + i]) : data[at + i]) != text[i])
                return false;
        }
        return true;
    }

    qsizetype declaration(qsizetype at)
    {
        if (startsWith(at, "<!--")) {
            const qsizetype from = at + 4;
            // "<!-->" and "<!--->" are complete, empty comments. Searching them for "-->" would
            // swallow the markup that follows.
            if (startsWith(from, ">"))
                return from + 1;
            if (startsWith(from, "->"))
                return from + 2;
            for (qsizetype i = from; i < size; ++i) {
                const void *hit = std::memchr(data + i, '-', size_t(size - i));
                if (!hit)
                    break;
                i = static_cast<const char *>(hit) - data;
                if (startsWith(i, "-->"))
                    return i + 3;
                if (startsWith(i, "--!>"))
                    return i + 4;
            }
            return -1;
        }
        // CDATA exists only in foreign content. In HTML content "<![CDATA[" is a comment that ends
        // at the first ">", which the last line handles.
        if (inForeign() && startsWith(at, "<![CDATA[")) {
            const QByteArrayView rest(data + at + 9, size - at - 9);
            const qsizetype end = rest.indexOf("]]>");
            return end < 0 ? -1 : at + 9 + end + 3;
        }
        return until('>', at + 2);
    }

    // A start or end tag: its name, then attributes as the tokenizer reads them, quotes and all.
    qsizetype tag(qsizetype at, bool end)
    {
        qsizetype i = at + (end ? 2 : 1);
        std::string name;
        while (i < size && !isSpace(data[i]) && data[i] != '/' && data[i] != '>')
            name += lower(data[i++]);
        bool selfClosing = false;
        // Only the end of the tag is wanted, so the attributes are ignored. Reading them is still
        // necessary, since a ">" inside a quoted value does not end the tag.
        i = readHtmlTag(QByteArrayView(data, size), at, [](qsizetype, qsizetype, qsizetype, qsizetype) {},
                        &selfClosing);
        if (i < 0)
            return -1;
        if (end)
            endTag(name, at, i);
        else
            return startTag(name, at, i, selfClosing);
        return i;
    }

    // Numbers names in the order they are first needed and adds an empty list to positions for
    // each, so an id from here is always a valid index there.
    int idOf(const std::string &name)
    {
        const auto [it, added] = ids.try_emplace(name, int(positions.size()));
        if (added)
            positions.emplace_back();
        return it->second;
    }

    static unsigned flagsOf(const std::string &name)
    {
        const auto &known = knownNames();
        const auto it = known.find(name);
        return it == known.end() ? 0 : it->second;
    }

    static unsigned categoriesOf(unsigned flags)
    {
        unsigned cats = 0;
        // A default boundary also bounds the button and list scopes, which extend the default one.
        // The table scope has its own, shorter list.
        if (flags & ScopeDefault)
            cats |= (1u << CatDefault) | (1u << CatButton) | (1u << CatList);
        if (flags & ScopeButton)
            cats |= 1u << CatButton;
        if (flags & ScopeList)
            cats |= 1u << CatList;
        if (flags & ScopeTable)
            cats |= 1u << CatTable;
        if (flags & Special)
            cats |= 1u << CatSpecial;
        return cats;
    }

    // Shadows enter stack and positions but not real or scopes: the parser will not see them, so
    // they cannot bound a scope or decide whether content is foreign. Indices are added in rising
    // order, which makes the last one in each list the innermost.
    void push(int id, unsigned flags, bool shadow, bool foreign, bool listItemBoundary)
    {
        const int index = int(stack.size());
        stack.push_back(Entry{id, flags, shadow, foreign});
        positions[size_t(id)].push_back(index);
        if (shadow)
            return;
        real.push_back(index);
        unsigned cats = categoriesOf(flags);
        if (listItemBoundary)
            cats |= 1u << CatListItem;
        for (int c = 0; c < categories; ++c) {
            if (cats & (1u << c))
                scopes[size_t(c)].push_back(index);
        }
    }

    void pop()
    {
        const int index = int(stack.size()) - 1;
        const Entry e = stack.back();
        stack.pop_back();
        positions[size_t(e.id)].pop_back();
        if (e.shadow)
            return;
        // Undoes the count made in startTag. The index equals the stack's size before the push, so
        // this test picks the same elements as the one there.
        if (index >= maxDepth && (e.flags & KeptDeep) && !e.foreign)
            --keptDeep;
        real.pop_back();
        // An index stands at most once in each scope, and only at its end, since everything opened
        // later has already been popped.
        for (auto &scope : scopes) {
            if (!scope.empty() && scope.back() == index)
                scope.pop_back();
        }
    }

    // Closes the element at index and everything opened inside it.
    void popTo(int index)
    {
        while (int(stack.size()) > index)
            pop();
    }

    int innermost(int id) const
    {
        const auto &at = positions[size_t(id)];
        return at.empty() ? -1 : at.back();
    }

    int innermostBoundary(Category c) const
    {
        const auto &scope = scopes[size_t(c)];
        return scope.empty() ? -1 : scope.back();
    }

    // An element may itself be the boundary, hence ">=": an open li bounds the list item scope and
    // must still be found in it. Gives -1 when the element is not open or lies behind a boundary.
    int innermostIn(int id, Category scope) const
    {
        const int index = innermost(id);
        return index >= 0 && index >= innermostBoundary(scope) ? index : -1;
    }

    int innermostNamed(const char *name, Category scope)
    {
        return innermostIn(idOf(name), scope);
    }

    // Asks the innermost element the parser sees. An integration point such as foreignobject is
    // foreign itself, but its content is HTML again.
    bool inForeign() const
    {
        return !real.empty() && stack[size_t(real.back())].foreign
            && !(stack[size_t(real.back())].flags & Integration);
    }

    // In "<p><table><tr><td><div>" the p has index 0 and the td, a boundary, index 3, so the p
    // stays open. In "<p><div>" it is closed, and the div takes its depth.
    void closeP()
    {
        const int p = innermostNamed("p", CatButton);
        if (p >= 0)
            popTo(p);
    }

    void shadowTag(qsizetype at, qsizetype end)
    {
        // The copy is made at the first turned tag only. Its length never changes, so offsets
        // found in the page hold in it.
        if (!changed) {
            out = page;
            out.detach();
            changed = true;
        }
        char *bytes = out.data();
        // "<?" starts a comment for an HTML parser. In an end tag the byte replaced is the "/", so
        // "</div>" becomes "<?div>".
        bytes[at + 1] = '?';
        // The comment ends at the tag's own ">", not at one inside a quoted value.
        for (qsizetype i = at + 2; i < end - 1; ++i) {
            if (bytes[i] == '>')
                bytes[i] = ' ';
        }
    }

    qsizetype startTag(const std::string &name, qsizetype at, qsizetype end, bool selfClosing)
    {
        const unsigned flags = flagsOf(name);
        // A tag such as div or p inside svg ends the foreign content. Each round closes at least
        // one real element, with any shadows above it, until HTML content or an integration point
        // is innermost.
        if (inForeign() && (flags & Breakout)) {
            while (!real.empty() && inForeign())
                popTo(real.back());
        }
        const bool foreign = (flags & ForeignRoot) || inForeign();
        if (foreign) {
            // "/>" closes an element only in foreign content; "<div/>" in HTML opens a div like
            // "<div>".
            if (selfClosing)
                return end;
        } else {
            if (flags & (Void | NoPush))
                return end;
            // Everything closed from here on must go before the depth is compared below. Otherwise
            // a long run of unclosed p or li elements, which are siblings, would count as nested.
            if (flags & ClosesP)
                closeP();
            if ((flags & Heading) && !stack.empty() && (stack.back().flags & Heading))
                pop();
            if (name == "li" || name == "dd" || name == "dt") {
                // A dd closes an open dt and the reverse, while li closes only li; it is named
                // twice because both arms of the conditional need the same array type.
                for (const char *item : name == "li" ? std::array<const char *, 2>{"li", "li"}
                                                     : std::array<const char *, 2>{"dd", "dt"}) {
                    const int open = innermostNamed(item, CatListItem);
                    if (open >= 0)
                        popTo(open);
                }
            } else if (name == "option" || name == "optgroup") {
                if (!stack.empty() && stack.back().id == idOf("option"))
                    pop();
                if (name == "optgroup" && !stack.empty() && stack.back().id == idOf("optgroup"))
                    pop();
            } else if (name == "tr") {
                const int row = innermostNamed("tr", CatTable);
                if (row >= 0)
                    popTo(row);
            } else if (name == "td" || name == "th") {
                for (const char *cell : {"td", "th"}) {
                    const int open = innermostNamed(cell, CatTable);
                    if (open >= 0)
                        popTo(open);
                }
            } else if (name == "tbody" || name == "thead" || name == "tfoot") {
                for (const char *group : {"tbody", "thead", "tfoot"}) {
                    const int open = innermostNamed(group, CatTable);
                    if (open >= 0)
                        popTo(open);
                }
            } else if (name == "table") {
                // Only a table directly inside a table is closed. One inside a cell has the cell
                // as its innermost parent and nests.
                if (!real.empty() && stack[size_t(real.back())].id == idOf("table"))
                    popTo(real.back());
            } else if (name == "a" || name == "nobr" || name == "button") {
                const int open = innermostNamed(name.c_str(), CatDefault);
                if (open >= 0)
                    popTo(open);
            } else if (name == "select") {
                // A select start tag inside an open select acts as its end tag: it closes the
                // select and opens nothing.
                const int open = innermostNamed("select", CatDefault);
                if (open >= 0) {
                    popTo(open);
                    return end;
                }
            } else if (name == "form" && !positions[size_t(idOf("form"))].empty()) {
                return end;   // a form inside a form is dropped
            }
        }
        // Text elements are pushed at any depth. With its start tag turned into a comment, the
        // text of a script would be read as page content and markup.
        const bool text = !foreign && (flags & (RawText | Plaintext));
        // One map or link past the limit is kept open at a time, with whatever it holds
        // flattened into it.
        const bool keep = (flags & KeptDeep) && !foreign && keptDeep == 0;
        // With maxDepth 512, elements at indices 0 to 511 stay and the 513th nested one, which
        // finds a stack of 512, is turned. Shadows count towards the size, so whatever opens
        // inside one is past the limit too.
        const bool shadow = !text && !keep && int(stack.size()) >= maxDepth;
        if (keep && int(stack.size()) >= maxDepth)
            ++keptDeep;
        if (shadow)
            shadowTag(at, end);
        // These three do not bound the search for an open item: in "<li><div><li>" the second li
        // closes the first, in "<li><ul><li>" it nests.
        const bool listItemBoundary = !foreign && (flags & Special) && name != "address" && name != "div" && name != "p";
        // Foreign elements keep only the flags that matter there, so a title in svg is not taken
        // for raw text, nor an a in it for a link to keep open.
        push(idOf(name), foreign ? (flags & (ForeignRoot | Integration | ScopeDefault)) : flags, shadow, foreign, listItemBoundary);
        if (flags & Plaintext && !foreign)
            return -1;
        // The offset returned is that of the end tag's "<", so the main loop reads that tag next
        // and endTag pops the element.
        if (text)
            return endOfText(name, end);
        return end;
    }

    // Where the end tag of a text element begins: its content holds no markup.
    qsizetype endOfText(const std::string &name, qsizetype from)
    {
        const std::string close = "</" + name;
        for (qsizetype i = from; i < size;) {
            const void *hit = std::memchr(data + i, '<', size_t(size - i));
            if (!hit)
                return -1;
            i = static_cast<const char *>(hit) - data;
            if (startsWith(i, close.c_str(), true)) {
                const qsizetype after = i + qsizetype(close.size());
                // The name must end here: "</scripts>" does not close a script.
                if (after >= size || isSpace(data[after]) || data[after] == '/' || data[after] == '>')
                    return i;
            }
            ++i;
        }
        return -1;
    }

    void endTag(const std::string &name, qsizetype at, qsizetype end)
    {
        const unsigned flags = flagsOf(name);
        if (flags & NoPush)
            return;
        // Looks the name up without idOf, so that end tags of names never opened add no entries.
        const auto it = ids.find(name);
        if (it == ids.end())
            return;
        // The scope decides what an end tag may reach across. In "<span><div></span>" the div is
        // special and the tag is ignored; in "<b><div></b>" the div does not bound the default
        // scope, and both elements are closed.
        Category scope = CatSpecial;
        if (name == "p")
            scope = CatButton;
        else if (name == "li")
            scope = CatList;
        else if (name == "td" || name == "th" || name == "tr" || name == "tbody" || name == "thead"
                 || name == "tfoot" || name == "table" || name == "caption")
            scope = CatTable;
        else if (flags & (Special | Formatting))
            scope = CatDefault;
        int index = innermost(it->second);
        if (index < 0)
            return;
        // An ordinary element ends only where no special element stands inside it.
        if (index < innermostBoundary(scope))
            return;
        // Must be read before popTo removes the entry. The end tag of a shadow has to be turned as
        // well, or the parser would let it close a real element of the same name further out.
        const bool shadow = stack[size_t(index)].shadow;
        popTo(index);
        if (shadow)
            shadowTag(at, end);
    }

    const QByteArray &page;
    // Points into the original page, never into out, so bytes already overwritten are not read
    // again.
    const char *data;
    qsizetype size;
    int maxDepth;
    QByteArray out;
    bool changed = false;
    // How many maps or links past the limit are open; startTag keeps another only while this is 0.
    int keptDeep = 0;
    // Every open element, shadows included, outermost first. The other lists hold indices into it,
    // so only push and pop may change it.
    std::vector<Entry> stack;
    // Indices of the elements that are not shadows.
    std::vector<int> real;
    std::array<std::vector<int>, categories> scopes;
    std::unordered_map<std::string, int> ids;
    // For each id, the indices of its open elements, shadows included.
    std::vector<std::vector<int>> positions;
};

} // namespace

QByteArray capHtmlDepth(const QByteArray &page, int maxDepth)
{
    return Nesting(page, maxDepth).run();
}

} // namespace toolkit
