// Areamark's into-HTML rewrite of a page that already uses many map names: imapa, imapb, and
// on through the characters, 30 a line, so that the page stays within the 2000 lines.

#include "hostile.h"
#include "modpage.h"

namespace {

QByteArray pageWithNames(qint64 count)
{
    QByteArray page = "<html><body>\r\n<img src=\"pic.gif\">\r\n";
    for (qint64 i = 0; i < count; ++i) {
        const QString name = QStringLiteral("imap") + QChar(char16_t(u'a' + i));
        page += "<a " + modPage::usemapText(name).toUtf8() + '>';
        if (i % 30 == 29)
            page += "\r\n";
    }
    return page + "\r\n</body></html>\r\n";
}

QString markup(const QString &mapName)
{
    return QStringLiteral("<map name=\"") + mapName + QStringLiteral("\">\r\n</map>");
}

void IntoHtmlNamesInUse(benchmark::State &state)
{
    const QByteArray page = pageWithNames(state.range(0));
    const hostile::PeakMemory peak;
    for (auto _ : state) {
        const modPage::Rewrite rewrite = modPage::rewritePage(page, QStringLiteral("pic.gif"),
                                                              QStringLiteral("imapa"), markup);
        if (rewrite.tooLong || !rewrite.referenceFound)
            state.SkipWithError("page not rewritten");
        benchmark::DoNotOptimize(rewrite);
    }
    hostile::reportPeak(state, peak);
}
BENCHMARK(IntoHtmlNamesInUse)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

HOSTILE_MAIN()
