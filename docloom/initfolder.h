#pragma once

#include <QString>

namespace modMain {

// Makes the folder (or fills it while it holds neither tool/ nor any file that would be
// written) with tool/ (the syntax file of a small example language and its three templates)
// and help/ (its style sheet, icons and the pages on element, attribute and value), so that a
// run with --base on it writes a help that --check finds nothing in. A folder whose tool/
// exists is refused, and so is any file in the way: nothing is changed then, nor when a file
// cannot be written (what was made goes again). Messages through the toolkit; returns the exit
// status, 0 or 1.
int initFolder(const QString &folder);

} // namespace modMain
