#include "colorviews.h"

#include "colortables.h"
#include "notation.h"

#include <memory>

namespace colorViews {

namespace {

// The percent text and its whole part of every channel value, made once for a locale: reading
// a number back in the locale's conventions is the dearest step of an update.
struct PercentTable
{
    QLocale locale;
    std::array<QString, 256> texts;
    std::array<QString, 256> wholes;
};

const PercentTable &percentTable(const QLocale &locale)
{
    static std::unique_ptr<PercentTable> table;
    if (!table || table->locale != locale) {
        auto fresh = std::make_unique<PercentTable>();
        fresh->locale = locale;
        for (int value = 0; value < 256; ++value) {
            fresh->texts[value] = notation::percentText(notation::percentOf(float(value), 255), locale);
            fresh->wholes[value] = notation::percentWholePart(fresh->texts[value], locale);
        }
        table = std::move(fresh);
    }
    return *table;
}

} // namespace

Texts texts(int red, int green, int blue, const QStringList &namesOfColor, const QLocale &locale)
{
    const PercentTable &percent = percentTable(locale);
    const std::array<int, 3> channels{red, green, blue};
    Texts t;
    t.name = namesOfColor.value(0);
    t.moreNames = colorTables::joinOtherNames(namesOfColor);
    for (int i = 0; i < 3; ++i) {
        t.bytes[i] = notation::trimmedNumber(channels[i]);
        t.percents[i] = percent.texts[channels[i]];
        t.hexes[i] = notation::byteToHex2(channels[i]);
    }
    t.byteShow = "rgb(" + t.bytes[0] + "," + t.bytes[1] + "," + t.bytes[2] + ")";
    t.percentShow = "rgb(" + percent.wholes[red] + "%," + percent.wholes[green] + "%,"
                    + percent.wholes[blue] + "%)";
    t.hexShow = "=\"#" + t.hexes[0] + t.hexes[1] + t.hexes[2] + "\"";
    return t;
}

} // namespace colorViews
