// The editor's small procedures: distances, mouse coordinates, the command line's picture and
// the window size for a picture.

#include "modmisc.h"

#include "toolkit.h"

#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace modMisc {

namespace {

constexpr int int16Min = std::numeric_limits<qint16>::min();
constexpr int int16Max = std::numeric_limits<qint16>::max();

} // namespace

qint16 maxDistance(qint16 x1, qint16 y1, qint16 x2, qint16 y2)
{
    // The subtraction is done in int because 32767 - (-32768) is 65535, which a qint16 cannot
    // hold. The cap on the next line turns that into 32767 instead of a negative number.
    const int distance = std::max(std::abs(int(x1) - int(x2)), std::abs(int(y1) - int(y2)));
    return qint16(std::min(distance, int16Max));
}

bool isNear(qint16 tolerance, qint16 x, qint16 y, qint16 px, qint16 py)
{
    return std::abs(int(x) - int(px)) <= tolerance && std::abs(int(y) - int(py)) <= tolerance;
}

qint16 toCoordinate(double value)
{
    // NaN needs its own answer: std::clamp would hand it through, and its conversion to an integer
    // has no defined result.
    if (std::isnan(value))
        return 0;
    // Clamping comes first so that the cast stays in range: 40000.0 gives 32767. In the default
    // rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(std::clamp(value, double(int16Min), double(int16Max)));
    return qint16(rounded);
}

bool namesPicture(const QString &commandLine)
{
    for (const char *ending : {".jpg", ".gif", ".jpeg", ".jpe", ".png", ".webp"}) {
        if (commandLine.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QSize outerWindowSize(const QSize &picture, double dpi)
{
    const double width = std::nearbyint(toolkit::pixelsToHimetric(picture.width(), dpi));
    const double height = std::nearbyint(toolkit::pixelsToHimetric(picture.height(), dpi));
    return QSize(toolkit::twipsToPixels(width / 1.45, dpi), toolkit::twipsToPixels(height, dpi));
}

} // namespace modMisc
