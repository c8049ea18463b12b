// Palettes: `tintwell --palette` over a style sheet of 40,000 colors, timed from the outside with
// the process start as a script waits for it (at most 0.25 s); and a color added to a palette of
// 1,000 through the panel, until its file is written (at most 5 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>

#include "palettepanel.h"

namespace {

const QString program = QStringLiteral(TINTWELL_PROGRAM);

// Custom properties, then rules of unnamed colors in several notations: 40,000 values, no two
// the same.
QByteArray bigSheet()
{
    QByteArray sheet(":root {\n");
    for (int i = 0; i < 20000; ++i)
        sheet += "  --c" + QByteArray::number(i) + ": #" + QByteArray::number(i, 16).rightJustified(6, '0') + ";\n";
    sheet += "}\n";
    // Red above 0 keeps them apart from the custom properties' values.
    for (int i = 0; i < 20000; ++i) {
        sheet += ".r" + QByteArray::number(i) + " { color: rgb(" + QByteArray::number(1 + i % 255) + ' '
                 + QByteArray::number(i / 255) + " 77); border: 1px solid }\n";
    }
    return sheet;
}

void paletteCommand(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("site.css");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no temporary file");
        return;
    }
    file.write(bigSheet());
    file.close();
    qsizetype lines = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess tintwell;
        tintwell.start(program, {QStringLiteral("--palette"), path});
        if (!tintwell.waitForFinished(-1) || tintwell.exitCode() != 0) {
            state.SkipWithError("tintwell --palette failed");
            return;
        }
        lines = tintwell.readAllStandardOutput().count('\n');
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["colors"] = double(lines);
}
BENCHMARK(paletteCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void addToPalette(benchmark::State &state)
{
    QTemporaryDir dir;
    paletteStore::Entry big;
    big.path = dir.filePath("Big.gpl");
    big.palette.name = QStringLiteral("Big");
    for (int i = 0; i < 1000; ++i)
        big.palette.swatches.append({{i % 256, i / 256 * 40, 200}, 1, QStringLiteral("Color %1").arg(i)});
    QString reason;
    if (!paletteStore::save(big, reason)) {
        state.SkipWithError("palette not written");
        return;
    }
    PalettePanel panel(QApplication::font(), dir.path());
    panel.show();
    int added = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        panel.addSwatch({{added % 256, 10, 20}, 0.5, QStringLiteral("New %1").arg(added)});
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        ++added;
        // Back to 1,000 between the runs: the undo, untimed.
        state.PauseTiming();
        panel.mnuPaletteUndo->trigger();
        state.ResumeTiming();
    }
    state.counters["swatches"] = double(panel.swatchList(0)->count() + 1);
}
BENCHMARK(addToPalette)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
