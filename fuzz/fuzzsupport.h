#pragma once

// What the fuzz targets share: the failed-invariant report, the input as Qt bytes, and a
// scratch folder of the process's own for the targets that go through files.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fuzz {

// Reports the broken invariant and aborts, which libFuzzer takes for a crash and keeps the
// input that caused it.
[[noreturn]] void fail(const char *file, int line, const char *condition, const QString &detail);

// The input's bytes, not copied: reading past them is caught by AddressSanitizer.
QByteArray bytes(const uint8_t *data, size_t size);

// The input cut at the first count - 1 separators; the last part takes the rest.
QList<QByteArrayView> split(QByteArrayView input, char separator, int count);

// A folder of this process's own, below $KIT_FUZZ_SCRATCH (scripts/fuzz points it at
// memory) or the temporary folder; removed at exit.
QString scratchFolder();

// Writes the bytes to the file of that name in the scratch folder and returns its path.
QString scratchFile(const QString &name, const QByteArray &contents);

} // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                                             \
    do {                                                                                          \
        if (!(condition))                                                                         \
            ::fuzz::fail(__FILE__, __LINE__, #condition, (detail));                               \
    } while (false)
