#include "areamark.h"

#include "filewriter.h"
#include "modmap.h"
#include "modpage.h"
#include "modstring.h"
#include "toolkit.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace {

const QString title = QStringLiteral("Areamark");
const QString pageFilter = QStringLiteral("HTML|*.htm;*.html|All Files|*.*|");

void warn(const QString &text)
{
    toolkit::messageBox(text, toolkit::Buttons::Ok, toolkit::Icon::Warning, title);
}

QString quoted(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// The whole page, or none with the reason in a message.
std::optional<QByteArray> readPage(const QString &pagePath)
{
    QFile in(pagePath);
    if (in.open(QIODevice::ReadOnly)) {
        QByteArray page = in.readAll();
        if (in.error() == QFileDevice::NoError)
            return page;
    }
    warn(QStringLiteral("Cannot read ") + quoted(pagePath) + QStringLiteral(": ") + in.errorString());
    return std::nullopt;
}

// The picture file a src of the page names, resolved as a browser resolves it against the
// page's own address; empty when it names no local file.
QString picturePath(const QString &pagePath, const QString &src)
{
    const QUrl picture = QUrl::fromLocalFile(QFileInfo(pagePath).absoluteFilePath()).resolved(QUrl(src));
    return picture.isLocalFile() ? picture.toLocalFile() : QString();
}

QString pictureItem(const modMap::PictureMap &picture)
{
    const qsizetype areas = picture.areas.size() + picture.leftOut;
    return picture.src + QStringLiteral(" (map \"") + picture.mapName + QStringLiteral("\", ") + QString::number(areas)
        + (areas == 1 ? QStringLiteral(" area)") : QStringLiteral(" areas)"));
}

} // namespace

void Areamark::mnuFileOpenMap_Click()
{
    const std::optional<QString> pagePath = toolkit::openFileDialog(
        this, pageFilter, shownPath.isEmpty() ? QString() : modString::folderOf(shownPath));
    if (!pagePath)
        return;
    const std::optional<QByteArray> page = readPage(*pagePath);
    if (!page)
        return;
    const QList<modMap::PictureMap> pictures = modMap::pictureMaps(*page);
    if (pictures.isEmpty()) {
        warn(QStringLiteral("The page ") + quoted(*pagePath)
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
    const QString path = picturePath(pagePath, picture.src);
    QString problem;
    if (path.isEmpty()) {
        problem = QStringLiteral("it is not a file on this computer");
    } else {
        // Read here first, so that a picture that cannot be shown is reported with its page.
        QImageReader reader(path);
        if (reader.read().isNull())
            problem = reader.errorString();
    }
    if (!problem.isEmpty()) {
        warn(QStringLiteral("The picture ") + quoted(picture.src) + QStringLiteral(" of the page ") + quoted(pagePath)
             + QStringLiteral(" cannot be loaded: ") + problem);
        return;
    }
    imagePath = path;
    if (!loadPicture())
        return;
    const int taken = setMap(picture.areas);
    mapName = picture.mapName;
    QStringList notes;
    if (picture.pictureInside) {
        // Writing the map back would replace the picture's own reference.
        notes.append(QStringLiteral("The picture stands inside its own map, so back into Page is not offered for "
                                    "this map."));
    } else {
        mapSource = modMap::MapSource{pagePath, picture.mapName, picture.place};
        mnuFileSavePage->setEnabled(true);
    }

    const qsizetype leftOut = picture.leftOut + picture.areas.size() - taken;
    if (leftOut > 0) {
        notes.append((leftOut == 1 ? QStringLiteral("1 area") : QString::number(leftOut) + QStringLiteral(" areas"))
                     + QStringLiteral(" of the map ") + quoted(picture.mapName) + QStringLiteral(" in the page ")
                     + quoted(pagePath)
                     + (leftOut == 1 ? QStringLiteral(" was") : QStringLiteral(" were"))
                     + QStringLiteral(" left out: Areamark takes rectangles, circles and polygons whose "
                                      "coordinates are numbers, up to 101 rectangles, 101 circles, 101 polygons of "
                                      "at most 40 points and 301 shapes."));
    }
    if (picture.otherContent && !picture.pictureInside)
        notes.append(QStringLiteral("The map holds more than areas; back into Page writes its areas alone."));
    if (!notes.isEmpty())
        showMessage(notes.join(QLatin1Char('\r')));
}

void Areamark::mnuFileSavePage_Click()
{
    if (!mapSource)
        return;
    const QString &pagePath = mapSource->pagePath;
    const std::optional<QByteArray> page = readPage(pagePath);
    if (!page)
        return;
    const modMap::Replaced replaced =
        modMap::replaceMap(*page, mapSource->place, modMisc::mapMarkup(*this, mapSource->mapName));
    if (!replaced.ok()) {
        warn(QStringLiteral("The page ") + quoted(pagePath) + QStringLiteral(" was not written. ") + replaced.problem);
        return;
    }
    toolkit::FileWriter out;
    if (!out.open(pagePath) || !out.write(replaced.page)) {
        warn(QStringLiteral("Cannot write ") + quoted(pagePath) + QStringLiteral(": ") + out.reason());
        return;
    }
    // The page now holds the new map where the old one was.
    modMap::MapPlace &place = mapSource->place;
    place.element = replaced.page.sliced(place.start, replaced.page.size() - page->size() + place.element.size());
    place.page = replaced.page;
}
