// The whole generation run over a syntax file of 20,000 nodes, against a baseline that only
// writes the same files with the same contents from one thread, on the disk and on tmpfs; the
// run's peak memory; how the run grows with nested topics and with many elements; what
// --check adds to the run and how it grows; and with the search template, the run beside the
// run without it, the index's size raw and gzipped, the time to build and write it, and a
// keystroke's time in headless Chromium; and the schema and the editor data beside a full run.
//
// DOCLOOM_BENCH_DISK and DOCLOOM_BENCH_TMPFS name the folders to work in (default: the
// temporary folder, and /dev/shm).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "language.h"
#include "modmain.h"
#include "modmisc.h"
#include "modxml.h"
#include "searchindex.h"
#include "workers.h"

namespace {

constexpr int nodeCount = 20000;
constexpr int topicCount = 20;
constexpr int attributesPerElement = 3;
constexpr int valuesPerAttribute = 4;

// Writes the syntax file piece by piece, so that its text never sits in memory whole.
class SyntaxWriter
{
public:
    explicit SyntaxWriter(const QString &path) : file(path) { file.open(QIODevice::WriteOnly); }

    void write(const QByteArray &text) { file.write(text); }

    // The opening tag of the next node: every tenth node links to a node five before it,
    // which carries the id.
    QByteArray open(const char *kind, const QByteArray &name)
    {
        ++count;
        QByteArray tag = QByteArray("<") + kind + " name=\"" + name + "\"";
        if (count % 10 == 5)
            tag += " id=\"n" + QByteArray::number(count) + "\"";
        if (count % 10 == 0)
            tag += " link=\"n" + QByteArray::number(count - 5) + "\"";
        return tag + ">\n";
    }

    QByteArray content(const QByteArray &indent, const QByteArray &what, bool withSample) const
    {
        QByteArray text = indent + "<keywords>" + what + ", generated</keywords>\n";
        if (count % 10 == 0)
            return text;
        text += indent + "<description><p>This is " + what + ", node " + QByteArray::number(count)
                + " of the generated syntax.<br/>It tells what the node does and where it may stand."
                  "</p></description>\n";
        if (withSample)
            text += indent + "<sample>&lt;" + what + " kind=\"[kind]\"&gt;\n<tab/>&lt;text&gt;[words]&lt;/text&gt;\n"
                    "&lt;/" + what + "&gt;</sample>\n";
        return text;
    }

