#pragma once

// Taking a color from the screen: what the magnifier and the last picks compute, free of any
// window, and the two picks kept between runs.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace screenPick {

// The sides of the squares the magnifier averages over, in this order.
inline constexpr int averageSizes[] = {1, 3, 5};
// Pixels on each side of the magnifier, and how many picks are kept.
inline constexpr int magnifiedPixels = 15;
inline constexpr int recentCount = 8;

// The color number (red + 256 x green + 65536 x blue) of the mean of the size x size pixels
// centred on the point, each channel rounded to the nearest integer, a half to the even one.
// Pixels outside the image are left out; a point outside it gives nothing.
std::optional<int> averageAt(const QImage &image, QPoint centre, int size);

// The next size of averageSizes up (step 1) or down (step -1), staying at the ends; a size
// that is none of them gives 1.
int steppedAverage(int size, int step);

// Where the magnifier's top left corner goes for a pointer at the point: below and right of
// it, on the other side where that would leave the screen, and always inside the screen when
// it fits.
QPoint magnifierPlace(QPoint pointer, QSize magnifier, const QRect &screen);

// "#8000FF".
QString hexText(int colorNumber);

// The portal's color, three fractions 0 to 1, as a color number; values outside are limited.
int colorFromFractions(double red, double green, double blue);

// The list of picks with the new one first, an earlier copy of it removed, at most
// recentCount long.
QList<int> withPick(QList<int> recent, int colorNumber);

// Kept in the user's settings between runs. Reading a missing or damaged value gives 1 and
// the empty list.
int savedAverage();
void saveAverage(int size);
QList<int> savedPicks();
void savePicks(const QList<int> &recent);

} // namespace screenPick
