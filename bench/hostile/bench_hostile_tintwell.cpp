// Tintwell's files at hostile sizes: a names file of many lines, a palette file of one long
// line, read through the program's readers.

#include "colortables.h"
#include "hostile.h"

#include <QFile>

namespace {

QString writeScratch(const QString &name, const QByteArray &contents)
{
    const QString path = hostile::scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void NamesFileLines(benchmark::State &state)
{
    QByteArray names;
    for (qint64 i = 0; i < state.range(0); ++i)
        names += "Name" + QByteArray::number(i) + ',' + QByteArray::number(i % 256) + ",128,"
                 + QByteArray::number((i / 256) % 256) + "\r\n";
    const QString path = writeScratch(QStringLiteral("color_names.txt"), names);
    names.clear();
    const hostile::PeakMemory peak;
    for (auto _ : state) {
        const colorTables::NamesResult result = colorTables::readColorNames(path);
        if (result.colors.size() != state.range(0))
            state.SkipWithError("records lost");
        benchmark::DoNotOptimize(result);
    }
    hostile::reportPeak(state, peak);
}
BENCHMARK(NamesFileLines)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 216 entries, then numbers on the same line up to the size, which are not needed.
void PaletteOneLine(benchmark::State &state)
{
    QByteArray line;
    line.reserve(state.range(0));
    while (line.size() < state.range(0))
        line += "51,102,153,";
    const QString path = writeScratch(QStringLiteral("netscape.pal"), line);
    line.clear();
    const hostile::PeakMemory peak;
    for (auto _ : state) {
        const colorTables::PaletteResult result = colorTables::readPalette(path, 216);
        if (!result.error.isEmpty())
            state.SkipWithError("palette refused");
        benchmark::DoNotOptimize(result);
    }
    hostile::reportPeak(state, peak);
}
BENCHMARK(PaletteOneLine)->Arg(5'000'000)->Arg(50'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A first field of the whole size that is not a number: the message names it.
void PaletteOneBadField(benchmark::State &state)
{
    const QString path = writeScratch(QStringLiteral("windows.pal"), QByteArray(state.range(0), 'x'));
    const hostile::PeakMemory peak;
    for (auto _ : state) {
        const colorTables::PaletteResult result = colorTables::readPalette(path, 16);
        if (result.error.isEmpty())
            state.SkipWithError("bad field taken");
        benchmark::DoNotOptimize(result);
    }
    hostile::reportPeak(state, peak);
}
BENCHMARK(PaletteOneBadField)->Arg(5'000'000)->Arg(50'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

HOSTILE_MAIN()
