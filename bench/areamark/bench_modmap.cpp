#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <gumbo.h>

#include "modmap.h"

namespace {

// A long hand-written page of about `megabytes` MB: paragraphs with links and emphasis, one
// picture with a map of 300 areas (100 of each kind) a third of the way down.
QByteArray bigPage(int megabytes)
{
    const qsizetype size = qsizetype(megabytes) * 1000 * 1000;
    const QByteArray paragraph = "<p class=\"text\">Lorem ipsum dolor sit amet, <a href=\"more.html\">consectetur</a> "
                                 "adipiscing elit, sed do <b>eiusmod</b> tempor incididunt ut labore et dolore "
                                 "magna aliqua.</p>\r\n";
    QByteArray page = "<!DOCTYPE html>\r\n<html><head><title>A long page</title></head>\r\n<body>\r\n";
    page.reserve(size + 64 * 1024);
    while (page.size() < size / 3)
        page += paragraph;
    page += "<p><img src=\"img/pic.gif\" width=\"4000\" height=\"3000\" usemap=\"#imapa\"></p>\r\n";
    page += "<map name=\"imapa\">";
    for (int i = 0; i < 100; ++i) {
        const QByteArray n = QByteArray::number(i * 10);
        page += "\r\n<area shape=rect coords=\"" + n + "," + n + ",110,80\" href=\"folder/file" + n + ".html\">";
        page += "\r\n<area shape=circle coords=\"200," + n + ",40\" nohref>";
        page += "\r\n<area shape=poly coords=\"5,5,60," + n + ",30,50,8,90\" href=\"#anchor" + n + "\">";
    }
    page += "\r\n</map>\r\n";
    while (page.size() < size)
        page += paragraph;
    page += "</body>\r\n</html>\r\n";
    return page;
}

// The parser alone on the same page: the floor under opening a map.
void BM_gumboParse(benchmark::State &state)
{
    const QByteArray page = bigPage(int(state.range(0)));
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    for (auto _ : state) {
        GumboOutput *output = gumbo_parse_with_options(&options, page.constData(), size_t(page.size()));
        benchmark::DoNotOptimize(output->root);
        gumbo_destroy_output(&options, output);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_gumboParse)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

// Opening the map: the page read from its file, its pictures found and their map's areas read.
void BM_openPageMap(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("index.htm");
    const QByteArray page = bigPage(int(state.range(0)));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(page) != page.size()) {
        state.SkipWithError("cannot write the page");
        return;
    }
    out.close();
    for (auto _ : state) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the page");
            return;
        }
        const QList<modMap::PictureMap> pictures = modMap::pictureMaps(in.readAll());
        if (pictures.size() != 1 || pictures.first().areas.size() != 300) {
            state.SkipWithError("the map was not read");
            return;
        }
        benchmark::DoNotOptimize(pictures.first().areas.constData());
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_openPageMap)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

// Writing back into the page that is still as it was read.
void BM_replaceMap(benchmark::State &state)
{
    const QByteArray page = bigPage(int(state.range(0)));
    const QList<modMap::PictureMap> pictures = modMap::pictureMaps(page);
    const QString markup = QString::fromUtf8(pictures.first().place.element);
    for (auto _ : state) {
        const modMap::Replaced replaced = modMap::replaceMap(page, pictures.first().place, markup);
        benchmark::DoNotOptimize(replaced.page.constData());
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_replaceMap)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
