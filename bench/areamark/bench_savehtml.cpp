#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>

#include "modpage.h"

namespace {

// About 200 KB: 2000 lines of about 100 bytes, one picture reference and one end of body.
QByteArray bigPage()
{
    QByteArray page;
    for (int i = 1; i <= 2000; ++i) {
        if (i == 1000)
            page += "<p><img src=\"img/pic.gif\" width=\"400\" height=\"300\" alt=\"A picture with areas\"></p>";
        else if (i == 1999)
            page += "</body>";
        else if (i == 2000)
            page += "</html>";
        else
            page += "<p class=\"text\">Line " + QByteArray::number(i)
                    + " of a long page that somebody wrote by hand in an editor.</p>";
        page += "\r\n";
    }
    return page;
}

QString markup(const QString &name)
{
    QString map = "<map name=\"" + name + "\">";
    for (int i = 0; i < 10; ++i)
        map += "\r\n<area shape=rect coords=\"10,20,110,80\" href=\"folder/file.html\">";
    return map + "\r\n</map>";
}

void BM_rewritePage(benchmark::State &state)
{
    const QByteArray page = bigPage();
    for (auto _ : state) {
        const modPage::Rewrite rewrite = modPage::rewritePage(page, QString("img/pic.gif"), "imapa", markup);
        benchmark::DoNotOptimize(rewrite.page.data());
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_rewritePage)->Unit(benchmark::kMicrosecond);

// A page that already uses count map names, imapa and on, the newest first as running the
// command again and again leaves them: 30 to a line, then the picture and the end of body.
QByteArray pageOfNames(int count)
{
    QByteArray page;
    for (int i = count - 1; i >= 0; --i) {
        char32_t code = U'a' + char32_t(i);
        if (code >= 0xD800)
            code += 0x800;   // bumps pass over the surrogates
        page += "<img usemap=\"#" + (QStringLiteral("imap") + QString::fromUcs4(&code, 1)).toUtf8() + "\">";
        if (i % 30 == 0)
            page += "\r\n";
    }
    return page + "<img src=\"img/pic.gif\">\r\n</body>\r\n";
}

double secondsToRewrite(const QByteArray &page)
{
    const auto start = std::chrono::steady_clock::now();
    const modPage::Rewrite rewrite = modPage::rewritePage(page, QString("img/pic.gif"), "imapa", markup);
    benchmark::DoNotOptimize(rewrite.page.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The rewrite of a page using many map names: the time grows with the page.
void BM_rewritePageOfNames(benchmark::State &state)
{
    const QByteArray page = pageOfNames(int(state.range(0)));
    for (auto _ : state) {
        const modPage::Rewrite rewrite = modPage::rewritePage(page, QString("img/pic.gif"), "imapa", markup);
        benchmark::DoNotOptimize(rewrite.page.data());
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_rewritePageOfNames)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// 50,000 names against 5,000 in the same run, turn about: ten times the names should take about
// ten times as long (a search per name would take a hundred).
void BM_namesRatio(benchmark::State &state)
{
    const QByteArray small = pageOfNames(5000);
    const QByteArray large = pageOfNames(50000);
    double smallSeconds = 0;
    double largeSeconds = 0;
    for (auto _ : state) {
        smallSeconds += secondsToRewrite(small);
        largeSeconds += secondsToRewrite(large);
    }
    state.counters["ratio"] = largeSeconds / smallSeconds;
    state.counters["bytes_ratio"] = double(large.size()) / double(small.size());
}
BENCHMARK(BM_namesRatio)->Unit(benchmark::kMillisecond);

// The whole command once the page is chosen: read, rewrite, write back through a temporary file
// that is flushed to disk before it replaces the page.
void saveIntoPageIn(benchmark::State &state, const QString &folder)
{
    QTemporaryDir dir(folder + "/bench_savehtml-XXXXXX");
    if (!dir.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const QString pagePath = dir.filePath("index.htm");
    const QString imagePath = dir.filePath("img/pic.gif");
    const QByteArray page = bigPage();
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(pagePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size())
            state.SkipWithError("cannot write the page");
        file.close();
        state.ResumeTiming();
        modPage::IntoPage into;
        if (!into.prepare(pagePath, imagePath, "imapa", markup) || !into.rewrite().referenceFound || !into.write())
            state.SkipWithError("the page was not written as it is");
    }
}

// On the disk of the temporary folder: includes the wait for the disk flush.
void BM_saveIntoPage(benchmark::State &state)
{
    saveIntoPageIn(state, QDir::tempPath());
}
BENCHMARK(BM_saveIntoPage)->Unit(benchmark::kMicrosecond);

// In memory (tmpfs), where the flush costs nothing: the command's own work.
void BM_saveIntoPageInMemory(benchmark::State &state)
{
    if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    saveIntoPageIn(state, QStringLiteral("/dev/shm"));
}
BENCHMARK(BM_saveIntoPageInMemory)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
