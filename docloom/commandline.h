#pragma once

#include "workers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>

namespace modMain {

// A command-line run (any argument given): options, base folder, messages on standard error.
// Returns the exit status: 0 done, 1 a file not read or written or a finding of --check,
// 2 a command line it does not understand.
int commandLineMain(const QStringList &arguments);

// 12400 gives "12,400".
QString groupedNumber(qint64 number);

// "12,400 of 21,005 pages" on one line of a terminal, from a second after it starts (once the
// total is known), redrawn at most every tenth of a second and cleared when it stops. Writes
// nothing unless told the stream is a terminal.
class ProgressLine
{
public:
    ProgressLine(const std::atomic<qint64> &done, const std::atomic<qint64> &total, std::FILE *stream,
                 bool terminal, std::chrono::milliseconds delay = std::chrono::seconds(1),
                 std::chrono::milliseconds interval = std::chrono::milliseconds(100));
    ~ProgressLine();
    void stop();

private:
    void draw();
    void clear();

    const std::atomic<qint64> &done;
    const std::atomic<qint64> &total;
    std::FILE *stream;
    QByteArray last;
    int shown = 0;      // width of the line on the terminal
    std::optional<Ticker> ticker;
};

} // namespace modMain
