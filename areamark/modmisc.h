#pragma once

// The editor's small procedures: distances, mouse coordinates, the command line's picture and
// the window size for a picture. The shape store, hit testing, the outlines and the map markup
// have headers of their own.

#include <QString>
#include <QtGlobal>

class QSize;

namespace modMisc {

// The larger of |x1-x2| and |y1-y2|; a distance past the 16-bit range gives 32767.
qint16 maxDistance(qint16 x1, qint16 y1, qint16 x2, qint16 y2);

// True when both |x-px| and |y-py| are at most tolerance.
bool isNear(qint16 tolerance, qint16 x, qint16 y, qint16 px, qint16 py);

// A mouse coordinate as stored: nearest integer, ties to even, held within 16 bits.
qint16 toCoordinate(double value);

// True when the command line names a picture to open at start: it ends in ".jpg" or ".gif",
// or in ".jpeg", ".jpe", ".png" or ".webp", in any letter case. A BMP picture is not opened so.
bool namesPicture(const QString &commandLine);

// The outer window size, in pixels, for a picture of the given pixel size: width W / 1.45 and
// height H in 1/1440 inch, where W and H are the picture's size in hundredths of a millimetre.
QSize outerWindowSize(const QSize &picture, double dpi);

} // namespace modMisc
