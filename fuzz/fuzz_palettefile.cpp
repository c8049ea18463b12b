// The palette files: the first byte picks the format (GIMP palette, style sheet, design
// tokens), the rest is the file. Every fault has a line inside the file, every color read has
// bytes and an alpha in range, and a palette written as a GIMP palette reads back whole.

#include "fuzzsupport.h"
#include "palettefile.h"

using namespace paletteFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input = fuzz::bytes(data, size);
    const Format format = Format(data[0] % 3);
    const QByteArrayView file = QByteArrayView(input).sliced(1);
    const Reading r = read(file, format, QStringLiteral("fuzz"));
    const qsizetype lines = QString::fromUtf8(file).count(u'\n') + 1;
    for (const Problem &p : r.problems) {
        FUZZ_CHECK(p.line >= 1 && p.line <= lines, QString::number(p.line) + u' ' + p.message);
        FUZZ_CHECK(!p.message.isEmpty(), QString::fromUtf8(file));
    }
    for (const Swatch &s : r.palette.swatches) {
        for (int c : {s.color.red, s.color.green, s.color.blue})
            FUZZ_CHECK(c >= 0 && c <= 255, QString::fromUtf8(file));
        FUZZ_CHECK(s.alpha >= 0 && s.alpha <= 1, QString::fromUtf8(file));
    }
    const Reading back = readGpl(writeGpl(r.palette), QString());
    FUZZ_CHECK(back.problems.isEmpty() && back.palette.swatches.size() == r.palette.swatches.size(),
               QString::fromUtf8(writeGpl(r.palette)));
    for (qsizetype k = 0; k < back.palette.swatches.size(); ++k)
        FUZZ_CHECK(back.palette.swatches.at(k).color == r.palette.swatches.at(k).color, QString::number(k));
    const QByteArray css = writeCss(r.palette, cssColor::Notation::oklch);
    FUZZ_CHECK(readCss(css, QString()).problems.isEmpty(), QString::fromUtf8(css));
    const QByteArray tokens = writeTokens(r.palette);
    FUZZ_CHECK(readTokens(tokens, QString()).palette.swatches.size() == r.palette.swatches.size(),
               QString::fromUtf8(tokens));
    return 0;
}
