#pragma once

#include "filewriter.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace modMain {

// What a run managed to read and write, for the final message and the exit status.
struct RunReport
{
    bool allRead = true;
    int unwritten = 0;
    QString firstUnwritten;     // path of the first file that could not be written
    QStringList findings;       // with RunOptions::check: "FILE:LINE: text" or "FILE: text"
    qint64 written = 0;         // files written, those that held their bytes already aside
    QString readProblem;        // with RunOptions::onlyWhenAllRead: what could not be read, and where
    std::function<void(const QString &path)> onWritten;   // told of each file written, in order

    void noteWritten(toolkit::WriteOutcome outcome, const QString &path);
    // Whether noteWritten needs the path for that outcome: most pages of a run again hold their
    // bytes already, and their paths are not made.
    bool needsPath(toolkit::WriteOutcome outcome) const
    {
        return outcome == toolkit::WriteOutcome::Failed ? unwritten == 0
                                                        : outcome == toolkit::WriteOutcome::Written && onWritten;
    }
    bool succeeded() const { return allRead && unwritten == 0; }
};

// How a run goes about its work; the pages are the same either way.
struct RunOptions
{
    // The threads of the run in all, the caller's counted: 0 as many as help; 1 none but the
    // caller's, one page after the other and the check's reading too.
    int threads = 0;
    bool check = false;                     // look for mistakes in the syntax file and the pages
    std::atomic<qint64> *written = nullptr; // files written so far, for a progress line
    std::atomic<qint64> *total = nullptr;   // the files the run writes, once known
    std::function<void(const QString &path)> onWritten;   // each file written, in the order of the walk
    bool onlyWhenAllRead = false;   // a template or syntax file not read writes nothing and shows no box
};

} // namespace modMain
