#include "picturebox.h"

#include "outlines.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cstring>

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
    setMouseTracking(true);     // the rubber band follows moves with no button held
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
}

void PictureBox::setPicture(const QImage &image)
{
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
    setFixedSize(shown.size());
    update();
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    for (const QRect &rect : event->region())
        paintPart(painter, rect & this->rect());
    // Over everything, once: the painter keeps to the region being painted.
    if (shapes && selection >= 0 && selection < shapes->shapeCount)
        modMisc::drawSelection(painter, modMisc::shapeAt(*shapes, selection));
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
    if (shown.isNull()) {
        part.fill(palette().color(QPalette::Window));
    } else {
        const size_t rowBytes = size_t(area.width()) * 4;
        const qsizetype left = qsizetype(area.left()) * 4;
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(part.scanLine(y), shown.constScanLine(area.top() + y) + left, rowBytes);
    }
    if (shapes)
        modMisc::drawShapes(part, area.topLeft(), *shapes);
    painter.drawImage(area.topLeft(), part);
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(buttonBits(event->button()), shiftBits(event->modifiers()), event->position().x(),
                   event->position().y());
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMove(buttonBits(event->buttons()), shiftBits(event->modifiers()), event->position().x(),
                   event->position().y());
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseUp(buttonBits(event->button()), shiftBits(event->modifiers()), event->position().x(),
                 event->position().y());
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
