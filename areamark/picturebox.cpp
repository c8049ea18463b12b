#include "picturebox.h"

#include "outlines.h"
#include "pictureaccess.h"

#include <QAccessible>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

int buttonBits(Qt::MouseButtons buttons)
{
    return int(buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton));
}

int shiftBits(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

bool carriesFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

} // namespace

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    static const bool factory = [] {
        QAccessible::installFactory(modMisc::pictureAccessible);
        return true;
    }();
    Q_UNUSED(factory);
    setMouseTracking(true);     // the rubber band follows moves with no button held
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
}

void PictureBox::setSelection(int index)
{
    if (index == selection)
        return;
    selection = index;
    // A screen reader follows the chosen area as it follows the focus.
    if (QAccessible::isActive() && index >= 0) {
        QAccessibleEvent chosen(this, hasFocus() ? QAccessible::Focus : QAccessible::Selection);
        chosen.setChild(index);
        QAccessible::updateAccessibility(&chosen);
    }
}

void PictureBox::setPicture(const QImage &image, const QSize &size)
{
    places = size.isValid() ? size : image.size();
    if (image.hasAlphaChannel()) {
        // Transparent parts show the window background, as on an empty area.
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(palette().color(QPalette::Window));
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        painter.end();
        shown = opaque;
    } else {
        shown = image.convertToFormat(QImage::Format_RGB32);
    }
    scale = 0;
    setZoom(1);
}

void PictureBox::setZoom(double zoom)
{
    if (zoom == scale)
        return;
    scale = zoom;
    const QSize screen = shownSize();
    reduced = !shown.isNull() && screen != shown.size() && screen.width() <= shown.width()
            && screen.height() <= shown.height()
        ? shown.scaled(shownSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32)
        : QImage();
    if (!shown.isNull())
        setFixedSize(shownSize());
    update();
}

QSize PictureBox::shownSize() const
{
    return QSize(std::max(1, int(std::lround(places.width() * scale))),
                 std::max(1, int(std::lround(places.height() * scale))));
}

QPointF PictureBox::toPicture(const QPointF &point) const
{
    return point / scale;
}

QPointF PictureBox::toScreen(const QPointF &point) const
{
    return point * scale;
}

void PictureBox::updatePicture(const QRegion &region)
{
    update(shownRegion(region));
}

QRegion PictureBox::shownRegion(const QRegion &region) const
{
    if (scale == 1)
        return region;
    // The pens and the handles keep their screen size, so they reach past the scaled pixels.
    QRegion shownRegion;
    const int m = modMisc::screenReach;
    for (const QRect &rect : region) {
        shownRegion += QRect(QPoint(int(std::floor(rect.left() * scale)) - m, int(std::floor(rect.top() * scale)) - m),
                             QPoint(int(std::ceil((rect.right() + 1) * scale)) + m,
                                    int(std::ceil((rect.bottom() + 1) * scale)) + m));
    }
    return shownRegion;
}

double PictureBox::pictureX(const QMouseEvent *event) const
{
    // The picture pixel under the pointer; at 100% the position as it comes.
    const double x = event->position().x();
    return scale == 1 ? x : std::floor(x / scale + 1e-9);
}

double PictureBox::pictureY(const QMouseEvent *event) const
{
    const double y = event->position().y();
    return scale == 1 ? y : std::floor(y / scale + 1e-9);
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    for (const QRect &rect : event->region())
        paintPart(painter, rect & this->rect());
    // Over everything, once: the painter keeps to the region being painted.
    if (shapes && selection >= 0 && selection < shapes->shapeCount)
        modMisc::drawSelection(painter, modMisc::shapeAt(*shapes, selection), scale);
    if (keyPointerShown())
        drawCrosshair(painter);
}

bool PictureBox::keyPointerShown() const
{
    return pointerOn && keysInUse && hasFocus() && !shown.isNull();
}

// Arms of 6 screen pixels from the middle of the pointer's pixel, whatever the zoom.
constexpr int crosshairArm = 6;

QRect PictureBox::crosshairRect() const
{
    const QPoint centre = toScreen(QPointF(pointer) + QPointF(0.5, 0.5)).toPoint();
    return QRect(centre - QPoint(crosshairArm + 2, crosshairArm + 2), QSize(2 * crosshairArm + 5, 2 * crosshairArm + 5));
}

void PictureBox::drawCrosshair(QPainter &painter) const
{
    // Black on a white edge shows on every picture.
    const QPointF centre = toScreen(QPointF(pointer) + QPointF(0.5, 0.5));
    const QLineF across(centre - QPointF(crosshairArm, 0), centre + QPointF(crosshairArm, 0));
    const QLineF down(centre - QPointF(0, crosshairArm), centre + QPointF(0, crosshairArm));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(across);
    painter.drawLine(down);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(across);
    painter.drawLine(down);
    painter.restore();
}