    int count = 0;

private:
    QFile file;
};

// The full file has nodeCount nodes; others as many, in topics of the same size.
void writeSyntaxOf(const QString &path, int nodes)
{
    SyntaxWriter out(path);
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<syntax>\n");
    const int topics = topicCount * nodes / nodeCount;
    for (int t = 0; t < topics && out.count < nodes; ++t) {
        const QByteArray topic = "Topic" + QByteArray::number(t);
        out.write("  " + out.open("topic", topic) + out.content("    ", topic, true));
        const int elementsPerTopic = nodeCount / topicCount / (1 + attributesPerElement * (1 + valuesPerAttribute)) + 1;
        for (int e = 0; e < elementsPerTopic && out.count < nodes; ++e) {
            const QByteArray element = "elem" + QByteArray::number(t) + "x" + QByteArray::number(e);
            out.write("    " + out.open("element", element) + out.content("      ", element, true));
            for (int a = 0; a < attributesPerElement && out.count < nodes; ++a) {
                const QByteArray attribute = "attr" + QByteArray::number(a);
                out.write("      " + out.open("attribute", attribute) + out.content("        ", attribute, false));
                for (int v = 0; v < valuesPerAttribute && out.count < nodes; ++v) {
                    QByteArray value = out.open("value", "value" + QByteArray::number(v));
                    if (v == 0)
                        value.insert(value.size() - 2, " default=\"true\"");
                    out.write("        " + value + out.content("          ", "value" + QByteArray::number(v), false)
                              + "        </value>\n");
                }
                out.write("      </attribute>\n");
            }
            out.write("    </element>\n");
        }
        out.write("  </topic>\n");
    }
    out.write("</syntax>\n");
}

void writeFullSyntax(const QString &path)
{
    writeSyntaxOf(path, nodeCount);
}

// Topics inside topics, as deep as the count.
void writeNestedTopics(const QString &path, int count)
{
    SyntaxWriter out(path);
    out.write("<syntax>\n");
    for (int t = 0; t < count; ++t)
        out.write("<topic name=\"t" + QByteArray::number(t) + "\"><keywords>nested</keywords>\n");
    for (int t = 0; t < count; ++t)
        out.write("</topic>\n");
    out.write("</syntax>\n");
}

// One topic holding that many elements side by side.
void writeFlatElements(const QString &path, int count)
{
    SyntaxWriter out(path);
    out.write("<syntax>\n<topic name=\"Flat\">\n");
    for (int e = 0; e < count; ++e) {
        const QByteArray element = "e" + QByteArray::number(e);
        out.write(out.open("element", element) + out.content("  ", element, true) + "</element>\n");
    }
    out.write("</topic>\n</syntax>\n");
}

QString folderFor(const char *variable, const QString &fallback)
{
    const QString folder = qEnvironmentVariable(variable);
    return folder.isEmpty() ? fallback : folder;
}

// A base folder with the example's templates and a generated syntax file.
struct Base
{
    Base(const QString &under, const std::function<void(const QString &)> &writeSyntax)
        : dir(under + QStringLiteral("/docloom-bench-XXXXXX"))
    {
        QDir base(dir.path());
        base.mkdir("tool");
        base.mkdir("help");
        for (const char *name : {"/help.tpl", "/help_index.tpl"})
            QFile::copy(QStringLiteral(DOCLOOM_EXAMPLE "/tool") + name, dir.path() + "/tool" + name);
        writeSyntax(dir.path() + "/tool/syntax.xml");
        syntaxBytes = QFileInfo(dir.path() + "/tool/syntax.xml").size();
    }
    QString path() const { return dir.path(); }

    // Empties the help folder, so the next writer creates every file.
    void clearHelp() const
    {
        QDir help(dir.path() + "/help");
        for (const QString &name : help.entryList(QDir::Files))
            help.remove(name);
    }

