#include "areamark.h"

#include "filewriter.h"
#include "modmap.h"
#include "modpage.h"
#include "modpagemap.h"
#include "modpicturesrc.h"
#include "modstring.h"
#include "picturebox.h"
#include "toolkit.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace {

const QString title = QStringLiteral("Areamark");
const QString pageFilter = QStringLiteral("HTML|*.htm;*.html|All Files|*.*|");

QString quoted(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

struct PageText
{
    std::optional<QByteArray> page;     // the whole page; none when it cannot be read
    QString problem;                    // then why, in the words the user is shown
};

PageText readPage(const QString &pagePath)
{
    QFile in(pagePath);
    if (in.open(QIODevice::ReadOnly)) {
        QByteArray page = in.readAll();
        if (in.error() == QFileDevice::NoError)
            return {page, QString()};
    }
    return {std::nullopt, QStringLiteral("Cannot read ") + quoted(pagePath) + QStringLiteral(": ") + in.errorString()};
}

QString areasText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 area") : QString::number(count) + QStringLiteral(" areas");
}

// The picture's file name first, so that two pictures of long names in one folder differ at
// their beginning; its folder follows.
QString pictureItem(const modMap::PictureMap &picture)
{
    const qsizetype slash = picture.src.lastIndexOf(QLatin1Char('/'));
    const QString folder = picture.src.first(slash + 1);
    return picture.src.sliced(slash + 1) + (folder.isEmpty() ? QString() : QStringLiteral(" in ") + folder)
        + QStringLiteral(" (map \"") + picture.mapName + QStringLiteral("\", ")
        + areasText(picture.place.areas.size()) + QLatin1Char(')');
}

// The opening message when some areas stay in the page unedited: how many were taken, then one
// line for each reason areas are kept.
QString keptMessage(const modMap::MapPlace &place, const QString &mapName, const QString &pagePath)
{
    const QList<int> counts = modPageMap::keptCounts(place);
    const int kept = counts[int(modMap::Kept::Default)] + counts[int(modMap::Kept::Ignored)]
                     + counts[int(modMap::Kept::PastLimits)];
    if (kept == 0)
        return QString();
    QStringList lines;
    lines.append(QStringLiteral("Areamark took ") + areasText(counts[int(modMap::Kept::No)])
                 + QStringLiteral(" of the map ") + quoted(mapName) + QStringLiteral(" in the page ") + quoted(pagePath)
                 + QStringLiteral("; ") + QString::number(kept) + (kept == 1 ? QStringLiteral(" more stays") : QStringLiteral(" more stay"))
                 + QStringLiteral(" in the page as written there, not offered for editing:"));
    const int defaults = counts[int(modMap::Kept::Default)];
    if (defaults > 0)
        lines.append(areasText(defaults) + QStringLiteral(" of shape default, which covers the whole picture"));
    const int ignored = counts[int(modMap::Kept::Ignored)];
    if (ignored > 0)
        lines.append(areasText(ignored) + QStringLiteral(" that browsers ignore: too few coordinates, a circle of negative radius or a polygon of fewer than "
                                      "3 points"));
    const int past = counts[int(modMap::Kept::PastLimits)];
    if (past > 0)
        lines.append(areasText(past) + QStringLiteral(" past Areamark's limits of 101 rectangles, 101 circles, 101 "
                                                      "polygons of at most 40 points, 301 shapes and coordinates "
                                                      "from -32768 to 32767"));
    return lines.join(QLatin1Char('\r'));
}

} // namespace

void Areamark::mnuFileOpenMap_Click()
{
    const std::optional<QString> pagePath = toolkit::openFileDialog(
        this, pageFilter, shownPath.isEmpty() ? QString() : modString::folderOf(shownPath));
    if (!pagePath)
        return;
    const PageText text = readPage(*pagePath);
    if (!text.page) {
        showWarning(text.problem);
        return;
    }
    const modMap::OpenedPage opened = modMap::openPage(*text.page, *pagePath);
    if (!opened.refusal.isEmpty()) {
        showWarning(opened.refusal);
        return;
    }
    if (!opened.note.isEmpty())
        showMessage(opened.note);
    const QList<modMap::PictureMap> &pictures = opened.pictures;
    if (pictures.isEmpty()) {
        showWarning(QStringLiteral("The page ") + quoted(*pagePath)
             + QStringLiteral(" has no picture that uses an image map of the page."));
        return;
    }
    int chosen = 0;
    if (pictures.size() > 1) {
        QStringList items;
        for (const modMap::PictureMap &picture : pictures)
            items.append(pictureItem(picture));
        const std::optional<int> answer = toolkit::choiceBox(
            QStringLiteral("The page ") + quoted(*pagePath)
                + QStringLiteral(" has several pictures with image maps. Which map do you want to open?"),
            items, title);
        if (!answer)
            return;
        chosen = *answer;
    }
    openPageMap(*pagePath, pictures.at(chosen));
}

