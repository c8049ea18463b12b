#include "colortables.h"

#include "notation.h"

#include <QFile>
#include <algorithm>
#include <optional>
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

// Fields separated by commas or line breaks, blanks before a field skipped, a field in double
// quotes may hold commas. Empty lines separate nothing. The separators are ASCII, so the
// bytes are split before any text is decoded. A file is read a piece at a time, only as far
// as the fields asked for.
class FieldReader
{
public:
    explicit FieldReader(const QByteArray &bytes) : buffer(bytes) {}
    explicit FieldReader(QIODevice &device) : device(&device) {}

    // The next field, or nothing at the end. The field is valid until the next call.
    std::optional<QByteArrayView> next()
    {
        taken = {};
        // Blanks before a field and empty lines.
        if (!skip([](char c) { return isBlank(c) || isLineBreak(c); }))
            return std::nullopt;
        QByteArrayView &field = taken;
        if (buffer.at(at) == '"') {
            ++at;
            field = takeUntil([](char c) { return c == '"'; });
            if (peek() == '"')
                ++at;
            // What follows the closing quote up to the separator is not part of the field.
            skip([](char c) { return c != ',' && !isLineBreak(c); });
        } else {
            field = takeUntil([](char c) { return c == ',' || isLineBreak(c); });
            while (!field.isEmpty() && isBlank(field.back()))
                field.chop(1);
        }
        if (peek() == ',') {
            ++at;
            // A comma at the end of a line ends that line's fields, and no empty field follows.
            skip([](char c) { return isBlank(c); });
        }
        return field;
    }

private:
    // Passes the bytes that match; false at the end.
    template <typename Match>
    bool skip(Match match)
    {
        for (;;) {
            while (at < buffer.size() && match(buffer.at(at)))
                ++at;
            if (at < buffer.size())
                return true;
            if (!refill())
                return false;
        }
    }

    // The next byte, or -1 at the end.
    int peek()
    {
        if (at >= buffer.size() && !refill())
            return -1;
        return static_cast<unsigned char>(buffer.at(at));
    }

    bool refill()
    {
        if (!device)
            return false;
        // Passing the separator after a field may read the next piece: the field must outlive
        // the piece it lies in.
        if (taken.data() >= buffer.constData() && taken.data() < buffer.constData() + buffer.size()) {
            held = taken.toByteArray();
            taken = held;
        }
        // Small files in one piece, large ones a piece at a time.
        buffer = device->read(std::clamp<qint64>(device->bytesAvailable(), 4096, 64 * 1024));
        at = 0;
        return !buffer.isEmpty();
    }

    // The bytes up to the first that stops the field; only a field that runs on into the next
    // piece of the file is copied.
    template <typename Stop>
    QByteArrayView takeUntil(Stop stop)
    {
        qsizetype from = at;
        bool spilled = false;
        for (;;) {
            while (at < buffer.size() && !stop(buffer.at(at)))
                ++at;
            if (at < buffer.size() || !device)
                break;
            if (!spilled)
                spill.clear();
            spilled = true;
            spill.append(buffer.constData() + from, at - from);
            if (!refill())
                return spill;
            from = 0;
        }
        if (!spilled)
            return QByteArrayView(buffer.constData() + from, at - from);
        spill.append(buffer.constData() + from, at - from);
        return spill;
    }

    QIODevice *device = nullptr;
    QByteArray buffer;
    QByteArray spill;
    QByteArray held;
    QByteArrayView taken;   // the field next() is about to give
    qsizetype at = 0;
};

// A field as the message shows it: at most its first 40 characters.
QString shownField(QByteArrayView field)
{
    constexpr qsizetype shown = 40;
    QString text = QString::fromLocal8Bit(field.first(std::min(field.size(), shown * 4)));
    if (text.size() <= shown && field.size() <= shown * 4)
        return text;
    qsizetype cut = shown;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("...");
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

namespace {

QList<NamedColor> readColorNames(FieldReader &reader, qsizetype sizeHint)
{
    QList<NamedColor> colors;
    colors.reserve(sizeHint);
    for (;;) {
        // Decoded before the next field is read, which may refill the buffer under it.
        const std::optional<QByteArrayView> name = reader.next();
        QString nameText = name ? QString::fromLocal8Bit(*name) : QString();
        quint8 channels[3] = {0, 0, 0};
        bool valid = true;
        for (quint8 &channel : channels) {
            const std::optional<QByteArrayView> field = reader.next();
            if (!field)
                return colors;
            valid = channelField(*field, channel) && valid;
        }
        if (valid)
            colors.append(NamedColor{channels[0], channels[1], channels[2], std::move(nameText)});
    }
}

PaletteResult readPalette(FieldReader &reader, int count, const QString &path)
{
    PaletteResult result;
    const int needed = count * 3;
    quint8 channels[3] = {0, 0, 0};
    for (int i = 0; i < needed; ++i) {
        const std::optional<QByteArrayView> field = reader.next();
        if (!field) {
            result.error = QStringLiteral("The file %1 holds only %2 of the %3 numbers needed.")
                               .arg(path).arg(i).arg(needed);
            return result;
        }
        if (!channelField(*field, channels[i % 3])) {
            result.error = QStringLiteral("The file %1 holds \"%2\" as number %3, which is not a "
                                          "whole number from 0 to 255.")
                               .arg(path, shownField(*field)).arg(i + 1);
            return result;
        }
        if (i % 3 == 2)
            result.entries.append(PaletteColor{channels[0], channels[1], channels[2]});
    }
    return result;
}

} // namespace

QList<NamedColor> parseColorNames(const QByteArray &bytes)
{
    FieldReader reader(bytes);
    // A record takes some 15 bytes at the least.
    QList<NamedColor> colors = readColorNames(reader, bytes.size() / 15);
    colors.squeeze();
    return colors;
}

NamesResult readColorNames(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return NamesResult{{}, false};
    // Every record is needed: the file is read whole.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return NamesResult{{}, false};
    return NamesResult{parseColorNames(bytes), true};
}

PaletteResult parsePalette(const QByteArray &bytes, int count, const QString &path)
{
    FieldReader reader(bytes);
    return readPalette(reader, count, path);
}

PaletteResult readPalette(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PaletteResult{{}, readError(path)};
    FieldReader reader(file);
    PaletteResult result = readPalette(reader, count, path);
    if (file.error() != QFileDevice::NoError)
        return PaletteResult{{}, readError(path)};
    return result;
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
