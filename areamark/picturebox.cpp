#include "picturebox.h"

#include "modmisc.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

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
    // Transparent parts show the window background, as on an empty area.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(palette().color(QPalette::Window));
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    shown = opaque;
    setFixedSize(shown.size());
    update();
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    if (shown.isNull())
        painter.fillRect(area, palette().color(QPalette::Window));
    else
        painter.drawImage(area.topLeft(), shown, area);
    if (shapes)
        modMisc::drawShapes(painter, *shapes);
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
