/*
 * Turns the text typed for a channel into a number and a number back into text, in byte, percent
 * and hexadecimal form. The decimal and percent readers return a double with no limit applied, so
 * a value outside 0..255, even an infinity, is still there for rangeMessage to describe and for
 * limitChannel to cut. The writers go the other way, from a percent or a byte to the digits shown.
 * No function keeps state between calls, and text that cannot be read yields 0 instead of an
 * error.
 */
#include "notation.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace notation {

namespace {

bool isDigit(QChar c, int base)
{
    // Only ASCII digits count; QChar::isDigit would also let in the digits of other scripts, which
    // digitValue turns into 0.
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0' < base;
    if (base == 16)
        return (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    return false;
}

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return 0;
}

// &H and &O digits of any length; a double keeps any count of them without overflow.
double prefixedNumber(const QString &text, int from, int base)
{
    // &HFF runs 0, 15, then 15 x 16 + 15 = 255; with no digit after the prefix the result stays 0.
    double value = 0;
    for (int i = from; i < text.size() && isDigit(text.at(i), base); ++i)
        value = value * base + digitValue(text.at(i));
    return value;
}

} // namespace

double leadingNumber(const QString &text)
{
    // Blanks go from the middle too, so "1 2" reads as 12.
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n')
            s.append(c);
    }
    if (s.size() >= 2 && s.at(0) == u'&') {
        const QChar kind = s.at(1).toLower();
        if (kind == u'h')
            return prefixedNumber(s, 2, 16);
        if (kind == u'o')
            return prefixedNumber(s, 2, 8);
        return 0;
    }

    int i = 0;
    const int n = int(s.size());
    if (i < n && (s.at(i) == u'+' || s.at(i) == u'-'))
        ++i;
    // Digits on both sides of the point are counted together: ".5" and "5." are numbers, "." and
    // "+" are not.
    int digits = 0;
    while (i < n && isDigit(s.at(i), 10)) {
        ++i;
        ++digits;
    }
    if (i < n && s.at(i) == u'.') {
        ++i;
        while (i < n && isDigit(s.at(i), 10)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    int end = i;
    // An exponent counts only with a digit behind it: "2e3" is 2000, while "2e" and "2e+" stop at
    // 2.
    if (i < n && (s.at(i) == u'e' || s.at(i) == u'E')) {
        int j = i + 1;
        if (j < n && (s.at(j) == u'+' || s.at(j) == u'-'))
            ++j;
        if (j < n && isDigit(s.at(j), 10)) {
            while (j < n && isDigit(s.at(j), 10))
                ++j;
            end = j;
        }
    }
    // The prefix is plain ASCII; the C locale reads it whatever the user's locale, and a
    // number too large for a double gives an infinity.
    bool ok = false;
    const double value = QLocale::c().toDouble(QStringView(s).left(end), &ok);
    if (std::isnan(value))
        return 0;
    return value;
}

double percentValue(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // Tested before ok, because an overflow clears ok as well and would otherwise come out as 0.
    if (std::isinf(value))
        return value;
    if (!ok || std::isnan(value))
        return 0;
    return value;
}

double channelFromPercent(const QString &text, const QLocale &locale)
{
    return percentValue(text, locale) / 100.0 * 255.0;
}

double roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    // The default rounding mode sends an exact half to the even neighbour.
    return std::nearbyint(value);
}

std::optional<QString> rangeMessage(double value, int notation)
{
    if (value < 0)
        return QStringLiteral("Value has to be equal or above ") + (notation == srcHex ? "00" : "0");
    if (value > 255) {
        const char *bound = notation == srcPercent ? "100" : notation == srcHex ? "FF" : "255";
        return QStringLiteral("Value has to be equal or below ") + bound;
    }
    return std::nullopt;
}

int limitChannel(double value)
{
    // Written as a negation so that NaN lands here too; converting it to int would be undefined.
    if (!(value > 0))
        return 0;
    if (value > 255)
        return 255;
    return int(value);
}

float percentOf(float value, int maximum)
{
    if (value == 0)
        return 0;
    // For 51 of 255 the quotient is 5 and the result 20; a zero value has left above, before the
    // division.
    const double q = double(maximum) / double(value);
    return float(100.0 / q);
}

QString percentText(float percent, const QLocale &locale)
{
    const double p = percent;
    if (p == 0 || !std::isfinite(p))
        return QStringLiteral("0");
    // Seven significant digits, rounded once; then the digits are laid out without exponent.
    char buffer[32];
    // 50.19608 becomes 5.019608e+01: digits 5019608 and exponent 1, laid out below as 50 and
    // 19608.
    std::snprintf(buffer, sizeof buffer, "%.6e", std::fabs(p));
    const QByteArray scientific(buffer);
    const int ePos = int(scientific.indexOf('e'));
    QByteArray digits = scientific.left(ePos);
    digits.remove(1, 1);
    const int exponent = scientific.mid(ePos + 1).toInt();

    QByteArray whole;
    QByteArray fraction;
    if (exponent >= 0) {
        if (exponent + 1 >= digits.size()) {
            whole = digits + QByteArray(exponent + 1 - int(digits.size()), '0');
        } else {
            whole = digits.left(exponent + 1);
            fraction = digits.mid(exponent + 1);
        }
    } else {
        whole = "0";
        fraction = QByteArray(-exponent - 1, '0') + digits;
    }
    // Only the fraction is trimmed; the zeros of a whole part such as 100 carry value.
    while (fraction.endsWith('0'))
        fraction.chop(1);

    QString text = QString::fromLatin1(whole);
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + QString::fromLatin1(fraction);
    if (p < 0)
        text.prepend(locale.negativeSign());
    return text;
}

QString percentWholePart(const QString &text, const QLocale &locale)
{
    const double value = std::floor(percentValue(text, locale));
    // The bound keeps the cast to qint64 in range.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return QStringLiteral("0");
    return QString::number(qint64(value));
}

QString byteToHex2(int value)
{
    const QString digits = QString::number(value, 16).toUpper();
    return value >= 16 ? digits : QStringLiteral("0") + digits;
}

QString trimmedNumber(int value)
{
    return QString::number(value);
}

int hexDigitValue(const QString &character)
{
    if (character.isEmpty())
        return 0;
    const QChar c = character.at(0).toLower();
    return isDigit(c, 16) ? digitValue(c) : 0;
}

int hexPairValue(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // A single character is both first and last: "A" gives 16 x 10 + 10 = 170, as "AA" would.
    return 16 * hexDigitValue(text.left(1)) + hexDigitValue(text.right(1));
}

} // namespace notation
