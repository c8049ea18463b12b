/*
 * Draws and operates a color picker in OKLCH: a plane of chroma (left to right) by lightness
 * (bottom to top) at one hue, and below it a strip of hues. Mouse and arrow keys on either child
 * turn into an Lch that goes to OklchPanel::choose, which only emits colorChosen with its bytes.
 * The picker moves when showColor is called with a color; it stores the new state and then tells
 * both children through moved, which repaint what changed. The children keep no color themselves,
 * only drawn images, and ask the panel for the color at each paint, key and click.
 */
#include "oklchpanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "toolkit.h"

namespace oklchPick {

namespace {

// Chroma below this is no hue a reader could see; byte greys lie far below it.
constexpr double greyChroma = 0.0004;
// The lightness and chroma the strip shows its hues at.
constexpr double stripLightness = 0.72;
constexpr double stripChroma = 0.14;

// fmod keeps the sign of its input, so a negative hue needs one more turn: -30 stays -30 and
// becomes 330, while 400 becomes 40.
double wrapHue(double hue)
{
    const double h = std::fmod(hue, 360.0);
    return h < 0 ? h + 360 : h;
}

QRgb rgbOf(const cssColor::Triple &srgb)
{
    const cssColor::Rgb8 bytes = cssColor::toBytes(srgb);
    return qRgb(bytes.red, bytes.green, bytes.blue);
}

// The plane's pixels go through the transfer function by table: a new hue is drawn while the
// strip is dragged. A step of the table is less than a byte.
constexpr int linearSteps = 4096;

int byteOfLinear(double linear)
{
    // Built on the first call and shared afterwards. The extra entry gives linear 1.0 an index of
    // its own, 4096, so full white reaches 255.
    static const std::array<quint8, linearSteps + 1> table = [] {
        std::array<quint8, linearSteps + 1> bytes{};
        for (int i = 0; i <= linearSteps; ++i)
            bytes[i] = quint8(std::nearbyint(cssColor::linearToSrgb(double(i) / linearSteps) * 255));
        return bytes;
    }();
    // The added 0.5 rounds to the nearest entry. Channels outside sRGB are clamped to the table's
    // ends, so the plane can ask for any color, even far outside the gamut.
    return table[std::clamp(int(linear * linearSteps + 0.5), 0, linearSteps)];
}

} // namespace

// The choice may lie outside sRGB, as the hatched part of the plane can be clicked too. It is
// mapped into the gamut before rounding, so reading the bytes back can give a smaller chroma than
// the one chosen.
cssColor::Rgb8 bytesOf(const Lch &chosen)
{
    return cssColor::toBytes(cssColor::gamutMapOklch({chosen.lightness, chosen.chroma, chosen.hue}));
}

// Reads bytes back as a position on the plane and strip. The hue of a near grey is only rounding
// noise, so keptHue is returned instead and the strip stays put when a color passes through grey.
// Chroma is limited to maxChroma to keep the ring on the plane.
Lch lchOf(const cssColor::Rgb8 &color, double keptHue)
{
    const cssColor::Triple lch = cssColor::srgbToOklch(cssColor::fromBytes(color));
    Lch out;
    out.lightness = std::clamp(lch[0], 0.0, 1.0);
    out.chroma = lch[1] < greyChroma ? 0.0 : std::min(lch[1], maxChroma);
    out.hue = lch[1] < greyChroma ? keptHue : wrapHue(lch[2]);
    return out;
}

// Returns false, with lch untouched, for a key it does not handle, so that the caller can pass the
// event on. At an edge the key still counts as handled: Shift+Up from 0.95 gives 1.05, which is
// cut to 1.0.
bool stepPlane(Lch &lch, int key, bool shift)
{
    const double lightnessStep = shift ? 0.10 : 0.01;
    const double chromaStep = shift ? 0.05 : 0.005;
    switch (key) {
    case Qt::Key_Up:
        lch.lightness += lightnessStep;
        break;
    case Qt::Key_Down:
        lch.lightness -= lightnessStep;
        break;
    case Qt::Key_Right:
        lch.chroma += chromaStep;
        break;
    case Qt::Key_Left:
        lch.chroma -= chromaStep;
        break;
    default:
        return false;
    }
    lch.lightness = std::clamp(lch.lightness, 0.0, 1.0);
    lch.chroma = std::clamp(lch.chroma, 0.0, maxChroma);
    return true;
}

// The hue stops at the ends instead of wrapping: Shift+Right from 350 gives 365, cut to 359. As in
// stepPlane, false means the key was not for this control.
bool stepHue(Lch &lch, int key, bool shift)
{
    const double step = shift ? 15 : 1;
    switch (key) {
    case Qt::Key_Right:
        lch.hue += step;
        break;
    case Qt::Key_Left:
        lch.hue -= step;
        break;
    case Qt::Key_Home:
        lch.hue = 0;
        break;
    case Qt::Key_End:
        lch.hue = 359;
        break;
    default:
        return false;
    }
    lch.hue = std::clamp(lch.hue, 0.0, 359.0);
    return true;
}

// Width, height and hatch are in device pixels. The hue is fixed for the whole image, so its
// cosine and sine are taken once, and each pixel's chroma becomes OKLab a and b by two
// multiplications.
QImage planeImage(double hue, int width, int height, int hatch)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    const double h = hue * M_PI / 180;
    const double cosine = std::cos(h);
    const double sine = std::sin(h);
    // Dividing by size minus one puts maxChroma exactly on the last column and lightness 0 on the
    // last row. The lower limit of 1 prevents a division by zero in an image one pixel wide or
    // high.
    const int right = std::max(image.width() - 1, 1);
    const int bottom = std::max(image.height() - 1, 1);
    // The pattern below takes a remainder by hatch, so zero must not get through, and at 1 every
    // pixel outside the gamut would be a dark line.
    hatch = std::max(hatch, 2);
    // Where each row leaves sRGB, for the boundary line.
    QPolygonF boundary;
    for (int y = 0; y < image.height(); ++y) {
        const double lightness = 1.0 - double(y) / bottom;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Last column of the unbroken run inside sRGB that starts at the left edge; -1 when even
        // the first column is outside.
        int inside = -1;
        for (int x = 0; x < image.width(); ++x) {
            const double chroma = maxChroma * x / right;
            const cssColor::Triple linear = cssColor::xyzD65ToLinearSrgb(
                cssColor::oklabToXyzD65({lightness, chroma * cosine, chroma * sine}));
            const int red = byteOfLinear(linear[0]);
            const int green = byteOfLinear(linear[1]);
            const int blue = byteOfLinear(linear[2]);
            // Black and white lie exactly on the limits 0 and 1, so the small tolerance keeps
            // rounding errors from marking them as outside.
            const bool in = std::all_of(linear.begin(), linear.end(),
                                        [](double c) { return c >= -1e-7 && c <= 1 + 1e-7; });
            if (in) {
                line[x] = qRgb(red, green, blue);
                // Extends the run only from its direct neighbor, so colors that come back into the
                // gamut further right do not move the boundary. With columns 0 to 9 inside and 10
                // outside, inside stays 9 and the line passes at x = 10.
                if (inside == x - 1)
                    inside = x;
                continue;
            }
            // Dimmed towards the window's grey, with dark diagonal lines over it.
            const bool onHatch = (x + y) % hatch < hatch / 4 + 1;
            // Both mixes stay within a byte: between the lines a channel runs from 82.5 to 197.25,
            // on them from 56.1 to 119.85. With hatch 7, two of every seven pixels along a row are
            // dark.
            const double keep = onHatch ? 0.25 : 0.45;
            const double grey = onHatch ? 0.22 * 255 : 0.55 * 150;
            line[x] = qRgb(int(red * keep + grey), int(green * keep + grey), int(blue * keep + grey));
        }
        boundary << QPointF(inside + 1, y + 0.5);
    }
    // The boundary goes over the finished pixels twice, a wide white line and then a narrow black
    // one, so that it shows on light and dark colors alike.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(1.0, hatch / 6.0);
    painter.setPen(QPen(QColor(255, 255, 255, 210), 3 * pen));
    painter.drawPolyline(boundary);
    painter.setPen(QPen(Qt::black, pen));
    painter.drawPolyline(boundary);
    return image;
}