void Areamark::openPageMap(const QString &pagePath, const modMap::PictureMap &picture)
{
    QString path = modPictureSrc::picturePath(pagePath, picture.src);
    if (path.isEmpty()) {
        // A template's src, or a picture kept elsewhere: the user knows where it is.
        const std::optional<QString> chosen = toolkit::openFileDialog(
            this, modPictureSrc::pictureFilter(), modString::folderOf(pagePath), modPictureSrc::locateTitle(picture.src));
        if (!chosen) {
            showMessage(modPictureSrc::notLocatedText(picture.src, pagePath));
            return;
        }
        path = *chosen;
    }
    QString problem;
    // Read here first, so that a picture that cannot be shown is reported with its page.
    QImageReader reader(path);
    if (reader.read().isNull())
        problem = reader.errorString();
    if (!problem.isEmpty()) {
        showWarning(QStringLiteral("The picture ") + quoted(picture.src) + QStringLiteral(" of the page ") + quoted(pagePath)
             + QStringLiteral(" cannot be loaded: ") + problem);
        return;
    }
    imagePath = path;
    if (!loadPicture())
        return;
    showAtPageSize(modMap::shownSize(picMap->picture().size(), picture.width, picture.height));
    modMap::MapPlace place = picture.place;
    ShapeStore taken;
    modPageMap::takeAreas(taken, place);
    editor.setShapes(taken);
    updateEditItems();   // the list of areas too, if it shows
    picMap->update();
    mapName = picture.mapName;
    const QString message = keptMessage(place, picture.mapName, pagePath);
    mapSource = modMap::MapSource{pagePath, picture.mapName, std::move(place)};
    pictureAlt = picture.alt;
    mnuFileSavePage->setEnabled(true);
    if (!message.isEmpty())
        showMessage(message);
}

void Areamark::showAtPageSize(const QSize &size)
{
    const QImage natural = picMap->picture();
    // The map's coordinates are the page's pixels: at 100% the picture is shown at the page's
    // size, so that what is drawn lies where the browser shows it, and zooming in shows the
    // picture's own pixels. A size no screen shows is left alone.
    if (size == natural.size() || qint64(size.width()) * size.height() > qint64(8192) * 8192)
        return;
    picMap->setPicture(natural, size);
    editor.setPictureSize(size);
    resizeToPicture(size);
    titleBase = title + QStringLiteral(" (shown at the page's size, ") + QString::number(size.width())
        + QStringLiteral(" x ") + QString::number(size.height()) + QLatin1Char(')');
    showInitialZoom(size);
}

void Areamark::mnuFileSavePage_Click()
{
    if (!mapSource)
        return;
    const QString &pagePath = mapSource->pagePath;
    const PageText text = readPage(pagePath);
    if (!text.page) {
        showWarning(text.problem);
        return;
    }
    const QByteArray &page = *text.page;
    const modPageMap::Rewritten rewritten = modPageMap::rewriteMap(mapSource->place, editor.store());
    const modMap::Replaced replaced = modMap::replaceElement(page, mapSource->place, rewritten.element);
    if (!replaced.ok()) {
        showWarning(QStringLiteral("The page ") + quoted(pagePath) + QStringLiteral(" was not written. ") + replaced.problem);
        return;
    }
    toolkit::FileWriter out;
    if (!out.open(pagePath) || !out.write(replaced.page)) {
        showWarning(QStringLiteral("Cannot write ") + quoted(pagePath) + QStringLiteral(": ") + out.reason());
        return;
    }
    // The page now holds the new map where the old one was.
    modPageMap::rebind(mapSource->place, rewritten, replaced.page);
    editor.setSources(rewritten.entryIds);
}
