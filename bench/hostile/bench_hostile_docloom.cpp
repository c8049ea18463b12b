// Docloom's run on syntax files of hostile shape: topics nested in one another, and one topic
// with many elements side by side. The help folder lies on tmpfs where there is one.

#include "hostile.h"
#include "modmain.h"
#include "testdouble.h"

#include <QDir>
#include <QFile>

namespace {

// A short write is as fatal as a failed open, since qFatal ends the process.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// A base folder with the example's templates and this syntax file.
QString baseWith(const QByteArray &syntax)
{
    const QString base = hostile::scratchFolder() + QStringLiteral("/base");
    // The path is the same for every benchmark in the process, so whatever an earlier size left
    // there must go before the new files are written.
    QDir(base).removeRecursively();
    QDir().mkpath(base + QStringLiteral("/tool"));
    QDir().mkpath(base + QStringLiteral("/help"));
    for (const char *name : {"help.tpl", "help_index.tpl"})
        writeFile(base + QStringLiteral("/tool/") + QLatin1String(name),
                  readFile(QStringLiteral(DOCLOOM_EXAMPLE "/tool/") + QLatin1String(name)));
    writeFile(base + QStringLiteral("/tool/syntax.xml"), syntax);
    return base;
}

// The folder is built before the timed loop and removed after it, so neither is timed. It is built
// only once: later iterations run on the folder as the earlier ones left it.
void run(benchmark::State &state, const QByteArray &syntax)
{
    const QString base = baseWith(syntax);
    toolkit::testDouble::enable();
    // Taken after the setup, so that the syntax text, still held by the caller, counts towards the
    // starting size and not the growth.
    const hostile::PeakMemory peak;
    for (auto _ : state) {
        const modMain::RunReport report = modMain::generateHelp(base);
        if (!report.succeeded())
            state.SkipWithError("run failed");
    }
    hostile::reportPeak(state, peak);
    toolkit::testDouble::disable();
    QDir(base).removeRecursively();
}

void NestedTopics(benchmark::State &state)
{
    QByteArray syntax = "<syntax>";
    for (qint64 i = 0; i < state.range(0); ++i)
        syntax += "<topic name=\"t" + QByteArray::number(i) + "\">";
    // Closing in a second loop is what nests the topics: a count of 2 gives t0 holding t1, so the
    // depth equals the count.
    for (qint64 i = 0; i < state.range(0); ++i)
        syntax += "</topic>";
    run(state, syntax + "</syntax>");
}
// The two sizes are ten times apart, which the reading of the summary's ratio depends on.
BENCHMARK(NestedTopics)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Depth stays constant here and only the number of siblings grows, unlike NestedTopics.
void FlatElements(benchmark::State &state)
{
    QByteArray syntax = "<syntax><topic name=\"Flat\">";
    for (qint64 i = 0; i < state.range(0); ++i)
        syntax += "<element name=\"e" + QByteArray::number(i) + "\"/>";
    run(state, syntax + "</topic></syntax>");
}
BENCHMARK(FlatElements)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

HOSTILE_MAIN()