// Every row is the same, so only the first is computed, with one gamut mapping per column, and
// then copied down. The hues run from 0 to 360 over the width, the same scale that handleRect and
// HueStrip::pickAt use.
QImage hueImage(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    const int right = std::max(image.width() - 1, 1);
    auto *first = reinterpret_cast<QRgb *>(image.scanLine(0));
    for (int x = 0; x < image.width(); ++x)
        first[x] = rgbOf(cssColor::gamutMapOklch({stripLightness, stripChroma, 360.0 * x / right}));
    for (int y = 1; y < image.height(); ++y)
        std::copy(first, first + image.width(), reinterpret_cast<QRgb *>(image.scanLine(y)));
    return image;
}

// Lightness 0.724 and chroma 0.136 read "lightness 72 %, chroma 0.14". One arrow step of chroma is
// 0.005, so the text can stay the same after a key press.
QString planeValueText(const Lch &lch)
{
    return QStringLiteral("lightness %1 %, chroma %2")
        .arg(qRound(lch.lightness * 100))
        .arg(QString::number(std::round(lch.chroma * 100) / 100, 'f', 2));
}

} // namespace oklchPick

using namespace oklchPick;

namespace {

// Room around the colors for the frame and the focus frame.
constexpr int border = 2;

// The area of the colors. Painting, ring, handle and mouse positions all measure from this
// rectangle; if one of them used another, clicks would land beside the color shown.
QRect inner(const QWidget *widget)
{
    return widget->rect().adjusted(border, border, -border, -border);
}

// The focus pen is two pixels wide and centered one pixel inside the edge, so it fills the border
// exactly and covers no colors. Antialiasing is switched off here, and a caller that draws curves
// afterwards must switch it on again.
void drawFrame(QPainter &painter, const QWidget *widget)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (widget->hasFocus()) {
        painter.setPen(QPen(widget->palette().color(QPalette::Highlight), border));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(widget->rect()).adjusted(1, 1, -1, -1));
    } else {
        painter.setPen(widget->palette().color(QPalette::Mid));
        painter.drawRect(widget->rect().adjusted(1, 1, -2, -2));
    }
}

