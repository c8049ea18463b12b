/*
 * Puts the current map into an HTML page the user picks. The chosen path goes to prepare together
 * with a callback that builds the markup for a map name, a page without the image reference needs
 * the user's consent, and write comes last. A failure of prepare or write ends the command with a
 * message.
 */
#include "areamark.h"

#include "mapmarkup.h"
#include "modpage.h"
#include "modstring.h"
#include "toolkit.h"

void Areamark::mnuFileSaveHTML_Click()
{
    const std::optional<QString> pagePath = toolkit::saveFileDialog(
        this, QStringLiteral("HTML|*.htm;*.html|All Files|*.*|"), modString::folderOf(imagePath));
    if (!pagePath)
        return;
    modPage::IntoPage page;
    // The map carries the name the page is given.
    const auto markup = [this](const QString &name) { return modMisc::mapMarkup(editor.store(), name); };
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
        // The clipboard is filled before the write, so the text stays there even when the write
        // then fails.
        toolkit::clipboardSetText(modPage::usemapText(rewrite.mapName));
    }
    if (!page.write()) {
        showWarning(page.problem());
        return;
    }
    mapName = rewrite.mapName;
}
