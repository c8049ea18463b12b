/*
 * Finds out which encoding a web page is written in, turns its bytes into text and text back into
 * bytes, and words the notes for pages whose declaration is unknown or untrue. sniff tries a byte
 * order mark, then the declared labels, then the bytes themselves; the Charset it settles on is
 * what decode and encode work from. That Charset's name leads back to the table of encodings,
 * which says what iconv calls it; UTF-8 and windows-1252 are handled here without iconv. No state
 * is kept between calls: each function opens the converters it needs and closes them on return.
 */
#include "modcharset.h"

#include "htmldepth.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace modCharset {

namespace {

// An encoding of the WHATWG list with the names glibc's iconv gives it. windows-1252 is read
// without iconv: glibc leaves five of its bytes undefined, which browsers read as C1 codes.
struct Known
{
    // The name a Charset carries; knownFor finds the entry again by comparing it exactly, case
    // included.
    const char *name;
    // Null where iconv is not used; decode and firstBad then treat the entry as windows-1252,
    // having dealt with UTF-8 before they look here.
    const char *decodeAs;
    // May differ from decodeAs, as for GBK, so encode checks what it writes by reading it back
    // through decodeAs.
    const char *encodeAs;
    // In lower case and parted by single blanks, as hasLabel compares whole words and does not
    // fold case.
    const char *labels;   // blank-separated
};

// forLabel takes the first entry that holds a label, so a label belongs in one entry only. A new
// entry needs both iconv names, or it is read as windows-1252.
constexpr Known known[] = {
    {"UTF-8", nullptr, nullptr, "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"windows-1252", nullptr, nullptr,
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 iso_8859-1 "
     "iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252 x-user-defined"},
    {"IBM866", "IBM866", "IBM866", "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", "ISO-8859-2", "ISO-8859-2", "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", "ISO-8859-3", "ISO-8859-3", "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", "ISO-8859-4", "ISO-8859-4", "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", "ISO-8859-5", "ISO-8859-5", "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6", "ISO-8859-6", "ISO-8859-6",
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i iso-ir-127 "
     "iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", "ISO-8859-7", "ISO-8859-7",
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8", "ISO-8859-8", "ISO-8859-8",
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 iso_8859-8:1988 visual"},
    {"ISO-8859-8-I", "ISO-8859-8", "ISO-8859-8", "csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", "ISO-8859-10", "ISO-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", "ISO-8859-13", "ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", "ISO-8859-14", "ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", "ISO-8859-15", "ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", "ISO-8859-16", "ISO-8859-16", "iso-8859-16"},
    {"KOI8-R", "KOI8-R", "KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "KOI8-U", "KOI8-U", "koi8-ru koi8-u"},
    {"macintosh", "MACINTOSH", "MACINTOSH", "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", "CP874", "CP874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", "CP1250", "CP1250", "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", "CP1251", "CP1251", "cp1251 windows-1251 x-cp1251"},
    {"windows-1253", "CP1253", "CP1253", "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", "CP1254", "CP1254",
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 windows-1254 x-cp1254"},
    {"windows-1255", "CP1255", "CP1255", "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", "CP1256", "CP1256", "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", "CP1257", "CP1257", "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", "CP1258", "CP1258", "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", "MAC-CYRILLIC", "MAC-CYRILLIC", "x-mac-cyrillic x-mac-ukrainian"},
    // Browsers read GBK with the gb18030 decoder; written, a character GBK lacks becomes a reference.
    {"GBK", "GB18030", "GBK", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", "GB18030", "GB18030", "gb18030"},
    {"Big5", "BIG5-HKSCS", "BIG5-HKSCS", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "EUC-JP", "EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"Shift_JIS", "CP932", "CP932", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"EUC-KR", "CP949", "CP949",
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 windows-949"},
};

// The labels of windows-1252 that name less than it: ISO-8859-1, and ASCII (x-user-defined,
// whose high bytes are no characters a page means, with it).
constexpr const char *latin1Labels = "cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 iso_8859-1 "
                                     "iso_8859-1:1987 l1 latin1";
// forLabel tests these before the Latin-1 ones; every word here must also stand in the
// windows-1252 entry, or it is never reached.
constexpr const char *asciiLabels = "ansi_x3.4-1968 ascii us-ascii x-user-defined";

// The labels of UTF-16: a page that declares it in a meta element is read as UTF-8.
constexpr const char *utf16Labels = "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff unicodefffe utf-16 utf-16be utf-16le";

// Compares word by word, so that a label which is only part of another does not match: "latin1" is
// not found in a list that holds just "latin10". The label must already be trimmed and in lower
// case.
bool hasLabel(const char *labels, QByteArrayView label)
{
    // The view shrinks from the front with each word; the last word has no blank after it and
    // leaves the view empty, which ends the loop.
    QByteArrayView rest(labels);
    while (!rest.isEmpty()) {
        const qsizetype blank = rest.indexOf(' ');
        const QByteArrayView one = blank < 0 ? rest : rest.first(blank);
        if (one == label)
            return true;
        rest = blank < 0 ? QByteArrayView() : rest.sliced(blank + 1);
    }
    return false;
}

// Null for a name the table lacks, the empty name of an unknown label included. The callers treat
// null like windows-1252, so no name makes them fail.
const Known *knownFor(const Charset &charset)
{
    for (const Known &k : known) {
        if (charset.name == k.name)
            return &k;
    }
    return nullptr;
}

// The blanks of HTML, which do not include the vertical tab.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Brings a label into the form that the label lists have, so "  UTF-8 " is looked up as "utf-8".
QByteArray lowerTrimmed(QByteArrayView text)
{
    return text.trimmed().toByteArray().toLower();
}

// What 0x80 to 0x9F are in windows-1252; the other bytes are their Latin-1 codes.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The first byte that does not begin a well-formed UTF-8 character; -1 when all do.
qsizetype firstBadUtf8(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        // Eight bytes of ASCII at a time: most of a page is markup.
        if (i + 8 <= size) {
            quint64 x;
            // Copied rather than read through a cast pointer, since data + i need not be aligned
            // for a 64-bit read.
            std::memcpy(&x, data + i, 8);
            // The mask picks the top bit of each of the eight bytes; when none is set all are
            // ASCII, whatever the byte order of the machine.
            if ((x & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = data[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        // The range allowed for the second byte. Some lead bytes narrow it below; the third and
        // fourth bytes always have the full 0x80 to 0xBF.
        unsigned char low = 0x80, high = 0xBF;
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII
        // characters.
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one above
            // 0x9F would be a surrogate, which UTF-8 does not allow.
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F
            // would lie past U+10FFFF, the last code there is.
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return i;
        }
        // A character cut off by the end of the text is reported at its lead byte. The test also
        // keeps the reads below inside the text.
        if (i + length > size)
            return i;
        if (data[i + 1] < low || data[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k) {
            if (data[i + k] < 0x80 || data[i + k] > 0xBF)
                return i;
        }
        i += length;
    }
    return -1;
}

// Owns one iconv descriptor and closes it when it goes out of scope. Copying is barred because two
// owners would close the same descriptor twice.
class Iconv
{
public:
    Iconv(const char *to, const char *from) : cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    // iconv_open gives -1, not null, when it does not know a conversion. Ask this before using
    // handle().
    bool ok() const { return cd != iconv_t(-1); }
    iconv_t handle() const { return cd; }

private:
    iconv_t cd;
};

struct Decoded
{
    QByteArray utf8;
    // Offset of the first bad byte in the bytes given to the decoder, -1 when every byte reads.
    qsizetype badByte = -1;
};

// The bytes in UTF-8 through iconv; each byte that does not read gives U+FFFD. With
// stopAtBad only the first bad byte is looked for and nothing is kept.
Decoded iconvDecode(QByteArrayView bytes, const Iconv &cd, bool stopAtBad)
{
    Decoded result;
    // Without a converter nothing can be read, so the first byte counts as bad; empty input has no
    // byte to blame.
    if (!cd.ok()) {
        result.badByte = bytes.isEmpty() ? -1 : 0;
        return result;
    }
    // Puts the converter back into its initial state, as one descriptor serves several calls and
    // an earlier one may have stopped in the middle of a character.
    iconv(cd.handle(), nullptr, nullptr, nullptr, nullptr);
    // iconv wants a pointer to non-const but only moves it along; the input bytes are not changed.
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    std::array<char, 16384> buffer;
    while (inLeft > 0) {
        char *out = buffer.data();
        size_t outLeft = buffer.size();
        // Moves in and out forward and counts both remainders down, so after a stop the pointers
        // tell how far it came.
        const size_t done = iconv(cd.handle(), &in, &inLeft, &out, &outLeft);
        if (!stopAtBad)
            result.utf8.append(buffer.data(), out - buffer.data());
        // errno means something only after a result of -1. E2BIG just says that the buffer is
        // full: its content has been appended above, and the next round goes on with the rest of
        // the input.
        if (done != size_t(-1) || errno == E2BIG)
            continue;
        // EILSEQ, or EINVAL for a character cut off by the end of the text.
        if (result.badByte < 0)
            result.badByte = in - bytes.data();
        if (stopAtBad)
            return result;
        result.utf8.append("\xEF\xBF\xBD");
        // Steps over a single byte and starts afresh, so one bad byte does not swallow the good
        // ones after it. With a bad byte at offset 2 of four, badByte is 2, one U+FFFD is added
        // and reading goes on at offset 3.
        ++in;
        --inLeft;
        iconv(cd.handle(), nullptr, nullptr, nullptr, nullptr);
    }
    // A decoder that waits for combining marks (windows-1258) gives its last character now.
    char *out = buffer.data();
    size_t outLeft = buffer.size();
    iconv(cd.handle(), nullptr, nullptr, &out, &outLeft);
    if (!stopAtBad)
        result.utf8.append(buffer.data(), out - buffer.data());
    return result;
}

// One character's UTF-8 in the converter's encoding, from and back to its initial state;
// empty when the encoding lacks it.
QByteArray iconvEncodeOne(const QByteArray &utf8, const Iconv &cd)
{
    iconv(cd.handle(), nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    // Ample for one character together with any shift bytes; should it ever not do, iconv fails
    // and the result is empty, which encode turns into a reference.
    std::array<char, 32> buffer;
    char *outAt = buffer.data();
    size_t outLeft = buffer.size();
    if (iconv(cd.handle(), &in, &inLeft, &outAt, &outLeft) == size_t(-1) || inLeft > 0)
        return {};
    // Without input this writes whatever brings the encoding back to its initial state, so that
    // the result can stand between any other bytes.
    if (iconv(cd.handle(), nullptr, nullptr, &outAt, &outLeft) == size_t(-1))
        return {};
    return QByteArray(buffer.data(), outAt - buffer.data());
}

// The cast matters where char is signed: there the bytes from 0x80 up are negative and would pass
// a plain comparison.
bool isAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

// Offset of the first byte that does not read in the page's encoding, -1 when all do. Only looks;
// decode is what makes the text.
qsizetype firstBad(QByteArrayView bytes, const Charset &charset)
{
    if (charset.isUtf8())
        return firstBadUtf8(bytes);
    const Known *k = knownFor(charset);
    if (!k || !k->decodeAs)
        return -1;   // windows-1252 reads every byte
    // No character of these encodings holds two 7-bit bytes in a row (a trail byte may be one,
    // gb18030's digits are never side by side), so such a pair ends every character before it:
    // only what lies between the runs of markup goes through iconv, each piece on its own.
    const Iconv cd("UTF-8", k->decodeAs);
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        while (i + 8 <= size) {
            quint64 x;
            std::memcpy(&x, data + i, 8);
            if (x & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        while (i < size && isAscii(data[i]))
            ++i;
        if (i == size)
            return -1;
        // Stretches the piece until two ASCII bytes stand side by side, and takes the first of
        // them in. For "<p>", 0xB0 0xA1, "</p>" it starts at 3 and stops at 6, between "<" and
        // "/", so iconv gets 0xB0 0xA1 "<".
        qsizetype end = i + 1;
        while (end < size && !(isAscii(data[end - 1]) && isAscii(data[end])))
            ++end;
        // The offset counts from the start of the piece, hence the i added below.
        const qsizetype bad = iconvDecode(bytes.sliced(i, end - i), cd, true).badByte;
        if (bad >= 0)
            return i + bad;
        i = end;
    }
    return -1;
}

// The value of "charset=" in a Content-Type, as browsers take it from a meta element.
QByteArray charsetInContent(QByteArrayView content)
{
    // Lowering changes ASCII letters only and keeps the length, so offsets found in lower fit
    // content, from which the value is cut as it was typed.
    const QByteArray lower = content.toByteArray().toLower();
    qsizetype at = 0;
    for (;;) {
        at = lower.indexOf("charset", at);
        if (at < 0)
            return QByteArray();
        qsizetype i = at + 7;
        while (i < lower.size() && isSpace(lower[i]))
            ++i;
        // A "charset" without an equals sign is not the parameter; the search goes on behind it.
        if (i >= lower.size() || lower[i] != '=') {
            at = i;
            continue;
        }
        ++i;
        while (i < lower.size() && isSpace(lower[i]))
            ++i;
        if (i >= lower.size())
            return QByteArray();
        if (lower[i] == '"' || lower[i] == '\'') {
            // Only the same quote closes the value; one left open gives no label at all rather
            // than the rest of the text.
            const qsizetype end = lower.indexOf(lower[i], i + 1);
            return end < 0 ? QByteArray() : content.sliced(i + 1, end - i - 1).toByteArray();
        }
        // Without quotes the value runs to a blank or semicolon: "text/html; charset=koi8-r; x"
        // gives "koi8-r".
        qsizetype end = i;
        while (end < lower.size() && !isSpace(lower[end]) && lower[end] != ';')
            ++end;
        return content.sliced(i, end - i).toByteArray();
    }
}

// Takes the quotes off an attribute value; one without an opening quote comes back as it is, even
// if it ends in a quote.
QByteArray unquoted(QByteArrayView value)
{
    if (!value.isEmpty() && (value.front() == '"' || value.front() == '\'')) {
        value = value.sliced(1);
        if (!value.isEmpty() && (value.back() == '"' || value.back() == '\''))
            value.chop(1);
    }
    return value.toByteArray();
}

// The labels that the meta elements of the page's first 1024 bytes declare, in order.
QList<QByteArray> metaLabels(QByteArrayView page)
{
    QList<QByteArray> labels;
    // A tag or comment that this limit cuts in two ends the search, with the labels found up to
    // there.
    const QByteArrayView head = page.first(std::min<qsizetype>(page.size(), 1024));
    qsizetype i = 0;
    while (i < head.size()) {
        const qsizetype lt = head.indexOf('<', i);
        if (lt < 0)
            break;
        const QByteArrayView rest = head.sliced(lt);
        // Comments are skipped whole, so a meta element that is commented out declares nothing.
        if (rest.startsWith("<!--")) {
            const qsizetype end = head.indexOf("-->", lt + 4);
            if (end < 0)
                break;
            i = end + 3;
            continue;
        }
        const QByteArray lower = rest.first(std::min<qsizetype>(rest.size(), 6)).toByteArray().toLower();
        // The sixth byte must end the name, so that an element such as "<metadata" is not taken
        // for a meta element.
        if (lower.startsWith("<meta") && lower.size() == 6 && (isSpace(lower[5]) || lower[5] == '/')) {
            QByteArray charset, httpEquiv, content;
            const qsizetype end = toolkit::readHtmlTag(head, lt, [&](qsizetype nameStart, qsizetype nameEnd, qsizetype valueStart, qsizetype valueEnd) {
                const QByteArray name = head.sliced(nameStart, nameEnd - nameStart).toByteArray().toLower();
                const QByteArray value = valueStart < 0 ? QByteArray() : unquoted(head.sliced(valueStart, valueEnd - valueStart));
                // Null means that the attribute has not been seen yet: the first of a repeated
                // attribute counts. A charset without a value is stored as empty but not null, so
                // that it still goes before content below.
                if (name == "charset" && charset.isNull())
                    charset = value.isNull() ? QByteArray("") : value;
                else if (name == "http-equiv" && httpEquiv.isNull())
                    httpEquiv = value.toLower();
                else if (name == "content" && content.isNull())
                    content = value;
            });
            if (end < 0)
                break;
            if (!charset.isNull())
                labels.append(charset);
            else if (httpEquiv == "content-type" && !content.isNull()) {
                const QByteArray label = charsetInContent(content);
                if (!label.isEmpty())
                    labels.append(label);
            }
            i = end;
            continue;
        }
        const char next = rest.size() > 1 ? rest[1] : '\0';
        const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
        const char after = rest.size() > 2 ? rest[2] : '\0';
        // Other start and end tags are read with their attributes, so that the scan goes on behind
        // the tag and not at a "<" inside an attribute's value.
        if (letter || (next == '/' && ((after >= 'a' && after <= 'z') || (after >= 'A' && after <= 'Z')))) {
            const qsizetype end = toolkit::readHtmlTag(head, lt, [](qsizetype, qsizetype, qsizetype, qsizetype) {});
            if (end < 0)
                break;
            i = end;
            continue;
        }
        // A doctype, a processing instruction or a malformed end tag runs to the next ">",
        // whatever quotes it holds.
        if (next == '!' || next == '/' || next == '?') {
            const qsizetype end = head.indexOf('>', lt + 1);
            if (end < 0)
                break;
            i = end + 1;
            continue;
        }
        // A "<" that opens nothing is plain text, so only this one byte is passed.
        i = lt + 1;
    }
    return labels;
}

// The encoding of an XML declaration at the page's start; empty when it names none.
QByteArray xmlDeclarationLabel(QByteArrayView page)
{
    // Counts only as the very first bytes, in lower case; even a blank before it makes it no
    // declaration.
    if (!page.startsWith("<?xml"))
        return QByteArray();
    const qsizetype end = page.indexOf("?>");
    if (end < 0)
        return QByteArray();
    const QByteArrayView declaration = page.first(end);
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return QByteArray();
    qsizetype i = at + 8;
    while (i < declaration.size() && isSpace(declaration[i]))
        ++i;
    if (i >= declaration.size() || declaration[i] != '=')
        return QByteArray();
    ++i;
    while (i < declaration.size() && isSpace(declaration[i]))
        ++i;
    // Unlike in a meta element, the value must be in quotes here.
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return QByteArray();
    const qsizetype close = declaration.indexOf(declaration[i], i + 1);
    return close < 0 ? QByteArray() : declaration.sliced(i + 1, close - i - 1).toByteArray();
}

QString quotedText(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// An empty name in the result means that the label is unknown or blank. " ISO-8859-1 " gives the
// name windows-1252 with the repertoire Latin1: the page is read as the larger set but written
// with no more than its label promises.
Charset forLabel(QByteArrayView label)
{
    const QByteArray lower = lowerTrimmed(label);
    if (lower.isEmpty())
        return Charset{QByteArray()};
    for (const Known &k : known) {
        if (!hasLabel(k.labels, lower))
            continue;
        Charset charset{k.name};
        if (hasLabel(asciiLabels, lower))
            charset.written = Charset::Repertoire::Ascii;
        else if (hasLabel(latin1Labels, lower))
            charset.written = Charset::Repertoire::Latin1;
        return charset;
    }
    return Charset{QByteArray()};
}

// The first step that settles the encoding returns, so the order is the rule: a byte order mark
// outweighs any declaration, a meta element outweighs the XML declaration, and only a page without
// labels is judged by its bytes.
PageCharset sniff(QByteArrayView page)
{
    PageCharset found;
    if (page.startsWith("\xEF\xBB\xBF")) {
        found.charset = Charset{};
        found.badByte = firstBadUtf8(page.sliced(3));
        // Makes the offset count from the start of the page, mark included, as lineOf expects: a
        // bad fifth byte is 1 behind the mark and 4 in the page.
        if (found.badByte >= 0)
            found.badByte += 3;
        return found;
    }
    // Only noted, with no encoding chosen.
    if (page.startsWith("\xFE\xFF") || page.startsWith("\xFF\xFE")) {
        found.utf16 = true;
        return found;
    }
    QList<QByteArray> labels = metaLabels(page);
    const QByteArray xml = xmlDeclarationLabel(page);
    if (!xml.isEmpty())
        labels.append(xml);
    for (const QByteArray &label : labels) {
        // The label was found by reading the page as single bytes, which a page truly in UTF-16
        // would not have allowed.
        if (hasLabel(utf16Labels, lowerTrimmed(label))) {
            found.charset = Charset{};
            found.badByte = firstBadUtf8(page);
            return found;
        }
        const Charset charset = forLabel(label);
        if (charset.name.isEmpty()) {
            // The first unknown label is kept for the note, while later labels still get their
            // chance.
            if (found.unknownLabel.isEmpty())
                found.unknownLabel = label.trimmed();
            continue;
        }
        // A known label was found after all, so openingNote must not report the unknown one before
        // it.
        found.unknownLabel.clear();
        found.charset = charset;
        found.badByte = firstBad(page, charset);
        return found;
    }
    if (!found.unknownLabel.isEmpty()) {
        // The true encoding is not known, so only ASCII may be written; everything else that is
        // typed becomes a reference, which reads right in whatever encoding shares ASCII.
        found.charset = Charset{QByteArrayLiteral("windows-1252"), Charset::Repertoire::Ascii};
        return found;
    }
    // Text in another encoding seldom happens to be well-formed UTF-8, so passing that test
    // settles it. A page of pure ASCII passes too.
    found.charset = firstBadUtf8(page) < 0 ? Charset{} : Charset{QByteArrayLiteral("windows-1252")};
    return found;
}

QString decode(QByteArrayView bytes, const Charset &charset)
{
    if (charset.isUtf8())
        return QString::fromUtf8(bytes);
    const Known *k = knownFor(charset);
    if (!k || !k->decodeAs) {
        // Gives each byte the character of the same code, which is right except from 0x80 to 0x9F;
        // those go through the table. Byte 0x93 has index 0x13 there and becomes U+201C.
        QString text = QString::fromLatin1(bytes);
        for (QChar &c : text) {
            if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
                c = QChar(cp1252High[c.unicode() - 0x80]);
        }
        return text;
    }
    return QString::fromUtf8(iconvDecode(bytes, Iconv("UTF-8", k->decodeAs), false).utf8);
}

// No character is dropped for want of a place in the encoding: what it lacks is written as a
// decimal reference, so the euro sign becomes "&#8364;" on a Latin-1 page. Markup characters are
// not touched; escaped sees to those.
QByteArray encode(QStringView text, const Charset &charset)
{
    if (charset.isUtf8())
        return text.toUtf8();
    auto reference = [](char32_t code) { return "&#" + QByteArray::number(quint32(code)) + ';'; };
    const Known *k = knownFor(charset);
    if (!k || !k->encodeAs) {
        // The first code that may no longer be written as a byte; 0x110000 lies past every
        // character and so sets no limit.
        const char32_t past = charset.written == Charset::Repertoire::Ascii    ? 0x80
                              : charset.written == Charset::Repertoire::Latin1 ? 0x100
                                                                               : 0x110000;
        QByteArray out;
        out.reserve(text.size());
        for (const char32_t code : text.toUcs4()) {
            // Latin-1 labels also bar 0x80 to 0x9F, codes that windows-1252 bytes mostly do not
            // stand for.
            if (code >= past || (past == 0x100 && code >= 0x80 && code < 0xA0)) {
                out += reference(code);
                continue;
            }
            if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
                out += char(code);
                continue;
            }
            // The place in the table gives the byte: U+2019 is at index 18 and becomes 0x92. The
            // cast cuts off higher bits, so U+120AC would be found as the euro sign without the
            // 0xFFFF test.
            const auto at = std::find(cp1252High.cbegin(), cp1252High.cend(), char16_t(code));
            if (code <= 0xFFFF && at != cp1252High.cend())
                out += char(0x80 + (at - cp1252High.cbegin()));
            else
                out += reference(code);
        }
        return out;
    }
    Iconv cd(k->encodeAs, "UTF-8");
    Iconv back("UTF-8", k->decodeAs);
    if (!cd.ok() || !back.ok())
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    // Goes by whole code points, so that a surrogate pair becomes one character or one reference,
    // not two halves.
    for (const char32_t code : text.toUcs4()) {
        if (code < 0x80) {
            out += char(code);
            continue;
        }
        const QByteArray one = QString::fromUcs4(&code, 1).toUtf8();
        const QByteArray bytes = iconvEncodeOne(one, cd);
        // A converter may give a look-alike (CP932 writes a yen sign as the backslash's byte):
        // only bytes that read back as the character typed are kept, else its reference.
        const Decoded read = bytes.isEmpty() ? Decoded{} : iconvDecode(bytes, back, false);
        if (!bytes.isEmpty() && read.badByte < 0 && read.utf8 == one)
            out += bytes;
        else
            out += reference(code);
    }
    return out;
}

// For text that goes into an attribute value. Only the quote that encloses the value is escaped;
// anything but a single quote counts as the double one. An "&" is always escaped, so a reference
// in the text shows as typed: "&lt;" becomes "&amp;lt;".
QString escaped(QStringView text, char quote)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('"') && quote != '\'')
            out += QLatin1String("&quot;");
        else if (c == QLatin1Char('\'') && quote == '\'')
            out += QLatin1String("&#39;");
        else
            out += c;
    }
    return out;
}

int lineOf(QByteArrayView page, qsizetype offset)
{
    int line = 1;
    const qsizetype end = std::min(offset, page.size());
    for (qsizetype i = 0; i < end; ++i) {
        if (page[i] == '\n' || (page[i] == '\r' && (i + 1 >= page.size() || page[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// Empty when there is nothing to tell. An unknown label goes first, and sniff leaves at most one
// of the two causes set. The page must be the same bytes that sniff saw, or the line number is
// wrong.
QString openingNote(const PageCharset &found, QByteArrayView page, const QString &pagePath)
{
    if (!found.unknownLabel.isEmpty())
        return QStringLiteral("The page ") + quotedText(pagePath) + QStringLiteral(" declares the encoding ")
            + quotedText(QString::fromLatin1(found.unknownLabel))
            + QStringLiteral(", which Areamark does not know. It reads the page as windows-1252; every byte it "
                             "does not edit is written back as it is.");
    if (found.badByte >= 0)
        return QStringLiteral("The page ") + quotedText(pagePath) + QStringLiteral(" is not all ")
            + QString::fromLatin1(found.charset.name) + QStringLiteral(" as it says: line ")
            + QString::number(lineOf(page, found.badByte)) + QStringLiteral(" holds a byte that does not read as ")
            + QString::fromLatin1(found.charset.name) + QStringLiteral(" (shown as \u201C\uFFFD\u201D). Every byte "
                                                                       "Areamark does not edit is written back as it is.");
    return QString();
}

// Makes no check itself: the text holds only for a page where sniff has set utf16, and for such a
// page sniff records neither an unknown label nor a bad byte.
QString utf16Problem(const QString &pagePath)
{
    return QStringLiteral("The page ") + quotedText(pagePath)
        + QStringLiteral(" is written in UTF-16, whose bytes Areamark cannot read a map from. Saved as UTF-8, it can.");
}

} // namespace modCharset
