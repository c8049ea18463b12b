#pragma once

// tintwell --pick [--format NOTATION]: one color from the screen, printed on standard output
// and left on the clipboard, for a desktop shortcut. Exit status 0 for a color, 1 for none,
// 2 for a command line it does not take.

#include <QString>
#include <QStringList>
#include <optional>

namespace pickCommand {

// True when the arguments ask for a pick.
bool wanted(int argc, char **argv);

// The notations --format takes, and the color's text in one of them; nothing for a name that
// is none of them.
QStringList notations();
std::optional<QString> formatted(int colorNumber, const QString &notation);

// The whole run, from main, before any application exists.
int run(int argc, char **argv);

} // namespace pickCommand
