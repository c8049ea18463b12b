#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <gumbo.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "filewriter.h"
#include "htmldepth.h"
#include "modcharset.h"
#include "modmap.h"
#include "modpage.h"
#include "modpagemap.h"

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

// The fastest of a few runs, in milliseconds.
double fastest(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Ratios taken in one run, as the machine is shared: opening the map against the parser alone,
// and a page ten times larger against the 2 MB one (10 when the time grows with the page).
void BM_openPageMapRatios(benchmark::State &state)
{
    const QByteArray small = bigPage(2);
    const QByteArray large = bigPage(20);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    for (auto _ : state) {
        const double parse = fastest(3, [&] {
            gumbo_destroy_output(&options, gumbo_parse_with_options(&options, small.constData(), size_t(small.size())));
        });
        const double open = fastest(3, [&] { benchmark::DoNotOptimize(modMap::pictureMaps(small).size()); });
        const double openLarge = fastest(1, [&] { benchmark::DoNotOptimize(modMap::pictureMaps(large).size()); });
        state.counters["open_ms"] = open;
        state.counters["open_vs_parser"] = open / parse;
        state.counters["growth_20MB_vs_2MB"] = openLarge / open;
    }
}
BENCHMARK(BM_openPageMapRatios)->Iterations(1)->Unit(benchmark::kMillisecond);

// Writing back into the page that is still as it was read.
void BM_replaceMap(benchmark::State &state)
{
    const QByteArray page = bigPage(int(state.range(0)));
    const QList<modMap::PictureMap> pictures = modMap::pictureMaps(page);
    const QByteArray element = pictures.first().place.element;
    for (auto _ : state) {
        const modMap::Replaced replaced = modMap::replaceElement(page, pictures.first().place, element);
        benchmark::DoNotOptimize(replaced.page.constData());
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_replaceMap)->Arg(2)->Unit(benchmark::kMillisecond);

// What back into Page does after one area of the 2 MB page's 300 was moved: the page read
// again, the map's bytes rebuilt, the page put together and written through the file writer. The
// time beyond opening the map is what the user waits for.
void BM_backIntoPageAfterOneMove(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("index.htm");
    const QByteArray page = bigPage(2);
    auto write = [&](const QByteArray &bytes) {
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    auto read = [&] {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    if (!write(page)) {
        state.SkipWithError("cannot write the page");
        return;
    }
    double open = 0;
    double back = 0;
    double build = 0;   // the page read again and put together, before the file writer writes it
    for (auto _ : state) {
        state.PauseTiming();
        if (!write(page)) {
            state.SkipWithError("cannot write the page");
            return;
        }
        state.ResumeTiming();
        // Opening: the page read and its map taken into the store.
        const auto opened = std::chrono::steady_clock::now();
        QList<modMap::PictureMap> pictures = modMap::pictureMaps(read());
        ShapeStore store;
        modMap::MapPlace place = pictures.first().place;
        if (modPageMap::takeAreas(store, place) != 300) {
            state.SkipWithError("the map was not taken");
            return;
        }
        const auto moving = std::chrono::steady_clock::now();
        modMisc::replaceShape(store, 150, modMisc::movedBy(modMisc::shapeAt(store, 150), 5, 5));
        // Back into Page.
        const auto writing = std::chrono::steady_clock::now();
        const QByteArray current = read();
        const modPageMap::Rewritten rewritten = modPageMap::rewriteMap(place, store);
        const modMap::Replaced replaced = modMap::replaceElement(current, place, rewritten.element);
        const auto built = std::chrono::steady_clock::now();
        toolkit::FileWriter out;
        if (!replaced.ok() || !out.open(path) || !out.write(replaced.page)) {
            state.SkipWithError("the page was not written");
            return;
        }
        modPageMap::rebind(place, rewritten, replaced.page);
        // As the editor takes them.
        for (qsizetype i = 0; i < rewritten.entryIds.size() && i < store.shapeCount; ++i)
            store.shapes[size_t(i)].source = rewritten.entryIds[i];
        const auto done = std::chrono::steady_clock::now();
        open += std::chrono::duration<double, std::milli>(moving - opened).count();
        back += std::chrono::duration<double, std::milli>(done - writing).count();
        build += std::chrono::duration<double, std::milli>(built - writing).count();
    }
    state.counters["open_ms"] = open / double(state.iterations());
    state.counters["back_ms"] = back / double(state.iterations());
    state.counters["built_ms"] = build / double(state.iterations());
}
BENCHMARK(BM_backIntoPageAfterOneMove)->Unit(benchmark::kMillisecond)->Iterations(20);

// The map bytes rebuilt alone, without the file: the part that grows with the map.
void BM_rewriteMap(benchmark::State &state)
{
    const QList<modMap::PictureMap> pictures = modMap::pictureMaps(bigPage(2));
    ShapeStore store;
    modMap::MapPlace place = pictures.first().place;
    modPageMap::takeAreas(store, place);
    modMisc::replaceShape(store, 150, modMisc::movedBy(modMisc::shapeAt(store, 150), 5, 5));
    for (auto _ : state)
        benchmark::DoNotOptimize(modPageMap::rewriteMap(place, store).element.constData());
}
BENCHMARK(BM_rewriteMap)->Unit(benchmark::kMicrosecond);

// The nesting cap alone on a page that needs none: its share of opening a map.
void BM_capHtmlDepth(benchmark::State &state)
{
    const QByteArray page = bigPage(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(toolkit::capHtmlDepth(page).constData());
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_capHtmlDepth)->Arg(2)->Unit(benchmark::kMillisecond);

// A page of n nested elements around a picture and its map.
QByteArray nestedPage(int depth)
{
    QByteArray page = "<!DOCTYPE html><html><body>\n";
    for (int i = 0; i < depth; ++i)
        page += "<div>";
    page += "<img src=pic.gif usemap=#m><map name=m><area coords=1,2,3,4 href=a></map>\n";
    for (int i = 0; i < depth; ++i)
        page += "</div>";
    return page + "\n</body></html>\n";
}

// Opening a page nested ten times deeper: the time grows with its size (10), not its square.
void BM_nestedPageRatio(benchmark::State &state)
{
    const QByteArray shallow = nestedPage(2000);
    const QByteArray deep = nestedPage(20000);
    for (auto _ : state) {
        const double small = fastest(5, [&] { benchmark::DoNotOptimize(modMap::pictureMaps(shallow).size()); });
        const double large = fastest(3, [&] { benchmark::DoNotOptimize(modMap::pictureMaps(deep).size()); });
        state.counters["2000_ms"] = small;
        state.counters["20000_ms"] = large;
        state.counters["growth_20000_vs_2000"] = large / small;
    }
}
BENCHMARK(BM_nestedPageRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

// A hundred times the nesting of the bug report: 200,000 nested elements open at once.
void BM_nestedPage(benchmark::State &state)
{
    const QByteArray page = nestedPage(int(state.range(0)));
    if (modMap::pictureMaps(page).size() != 1) {
        state.SkipWithError("the map was not found");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(modMap::pictureMaps(page).size());
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_nestedPage)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace


namespace {

// The long page with accented text and alternative texts, as UTF-8 and as windows-1252 that
// says so: the same page in two encodings.
std::pair<QByteArray, QByteArray> accentedPages(int megabytes, const QByteArray &charset)
{
    QByteArray page = bigPage(megabytes);
    // Words of the encoding: accented Latin letters, or Japanese for Shift_JIS.
    const bool japanese = charset == "Shift_JIS";
    page.replace("Lorem ipsum", japanese ? "\xE5\x9C\xB0\xE5\x9B\xB3 \xE8\xA1\xA8\xE7\xA4\xBA" : "L\xC3\xB6rem ips\xC3\xBCm");
    page.replace("nohref>", "nohref alt=\"Caf\xC3\xA9 &eacute;t\xC3\xA9\">");
    page.replace("<head>", "<head><meta charset=\"" + charset + "\">");
    QByteArray legacy = modCharset::encode(QString::fromUtf8(page), modCharset::Charset{charset});
    page.replace("charset=\"" + charset + "\"", "charset=\"utf-8\"");
    return {page, legacy};
}

} // namespace

// Opening the map of the same page in windows-1252 (or Shift_JIS) and in UTF-8, in one run as the machine is
// shared (at most 1.2 wanted), and back into Page after one alternative text of the
// windows-1252 page was edited, beyond opening it.
void BM_openLegacyPage(benchmark::State &state)
{
    const QByteArray charset = state.range(1) == 0 ? QByteArrayLiteral("windows-1252") : QByteArrayLiteral("Shift_JIS");
    state.SetLabel(charset.toStdString());
    const auto [utf8, legacy] = accentedPages(int(state.range(0)), charset);
    auto open = [](const QByteArray &page) {
        const modCharset::PageCharset charset = modCharset::sniff(page);
        return modMap::pictureMaps(page, charset.charset);
    };
    if (open(legacy).value(0).areas.value(1).alt != QString::fromUtf8("Caf\xC3\xA9 \xC3\xA9t\xC3\xA9")) {
        state.SkipWithError("the windows-1252 page was not read");
        return;
    }
    for (auto _ : state) {
        const double openUtf8 = fastest(5, [&] { benchmark::DoNotOptimize(open(utf8).size()); });
        const double openLegacy = fastest(5, [&] { benchmark::DoNotOptimize(open(legacy).size()); });
        const double back = fastest(5, [&] {
            QList<modMap::PictureMap> pictures = open(legacy);
            ShapeStore store;
            modMap::MapPlace place = pictures.first().place;
            modPageMap::takeAreas(store, place);
            Shape shape = modMisc::shapeAt(store, 1);
            shape.alt = QString::fromUtf8("Th\xC3\xA9 \xE2\x82\xAC \xCE\xA9");
            modMisc::replaceShape(store, 1, shape);
            const modPageMap::Rewritten rewritten = modPageMap::rewriteMap(place, store);
            benchmark::DoNotOptimize(modMap::replaceElement(legacy, place, rewritten.element).page.size());
        });
        state.counters["utf8_ms"] = openUtf8;
        state.counters["legacy_ms"] = openLegacy;
        state.counters["legacy_vs_utf8"] = openLegacy / openUtf8;
        state.counters["back_beyond_open_ms"] = back - openLegacy;
    }
}
BENCHMARK(BM_openLegacyPage)->Args({2, 0})->Args({20, 0})->Args({2, 1})->Args({20, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
