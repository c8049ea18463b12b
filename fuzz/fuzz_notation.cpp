// The typed-number functions of the color fields: the byte fields' leading number, percent
// texts in several locales, the hex pairs and the range check.

#include "fuzzsupport.h"
#include "notation.h"

#include <cmath>
#include <limits>

using namespace notation;

namespace {

// Decimal comma, a blank as group separator, Arabic and Persian digits and separators, a
// right-to-left minus sign.
const QList<QLocale> &locales()
{
    static const QList<QLocale> all = {QLocale::c(),      QLocale(QStringLiteral("en_US")),
                                       QLocale(QStringLiteral("de_DE")), QLocale(QStringLiteral("fr_FR")),
                                       QLocale(QStringLiteral("de_CH")), QLocale(QStringLiteral("ar_EG")),
                                       QLocale(QStringLiteral("fa_IR")), QLocale(QStringLiteral("hi_IN"))};
    return all;
}

QString what(const QString &text, const QLocale &locale, double value)
{
    return QStringLiteral("\"%1\" in %2: %3").arg(text, locale.name()).arg(value, 0, 'g', 17);
}

// The channel a text gives in a notation: the range message exactly outside 0..255, limits
// that always lie in 0..255.
void checkChannel(double raw, int notation, const QString &detail)
{
    FUZZ_CHECK(!std::isnan(raw), detail);
    const double value = roundHalfEven(raw);
    FUZZ_CHECK(!std::isnan(value), detail);
    const std::optional<QString> message = rangeMessage(value, notation);
    if (value < 0) {
        FUZZ_CHECK(message == QStringLiteral("Value has to be equal or above ")
                                  + (notation == srcHex ? QStringLiteral("00") : QStringLiteral("0")),
                   detail);
    } else if (value > 255) {
        const QString bound = notation == srcByte      ? QStringLiteral("255")
                              : notation == srcPercent ? QStringLiteral("100")
                                                       : QStringLiteral("FF");
        FUZZ_CHECK(message == QStringLiteral("Value has to be equal or below ") + bound, detail);
    } else {
        FUZZ_CHECK(!message, detail);
    }
    const int channel = limitChannel(value);
    FUZZ_CHECK(channel >= 0 && channel <= 255, detail);
    if (value >= 0 && value <= 255)
        FUZZ_CHECK(channel == value, detail);
}

// Seven significant digits: the text is the value to half a unit of its seventh digit.
void checkPercentText(float percent, const QLocale &locale, const QString &detail)
{
    const QString text = percentText(percent, locale);
    FUZZ_CHECK(!text.contains(u'e') && !text.contains(u'E'), text);
    const double back = percentValue(text, locale);
    FUZZ_CHECK(std::fabs(back - double(percent)) <= 5.0000001e-7 * std::fabs(double(percent)),
               detail + QStringLiteral(" wrote ") + text + QStringLiteral(" read ")
                   + QString::number(back, 'g', 17));
}

// Every channel's percent text reads back to the channel, and its hex pair too.
bool everyChannelReadsBack()
{
    for (const QLocale &locale : locales()) {
        for (int v = 0; v <= 255; ++v) {
            const QString text = percentText(percentOf(float(v), 255), locale);
            const double back = roundHalfEven(channelFromPercent(text, locale));
            FUZZ_CHECK(back == v, what(text, locale, back));
        }
    }
    for (int v = 0; v <= 255; ++v) {
        FUZZ_CHECK(hexPairValue(byteToHex2(v)) == v, byteToHex2(v));
        FUZZ_CHECK(leadingNumber(trimmedNumber(v)) == v, trimmedNumber(v));
    }
    return true;
}

int oracleDigit(QChar c)
{
    const QString digits = QStringLiteral("0123456789abcdef");
    const qsizetype at = digits.indexOf(c.toLower());
    return at < 0 ? 0 : int(at);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool channelsReadBack = everyChannelReadsBack();
    (void)channelsReadBack;

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const double leading = leadingNumber(text);
    checkChannel(leading, srcByte, what(text, QLocale::c(), leading));

    for (const QLocale &locale : locales()) {
        const double percent = percentValue(text, locale);
        const QString detail = what(text, locale, percent);
        checkChannel(channelFromPercent(text, locale), srcPercent, detail);
        bool whole = false;
        percentWholePart(text, locale).toLongLong(&whole);
        FUZZ_CHECK(whole, detail);
        // The fields are only ever given percentages of channels, never a negative one.
        if (percent >= 0 && percent <= double(std::numeric_limits<float>::max()))
            checkPercentText(float(percent), locale, detail);
    }

    const int pair = hexPairValue(text);
    FUZZ_CHECK(pair >= 0 && pair <= 255, text);
    FUZZ_CHECK(pair == (text.isEmpty() ? 0 : 16 * oracleDigit(text.front()) + oracleDigit(text.back())), text);
    checkChannel(pair, srcHex, text);
    const int digit = hexDigitValue(text);
    FUZZ_CHECK(digit >= 0 && digit <= 15, text);

    // A channel value from the input's first bytes, written and read back in every notation.
    if (size >= 1) {
        const int v = data[0];
        FUZZ_CHECK(hexPairValue(byteToHex2(v)) == v, QString::number(v));
        FUZZ_CHECK(leadingNumber(trimmedNumber(v)) == v, QString::number(v));
    }
    return 0;
}
