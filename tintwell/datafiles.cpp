/*
 * Finds the data folder by looking for known file names, without opening them; one match settles
 * the choice.
 */
#include "datafiles.h"

#include <QDir>
#include <QFileInfo>

namespace dataFiles {

namespace {

bool holdsData(const QString &folder)
{
    for (const char *file : {"color_names.txt", "netscape.pal", "windows.pal"})
        if (QFileInfo::exists(folder + u'/' + QLatin1String(file)))
            return true;
    return false;
}

} // namespace

QString folder(const QString &programFolder)
{
    if (holdsData(programFolder))
        return programFolder;
    // cleanPath resolves the dots: /usr/bin leads to /usr/share/tintwell.
    const QString shared = QDir::cleanPath(programFolder + QStringLiteral("/../share/tintwell"));
    return holdsData(shared) ? shared : programFolder;
}

} // namespace dataFiles
