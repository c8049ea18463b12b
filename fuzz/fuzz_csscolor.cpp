// The CSS color reader and printer: any text is read or refused with a column inside it, a
// color read has bytes and an alpha in range, and every printed form of it reads back to the
// same bytes without a word, and with its alpha to the same bytes and nearly the same alpha.

#include "csscolor.h"
#include "fuzzsupport.h"

#include <cmath>

using namespace cssColor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const Reading r = read(text);
    if (!r.ok) {
        FUZZ_CHECK(r.column >= 1 && r.column <= text.size() + 1, text + u' ' + r.refusal());
        FUZZ_CHECK(!r.message.isEmpty(), text);
        return 0;
    }
    for (int c : {r.color.red, r.color.green, r.color.blue})
        FUZZ_CHECK(c >= 0 && c <= 255, text);
    FUZZ_CHECK(r.alpha >= 0 && r.alpha <= 1, text);
    for (Notation n : allNotations()) {
        const QString printed = print(r.color, n);
        const Reading back = read(printed);
        FUZZ_CHECK(back.ok && back.color == r.color && back.notes().isEmpty(), text + u' ' + printed);
        // With its alpha: the same bytes, and the alpha within what the notation keeps.
        const QString withAlpha = print(r.color, n, r.alpha);
        const Reading again = read(withAlpha);
        FUZZ_CHECK(again.ok && again.color == r.color && std::abs(again.alpha - r.alpha) <= 0.5 / 255 + 1e-9,
                   text + u' ' + withAlpha);
    }
    return 0;
}
