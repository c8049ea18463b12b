#include "palettestore.h"

#include "filewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace paletteStore {

// The one place that hands bytes to the kit's file writer. A kill while writing leaves the old
// file or the new one, never a mix; the system's buffers are trusted for power losses, which
// keeps a change to a palette within a few milliseconds.
bool writeBytes(const QString &path, const QByteArray &bytes, QString &reason)
{
    toolkit::FileWriter writer(toolkit::Durability::Written);
    if (writer.open(path) && writer.write(bytes))
        return true;
    reason = writer.reason();
    return false;
}

QString problemText(const QString &path, const paletteFile::Problem &problem)
{
    if (problem.line == 0)
        return path + QStringLiteral(": ") + problem.message;
    return path + u':' + QString::number(problem.line) + QStringLiteral(": ") + problem.message;
}

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tintwell/palettes");
}

QList<Entry> load(const QString &folder)
{
    QList<Entry> entries;
    QDir dir(folder);
    // What a run killed while writing left behind.
    toolkit::removeHiddenCopies(folder);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.gpl")}, QDir::Files | QDir::System,
                          QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : files) {
        if (info.fileName().startsWith(u'.'))
            continue;   // hidden: not one of the palettes
        Entry e;
        e.path = info.filePath();
        const paletteFile::Reading r = paletteFile::readFile(e.path);
        e.palette = r.palette;
        if (!r.problems.isEmpty())
            e.error = problemText(e.path, r.problems.front());
        entries.append(e);
    }
    if (entries.isEmpty()) {
        Entry unsorted;
        unsorted.palette.name = QStringLiteral("Unsorted");
        unsorted.path = folder + QStringLiteral("/Unsorted.gpl");
        entries.append(unsorted);
    }
    return entries;
}

QString fileNameFor(const QString &name, const QList<Entry> &others)
{
    QString base = name.trimmed();
    base.replace(u'/', u'-');
    base.replace(u'\0', u'-');
    while (base.startsWith(u'.'))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("Palette");
    // File names of at most 255 bytes, with room for a number and the extension.
    while (base.toUtf8().size() > 200)
        base.chop(1);
    const auto taken = [&](const QString &file) {
        return std::any_of(others.begin(), others.end(), [&](const Entry &e) {
            return QFileInfo(e.path).fileName().compare(file, Qt::CaseInsensitive) == 0;
        });
    };
    QString file = base + QStringLiteral(".gpl");
    for (int n = 2; taken(file); ++n)
        file = base + QStringLiteral(" %1.gpl").arg(n);
    return file;
}

bool save(const Entry &entry, QString &reason)
{
    if (!entry.error.isEmpty()) {
        reason = QStringLiteral("the file could not be read, and Tintwell does not write over it");
        return false;
    }
    const QString folderPath = QFileInfo(entry.path).path();
    if (!QDir().mkpath(folderPath)) {
        reason = QStringLiteral("the folder %1 cannot be made").arg(folderPath);
        return false;
    }
    return writeBytes(entry.path, paletteFile::writeGpl(entry.palette), reason);
}

bool remove(const Entry &entry, QString &reason)
{
    QFile file(entry.path);
    if (!file.exists() || file.remove())
        return true;
    reason = file.errorString();
    return false;
}

} // namespace paletteStore