    QTemporaryDir dir;
    qint64 syntaxBytes = 0;
    std::vector<std::pair<QString, QByteArray>> written;    // path and contents without the CR LF
};

void loadWrittenFiles(Base &base)
{
    const QDir help(base.path() + "/help");
    for (const QString &name : help.entryList(QDir::Files)) {
        QFile file(help.filePath(name));
        file.open(QIODevice::ReadOnly);
        QByteArray contents = file.readAll();
        contents.chop(2);    // the writers add the CR LF again
        base.written.emplace_back(help.filePath(name), std::move(contents));
    }
}

// The plain way to write a file whole: create or empty it, write, close.
bool writePlain(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(contents) == contents.size() && file.write("\r\n", 2) == 2;
    return file.flush() && written;
}

// The baselines write from one thread and do nothing else.
double writeOnly(const Base &base, bool (*write)(const QString &, const QByteArray &))
{
    const auto start = std::chrono::steady_clock::now();
    for (const auto &[path, contents] : base.written)
        benchmark::DoNotOptimize(write(path, contents));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The writer the run uses, through one folder, from one thread.
double writeThrough(const Base &base)
{
    const auto start = std::chrono::steady_clock::now();
    toolkit::WriteFolder folder(base.path() + QStringLiteral("/help"), modMisc::pageDurability);
    for (const auto &[path, contents] : base.written)
        benchmark::DoNotOptimize(modMisc::writeWholeFile(folder, QFile::encodeName(QFileInfo(path).fileName()), contents));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Base &fullBase(int place)
{
    static std::map<int, std::unique_ptr<Base>> bases;
    std::unique_ptr<Base> &base = bases[place];
    if (!base) {
        base = std::make_unique<Base>(place == 0 ? folderFor("DOCLOOM_BENCH_DISK", QDir::tempPath())
                                                 : folderFor("DOCLOOM_BENCH_TMPFS", QStringLiteral("/dev/shm")),
                                      writeFullSyntax);
        modMain::generateHelp(base->path());
        loadWrittenFiles(*base);
    }
    return *base;
}

// The run and both baselines in turn, each on an empty help folder (fresh) or over the files
// the one before wrote (rewrite). ratio_plain compares with the plain writer, ratio_same with
// the writer the run uses, both from one thread.
void BM_generateHelp(benchmark::State &state)
{
    Base &base = fullBase(int(state.range(0)));
    const bool fresh = state.range(1) == 0;
    const int threads = int(state.range(2));
    double run = 0, plain = 0, same = 0;
    bool allWritten = true;
    for (auto _ : state) {
        if (fresh)
            base.clearHelp();
        modMain::RunOptions options;
        options.threads = threads;
        const auto start = std::chrono::steady_clock::now();
        const modMain::RunReport report = modMain::generateHelp(base.path(), options);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run += seconds;
        allWritten = allWritten && report.succeeded();
        if (fresh)
            base.clearHelp();
        plain += writeOnly(base, writePlain);
        if (fresh)
            base.clearHelp();
        same += writeThrough(base);
        state.SetIterationTime(seconds);
    }
    if (!allWritten)
        state.SkipWithError("the run did not write every file");
    state.counters["pages"] = double(base.written.size());
    state.counters["threads"] = threads > 0 ? threads : modMain::defaultThreads();
    state.counters["plain_ms"] = plain * 1000 / double(state.iterations());
    state.counters["same_ms"] = same * 1000 / double(state.iterations());
    state.counters["ratio_plain"] = run / plain;
    state.counters["ratio_same"] = run / same;
}
// Arguments: 0 disk, 1 tmpfs; 0 fresh, 1 rewrite; threads (0: the default). Rewriting on the
// disk is left out: ext4 flushes every file emptied and written again, and the plain writer
// then takes tens of seconds.
BENCHMARK(BM_generateHelp)
    ->ArgNames({"tmpfs", "rewrite", "threads"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

double secondsOfRun(const Base &base, qint64 *written = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    const modMain::RunReport report = modMain::generateHelp(base.path());
    if (written)
        *written = report.written;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Side by side on the disk: the full run into an empty help folder, a run again with nothing
// changed, and one after a description changed; without and with the search template. Each
// re-run reads every page back and writes only what changed.
void BM_rerun(benchmark::State &state)
{
    Base &base = fullBase(0);
    const QString search = base.path() + "/tool/help_search.tpl";
    QFile::remove(search);
    if (state.range(0) != 0)
        QFile::copy(QStringLiteral(DOCLOOM_EXAMPLE "/tool/help_search.tpl"), search);
    const QString syntaxPath = base.path() + "/tool/syntax.xml";
    QFile in(syntaxPath);
    in.open(QIODevice::ReadOnly);
    const QByteArray syntax = in.readAll();
    in.close();
    const QByteArray from = "node 6 of the generated syntax";
    QByteArray changed = syntax;
    changed.replace(changed.indexOf(from), from.size(), "node 6 of the changed syntax.");
    auto setSyntax = [&](const QByteArray &text) {
        QFile out(syntaxPath);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(text);
    };
    double full = 0, same = 0, one = 0;
    qint64 sameWritten = 0, oneWritten = 0;
    for (auto _ : state) {
        setSyntax(syntax);
        base.clearHelp();
        const double seconds = secondsOfRun(base);
        full += seconds;
        same += secondsOfRun(base, &sameWritten);
        setSyntax(changed);
        one += secondsOfRun(base, &oneWritten);
        state.SetIterationTime(seconds);
    }
    setSyntax(syntax);
    const double runs = double(state.iterations());
    state.counters["full_ms"] = full * 1000 / runs;
    state.counters["same_ms"] = same * 1000 / runs;
    state.counters["one_ms"] = one * 1000 / runs;
    state.counters["ratio_same"] = same / full;
    state.counters["ratio_one"] = one / full;
    state.counters["same_written"] = double(sameWritten);
    state.counters["one_written"] = double(oneWritten);
    QFile::remove(search);
}
BENCHMARK(BM_rerun)->ArgName("search")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Time for nested topics and for flat elements should grow with the count, not its square.
void BM_growth(benchmark::State &state)
{
    const bool nested = state.range(0) == 0;
    const int count = int(state.range(1));
    const Base base(folderFor("DOCLOOM_BENCH_TMPFS", QStringLiteral("/dev/shm")), [&](const QString &path) {
        nested ? writeNestedTopics(path, count) : writeFlatElements(path, count);
    });
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(modMain::generateHelp(base.path()).unwritten);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["us_per_node"] = seconds * 1e6 / double(state.iterations()) / count;
}
// Arguments: 0 nested topics, 1 flat elements; the count.
BENCHMARK(BM_growth)
    ->ArgNames({"flat", "count"})
    ->ArgsProduct({{0, 1}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The run with --check over the full file and over one ten times larger, and the run without
// it, in turns: what the check costs beside the run, and that its time grows with the file,
// not with its square (growth_10x near 10). The generated samples name elements and attributes the file lacks, and the example's
// navigation links topics it does not have, so there is something to report on every page.
void BM_check(benchmark::State &state)
{
    const QString under = folderFor("DOCLOOM_BENCH_TMPFS", QStringLiteral("/dev/shm"));
    const Base full(under, writeFullSyntax);
    const Base large(under, [](const QString &path) { writeSyntaxOf(path, 10 * nodeCount); });
    auto timed = [](const Base &base, bool check, qsizetype *findings = nullptr) {
        modMain::RunOptions options;
        options.check = check;
        const auto start = std::chrono::steady_clock::now();
        const modMain::RunReport report = modMain::generateHelp(base.path(), options);
        if (findings)
            *findings = report.findings.size();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double run = 0, check = 0, largeCheck = 0;
    qsizetype findings = 0, largeFindings = 0;
    for (auto _ : state) {
        run += timed(full, false);
        const double seconds = timed(full, true, &findings);
        check += seconds;
        largeCheck += timed(large, true, &largeFindings);
        state.SetIterationTime(seconds);
    }
    const double n = double(state.iterations());
    state.counters["run_ms"] = run * 1000 / n;
    state.counters["check_ms"] = check * 1000 / n;
    state.counters["check_10x_ms"] = largeCheck * 1000 / n;
    state.counters["ratio_to_run"] = check / run;
    state.counters["growth_10x"] = largeCheck / check;
    state.counters["findings"] = double(findings);
    state.counters["findings_10x"] = double(largeFindings);
}
BENCHMARK(BM_check)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// --schema and --editor-data on the 20,000-node file on tmpfs, each beside a full run on an
// empty help folder, in turns, all on the default threads (budget: each at most 0.2 of the
// run; within_budget is 1 when both are).
void BM_languageFiles(benchmark::State &state)
{
    const Base base(folderFor("DOCLOOM_BENCH_TMPFS", QStringLiteral("/dev/shm")), writeFullSyntax);
    auto timed = [](const std::function<void()> &work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double run = 0, schema = 0, editorData = 0;
    bool allWritten = true;
    for (auto _ : state) {
        base.clearHelp();
        run += timed([&] { allWritten = modMain::generateHelp(base.path()).succeeded() && allWritten; });
        const double seconds = timed([&] {
            allWritten = modMain::writeLanguageFiles(base.path(), base.path() + "/schema.rng", QString()) == 0 && allWritten;
        });
        schema += seconds;
        editorData += timed([&] {
            allWritten = modMain::writeLanguageFiles(base.path(), QString(), base.path() + "/editor.json") == 0 && allWritten;
        });
        state.SetIterationTime(seconds);
    }
    if (!allWritten)
        state.SkipWithError("a run did not write every file");
    const double n = double(state.iterations());
    state.counters["run_ms"] = run * 1000 / n;
    state.counters["schema_ms"] = schema * 1000 / n;
    state.counters["editor_data_ms"] = editorData * 1000 / n;
    state.counters["schema_ratio"] = schema / run;
    state.counters["editor_data_ratio"] = editorData / run;
    state.counters["within_budget"] = schema / run <= 0.2 && editorData / run <= 0.2 ? 1 : 0;
    state.counters["schema_kB"] = double(QFileInfo(base.path() + "/schema.rng").size()) / 1024;
    state.counters["editor_data_kB"] = double(QFileInfo(base.path() + "/editor.json").size()) / 1024;
}
BENCHMARK(BM_languageFiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

constexpr int searchNodeCount = 21004;

// The 21,004-node file on tmpfs with the example's search template, run once.
Base &searchBase()
{
    static std::unique_ptr<Base> base;
    if (!base) {
        base = std::make_unique<Base>(folderFor("DOCLOOM_BENCH_TMPFS", QStringLiteral("/dev/shm")),
                                      [](const QString &path) { writeSyntaxOf(path, searchNodeCount); });
        QFile::copy(QStringLiteral(DOCLOOM_EXAMPLE "/tool/help_search.tpl"), base->path() + "/tool/help_search.tpl");
        modMain::generateHelp(base->path());
    }
    return *base;
}

qint64 gzippedSize(const QString &path)
{
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c"), path});
    gzip.waitForFinished(-1);
    return gzip.exitCode() == 0 ? gzip.readAllStandardOutput().size() : -1;
}

// The run with the search template beside the run without it, in turn, each on an empty help
// folder, and each run again with nothing changed; the size of the index it writes, raw and
// gzipped (budgets 1.5 MB and 400 KB).
void BM_searchRun(benchmark::State &state)
{
    Base &base = searchBase();
    const QString inTool = base.path() + "/tool/help_search.tpl";
    const QString aside = base.path() + "/help_search.tpl";
    double with = 0, without = 0, again = 0, againWithout = 0;
    qint64 writtenAgain = 0;
    for (auto _ : state) {
        QFile::rename(inTool, aside);
        base.clearHelp();
        without += secondsOfRun(base);
        againWithout += secondsOfRun(base);
        QFile::rename(aside, inTool);
        base.clearHelp();
        const double seconds = secondsOfRun(base);
        with += seconds;
        again += secondsOfRun(base, &writtenAgain);
        state.SetIterationTime(seconds);
    }
    const QString index = base.path() + "/help/searchindex.js";
    if (!QFileInfo::exists(index) || writtenAgain != 0)
        state.SkipWithError("no index, or a run with nothing changed wrote files");
    const double iterations = double(state.iterations());
    state.counters["nodes"] = searchNodeCount;
    state.counters["without_ms"] = without * 1000 / iterations;
    state.counters["with_ms"] = with * 1000 / iterations;
    state.counters["ratio"] = with / without;
    state.counters["again_ms"] = again * 1000 / iterations;
    state.counters["ratio_again"] = again / with;
    state.counters["again_without_ms"] = againWithout * 1000 / iterations;
    state.counters["index_kB"] = double(QFileInfo(index).size()) / 1024;
    state.counters["index_gzip_kB"] = double(gzippedSize(index)) / 1024;
}
BENCHMARK(BM_searchRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Building searchindex.js from the loaded syntax file and writing it.
void BM_searchIndex(benchmark::State &state)
{
    const Base &base = searchBase();
    pugi::xml_document document;
    modXml::loadXmlFile(base.path() + "/tool/syntax.xml", document);
    modMain::Workers one(1);
    const modXml::DocumentIndex documentIndex = modXml::indexDocument(document, one);
    const QString path = base.path() + "/help/searchindex.js";
    size_t entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);    // a file that holds its bytes already is not written again
        state.ResumeTiming();
        const modMain::SearchIndex index(documentIndex, one);
        benchmark::DoNotOptimize(modMisc::writeWholeFile(path, index.script()));
        state.PauseTiming();
        entries = index.entries().size();
        state.ResumeTiming();
    }
    state.counters["pages"] = double(entries);
}
BENCHMARK(BM_searchIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Types queries into the search page of the 21,004-node help in headless Chromium, one
// character after the other and back again, and times each keystroke from its input event
// to the results laid out (budget 30 ms): the median, the 95th percentile and the slowest;
// load is the time from the page's start until the index is read and ready.
const char keystrokeTiming[] = R"js(<script>
(function () {
  var ready = performance.now();
  var box = document.getElementById('searchBox');
  var list = document.getElementById('searchResults');
  var times = [];
  function key(text) {
    box.value = text;
    var start = performance.now();
    box.dispatchEvent(new Event('input', {bubbles: true}));
    void list.offsetHeight;
    times.push(performance.now() - start);
  }
  ['e', 'a', 'v', 't', 'n', 'elem12x34', 'value3', 'attr2', 'generated', 'this is node 9', 'topic7', 'zzz'].forEach(function (q) {
    for (var i = 1; i <= q.length; ++i) key(q.slice(0, i));
    for (var j = q.length - 1; j >= 0; --j) key(q.slice(0, j));
  });
  times.sort(function (a, b) { return a - b; });
  var out = document.createElement('pre');
  out.id = 'timing';
  out.textContent = 'load=' + ready.toFixed(1) + ' keys=' + times.length + ' median=' +
    times[times.length >> 1].toFixed(2) + ' p95=' + times[Math.floor(times.length * 0.95)].toFixed(2) +
    ' max=' + times[times.length - 1].toFixed(2);
  document.body.appendChild(out);
})();
</script>
)js";

void BM_searchKeystroke(benchmark::State &state)
{
    const QString browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (browser.isEmpty()) {
        state.SkipWithError("chromium is not installed");
        for (auto _ : state) {
        }
        return;
    }
    const Base &base = searchBase();
    // The example's stylesheet, so that the results are laid out as a user sees them.
    QFile::copy(QStringLiteral(DOCLOOM_EXAMPLE "/help/help.css"), base.path() + "/help/help.css");
    QFile page(base.path() + "/help/search.htm");
    page.open(QIODevice::ReadOnly);
    QByteArray text = page.readAll();
    text.insert(text.lastIndexOf("</body>"), keystrokeTiming);
    const QString timed = base.path() + "/help/search-timing.htm";
    modMisc::writeWholeFile(timed, text);
    QTemporaryDir profile;
    double load = 0, median = 0, p95 = 0;
    std::vector<double> worst;
    for (auto _ : state) {
        QProcess chromium;
        chromium.start(browser, {"--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile.path(),
                                 "--dump-dom", "file://" + timed});
        chromium.waitForFinished(60000);
        const QRegularExpressionMatch found =
            QRegularExpression(QStringLiteral("load=([\\d.]+) keys=\\d+ median=([\\d.]+) p95=([\\d.]+) max=([\\d.]+)"))
                .match(QString::fromUtf8(chromium.readAllStandardOutput()));
        if (!found.hasMatch()) {
            state.SkipWithError("the page did not report its times");
            break;
        }
        load += found.captured(1).toDouble();
        median += found.captured(2).toDouble();
        p95 += found.captured(3).toDouble();
        worst.push_back(found.captured(4).toDouble());
    }
    QFile::remove(timed);
    const double iterations = std::max<double>(1, double(state.iterations()));
    std::sort(worst.begin(), worst.end());
    state.counters["load_ms"] = load / iterations;
    state.counters["key_median_ms"] = median / iterations;
    state.counters["key_p95_ms"] = p95 / iterations;
    // The slowest key of each run varies most with what else the machine does: its median
    // over the runs, and the slowest of all.
    state.counters["key_max_ms"] = worst.empty() ? 0 : worst[worst.size() / 2];
    state.counters["key_max_all_ms"] = worst.empty() ? 0 : worst.back();
}
BENCHMARK(BM_searchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

long maxRssKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // A first run on tmpfs, before anything else is held: how far it raises the process's peak.
    Base first(folderFor("DOCLOOM_BENCH_TMPFS", QStringLiteral("/dev/shm")), writeFullSyntax);
    const long before = maxRssKilobytes();
    const modMain::RunReport report = modMain::generateHelp(first.path());
    const long after = maxRssKilobytes();
    std::printf("syntax file: %d nodes, %lld bytes; every file written: %s; threads: %d, %d over pages there\n",
                nodeCount, static_cast<long long>(first.syntaxBytes), report.succeeded() ? "yes" : "NO",
                modMain::defaultThreads(), modMain::defaultThreads(true));
    std::printf("peak memory growth of one run: %ld kB = %.2f x the syntax file (budget 5)\n", after - before,
                double(after - before) * 1024.0 / double(first.syntaxBytes));
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