void PictureBox::setKeyPointer(const QPoint &at, bool byKeys)
{
    update(crosshairRect());
    pointer = at;
    keysInUse = keysInUse || byKeys;
    update(crosshairRect());
}

void PictureBox::setKeyPointerOn(bool on)
{
    pointerOn = on;
    update(crosshairRect());
}

void PictureBox::focusInEvent(QFocusEvent *event)
{
    // Come by the keys, the pointer shows at once.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
        || event->reason() == Qt::ShortcutFocusReason)
        keysInUse = true;
    update(crosshairRect());
    QWidget::focusInEvent(event);
}

void PictureBox::focusOutEvent(QFocusEvent *event)
{
    update(crosshairRect());
    QWidget::focusOutEvent(event);
}

void PictureBox::paintPart(QPainter &painter, const QRect &area)
{
    // Every paint starts from the picture and inverts the outlines of the store over it, in a
    // scratch image of the painted part only.
    if (area.isEmpty())
        return;
    if (scratch.width() < area.width() || scratch.height() < area.height()) {
        // Grown in steps, so that a part growing by a pixel a move does not allocate every time.
        const auto roundUp = [](int n) { return (n + 255) / 256 * 256; };
        const QSize size = area.size().expandedTo(scratch.size());
        scratch = QImage(roundUp(size.width()), roundUp(size.height()), QImage::Format_RGB32);
    }
    QImage part(scratch.bits(), area.width(), area.height(), scratch.bytesPerLine(), QImage::Format_RGB32);
    if (shown.isNull())
        part.fill(palette().color(QPalette::Window));
    else
        copyPicture(part, area);
    if (shapes)
        modMisc::drawShapes(part, area.topLeft(), *shapes, scale);
    painter.drawImage(area.topLeft(), part);
}

void PictureBox::copyPicture(QImage &part, const QRect &area) const
{
    if (size() == shown.size() || !reduced.isNull()) {
        const QImage &source = reduced.isNull() ? shown : reduced;
        const QRect inside = area & source.rect();
        if (inside != area)
            part.fill(palette().color(QPalette::Window));
        const size_t rowBytes = size_t(inside.width()) * 4;
        const qsizetype left = qsizetype(inside.left()) * 4;
        const int dx = inside.left() - area.left();
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            std::memcpy(reinterpret_cast<quint32 *>(part.scanLine(y - area.top())) + dx,
                        source.constScanLine(y) + left, rowBytes);
        }
        return;
    }
    // Enlarged: each screen pixel shows the picture pixel under it, without smoothing, so that
    // every pixel can be seen and placed.
    const double across = double(shown.width()) / places.width(), down = double(shown.height()) / places.height();
    std::vector<int> columns(size_t(area.width()));
    for (int x = 0; x < area.width(); ++x)
        columns[size_t(x)] = std::min(shown.width() - 1, int(std::floor(((area.left() + x) / scale + 1e-9) * across)));
    int lastRow = -1;
    for (int y = 0; y < area.height(); ++y) {
        auto *out = reinterpret_cast<quint32 *>(part.scanLine(y));
        const int row = std::min(shown.height() - 1, int(std::floor(((area.top() + y) / scale + 1e-9) * down)));
        if (row == lastRow) {
            std::memcpy(out, part.constScanLine(y - 1), size_t(area.width()) * 4);
            continue;
        }
        lastRow = row;
        const auto *in = reinterpret_cast<const quint32 *>(shown.constScanLine(row));
        for (int x = 0; x < area.width(); ++x)
            out[x] = in[columns[size_t(x)]];
    }
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(buttonBits(event->button()), shiftBits(event->modifiers()), pictureX(event), pictureY(event));
    // The pointer follows the press, but hides until the keys are used again.
    if (keysInUse) {
        keysInUse = false;
        update(crosshairRect());
    }
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMove(buttonBits(event->buttons()), shiftBits(event->modifiers()), pictureX(event), pictureY(event));
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseUp(buttonBits(event->button()), shiftBits(event->modifiers()), pictureX(event), pictureY(event));
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The double click stands for the second press; only the left button's has a meaning of
    // its own, the others stay presses.
    if (event->button() == Qt::LeftButton)
        emit dblClick();
    else
        mousePressEvent(event);
}

void PictureBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (carriesFiles(event->mimeData()))
        event->acceptProposedAction();
}

void PictureBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (carriesFiles(event->mimeData()))
        event->acceptProposedAction();
}

void PictureBox::dropEvent(QDropEvent *event)
{
    if (!carriesFiles(event->mimeData()))
        return;
    event->acceptProposedAction();
    emit dragDrop(event->mimeData());
}
