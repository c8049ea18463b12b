#pragma once

// The user's palettes: one GIMP palette file each in $XDG_DATA_HOME/tintwell/palettes/, where
// other programs find them too. No widgets.

#include "palettefile.h"

#include <QList>
#include <QString>

namespace paletteStore {

struct Entry
{
    QString path;
    paletteFile::Palette palette;
    // A file that could not be read wholly: "FILE:LINE: message". Such a file is shown and
    // never written.
    QString error;
    // Changed since it was last written; kept in memory until a write succeeds.
    bool unsaved = false;
};

// "FILE:LINE: message", or "FILE: message" for a file that could not be opened.
QString problemText(const QString &path, const paletteFile::Problem &problem);

// $XDG_DATA_HOME/tintwell/palettes (~/.local/share/tintwell/palettes).
QString folder();

// Every .gpl file of the folder, by name; "Unsorted" (in memory, not yet written) when there
// are none.
QList<Entry> load(const QString &folder);

// A file name for a palette named name that no file of others has: the name with "/" and a
// leading "." taken out, then ".gpl".
QString fileNameFor(const QString &name, const QList<Entry> &others);

// The palette written whole or not at all, its folder made when missing. False with the reason.
bool save(const Entry &entry, QString &reason);

// Any file written whole or not at all (a palette, an export). False with the reason.
bool writeBytes(const QString &path, const QByteArray &bytes, QString &reason);

// Removes the palette's file; true when it is gone (or never was written).
bool remove(const Entry &entry, QString &reason);

} // namespace paletteStore