// The plane's value is two numbers, so it is read as a text; the strip is a plain slider.
class PlaneAccessible : public QAccessibleWidget
{
public:
    explicit PlaneAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Slider) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<OklchPlane *>(widget())->valueText();
        return QAccessibleWidget::text(t);
    }
};

class HueAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit HueAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Slider) {}
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The result is a void pointer, so the cast to the value interface must happen here: with
        // two base classes, that part of the object has an address of its own.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return strip()->valueText();
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return strip()->value(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 359; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    HueStrip *strip() const { return static_cast<HueStrip *>(widget()); }
};

// Qt passes the class name from the meta-object, so these strings must change together with the
// class names. A null result lets Qt go on to its other factories.
QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("OklchPlane"))
        return new PlaneAccessible(static_cast<QWidget *>(object));
    if (className == QLatin1String("HueStrip"))
        return new HueAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

OklchPanel::OklchPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName("oklchPanel");
    // Runs once per process, however many panels are made, and before the children exist, so that
    // the first accessibility query for them already finds the factory.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    picPlane = new OklchPlane(this);
    picPlane->setGeometry(toolkit::twipsRect(0, 0, planeTwips, planeTwips));
    picHue = new HueStrip(this);
    picHue->setGeometry(toolkit::twipsRect(0, planeTwips + gapTwips, planeTwips, stripTwips));
    setTabOrder(picPlane, picHue);
}

// The old state is kept first, because the children need it to repaint the place they leave. They
// are told last, since moved reads the new state back from the panel.
void OklchPanel::showColor(int red, int green, int blue)
{
    const Lch before = shown;
    shown = lchOf({red, green, blue}, shown.hue);
    // The bytes of a proposal lie a rounding away from its hue; the strip keeps the one chosen.
    if (choosing)
        shown.hue = chosenHue;
    // While the strip is being used, anchor keeps the last color that did not come from it. If a
    // hue on the way allows only chroma 0.1 where 0.2 was set, shown drops to 0.1 but anchor still
    // holds 0.2.
    if (!choosing || !choosingHue)
        anchor = shown;
    picPlane->moved(before);
    picHue->moved(before);
}

