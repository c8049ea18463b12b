#include "modmisc.h"

#include "toolkit.h"

#include <QFile>

namespace modMisc {

std::optional<QByteArray> readWholeFile(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray contents = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return contents;
    }
    toolkit::messageBox(QStringLiteral("An error occurred while trying to open file ") + path,
                        toolkit::Buttons::Ok, toolkit::Icon::Warning, QStringLiteral("Open"));
    return std::nullopt;
}

bool writeWholeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(contents) == contents.size() && file.write("\r\n", 2) == 2;
    // Buffered data reaches the disk only here; a full disk shows up now.
    return file.flush() && written;
}

std::optional<QString> parentFolder(const QString &path)
{
    QString folder = path;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const qsizetype separator = folder.lastIndexOf(QLatin1Char('/'));
    if (separator < 0)
        return std::nullopt;
    return folder.left(separator);
}

} // namespace modMisc
