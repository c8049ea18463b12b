#include "colorviews.h"

#include "colortables.h"
#include "notation.h"

#include <memory>

namespace colorViews {

namespace {

// The percent text and its whole part of every channel value for a locale, each made when it is
// first shown: reading a number back in the locale's conventions is the dearest step of an
// update, and at start-up only one value is shown.
class PercentTable
{
public:
    explicit PercentTable(const QLocale &locale) : locale(locale) {}

    const QLocale locale;

    const QString &text(int value) { return entry(value).text; }
    const QString &whole(int value) { return entry(value).whole; }

private:
    struct Entry
    {
        QString text;
        QString whole;
    };

    const Entry &entry(int value)
    {
        Entry &e = entries[value];
        if (e.text.isNull()) {
            e.text = notation::percentText(notation::percentOf(float(value), 255), locale);
            e.whole = notation::percentWholePart(e.text, locale);
        }
        return e;
    }

    std::array<Entry, 256> entries;
};

PercentTable &percentTable(const QLocale &locale)
{
    static std::unique_ptr<PercentTable> table;
    if (!table || table->locale != locale)
        table = std::make_unique<PercentTable>(locale);
    return *table;
}

} // namespace

Texts texts(int red, int green, int blue, const QStringList &namesOfColor, const QLocale &locale)
{
    PercentTable &percent = percentTable(locale);
    const std::array<int, 3> channels{red, green, blue};
    Texts t;
    t.name = namesOfColor.value(0);
    t.moreNames = colorTables::joinOtherNames(namesOfColor);
    for (int i = 0; i < 3; ++i) {
        t.bytes[i] = notation::trimmedNumber(channels[i]);
        t.percents[i] = percent.text(channels[i]);
        t.hexes[i] = notation::byteToHex2(channels[i]);
    }
    t.byteShow = "rgb(" + t.bytes[0] + "," + t.bytes[1] + "," + t.bytes[2] + ")";
    t.percentShow = "rgb(" + percent.whole(red) + "%," + percent.whole(green) + "%,"
                    + percent.whole(blue) + "%)";
    t.hexShow = "=\"#" + t.hexes[0] + t.hexes[1] + t.hexes[2] + "\"";
    return t;
}

} // namespace colorViews