// Does not change shown itself. The flags hold only during the emit, so the receiver must call
// showColor directly from its slot; through a queued connection the answer would count as a color
// from outside and lose the chosen hue.
void OklchPanel::choose(const Lch &lch, bool byStrip)
{
    const cssColor::Rgb8 bytes = bytesOf(lch);
    chosenHue = lch.hue;
    // The window answers with showColor, unless it is busy; then nothing moves.
    choosing = true;
    choosingHue = byStrip;
    emit colorChosen(bytes.red, bytes.green, bytes.blue);
    choosing = false;
}

OklchPlane::OklchPlane(OklchPanel *owner) : QWidget(owner), panel(owner)
{
    setObjectName("picPlane");
    setAccessibleName(QStringLiteral("Lightness and chroma"));
    setAccessibleDescription(QStringLiteral("Up and Down change the lightness by one point, Left and "
                                            "Right the chroma by 0.005; with Shift ten times as much"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

QString OklchPlane::valueText() const
{
    return planeValueText(panel->current());
}

// Planes are cached by whole degree, for one size and pixel ratio at a time. The reference points
// into the cache, so it is to be used before the next call, which may clear it.
const QImage &OklchPlane::image(int hue)
{
    const qreal ratio = devicePixelRatioF();
    const QSize size = inner(this).size();
    if (ratio != cachedRatio || size != cachedSize) {
        cache.clear();
        cachedRatio = ratio;
        cachedSize = size;
    }
    auto found = cache.find(hue);
    if (found != cache.end())
        return *found;
    // A drag along the strip leaves a trail of hues; sixteen planes are kept.
    if (cache.size() >= 16)
        cache.clear();
    // Drawn in device pixels and then marked with the ratio: at 1.5, an area 200 wide gets 300
    // pixels but still covers 200 when painted.
    QImage drawn = planeImage(hue, qRound(size.width() * ratio), qRound(size.height() * ratio),
                              qRound(7 * ratio));
    drawn.setDevicePixelRatio(ratio);
    return *cache.insert(hue, std::move(drawn));
}

// The inverse of pickAt: in an area 201 wide starting at 2, half of maxChroma lies at 102, and a
// click at 102 gives half of maxChroma again.
QPointF OklchPlane::ringCenter() const
{
    const QRect area = inner(this);
    const Lch lch = panel->current();
    return {area.left() + lch.chroma / maxChroma * (area.width() - 1),
            area.top() + (1 - lch.lightness) * (area.height() - 1)};
}

// The ring reaches 7 pixels from its center, radius 5.5 plus half the black pen. Nine on each side
// leaves room for rounding and antialiasing, so no trace stays behind; a larger ring needs a
// larger rectangle.
QRect OklchPlane::ringRect(const Lch &lch) const
{
    const QRect area = inner(this);
    const QPointF center(area.left() + lch.chroma / maxChroma * (area.width() - 1),
                         area.top() + (1 - lch.lightness) * (area.height() - 1));
    return QRect(center.toPoint() - QPoint(9, 9), QSize(19, 19));
}

void OklchPlane::moved(const Lch &before)
{
    const Lch now = panel->current();
    // Compared as whole degrees, the way paintEvent picks its image: 359.7 and 0.2 both use plane
    // 0, so nothing needs redrawing between them.
    if (qRound(now.hue) % 360 != qRound(before.hue) % 360) {
        update();
    } else if (now.lightness != before.lightness || now.chroma != before.chroma) {
        // Only the ring's old and new places.
        update(ringRect(before) | ringRect(now));
    }
    // Tested apart from the repaint, as a new hue can bring a new chroma with it. A change of hue
    // alone is not announced, because valueText does not contain the hue.
    if (now.lightness != before.lightness || now.chroma != before.chroma) {
        QAccessibleValueChangeEvent event(this, valueText());
        QAccessible::updateAccessibility(&event);
    }
}

void OklchPlane::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // The widget is marked as opaque, so Qt does not clear it first; the border has to be filled
    // here before the image and frame go on.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.drawImage(inner(this).topLeft(), image(qRound(panel->current().hue) % 360));
    drawFrame(painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF center = ringCenter();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawEllipse(center, 5.5, 5.5);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(center, 5.5, 5.5);
}

// A drag can leave the widget, so both values are clamped and the ring follows along the edge. The
// hue is taken over from the current color.
void OklchPlane::pickAt(QPointF at)
{
    const QRect area = inner(this);
    Lch lch = panel->current();
    lch.chroma = std::clamp((at.x() - area.left()) / std::max(area.width() - 1, 1) * maxChroma, 0.0, maxChroma);
    lch.lightness = std::clamp(1 - (at.y() - area.top()) / std::max(area.height() - 1, 1), 0.0, 1.0);
    panel->choose(lch, false);
}

void OklchPlane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pickAt(event->position());
}

void OklchPlane::mouseMoveEvent(QMouseEvent *event)
{
    // In a move event button() names no button; the ones held down are in buttons().
    if (event->buttons() & Qt::LeftButton)
        pickAt(event->position());
}

void OklchPlane::keyPressEvent(QKeyEvent *event)
{
    Lch lch = panel->current();
    // Arrow keys may carry the keypad modifier, which must not count as a modifier here. With
    // Ctrl, Alt or Meta the step is not even tried, and the event goes to the base class, which
    // leaves it to the parent.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((mods & ~Qt::ShiftModifier) || !stepPlane(lch, event->key(), mods & Qt::ShiftModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    panel->choose(lch, false);
}

void OklchPlane::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // drawFrame shows the focus, so gaining or losing it needs a repaint.
    update();
}

void OklchPlane::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

HueStrip::HueStrip(OklchPanel *owner) : QWidget(owner), panel(owner)
{
    setObjectName("picHue");
    setAccessibleName(QStringLiteral("Hue"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Stays within the 0 to 359 that HueAccessible reports: a hue of 359.7 rounds to 360 and is read
// as 359.
int HueStrip::value() const
{
    return std::clamp(int(std::lround(panel->current().hue)), 0, 359);
}

QString HueStrip::valueText() const
{
    return QStringLiteral("%1 degrees").arg(value());
}

// Seven pixels wide and as high as the widget. paintEvent draws one pixel inside it, so updating
// this rectangle erases the whole handle.
QRect HueStrip::handleRect(double hue) const
{
    const QRect area = inner(this);
    const int x = area.left() + int(std::lround(hue / 360.0 * (area.width() - 1)));
    return QRect(x - 3, 0, 7, height());
}

// A grey keeps the previous hue, so going to grey and back neither moves the handle nor announces
// a value.
void HueStrip::moved(const Lch &before)
{
    const double now = panel->current().hue;
    if (now == before.hue)
        return;
    update(handleRect(before.hue) | handleRect(now));
    QAccessibleValueChangeEvent event(this, value());
    QAccessible::updateAccessibility(&event);
}

void HueStrip::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const QRect area = inner(this);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(qRound(area.width() * ratio), qRound(area.height() * ratio));
    // The strip has a fixed lightness and chroma, so its image depends on the size alone and
    // survives every change of color.
    if (strip.size() != pixels) {
        strip = hueImage(pixels.width(), pixels.height());
        strip.setDevicePixelRatio(ratio);
    }
    painter.drawImage(area.topLeft(), strip);
    drawFrame(painter, this);
    const QRect handle = handleRect(panel->current().hue).adjusted(1, 1, -1, -1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    // A black outline five pixels wide with a white one of three inside it; the middle column
    // stays open and shows the hue chosen.
    painter.drawRect(handle.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(handle.adjusted(1, 1, -2, -2));
}

// Lightness and chroma come from the panel's forStrip, and only the hue from the mouse. The scale
// runs to 360 but the result stops at 359, so the right end does not jump round to hue 0.
void HueStrip::pickAt(double x)
{
    const QRect area = inner(this);
    Lch lch = panel->forStrip();
    lch.hue = std::clamp((x - area.left()) / std::max(area.width() - 1, 1) * 360.0, 0.0, 359.0);
    panel->choose(lch, true);
}

void HueStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pickAt(event->position().x());
}

void HueStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        pickAt(event->position().x());
}

void HueStrip::keyPressEvent(QKeyEvent *event)
{
    // Follows the same modifier rule as the plane. Up and Down are not handled by stepHue and go
    // on to the base class.
    Lch lch = panel->forStrip();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((mods & ~Qt::ShiftModifier) || !stepHue(lch, event->key(), mods & Qt::ShiftModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    panel->choose(lch, true);
}

void HueStrip::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void HueStrip::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
