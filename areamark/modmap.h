#pragma once

#include "modcharset.h"
#include "shapestore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// Reading the image maps of an HTML page with an HTML5 parser, and writing one map back in
// place. The page is handled as bytes: positions are byte offsets into the page as read, and
// writing back changes no byte outside the map element.
namespace modMap {

// Why an area of a page's map stays in the page as it stands, not offered for editing.
enum class Kept {
    No,          // taken into the shape store
    Default,     // shape default: the whole picture
    Ignored,     // browsers ignore it: too few coordinates, a negative radius, under three points
    PastLimits,  // beyond the store: too many shapes of its kind, points, or coordinates past 16 bits
};

// One attribute of a tag, as offsets from the tag's "<".
struct Attribute
{
    QByteArray name;            // in lower case
    qsizetype start = 0;        // the name's first byte
    qsizetype valueStart = -1;  // the value's first byte (its quote, if any); -1 without a value
    qsizetype end = 0;          // just after the value, or after the name without one
};

// The attributes of a start tag, in their order, as HTML's tokenizer reads them.
QList<Attribute> attributesOf(QByteArrayView tag);

// An area element of a page's map.
struct PageArea
{
    int id = 0;              // names the area within its map; a store entry taken from it carries it
    qsizetype start = 0;     // offset of its "<" in the page
    qsizetype end = 0;       // just after its ">"
    MapArea shape;           // kind (None for default), coordinates as the store holds them, link, alt
    Kept kept = Kept::No;
};

// Where a map element stands in the page: from the "<" of its start tag to the ">" of its end
// tag, or, for a map left without an end tag, to the end of its last area.
struct MapPlace
{
    qsizetype start = -1;
    QByteArray element;   // the element's bytes as read
    QByteArray page;      // the whole page as read
    qsizetype endTag = -1; // offset of the end tag's "<" in the page; -1 for a map without one
    QList<PageArea> areas; // every area element of the map, in the page's order
    int nextId = 0;       // the id a further area gets
    modCharset::Charset charset;   // the page's encoding: edited and new texts are written in it
    bool xhtml = false;   // the page is XHTML: an XML declaration, or xmlns on its html element
};

// A picture of the page that uses a map of the page.
struct PictureMap
{
    QString src;             // the picture's src, character references decoded
    QString alt;             // the picture's alt, character references decoded
    QString mapName;         // the name usemap refers to, as the matching attribute writes it
    // The areas that browsers take and Areamark can draw, in the map's order; polygons of any
    // number of points. Links and alternative texts are the texts readers see: read in the
    // page's encoding, character references decoded.
    QList<MapArea> areas;
    int leftOut = 0;         // areas of shape default and areas that browsers ignore
    // The picture's width and height as the img element gives them in pixels, -1 where it
    // gives none (or a percentage, which depends on the page around it).
    int width = -1;
    int height = -1;
    MapPlace place;
};

// The size a browser shows a picture of the given size at, from the img element's width and
// height (-1 for none): one of them alone keeps the picture's proportions.
QSize shownSize(const QSize &natural, int width, int height);

// A width or height attribute's value (references decoded, quotes gone) as browsers read it:
// digits with an optional fraction, rounded; -1 for none, a percentage, or past 16 bits.
int htmlDimension(QByteArrayView value);

// The pictures (img elements) whose usemap="#name" finds a map in the page, in page order. As
// browsers find it, the map is the first one in the page's tree whose name or id is name (a
// name may begin with one "#" more). A picture
// whose map name holds a double quote is left out, as a map cannot be written with that name.
// Empty for a page without such pictures, and for a page of 4 GiB or more. The page is read in
// the encoding given, or without one in the encoding its bytes declare (modCharset::sniff).
QList<PictureMap> pictureMaps(const QByteArray &page);
QList<PictureMap> pictureMaps(const QByteArray &page, const modCharset::Charset &charset);

// A page read for Open Map from Page: its pictures with maps, read in the page's encoding.
struct OpenedPage
{
    QList<PictureMap> pictures;
    QString note;       // what the user is told about the page's encoding; empty when all is well
    QString refusal;    // why the page cannot be opened (UTF-16); pictures is then empty
};
// The pictures of the page at pagePath, whose bytes are page. A name ending in ".xhtml"
// makes the page XHTML, as the web server serves it so.
OpenedPage openPage(const QByteArray &page, const QString &pagePath);

// An attribute value's text as a reader sees it: the bytes as the page writes them (without
// quotes) read in the page's encoding, character references decoded as in an attribute.
QString attributeValueText(QByteArrayView raw, const modCharset::Charset &charset);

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

// The page with the map element at place replaced by the given bytes. Fails when the page no
// longer holds the same map element at the same place.
Replaced replaceElement(QByteArrayView page, const MapPlace &place, QByteArrayView element);

// The numbers of a coords attribute as browsers read them: commas, semicolons and blanks in any
// number separate them; text before a number's sign or digits and after its digits is passed
// over ("50px" is 50); a field without a number is 0.
QList<double> parseCoords(QByteArrayView text);


} // namespace modMap
