#include "watch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace modMain {

namespace {

// Editors write their files in bursts (a backup, the file, its attributes): the run waits
// this long after the last change.
constexpr int settle = 100;

int interruptPipe[2] = {-1, -1};

void onInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(interruptPipe[1], &byte, 1);
}

// What the run reads, as it stands: a change of any name, size or time means a run is due.
QString inputsState(const QString &toolFolder)
{
    QString state;
    for (const QFileInfo &file : QDir(toolFolder).entryInfoList({QStringLiteral("*.xml"), QStringLiteral("*.tpl")},
                                                               QDir::Files, QDir::Name)) {
        struct stat st = {};
        ::stat(QFile::encodeName(file.filePath()).constData(), &st);
        state += file.fileName() + QStringLiteral(" %1 %2 %3.%4 %5.%6\n")
                                       .arg(st.st_ino)
                                       .arg(st.st_size)
                                       .arg(st.st_mtim.tv_sec)
                                       .arg(st.st_mtim.tv_nsec)
                                       .arg(st.st_ctim.tv_sec)
                                       .arg(st.st_ctim.tv_nsec);
    }
    return state;
}

void printLine(const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// The line a run prints: what it wrote, or why it wrote nothing.
QString watchLine(const RunReport &report, double seconds)
{
    if (!report.readProblem.isEmpty())
        return report.readProblem + QStringLiteral("; the pages stay as they were");
    QString line = QString::number(report.written) + (report.written == 1 ? QStringLiteral(" page") : QStringLiteral(" pages"))
                   + QStringLiteral(" written in ") + QString::number(seconds, 'f', 2) + QStringLiteral(" s");
    if (report.unwritten == 1)
        line += QStringLiteral("; 1 file could not be written: ") + report.firstUnwritten;
    else if (report.unwritten > 1)
        line += QStringLiteral("; %1 files could not be written, the first: %2").arg(report.unwritten).arg(report.firstUnwritten);
    for (const QString &finding : report.findings)
        line += QLatin1Char('\n') + finding;
    return line;
}

} // namespace

bool catchInterrupts()
{
    if (interruptPipe[0] >= 0)
        return true;
    if (::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    return true;
}

int watchAndRun(const QString &baseFolder, const RunOptions &options)
{
    const QString toolFolder = baseFolder + QStringLiteral("/tool");
    if (!catchInterrupts())
        return 1;
    QSocketNotifier interrupted(interruptPipe[0], QSocketNotifier::Read);
    QObject::connect(&interrupted, &QSocketNotifier::activated, QCoreApplication::instance(),
                     &QCoreApplication::quit);

    // The folder, so that a file saved by rename is seen; the files, so that one written in
    // place is seen too.
    QFileSystemWatcher watcher;
    auto watchFiles = [&] {
        watcher.addPath(toolFolder);
        for (const QFileInfo &file : QDir(toolFolder).entryInfoList(QDir::Files))
            watcher.addPath(file.filePath());
    };
    watchFiles();
    QString lastState = inputsState(toolFolder);
    QTimer due;
    due.setSingleShot(true);
    due.setInterval(settle);
    QObject::connect(&due, &QTimer::timeout, [&] {
        watchFiles();
        const QString state = inputsState(toolFolder);
        if (state == lastState)
            return;     // a file beside the inputs: an editor's backup or swap file
        lastState = state;
        RunOptions run = options;
        run.onlyWhenAllRead = true;
        QElapsedTimer clock;
        clock.start();
        const RunReport report = generateHelp(baseFolder, run);
        printLine(watchLine(report, double(clock.nsecsElapsed()) / 1e9));
    });
    auto changed = [&](const QString &) { due.start(); };
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, changed);
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, changed);
    QCoreApplication::exec();
    return 0;
}

} // namespace modMain
