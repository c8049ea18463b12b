#include "areamark.h"

#include "modpage.h"
#include "modstring.h"
#include "toolkit.h"

void Areamark::mnuFileSaveHTML_Click()
{
    const std::optional<QString> page = toolkit::saveFileDialog(
        this, QStringLiteral("HTML|*.htm;*.html|All Files|*.*|"), modString::folderOf(imagePath));
    if (!page)
        return;
    const QString current = mapName;
    const QString kept = modPage::saveIntoPage(*page, imagePath, current, [this](const QString &name) {
        mapName = name;   // the map carries the name the page is given
        return mapMarkup();
    });
    mapName = kept;
}
