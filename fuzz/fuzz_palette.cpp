// The two palette files: entries parsed from the bytes for both sizes, and read through the
// file reader, which must agree.

#include "colortables.h"
#include "fuzzsupport.h"

using colorTables::PaletteColor;
using colorTables::PaletteResult;

namespace {

bool sameEntries(const QList<PaletteColor> &a, const QList<PaletteColor> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).red != b.at(i).red || a.at(i).green != b.at(i).green || a.at(i).blue != b.at(i).blue)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const QString path = fuzz::scratchFile("palette.pal", bytes);
    const PaletteResult cube = colorTables::parsePalette(bytes, 216, path);
    const PaletteResult classic = colorTables::parsePalette(bytes, 16, path);
    for (const PaletteResult *result : {&cube, &classic}) {
        const int count = result == &cube ? 216 : 16;
        FUZZ_CHECK(result->entries.size() <= count, QString::number(result->entries.size()));
        // Either every entry or a reason why not.
        FUZZ_CHECK(result->error.isEmpty() == (result->entries.size() == count), result->error);
        // A bad field is shown in the message by its first 40 characters at most.
        FUZZ_CHECK(result->error.size() <= path.size() + 200, result->error.left(300));
        const PaletteResult read = colorTables::readPalette(path, count);
        FUZZ_CHECK(read.error == result->error && sameEntries(read.entries, result->entries), read.error);
    }
    // The numbers are read in order: the smaller palette is the start of the larger one.
    const qsizetype common = std::min(cube.entries.size(), classic.entries.size());
    FUZZ_CHECK(sameEntries(cube.entries.first(common), classic.entries.first(common)), QString());
    FUZZ_CHECK(cube.entries.size() < 16 || classic.error.isEmpty(), classic.error);
    return 0;
}
