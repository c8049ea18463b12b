#pragma once

// The color-name table and the two fixed palettes: reading their files, looking up names,
// listing the names of a color, palette membership and the nearest palette entry.

#include <QList>
#include <QString>
#include <QStringList>

namespace colorTables {

struct NamedColor
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    QString name;
};

struct PaletteColor
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
};

// The slots of a color's name list; more are added when a color has more names.
constexpr int nameSlots = 51;

struct NamesResult
{
    QList<NamedColor> colors;
    bool readable = true;    // false when the file is missing or cannot be read
};

// Records of name, red, green, blue, separated by commas or line breaks; the name may be
// quoted. Records with a channel that is not an integer 0..255, and an incomplete last
// record, are skipped.
QList<NamedColor> parseColorNames(const QByteArray &bytes);
NamesResult readColorNames(const QString &path);

struct PaletteResult
{
    QList<PaletteColor> entries;  // the complete, valid entries read before any fault
    QString error;                // empty when the file gave every entry
};

// Reads count entries of three numbers each; whatever follows is not read.
PaletteResult parsePalette(const QByteArray &bytes, int count, const QString &path);
PaletteResult readPalette(const QString &path, int count);

// Sets red, green, blue from the first entry whose name equals the typed name with its blanks
// removed, ignoring case; leaves them untouched when there is none.
void findColorByName(const QList<NamedColor> &table, const QString &name, int &red, int &green,
                     int &blue);

// Slot 0 gets the first name of the color, the next slots its further names, in table order;
// the rest of the slots are emptied.
void collectColorNames(QStringList &list, const QList<NamedColor> &table, int red, int green,
                       int blue);

// The names from slot 1 up to the first empty slot, joined by ",".
QString joinOtherNames(const QStringList &list);

bool isPaletteColor(const QList<PaletteColor> &palette, int red, int green, int blue);

// Moves the color to the nearest entry (sum of the channel differences, the earliest entry
// winning ties). Channels may lie outside 0..255; they are limited first, which picks the same
// entry. An empty palette leaves the limited color.
void snapToPalette(const QList<PaletteColor> &palette, double &red, double &green, double &blue);

} // namespace colorTables
