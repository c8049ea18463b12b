#pragma once

#include <QString>

namespace modMain {

// The whole run; returns the process's exit status.
int Main();

} // namespace modMain
