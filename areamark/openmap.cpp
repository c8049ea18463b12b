/*
 * Opens a picture together with its image map from an HTML page, and writes the edited map back
 * into that page. Opening reads the page, lets the user choose when several pictures have maps,
 * loads the picture and then fills the editor with the areas. The page's path, the map's name and
 * its place are kept in mapSource, which saving depends on. Saving reads the page again, replaces
 * the map's element in it and then updates the remembered place, so that the next save finds the
 * new map.
 */
#include "areamark.h"

#include "filewriter.h"
#include "modmap.h"
#include "modpage.h"
#include "modpagemap.h"
#include "modpicturesrc.h"
#include "modstring.h"
#include "picturebox.h"
#include "pictureview.h"
#include "toolkit.h"

#include <QFile>
#include <QFileInfo>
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

// A file can open and still fail while being read. readAll does not report that in its result, so
// the error state is checked afterwards; otherwise a partly read page would pass for the whole
// one, and a later save could write it back cut short.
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
    // A refusal ends the command, while a note is only shown and the opening goes on.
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
    // With a single picture, index 0 is used without a question. The answer of the choice box is
    // an index too, because items are appended in the order of pictures.
    int chosen = 0;
    if (pictures.size() > 1) {
        QStringList items;
        for (const modMap::PictureMap &picture : pictures)
            items.append(modPageMap::pictureItem(picture));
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
    // An empty path covers both a template and a file that was not found; either way the user is
    // asked, starting in the page's folder.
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
    const QImage image = readPicture(path, problem);
    // A picture that cannot be shown is reported with its page.
    if (image.isNull()) {
        showWarning(QStringLiteral("The picture ") + quoted(picture.src) + QStringLiteral(" of the page ") + quoted(pagePath)
             + QStringLiteral(" cannot be loaded: ") + problem);
        return;
    }
    // The steps above can still return, so nothing of the map shown so far is replaced before this
    // line.
    imagePath = path;
    showPicture(image);
    // This must follow showPicture: the size is worked out from the picture that picMap now holds,
    // along with the width and height the page gives.
    showAtPageSize(modMap::shownSize(picMap->picture().size(), picture.width, picture.height));
    // A copy is taken because picture is const and the place is moved into mapSource further down.
    modMap::MapPlace place = picture.place;
    ShapeStore taken;
    modPageMap::takeAreas(taken, place);
    editor.setShapes(taken);
    updateEditItems();   // the list of areas too, if it shows
    picMap->update();
    mapName = picture.mapName;
    // The message is made before the next statement moves place away; after that, place must not
    // be read.
    const QString message = modPageMap::keptMessage(place, picture.mapName, pagePath);
    mapSource = modMap::MapSource{pagePath, picture.mapName, std::move(place)};
    pictureAlt = picture.alt;
    mnuFileSavePage->setEnabled(true);
    if (!message.isEmpty())
        showMessage(message);
}

// Makes the picture box, the editor, the window and the title agree on one size. The limit is on
// the area, 8192 x 8192 = 67108864 pixels, so 16384 x 4096 is just accepted. The product is taken
// in 64 bits because 100000 x 100000 would overflow an int.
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
    picMapScroll->showInitialZoom(size);
}

void Areamark::mnuFileSavePage_Click()
{
    if (!mapSource)
        return;
    const QString &pagePath = mapSource->pagePath;
    // The page is read afresh, so the replacement works on the file's present bytes and not on
    // those seen at opening.
    const PageText text = readPage(pagePath);
    if (!text.page) {
        showWarning(text.problem);
        return;
    }
    const QByteArray &page = *text.page;
    const modPageMap::Rewritten rewritten = modPageMap::rewriteMap(mapSource->place, editor.store());
    const modMap::Replaced replaced = modMap::replaceElement(page, mapSource->place, rewritten.element);
    // Replacing comes before the file is opened for writing, so a refusal here leaves the page
    // untouched.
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
    // The editor's shapes get the ids of the entries just written, to match the place that was
    // rebound above.
    editor.setSources(rewritten.entryIds);
}
