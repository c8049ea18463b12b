#pragma once

// Palettes as files: GIMP palettes (.gpl), style sheets (.css) and design tokens (.json in the
// Design Tokens Community Group format), read into named colors and written back. No widgets.

#include "csscolor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace paletteFile {

struct Swatch
{
    cssColor::Rgb8 color;
    double alpha = 1;   // 0 to 1
    QString name;       // empty: no name
    friend bool operator==(const Swatch &, const Swatch &) = default;
};

struct Palette
{
    QString name;
    QList<Swatch> swatches;
};

struct Problem
{
    int line = 0;   // 1-based
    QString message;
};

// What was read, with every problem met on the way; the colors that could be read are there
// even when problems are.
struct Reading
{
    Palette palette;
    QList<Problem> problems;
};

enum class Format { gpl, css, tokens };

// "gpl", "css" or "tokens".
std::optional<Format> formatFromName(QStringView name);
// By the file's extension (.gpl, .css, .json); otherwise by its first bytes.
Format formatOf(const QString &path, QByteArrayView bytes);

// fallbackName names a palette whose file carries no name of its own (style sheets, tokens,
// a GIMP palette without "Name:").
Reading read(QByteArrayView bytes, Format format, const QString &fallbackName);
Reading readGpl(QByteArrayView bytes, const QString &fallbackName);
Reading readCss(QByteArrayView bytes, const QString &fallbackName);
Reading readTokens(QByteArrayView bytes, const QString &fallbackName);

// The file read whole; a file that cannot be opened is a problem on line 0.
Reading readFile(const QString &path);

QByteArray write(const Palette &palette, Format format, cssColor::Notation notation = cssColor::Notation::hex);
QByteArray writeGpl(const Palette &palette);
QByteArray writeCss(const Palette &palette, cssColor::Notation notation);
QByteArray writeTokens(const Palette &palette);

// The names export gives: lower case, every character that a CSS identifier does not take,
// and blanks, as "-", runs of "-" as one; an unnamed color (or one left without a letter)
// "color-1", "color-2", ... by its place among those; a name already given gets "-2", "-3".
QStringList cssNames(const QList<Swatch> &swatches);

} // namespace paletteFile
