/*
 * Turns a picture's src into the path of an existing file, or an empty string when none is found,
 * and words the texts for asking the user instead. Placeholders are refused first, since they
 * would resolve to meaningless paths. A src from the site's root is then searched for folder by
 * folder, and any other is resolved as a URL.
 */
#include "modpicturesrc.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace modPictureSrc {

bool isTemplate(const QString &src)
{
    for (const auto &[open, close] : {std::pair{"${", "}"}, std::pair{"#{", "}"}, std::pair{"{{", "}}"},
                                      std::pair{"<%", "%>"}, std::pair{"<?", "?>"}}) {
        const qsizetype at = src.indexOf(QLatin1String(open));
        // The closing mark has to follow the opening one, so "a{{b}}" is a template and "}}a{{" is
        // not.
        if (at >= 0 && src.indexOf(QLatin1String(close), at + 2) >= 0)
            return true;
    }
    return false;
}

QString picturePath(const QString &pagePath, const QString &src)
{
    if (isTemplate(src))
        return QString();
    const QString page = QFileInfo(pagePath).absoluteFilePath();
    // Two leading slashes name a host, not the site's root, so such a src is resolved as a URL
    // below.
    if (src.startsWith(QLatin1Char('/')) && !src.startsWith(QLatin1String("//"))) {
        // The site's root is some folder above the page; the page itself does not say which.
        const QString path = QUrl(src).path(QUrl::FullyDecoded);
        // For the page /w/a/p.html and "/i/x.gif" this tries /w/a/i/x.gif, then /w/i/x.gif, then
        // /i/x.gif; cdUp fails at the top and ends the search.
        for (QDir folder = QFileInfo(page).absoluteDir();;) {
            const QString candidate = QDir::cleanPath(folder.absolutePath() + path);
            if (QFileInfo(candidate).isFile())
                return candidate;
            if (!folder.cdUp())
                return QString();
        }
    }
    // An http src stays http when resolved and so fails the local file test.
    const QUrl picture = QUrl::fromLocalFile(page).resolved(QUrl(src));
    if (!picture.isLocalFile())
        return QString();
    const QString path = picture.toLocalFile();
    // The page itself stands for an empty src: reading it as a picture says why it is none.
    return QFileInfo(path).isFile() ? path : QString();
}

QString locateTitle(const QString &src)
{
    return QStringLiteral("Where is the picture \"") + src + QStringLiteral("\"?");
}

QString pictureFilter()
{
    return QStringLiteral("Pictures|*.gif;*.jpg;*.jpeg;*.png;*.webp;*.bmp|All Files|*.*|");
}

QString notLocatedText(const QString &src, const QString &pagePath)
{
    return QStringLiteral("Nothing was opened: the picture \"") + src + QStringLiteral("\" of the page \"") + pagePath
        + QStringLiteral("\" was not located. The page stays as it is.");
}

} // namespace modPictureSrc
