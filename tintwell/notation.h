#pragma once

// The three notations of one channel (byte, percent, hexadecimal) and how typed text is read
// back into a channel value. Nothing here touches a widget.

#include <QLocale>
#include <QString>
#include <optional>

namespace notation {

// Notation and source codes of updateColor.
enum Source : int { srcByte = 0, srcPercent = 1, srcHex = 2, srcSliders = 3, srcName = 4, srcDialog = 5 };

// The leading-number rule of the byte fields: blanks, tabs and line feeds are ignored, then a
// decimal number (only "." as separator, optional exponent) or &H/&O digits is read as far as
// it goes. Text that does not begin with a number gives 0; overflow gives an infinity.
double leadingNumber(const QString &text);

// A percent text read in the locale's conventions. Text that is not a number gives 0;
// a number too large for a double gives an infinity of its sign.
double percentValue(const QString &text, const QLocale &locale = QLocale());

// The raw channel value of a percent text: p / 100 x 255.
double channelFromPercent(const QString &text, const QLocale &locale = QLocale());

// Nearest integer, an exact half going to the even neighbour. NaN gives 0.
double roundHalfEven(double value);

// The text of the range message for a rounded channel value, or nothing when it lies in 0..255.
std::optional<QString> rangeMessage(double value, int notation);

// The value limited to 0..255.
int limitChannel(double value);

float percentOf(float value, int maximum);

// At most 7 significant digits, plain decimal form, no trailing zeros, the locale's separator.
QString percentText(float percent, const QLocale &locale = QLocale());

// The whole part of a percent text, as percentShow shows it; 0 when it is not a number.
QString percentWholePart(const QString &text, const QLocale &locale = QLocale());

QString byteToHex2(int value);
QString trimmedNumber(int value);

// 0..15 for "0".."9", "a".."f" in either case; 0 for anything else and for the empty text.
int hexDigitValue(const QString &character);
// 16 x the first character's digit + the last character's; 0 for the empty text.
int hexPairValue(const QString &text);


} // namespace notation
