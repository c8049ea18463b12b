/*
 * Turns pixels or fractions into a color number with red in the lowest byte, and keeps two
 * settings. A picked number goes through withPick into the recent list, which savePicks writes as
 * hex texts and savedPicks reads back through colorFromHex. No state is held between calls: each
 * load or save opens its own Store, and what is read back is checked first.
 */
#include "screenpick.h"

#include "notation.h"
#include "toolkit.h"

#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <iterator>

namespace screenPick {

namespace {

const QString averageKey = QStringLiteral("pick/average");
const QString picksKey = QStringLiteral("pick/recent");

// ~/.config/tintwell/tintwell.conf, beside the CSS color panel's notation.
struct Store : QSettings
{
    Store() : QSettings(QStringLiteral("tintwell"), QStringLiteral("tintwell")) {}
};

std::optional<int> colorFromHex(const QString &text)
{
    if (text.size() != 7 || !text.startsWith(u'#'))
        return std::nullopt;
    bool ok = false;
    const uint value = text.mid(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return toolkit::colorNumber(int(value >> 16) & 255, int(value >> 8) & 255, int(value) & 255);
}

} // namespace

std::optional<int> averageAt(const QImage &image, QPoint centre, int size)
{
    if (!image.rect().contains(centre))
        return std::nullopt;
    const int half = size / 2;
    // Cutting the square to the image shrinks it at the borders: size 3 at (0, 0) leaves 2 x 2
    // pixels, and the mean is then over 4, not 9. As the centre is inside, a size of 1 or more
    // leaves at least one pixel to divide by.
    const QRect area = QRect(centre.x() - half, centre.y() - half, size, size) & image.rect();
    double sums[3] = {0, 0, 0};
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            sums[0] += qRed(pixel);
            sums[1] += qGreen(pixel);
            sums[2] += qBlue(pixel);
        }
    const double count = double(area.width()) * area.height();
    int channels[3];
    for (int i = 0; i < 3; ++i)
        channels[i] = notation::limitChannel(notation::roundHalfEven(sums[i] / count));
    return toolkit::colorNumber(channels[0], channels[1], channels[2]);
}

int steppedAverage(int size, int step)
{
    const auto *at = std::find(std::begin(averageSizes), std::end(averageSizes), size);
    if (at == std::end(averageSizes))
        return averageSizes[0];
    const auto index = std::clamp<std::ptrdiff_t>(at - std::begin(averageSizes) + step, 0,
                                                   std::size(averageSizes) - 1);
    return averageSizes[index];
}

QPoint magnifierPlace(QPoint pointer, QSize magnifier, const QRect &screen)
{
    // Far enough from the pointer that the cursor never covers the framed pixel's picture.
    const int gap = 24;
    int x = pointer.x() + gap;
    // right() is the last column inside, hence the + 1. With columns 0 to 1919, a pointer at 1850
    // and a width of 150, 1874 + 150 is past 1920, so x becomes 1850 - 24 - 150 = 1676.
    if (x + magnifier.width() > screen.right() + 1)
        x = pointer.x() - gap - magnifier.width();
    int y = pointer.y() + gap;
    if (y + magnifier.height() > screen.bottom() + 1)
        y = pointer.y() - gap - magnifier.height();
    // For a magnifier wider than the screen the upper limit would fall below the lower one, which
    // std::clamp doesn't allow; max then pins it to the left edge.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - magnifier.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - magnifier.height()));
    return {x, y};
}

QString hexText(int colorNumber)
{
    return u'#' + notation::byteToHex2(colorNumber & 255) + notation::byteToHex2((colorNumber >> 8) & 255)
        + notation::byteToHex2((colorNumber >> 16) & 255);
}

int colorFromFractions(double red, double green, double blue)
{
    const auto channel = [](double fraction) {
        return notation::limitChannel(notation::roundHalfEven(fraction * 255));
    };
    return toolkit::colorNumber(channel(red), channel(green), channel(blue));
}

QList<int> withPick(QList<int> recent, int colorNumber)
{
    // Removing first moves a repeated pick to the front: 5 into {7, 5, 9} gives {5, 7, 9}.
    recent.removeAll(colorNumber);
    recent.prepend(colorNumber);
    if (recent.size() > recentCount)
        recent.resize(recentCount);
    return recent;
}

int savedAverage()
{
    const int size = Store().value(averageKey, 1).toInt();
    // A step of 0 only checks the size: 3 stays 3, while 4 or a text that is no number becomes 1.
    return steppedAverage(size, 0);
}

void saveAverage(int size)
{
    Store store;
    store.setValue(averageKey, size);
}

QList<int> savedPicks()
{
    QList<int> recent;
    const QStringList texts = Store().value(picksKey).toStringList();
    for (const QString &text : texts) {
        // A text that can't be read is skipped alone, so the other picks survive it.
        if (const std::optional<int> color = colorFromHex(text); color && !recent.contains(*color))
            recent.append(*color);
        if (recent.size() == recentCount)
            break;
    }
    return recent;
}

void savePicks(const QList<int> &recent)
{
    QStringList texts;
    for (int color : recent)
        texts.append(hexText(color));
    Store store;
    store.setValue(picksKey, texts);
}

} // namespace screenPick
