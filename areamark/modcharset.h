#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The encodings pages are written in, found as browsers find them. Pages are parsed as their
// bytes; only the texts Areamark shows or writes go through these conversions.
namespace modCharset {

// An encoding by its name in the WHATWG list ("UTF-8", "windows-1252", "Shift_JIS").
struct Charset
{
    // What is written as bytes where the page's label promises less than browsers read: an
    // ISO-8859-1 label, which browsers read as windows-1252 and XML parsers as it says; an
    // ASCII one; a label Areamark does not know (ISO-2022-JP has no character at a byte beyond
    // ASCII). A character past it goes as a reference, which every reader takes the same.
    enum class Repertoire : quint8 { Encoding, Latin1, Ascii };

    QByteArray name = QByteArrayLiteral("UTF-8");
    Repertoire written = Repertoire::Encoding;

    bool isUtf8() const { return name == "UTF-8"; }
    bool operator==(const Charset &) const = default;
};

// The encoding a label names, as browsers read labels (letter case and surrounding blanks
// ignored, "latin1" is windows-1252); an empty name for a label Areamark does not know or
// whose bytes it cannot parse (UTF-16 and ISO-2022-JP, where "<" may be part of a character).
Charset forLabel(QByteArrayView label);

// What the page's bytes say about its encoding.
struct PageCharset
{
    Charset charset;
    QByteArray unknownLabel;   // a declared encoding Areamark does not know; the page is then windows-1252
    bool utf16 = false;        // a UTF-16 byte order mark: the page cannot be parsed as its bytes
    qsizetype badByte = -1;    // the first byte that does not read in charset; -1 when all do
};

// As browsers find it: a byte order mark; <meta charset> or <meta http-equiv="Content-Type"> in
// the first 1024 bytes; the XML declaration's encoding; otherwise UTF-8 when every byte reads as
// UTF-8, else windows-1252.
PageCharset sniff(QByteArrayView page);

// The text of bytes in the encoding; a byte that does not read gives U+FFFD.
QString decode(QByteArrayView bytes, const Charset &charset);

// The text in the encoding, a character it cannot hold as a numeric character reference (&#233;).
QByteArray encode(QStringView text, const Charset &charset);

// The text escaped for an attribute value delimited by quote ('"', '\'' or 0 for none): "&",
// "<" and the quote become references, so a reader of the page sees the text as it is.
QString escaped(QStringView text, char quote);

// The line (from 1) of the page that holds the byte at offset.
int lineOf(QByteArrayView page, qsizetype offset);

// What the user is told on opening the page when its encoding is not as it says; empty when
// it is. Areamark goes on in either case.
QString openingNote(const PageCharset &found, QByteArrayView page, const QString &pagePath);

// Why a page in UTF-16 is not opened.
QString utf16Problem(const QString &pagePath);

} // namespace modCharset
