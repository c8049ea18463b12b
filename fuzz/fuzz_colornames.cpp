// The names file: records parsed from the bytes, the same records read through the file, and
// the look-ups that run on them after every change of the color.

#include "colortables.h"
#include "fuzzsupport.h"

using colorTables::NamedColor;

namespace {

QString describe(const NamedColor &color)
{
    return QStringLiteral("%1,%2,%3,%4").arg(color.name).arg(color.red).arg(color.green).arg(color.blue);
}

bool sameColor(const NamedColor &a, const NamedColor &b)
{
    return a.name == b.name && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const QList<NamedColor> table = colorTables::parseColorNames(bytes);
    // A record is four fields and three separators, its channels a digit each.
    FUZZ_CHECK(qsizetype(table.size()) * 6 <= qsizetype(size) + 1, QString::number(table.size()));

    const colorTables::NamesResult read = colorTables::readColorNames(fuzz::scratchFile("color_names.txt", bytes));
    FUZZ_CHECK(read.readable, QString());
    FUZZ_CHECK(read.colors.size() == table.size(), QString::number(read.colors.size()));
    for (qsizetype i = 0; i < table.size(); ++i)
        FUZZ_CHECK(sameColor(read.colors.at(i), table.at(i)), describe(read.colors.at(i)));

    // A few records looked up by name and by color, against a plain scan of the table.
    for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 8); ++i) {
        const NamedColor &color = table.at(i);
        if (!color.name.contains(u' ')) {
            int red = -1, green = -1, blue = -1;
            colorTables::findColorByName(table, color.name, red, green, blue);
            const QString key = color.name.toLower();
            const auto first = std::find_if(table.begin(), table.end(),
                                            [&](const NamedColor &c) { return c.name.toLower() == key; });
            FUZZ_CHECK(first != table.end() && red == first->red && green == first->green && blue == first->blue,
                       describe(color));
        }
        QStringList names;
        colorTables::collectColorNames(names, table, color.red, color.green, color.blue);
        QStringList expected;
        for (const NamedColor &c : table) {
            if (c.red == color.red && c.green == color.green && c.blue == color.blue)
                expected.append(c.name);
        }
        FUZZ_CHECK(names.size() >= std::max<qsizetype>(expected.size(), colorTables::nameSlots),
                   QString::number(names.size()));
        FUZZ_CHECK(names.mid(0, expected.size()) == expected, describe(color));
        for (qsizetype slot = expected.size(); slot < names.size(); ++slot)
            FUZZ_CHECK(names.at(slot).isEmpty(), describe(color));
        // The further names up to the first empty one: an empty name ends the list early.
        QStringList others;
        for (qsizetype slot = 1; slot < expected.size() && !expected.at(slot).isEmpty(); ++slot)
            others.append(expected.at(slot));
        FUZZ_CHECK(colorTables::joinOtherNames(names) == others.join(u','), describe(color));
    }
    return 0;
}
