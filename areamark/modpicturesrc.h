#pragma once

#include <QString>

// Finding the picture file that a page's src names, where the page's site keeps it.
namespace modPictureSrc {

// Whether the src holds a template's placeholder (${...}, #{...}, {{...}}, <%...%>, <?...?>),
// which only the site's server fills in.
bool isTemplate(const QString &src);

// The picture file the src names: a relative one resolved against the page as browsers resolve
// it; one from the site's root ("/images/x.gif") looked for under the page's folder and each
// folder above it, the nearest that holds it winning. Empty for a template, a src that names no
// file on this computer, and a file found nowhere.
QString picturePath(const QString &pagePath, const QString &src);

// The title of the file dialog that asks where the picture is.
QString locateTitle(const QString &src);
// The pictures that dialog offers.
QString pictureFilter();
// What the user is told when that dialog is cancelled.
QString notLocatedText(const QString &src, const QString &pagePath);

} // namespace modPictureSrc
