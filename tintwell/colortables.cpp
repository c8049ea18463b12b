#include "colortables.h"

#include "notation.h"

#include <QFile>
#include <cstdlib>

namespace colorTables {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

QByteArrayView trimmed(QByteArrayView field)
{
    while (!field.isEmpty() && isBlank(field.front()))
        field = field.sliced(1);
    while (!field.isEmpty() && isBlank(field.back()))
        field.chop(1);
    return field;
}

// Fields separated by commas or line breaks, blanks before a field skipped, a field in double
// quotes may hold commas. Empty lines separate nothing. The separators are ASCII, so the
// bytes are split before any text is decoded.
QList<QByteArrayView> readFields(QByteArrayView text)
{
    QList<QByteArrayView> fields;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        if (isLineBreak(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '"') {
            qsizetype close = i + 1;
            while (close < n && text[close] != '"')
                ++close;
            fields.append(text.sliced(i + 1, close - i - 1));
            i = close < n ? close + 1 : n;
            while (i < n && text[i] != ',' && !isLineBreak(text[i]))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != ',' && !isLineBreak(text[i]))
                ++i;
            fields.append(trimmed(text.sliced(start, i - start)));
        }
        if (i < n && text[i] == ',') {
            ++i;
            // A comma at the end of a line ends that line's fields, and no empty field follows.
            qsizetype j = i;
            while (j < n && isBlank(text[j]))
                ++j;
            if (j < n && isLineBreak(text[j]))
                i = j;
        }
    }
    return fields;
}

bool channelField(QByteArrayView field, quint8 &value)
{
    if (field.isEmpty())
        return false;
    int number = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
        if (number > 255)
            return false;
    }
    value = quint8(number);
    return true;
}

QString readError(const QString &path)
{
    return QStringLiteral("The file %1 is missing or cannot be read.").arg(path);
}

} // namespace

QList<NamedColor> parseColorNames(const QByteArray &bytes)
{
    const QList<QByteArrayView> fields = readFields(bytes);
    QList<NamedColor> colors;
    colors.reserve(fields.size() / 4);
    for (qsizetype i = 0; i + 3 < fields.size(); i += 4) {
        NamedColor color;
        if (channelField(fields.at(i + 1), color.red) && channelField(fields.at(i + 2), color.green)
            && channelField(fields.at(i + 3), color.blue)) {
            color.name = QString::fromLocal8Bit(fields.at(i));
            colors.append(color);
        }
    }
    return colors;
}

NamesResult readColorNames(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return NamesResult{{}, false};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return NamesResult{{}, false};
    return NamesResult{parseColorNames(bytes), true};
}

PaletteResult parsePalette(const QByteArray &bytes, int count, const QString &path)
{
    const QList<QByteArrayView> fields = readFields(bytes);
    PaletteResult result;
    const int needed = count * 3;
    quint8 channels[3] = {0, 0, 0};
    for (int i = 0; i < needed; ++i) {
        if (i >= fields.size()) {
            result.error = QStringLiteral("The file %1 holds only %2 of the %3 numbers needed.")
                               .arg(path).arg(fields.size()).arg(needed);
            return result;
        }
        if (!channelField(fields.at(i), channels[i % 3])) {
            result.error = QStringLiteral("The file %1 holds \"%2\" as number %3, which is not a "
                                          "whole number from 0 to 255.")
                               .arg(path, QString::fromLocal8Bit(fields.at(i))).arg(i + 1);
            return result;
        }
        if (i % 3 == 2)
            result.entries.append(PaletteColor{channels[0], channels[1], channels[2]});
    }
    return result;
}

PaletteResult readPalette(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PaletteResult{{}, readError(path)};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return PaletteResult{{}, readError(path)};
    return parsePalette(bytes, count, path);
}

void findColorByName(const QList<NamedColor> &table, const QString &name, int &red, int &green,
                     int &blue)
{
    QString key = name;
    key.remove(u' ');
    key = key.toLower();
    for (const NamedColor &color : table) {
        if (color.name.toLower() == key) {
            red = color.red;
            green = color.green;
            blue = color.blue;
            return;
        }
    }
}

void collectColorNames(QStringList &list, const QList<NamedColor> &table, int red, int green,
                       int blue)
{
    qsizetype count = -1;
    for (const NamedColor &color : table) {
        if (color.red == red && color.green == green && color.blue == blue) {
            ++count;
            if (count < list.size())
                list[count] = color.name;
            else
                list.append(color.name);
        }
    }
    while (list.size() < nameSlots)
        list.append(QString());
    for (qsizetype i = count + 1; i < list.size(); ++i)
        list[i].clear();
}

QString joinOtherNames(const QStringList &list)
{
    QString result;
    for (qsizetype i = 1; i < list.size(); ++i) {
        if (list.at(i).isEmpty())
            break;
        if (i > 1)
            result += u',';
        result += list.at(i);
    }
    return result;
}

bool isPaletteColor(const QList<PaletteColor> &palette, int red, int green, int blue)
{
    for (const PaletteColor &entry : palette) {
        if (entry.red == red && entry.green == green && entry.blue == blue)
            return true;
    }
    return false;
}

void snapToPalette(const QList<PaletteColor> &palette, double &red, double &green, double &blue)
{
    // Beyond the range every entry's distance grows by the same amount, so the limited color
    // has the same nearest entry, ties included.
    const int r = notation::limitChannel(red);
    const int g = notation::limitChannel(green);
    const int b = notation::limitChannel(blue);
    red = r;
    green = g;
    blue = b;
    int bestDistance = 1000;
    const PaletteColor *best = nullptr;
    for (const PaletteColor &entry : palette) {
        const int distance = std::abs(entry.green - g) + std::abs(entry.red - r) + std::abs(entry.blue - b);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &entry;
            if (distance == 0)
                break;
        }
    }
    if (best) {
        red = best->red;
        green = best->green;
        blue = best->blue;
    }
}

} // namespace colorTables
