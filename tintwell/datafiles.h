#pragma once

#include <QString>

// Where Tintwell's color names and palettes are read from.
namespace dataFiles {

// The program's own folder when it holds any of the data files (the build tree, a copied
// program); otherwise ../share/tintwell from it when that holds them (an installation under
// /usr or a prefix); otherwise the program's folder, so that the messages about missing files
// name the place beside the program.
QString folder(const QString &programFolder);

} // namespace dataFiles
