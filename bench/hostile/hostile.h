#pragma once

// Hostile sizes: each benchmark runs at two sizes a factor of ten apart. The summary at the end
// gives the ratio of their times (near 10 when the cost grows with the input, near 100 when it
// grows with its square) and the peak memory of each, above what the process held before.

#include <benchmark/benchmark.h>

#include <QString>

namespace hostile {

// Resets the process's peak resident size; megabytes() is the peak since then above the
// resident size at that time.
class PeakMemory
{
public:
    PeakMemory();
    double megabytes() const;

private:
    long startKb = 0;
};

// Sets the benchmark's peak_MB counter.
void reportPeak(benchmark::State &state, const PeakMemory &peak);

// A folder on tmpfs where there is one (else the temporary folder), removed at exit.
QString scratchFolder();

// Runs the benchmarks, then prints the summary; returns the exit status.
int runAndSummarise(int argc, char **argv);

} // namespace hostile

#define HOSTILE_MAIN()                                                                            \
    int main(int argc, char **argv)                                                               \
    {                                                                                             \
        return hostile::runAndSummarise(argc, argv);                                              \
    }
