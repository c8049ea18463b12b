#pragma once

#include "modmap.h"
#include "shapestore.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A page's map as read against the shapes the editor holds: which area each shape came from,
// which areas stay unedited, and the map's bytes rebuilt so that only what was edited changes.
namespace modPageMap {

// How a new area is written so that it reads like the areas of the map it joins.
struct AreaStyle
{
    QByteArray element = QByteArrayLiteral("area");   // the element's name as they spell it
    bool upperNames = false;       // attribute names in upper case
    bool upperShape = false;       // the shape's keyword in upper case
    char quote = '"';              // the quote of quoted values
    bool quoteShape = false;       // the shape's keyword quoted too (mapMarkup leaves it bare)
    QByteArray close = QByteArrayLiteral(">");        // ">", " />" or "/>"

    bool selfClosed() const { return close != ">"; }
    bool operator==(const AreaStyle &) const = default;
};

// The style of the map's last area, which a new one follows; for a map without areas, quoted
// and self-closed (" />") on an XHTML page, mapMarkup's form otherwise.
AreaStyle areaStyle(const modMap::MapPlace &place);

// The area element of a shape in the style: shape, coords, href (or nohref, which a
// self-closed style writes nohref="nohref", as XML has no attribute without a value), alt,
// title, target and its other attributes, its texts escaped for their quotes and written in the
// encoding.
QByteArray areaTag(const Shape &shape, const AreaStyle &style, const modCharset::Charset &charset);

// The map of the store's shapes with its areas in the style, lines joined by CR LF: what into
// HTML writes into an XHTML page. Texts are escaped for their quotes.
QString styledMapMarkup(const ShapeStore &store, const QString &mapName, const AreaStyle &style);

// The style of a new area in an XHTML page: quoted, self-closed.
AreaStyle xhtmlStyle();

// Takes the map's areas that Kept::No marks into the store, after its shapes and in the map's
// order, each entry naming its area; those the store has no room for become Kept::PastLimits.
// Returns how many were taken.
int takeAreas(ShapeStore &store, modMap::MapPlace &place);

// How many of the map's areas are kept for each reason (indexed by Kept; No counts the taken).
QList<int> keptCounts(const modMap::MapPlace &place);

// A picture of the page as the choice among its pictures names it: its file name, its folder,
// its map and how many areas the map holds.
QString pictureItem(const modMap::PictureMap &picture);
// The message on opening the page's map when some areas stay in the page unedited: how many
// were taken, then one line for each reason areas are kept; empty when none is kept.
QString keptMessage(const modMap::MapPlace &place, const QString &mapName, const QString &pagePath);

struct Rewritten
{
    QByteArray element;              // the map element's new bytes
    QList<modMap::PageArea> areas;   // its areas, at their offsets once the element is in place
    QList<int> entryIds;             // the area each store entry is now, in list order
    int nextId = 0;
};

// The map element for the store's shapes. An area whose shape is as read is written as its
// bytes; an edited one changes only the values edited (coordinates, link, alternative text),
// keeping every other attribute, their order and quotes; an area no shape stands for any more
// goes with its line end. Edited texts are escaped for their quotes and written in the page's
// encoding; coordinates moved by whole pixels keep the fractions they were written with.
// Shapes drawn here follow the last area, before the map's end tag, in areaStyle, on lines of
// their own with the map's line end and the indentation of the areas before them (a map on one
// line stays on one, and no empty line is left where deleted areas stood). Kept areas and
// everything between the areas stay.
Rewritten rewriteMap(const modMap::MapPlace &place, const ShapeStore &store);

// Once the page holds the rewritten map: place describes the new page; the entries of the store
// name their areas in it by rewritten.entryIds (ShapeEditor::setSources).
void rebind(modMap::MapPlace &place, const Rewritten &rewritten, const QByteArray &page);

} // namespace modPageMap
