#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "modpage.h"
#include "testdouble.h"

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

// The whole command once the page is chosen: read, rewrite, write back through a temporary file
// that is flushed to disk before it replaces the page.
void saveIntoPageIn(benchmark::State &state, const QString &folder)
{
    toolkit::testDouble::enable();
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
        benchmark::DoNotOptimize(modPage::saveIntoPage(pagePath, imagePath, "imapa", markup));
    }
    if (!toolkit::testDouble::messages().isEmpty())
        state.SkipWithError("the command showed a message");
    toolkit::testDouble::disable();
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
