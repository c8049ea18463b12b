/*
 * Copies the files below :/init/ in the program's resources into a folder, and takes back what it
 * made when a step fails. The first half only looks: a path that is no folder, a tool entry or a
 * file in the way ends the call before anything is touched. The second half makes the missing
 * folders, then writes the files, and notes both in lists that a failure walks backwards.
 */
#include "initfolder.h"

#include "filewriter.h"
#include "toolkit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace modMain {

namespace {

int refuse(const QString &text)
{
    toolkit::messageBox(text, toolkit::Buttons::Ok, toolkit::Icon::Warning, QStringLiteral("Docloom"));
    return 1;
}

// The files of a new folder, as paths below it, from the program's resources.
QStringList initFiles()
{
    const QString root = QStringLiteral(":/init/");
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(root.size()));
    // The iterator promises no order; sorting makes the order of checks and writes the same on
    // each run.
    std::sort(files.begin(), files.end());
    return files;
}

// exists() follows a symbolic link and is false when its target is missing; isSymLink() still
// finds the link, so its name counts as taken.
bool existsOrLinks(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

int initFolder(const QString &given)
{
    const QString folder = QDir::cleanPath(given);
    if (existsOrLinks(folder) && !QFileInfo(folder).isDir())
        return refuse(QStringLiteral("%1 is not a folder; nothing was changed.").arg(folder));
    if (existsOrLinks(folder + QStringLiteral("/tool")))
        return refuse(QStringLiteral("The folder %1 already holds a tool folder; nothing was changed.").arg(folder));
    const QStringList files = initFiles();
    for (const QString &file : files) {
        if (existsOrLinks(folder + QLatin1Char('/') + file))
            return refuse(QStringLiteral("%1 is there already; nothing was changed.").arg(folder + QLatin1Char('/') + file));
    }

    // The folders to make, outermost first, and what was made, to take back on a failure.
    QStringList folders;
    // Climbs until something exists: for /a/b/c with only /a there, this lists /a/b/c and /a/b.
    for (QString up = folder; !existsOrLinks(up); up = QFileInfo(up).path())
        folders.append(up);
    for (const QString &file : files) {
        for (QString up = QFileInfo(folder + QLatin1Char('/') + file).path(); up != folder; up = QFileInfo(up).path()) {
            if (!existsOrLinks(up) && !folders.contains(up))
                folders.append(up);
        }
    }
    // mkdir makes one level at a time; a parent's path is shorter than its child's, so ordering by
    // length puts the parent first.
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) { return a.size() < b.size(); });
    QStringList made;
    QString failure;
    for (const QString &path : folders) {
        if (!QDir().mkdir(path)) {
            failure = QStringLiteral("The folder %1 could not be made").arg(path);
            break;
        }
        made.append(path);
    }
    QStringList written;
    for (qsizetype i = 0; failure.isEmpty() && i < files.size(); ++i) {
        QFile resource(QStringLiteral(":/init/") + files[i]);
        const QString path = folder + QLatin1Char('/') + files[i];
        toolkit::FileWriter writer(toolkit::Durability::Written);
        if (!resource.open(QIODevice::ReadOnly) || !writer.open(path) || !writer.write(resource.readAll())) {
            failure = QStringLiteral("%1 could not be written: %2").arg(path, writer.reason());
            break;
        }
        written.append(path);
    }
    if (failure.isEmpty())
        return 0;
    // Files go before folders, and inner folders before outer ones, since rmdir removes only an
    // empty folder.
    for (auto file = written.crbegin(); file != written.crend(); ++file)
        QFile::remove(*file);
    for (auto path = made.crbegin(); path != made.crend(); ++path)
        QDir().rmdir(*path);
    return refuse(failure + QStringLiteral("; nothing was changed."));
}

} // namespace modMain
