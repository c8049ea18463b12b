#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "colortables.h"
#include "frmmain.h"
#include "linkcolors.h"
#include "testdouble.h"

namespace {

// A names file as large as the table: 10,001 records, colors spread over the cube.
QTemporaryDir &dataFolder()
{
    static QTemporaryDir dir;
    static bool written = false;
    if (!written) {
        QByteArray names;
        for (int i = 0; i < 10001; ++i) {
            names += "Color" + QByteArray::number(i) + "," + QByteArray::number(i % 256) + ","
                     + QByteArray::number((i / 7) % 256) + "," + QByteArray::number((i / 13) % 256)
                     + "\r\n";
        }
        QByteArray netscape;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    netscape += QByteArray::number(r * 51) + "," + QByteArray::number(g * 51) + ","
                                + QByteArray::number(b * 51) + "\r\n";
        QByteArray windows;
        for (int i = 0; i < 16; ++i)
            windows += QByteArray::number(i * 17) + ",0,0\r\n";
        const std::pair<const char *, QByteArray *> files[] = {
            {"color_names.txt", &names}, {"netscape.pal", &netscape}, {"windows.pal", &windows}};
        for (const auto &[name, bytes] : files) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(*bytes);
        }
        written = true;
    }
    return dir;
}

void loadColorNames(benchmark::State &state)
{
    const QString path = dataFolder().filePath("color_names.txt");
    for (auto _ : state) {
        colorTables::NamesResult result = colorTables::readColorNames(path);
        benchmark::DoNotOptimize(result.colors.size());
    }
}
BENCHMARK(loadColorNames)->Unit(benchmark::kMillisecond);

// A palette of one 50 MB line beside the real cube: only the 648 numbers needed are read, so
// both take about as long.
void readPalette(benchmark::State &state)
{
    static const QString huge = [] {
        const QString path = dataFolder().filePath("huge.pal");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            QByteArray line = "0,0,0";
            while (line.size() < 50 * 1024 * 1024)
                line += ",255,255,255";
            file.write(line);
        }
        return path;
    }();
    const QString path = state.range(0) ? huge : dataFolder().filePath("netscape.pal");
    for (auto _ : state) {
        colorTables::PaletteResult result = colorTables::readPalette(path, 216);
        benchmark::DoNotOptimize(result.entries.size());
        if (!result.error.isEmpty())
            state.SkipWithError("the palette was not read");
    }
}
BENCHMARK(readPalette)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void updateColor(benchmark::State &state)
{
    frmMain form(dataFolder().path());
    if (form.namedColors.size() != 10001)
        state.SkipWithError("the names file was not read");
    QScrollBar *red = form.findChild<QScrollBar *>("redSlide");
    int value = 0;
    for (auto _ : state) {
        // A new color each time, so that every view really changes.
        value = (value + 37) % 256;
        form.internChange = true;
        red->setValue(value);
        form.internChange = false;
        form.updateColor(notation::srcSliders);
    }
}
BENCHMARK(updateColor)->Unit(benchmark::kMicrosecond);

// What "Suggest Link Colors" computes, on the colors of the table: both links near their own
// hue, or, where the text leaves no room, the text as well. Each must take at most 5 ms.
void suggestLinkColors(benchmark::State &state)
{
    using colorTables::PaletteColor;
    struct Case
    {
        PaletteColor text, back, link, vlink;
    };
    const Case cases[] = {
        {{0, 0, 0}, {255, 255, 255}, {230, 0, 0}, {138, 79, 191}},       // passing already
        {{0, 0, 0}, {255, 255, 255}, {255, 153, 153}, {102, 204, 255}}, // too light on white
        {{0, 0, 0}, {255, 255, 255}, {230, 0, 0}, {79, 16, 128}},       // too close to the text
        {{85, 85, 85}, {255, 255, 255}, {230, 0, 0}, {79, 16, 128}},    // no room beside the text
        {{255, 255, 255}, {0, 0, 0}, {0, 0, 238}, {85, 26, 139}},       // a dark page
    };
    const Case &c = cases[state.range(0)];
    for (auto _ : state) {
        const linkColors::Suggestion suggestion = linkColors::suggest(c.text, c.back, c.link, c.vlink);
        if (suggestion.kind == linkColors::Suggestion::None)
            state.SkipWithError("no suggestion");
        benchmark::DoNotOptimize(suggestion);
    }
}
BENCHMARK(suggestLinkColors)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    toolkit::testDouble::enable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
