/*
 * Writes the four sample colors as one line of CSS or HTML, each function joining fixed text with
 * colors formatted by a helper. Nothing is stored or checked, and a color has no alpha here.
 */
#include "styleexport.h"

#include "notation.h"

namespace styleExport {

namespace {

// Leaves the closing parenthesis off: cssText adds it along with the punctuation that follows, so
// a new caller has to do the same.
QString rgbTriple(const Rgb &color)
{
    using notation::trimmedNumber;
    return "rgb(" + trimmedNumber(color.red) + "," + trimmedNumber(color.green) + ","
           + trimmedNumber(color.blue);
}

// The quotes are part of the result, so htmlText can put it straight after the equals sign.
QString hexColor(const Rgb &color)
{
    using notation::byteToHex2;
    return "\"#" + byteToHex2(color.red) + byteToHex2(color.green) + byteToHex2(color.blue) + "\"";
}

} // namespace

QString cssText(const Rgb &text, const Rgb &back, const Rgb &link, const Rgb &vlink)
{
    return "body" + QStringLiteral(" { color: ") + rgbTriple(text) + "); " + "background-color: "
           + rgbTriple(back) + ") }" + " a:link { color: " + rgbTriple(link) + ") }"
           + " a:visited { color: " + rgbTriple(vlink) + ") }";
}

QString htmlText(const Rgb &text, const Rgb &back, const Rgb &link, const Rgb &vlink)
{
    return "<body" + QStringLiteral(" text=") + hexColor(text) + " bgcolor=" + hexColor(back)
           + " link=" + hexColor(link) + " vlink=" + hexColor(vlink) + ">";
}

QString customPropertiesText(const Rgb &text, const Rgb &back, const Rgb &link, const Rgb &vlink,
                             cssColor::Notation notation)
{
    const auto color = [notation](const Rgb &c) { return cssColor::print({c.red, c.green, c.blue}, notation); };
    return ":root { --text: " + color(text) + "; --background: " + color(back) + "; --link: " + color(link)
           + "; --visited: " + color(vlink) + "; }";
}

} // namespace styleExport
