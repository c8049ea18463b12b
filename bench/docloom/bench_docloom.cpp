// The whole generation run over a syntax file of 20,000 nodes, against a baseline that only
// writes the same files with the same contents, and the run's peak memory.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "modmain.h"
#include "modmisc.h"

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

struct Setup
{
    QTemporaryDir dir;
    qint64 syntaxBytes = 0;
    int files = 0;
    std::vector<std::pair<QString, QByteArray>> written;    // filled after the memory figure
};

void generateSyntax(const QString &path)
{
    SyntaxWriter out(path);
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<syntax>\n");
    for (int t = 0; t < topicCount && out.count < nodeCount; ++t) {
        const QByteArray topic = "Topic" + QByteArray::number(t);
        out.write("  " + out.open("topic", topic) + out.content("    ", topic, true));
        const int elementsPerTopic = nodeCount / topicCount / (1 + attributesPerElement * (1 + valuesPerAttribute)) + 1;
        for (int e = 0; e < elementsPerTopic && out.count < nodeCount; ++e) {
            const QByteArray element = "elem" + QByteArray::number(t) + "x" + QByteArray::number(e);
            out.write("    " + out.open("element", element) + out.content("      ", element, true));
            for (int a = 0; a < attributesPerElement && out.count < nodeCount; ++a) {
                const QByteArray attribute = "attr" + QByteArray::number(a);
                out.write("      " + out.open("attribute", attribute) + out.content("        ", attribute, false));
                for (int v = 0; v < valuesPerAttribute && out.count < nodeCount; ++v) {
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

Setup &setup()
{
    static Setup s;
    static bool ready = false;
    if (!ready) {
        ready = true;
        QDir base(s.dir.path());
        base.mkdir("tool");
        base.mkdir("help");
        for (const char *name : {"/help.tpl", "/help_index.tpl"})
            QFile::copy(QStringLiteral(DOCLOOM_EXAMPLE "/tool") + name, s.dir.path() + "/tool" + name);
        generateSyntax(s.dir.path() + "/tool/syntax.xml");
        s.syntaxBytes = QFileInfo(s.dir.path() + "/tool/syntax.xml").size();
    }
    return s;
}

long maxRssKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void loadWrittenFiles(Setup &s)
{
    const QDir help(s.dir.path() + "/help");
    for (const QString &name : help.entryList(QDir::Files)) {
        QFile file(help.filePath(name));
        file.open(QIODevice::ReadOnly);
        QByteArray contents = file.readAll();
        contents.chop(2);    // writeWholeFile adds the CR LF again
        s.written.emplace_back(help.filePath(name), std::move(contents));
    }
    s.files = int(s.written.size());
}

void writeBaseline(const Setup &s)
{
    for (const auto &[path, contents] : s.written)
        benchmark::DoNotOptimize(modMisc::writeWholeFile(path, contents));
}

double memoryRatio = 0;

void BM_generateHelp(benchmark::State &state)
{
    const Setup &s = setup();
    using clock = std::chrono::steady_clock;
    double runSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        const auto start = clock::now();
        const modMain::RunReport report = modMain::generateHelp(s.dir.path());
        const auto ran = clock::now();
        benchmark::DoNotOptimize(report.unwritten);
        state.PauseTiming();
        const auto baselineStart = clock::now();
        writeBaseline(s);
        baselineSeconds += std::chrono::duration<double>(clock::now() - baselineStart).count();
        state.ResumeTiming();
        runSeconds += std::chrono::duration<double>(ran - start).count();
        if (!report.succeeded())
            state.SkipWithError("the run did not write every file");
    }
    state.counters["pages"] = benchmark::Counter(s.files, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ratio_to_baseline"] = runSeconds / baselineSeconds;
    state.counters["peak_mem_ratio"] = memoryRatio;
}
BENCHMARK(BM_generateHelp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_writeBaseline(benchmark::State &state)
{
    const Setup &s = setup();
    for (auto _ : state)
        writeBaseline(s);
    state.counters["pages"] = benchmark::Counter(s.files, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_writeBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Setup &s = setup();
    // The first run, before anything else is held: how far it raises the process's peak.
    const long before = maxRssKilobytes();
    const modMain::RunReport report = modMain::generateHelp(s.dir.path());
    const long after = maxRssKilobytes();
    loadWrittenFiles(s);
    memoryRatio = double(after - before) * 1024.0 / double(s.syntaxBytes);
    std::printf("syntax file: %d nodes, %lld bytes; files written: %d (%s)\n", nodeCount,
                static_cast<long long>(s.syntaxBytes), s.files, report.succeeded() ? "all" : "NOT all");
    std::printf("peak memory growth of one run: %ld kB = %.2f x the syntax file (budget 10)\n", after - before,
                memoryRatio);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
