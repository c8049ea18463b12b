#pragma once

#include <QStringList>
#include <optional>

namespace commandLine {

// True when the arguments ask for the command line rather than the window: any argument that
// is not one of the window toolkit's own (-platform, -style, ...).
bool wanted(int argc, char **argv);

// The command-line run, without a window and without a display: colors from the arguments or
// standard input printed in a notation. Returns the exit status: 0 every color printed, 1 a
// color that could not be read, 2 an option or notation it does not know.
int run(const QStringList &arguments);

} // namespace commandLine
