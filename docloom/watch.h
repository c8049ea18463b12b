#pragma once

#include "modmain.h"

#include <QString>

namespace modMain {

// Watches the tool folder below the base folder and runs again 100 ms after the last
// change of the syntax file or a template, printing one line a run on standard output: "12
// pages written in 0.04 s", or what could not be read and where (the pages then stay as they
// were). Ends with status 0 on an interrupt (Ctrl+C) or a request to terminate.
int watchAndRun(const QString &baseFolder, const RunOptions &options);

// From here on an interrupt or a request to terminate lets the run in progress finish and
// ends the watch after it; false when that cannot be arranged.
bool catchInterrupts();

} // namespace modMain
