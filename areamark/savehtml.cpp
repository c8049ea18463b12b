/*
 * Puts the map into a page the user picks, in two stages: prepare builds the changed page by
 * calling the markup callback, and write runs after any question about a missing image reference
 * is answered. The callback also leaves the scaled size in scaledTo, which the closing message
 * reads. mapName takes the page's name for the map once the page is written, or when the user
 * declines to paste.
 */
#include "areamark.h"

#include "mapmarkup.h"
#include "modpage.h"
#include "modpagemap.h"
#include "modstring.h"
#include "picturebox.h"
#include "toolkit.h"

void Areamark::mnuFileSaveHTML_Click()
{
    const std::optional<QString> pagePath = toolkit::saveFileDialog(
        this, QStringLiteral("HTML|*.htm;*.html|All Files|*.*|"), modString::folderOf(imagePath));
    if (!pagePath)
        return;
    modPage::IntoPage page;
    // The map carries the name the page is given, in the pixels the page shows the picture in;
    // an XHTML page gets areas its XML parser takes.
    QSize scaledTo;
    const auto markup = [this, &scaledTo](const QString &name, const modPage::PageSize &size, bool xhtml) {
        const QSize shown = modMisc::pageScale(picMap->picture().size(), picMap->pictureSize(), size);
        // The scaling below works on this copy, so the editor's own shapes keep their picture
        // pixels.
        ShapeStore store = editor.store();
        if (!shown.isEmpty()) {
            scaledTo = shown;
            const QSize from = picMap->pictureSize();
            // A picture of 800 by 600 shown at 400 by 300 gives 0.5 for both factors; without the
            // casts, integer division would give 0.
            store = modMisc::scaledStore(store, double(shown.width()) / from.width(), double(shown.height()) / from.height());
        }
        return xhtml ? modPageMap::styledMapMarkup(store, name, modPageMap::xhtmlStyle()) : modMisc::mapMarkup(store, name);
    };
    if (!page.prepare(*pagePath, imagePath, mapName, markup)) {
        if (page.systemFailure())
            showWarning(page.problem());
        else
            showMessage(page.problem());
        return;
    }
    const modPage::Rewrite &rewrite = page.rewrite();
    if (!rewrite.referenceFound) {
        if (!askYesNo(QLatin1String("Didn't find the image reference ")
                      + QLatin1String(" (it should be in the same folder or in a folder below the HTML file).")
                      + QLatin1Char('\r') + QLatin1String("Paste map anyway and copy the map-name to clipboard?"))) {
            mapName = rewrite.mapName;
            return;
        }
        toolkit::clipboardClear();
        toolkit::clipboardSetText(modPage::usemapText(rewrite.mapName));
    }
    if (!page.write()) {
        showWarning(page.problem());
        return;
    }
    mapName = rewrite.mapName;
    if (!scaledTo.isEmpty())
        showMessage(modMisc::scaledMessage(scaledTo));
}
