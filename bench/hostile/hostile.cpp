/*
 * Measures how time and peak memory of a benchmark grow with its input, and prints one summary row
 * per benchmark function. A PeakMemory made before the timed loop resets the kernel's peak, and
 * reportPeak stores the growth as the counter peak_MB. The collector reads that counter by name
 * when the library reports the run, and runAndSummarise compares the first and last size. The
 * memory figures come from Linux's /proc.
 */
#include "hostile.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hostile {

namespace {

// The colon makes the whole field name match. For "VmRSS:   2048 kB", stol skips the blanks, stops
// at the unit and gives 2048. A missing field gives 0.
long statusKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ':';
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return 0;
}

struct Measured
{
    long size = 0;
    double seconds = 0;
    // Stays -1 when a run set no peak counter.
    double peakMb = -1;
};

// Keeps every run for the summary, and shows them as the console reporter does.
class Collector : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Failed runs have no usable time, and zero iterations would divide by zero below.
            if (run.iterations == 0 || run.error_occurred)
                continue;
            Measured m;
            m.size = std::stol(run.run_name.args.empty() ? "0" : run.run_name.args);
            // The accumulated time covers all iterations, in seconds.
            m.seconds = run.real_accumulated_time / double(run.iterations);
            const auto peak = run.counters.find("peak_MB");
            if (peak != run.counters.end())
                m.peakMb = peak->second.value;
            families[run.run_name.function_name].push_back(m);
        }
    }

    // Each vector keeps the order of the runs, which the summary relies on for small and large.
    std::map<std::string, std::vector<Measured>> families;
};

} // namespace

PeakMemory::PeakMemory()
{
    // Memory the last benchmark freed goes back first, or it would hide this one's peak; "5"
    // then resets the peak resident size (VmHWM) to the current one.
    malloc_trim(0);
    // The temporary stream is flushed and closed at the end of this statement, so the reset comes
    // before the reading below.
    std::ofstream("/proc/self/clear_refs") << "5";
    startKb = statusKb("VmRSS");
}

double PeakMemory::megabytes() const
{
    // From 51200 kB at the start to a peak of 153600 kB gives 100.0.
    return double(statusKb("VmHWM") - startKb) / 1024.0;
}

void reportPeak(benchmark::State &state, const PeakMemory &peak)
{
    state.counters["peak_MB"] = peak.megabytes();
}

QString scratchFolder()
{
    // Made at the first call, shared by later ones, and removed with its contents at normal exit.
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        const QString parent = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(parent + QStringLiteral("/kithostile-XXXXXX"));
    }();
    return folder->path();
}

int runAndSummarise(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\n%-28s %12s %12s %8s %10s %10s\n", "hostile input", "small (ms)", "large (ms)", "ratio",
                "peak MB", "peak MB");
    for (const auto &[family, runs] : collector.families) {
        // A ratio needs two sizes, and a filter or an error may leave fewer.
        if (runs.size() < 2)
            continue;
        const Measured &small = runs.front();
        const Measured &large = runs.back();
        std::printf("%-28s %12.2f %12.2f %8.1f %10.1f %10.1f   (%ld and %ld)\n", family.c_str(),
                    small.seconds * 1e3, large.seconds * 1e3, large.seconds / small.seconds, small.peakMb,
                    large.peakMb, small.size, large.size);
    }
    std::printf("A ratio near 10 grows with the input; near 100, with its square.\n");
    return 0;
}

} // namespace hostile
