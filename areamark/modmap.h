#pragma once

#include "shapestore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// Reading the image maps of an HTML page with an HTML5 parser, and writing one map back in
// place. The page is handled as bytes: positions are byte offsets into the page as read, and
// writing back changes no byte outside the map element.
namespace modMap {

// Where a map element stands in the page: from the "<" of its start tag to the ">" of its end
// tag, or, for a map left without an end tag, to the end of its last area.
struct MapPlace
{
    qsizetype start = -1;
    QByteArray element;   // the element's bytes as read
    QByteArray page;      // the whole page as read
};

// A picture of the page that uses a map of the page.
struct PictureMap
{
    QString src;             // the picture's src, character references decoded
    QString mapName;         // the name usemap refers to, as the matching attribute writes it
    // The areas that can be taken, in the map's order; polygons of any number of points. Links
    // and alternative texts are the attribute texts as the page writes them (character
    // references stay as they are, so that they are written back alike), except that "&quot;"
    // stands as the quote that mapMarkup writes so.
    QList<MapArea> areas;
    int leftOut = 0;         // areas that cannot be taken: shape default, coordinates missing,
                             // not numbers, a wrong count, percentages
    bool otherContent = false; // the map holds more than areas, blanks and comments
    bool pictureInside = false; // the picture itself stands inside the map element
    MapPlace place;
};

// The pictures (img elements) whose usemap="#name" finds a map of that name or id in the page,
// in page order; the map is the first one in the page's tree with that name or id. A picture
// whose map name holds a double quote is left out, as a map cannot be written with that name.
// Empty for a page without such pictures, and for a page of 4 GiB or more.
QList<PictureMap> pictureMaps(const QByteArray &page);

// The page a map was opened from: the map is written back there under the name it had.
struct MapSource
{
    QString pagePath;
    QString mapName;
    MapPlace place;
};

struct Replaced
{
    QByteArray page;   // the new page, when the map was still in its place
    QString problem;   // otherwise why nothing can be written
    bool ok() const { return problem.isEmpty(); }
};

// The page with the map element at place replaced by markup, whose CR LF line ends become the
// line end the old map used (or the page's first one, CR LF when it has none). Fails when the
// page no longer holds the same map element at the same place.
Replaced replaceMap(QByteArrayView page, const MapPlace &place, const QString &markup);

// The numbers of a coords attribute: integers or decimals (rounded to the nearest integer, an
// exact half to the even one) separated by commas and blanks. None when the text holds
// anything else, a percentage or an empty field, or a number past 16 bits.
std::optional<QList<int>> parseCoords(QByteArrayView text);

} // namespace modMap
