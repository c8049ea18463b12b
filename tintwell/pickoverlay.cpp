/*
 * Takes a picture of each screen, covers each screen with a window that paints its picture, and
 * lets the pointer, the arrow keys and the wheel choose the pixels whose average color is emitted.
 * start() fills shots; from then on active is the index of the screen aimed at, and aim is a
 * physical pixel in that screen's image, not a logical position. The windows hand their events to
 * PickOverlay, where mouse and arrow keys both end in setAim(), which repaints the magnifier.
 * pick() and cancel() go through finish(), which hides the windows before a signal goes out.
 */
#include "pickoverlay.h"

#include "screenpick.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

#include <xcb/xcb.h>

namespace {

// Each magnified pixel, and the band below the pixels with the color and its text, in
// logical pixels.
constexpr int cell = 8;
constexpr int band = 26;

// Floor, not truncation, keeps a point in the pixel it lies in, also left of or above the origin:
// at a ratio of 1.5, logical 3 gives 4, and -1 gives -2 where a plain cast would give -1.
QPoint physicalPoint(QPointF logical, qreal ratio)
{
    return QPoint(int(std::floor(logical.x() * ratio)), int(std::floor(logical.y() * ratio)));
}

} // namespace

PickOverlay::PickOverlay(QObject *parent) : QObject(parent)
{
}

PickOverlay::~PickOverlay()
{
    // The windows are made without a parent, so nothing else deletes them.
    for (const Shot &shot : std::as_const(shots))
        delete shot.window;
}

bool PickOverlay::start()
{
    // Every screen first, before any overlay covers one.
    for (QScreen *screen : QGuiApplication::screens()) {
        const QPixmap pixmap = screen->grabWindow(0);
        // One screen without a picture fails the whole start. No window exists yet, so clearing
        // the list is all the cleanup needed.
        if (pixmap.isNull()) {
            shots.clear();
            return false;
        }
        Shot shot;
        shot.screen = screen;
        shot.image = pixmap.toImage();
        shot.ratio = pixmap.devicePixelRatio();
        shot.image.setDevicePixelRatio(shot.ratio);
        shots.append(shot);
    }
    if (shots.isEmpty())
        return false;
    average = screenPick::savedAverage();

    const QPoint pointer = QCursor::pos();
    // Walked backwards so that the first of several screens holding the pointer wins, as with
    // mirrored screens.
    for (qsizetype i = shots.size() - 1; i >= 0; --i) {
        if (shots[i].screen->geometry().contains(pointer))
            active = int(i);
    }
    const Shot &first = shots[active];
    // An estimate from Qt's logical position; queryPointer() below replaces it when the X server
    // answers.
    aim = physicalPoint(pointer - first.screen->geometry().topLeft(), first.ratio);

    for (Shot &shot : shots)
        shot.window = new OverlayWindow(this, shot.screen);
    // All windows must exist by now, since each one is asked about. Their native windows come from
    // create() in the constructor, so this works before show(), and the first paint already has
    // the exact aim.
    queryPointer();
    for (const Shot &shot : std::as_const(shots))
        shot.window->show();
    return true;
}

namespace {

xcb_connection_t *x11Connection()
{
    // Null when the application runs on a platform other than X11; the callers then keep the
    // logical position.
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

std::optional<QPoint> PickOverlay::pointerOn(const OverlayWindow *window) const
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return std::nullopt;
    xcb_query_pointer_reply_t *reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, xcb_window_t(window->winId())), nullptr);
    if (!reply)
        return std::nullopt;
    // The reply counts physical pixels from the window's corner. As the window covers its screen,
    // they are also the pixel's place in the screen's image.
    const QPoint at(reply->win_x, reply->win_y);
    const bool here = reply->same_screen;
    // xcb leaves the reply for the caller to free; what is needed of it has been copied, so both
    // returns below are covered.
    free(reply);
    // A pointer on another monitor still gets an answer, with coordinates outside this image. The
    // window must be in shots, as the index is used unchecked.
    if (!here || !shots[shotOf(window)].image.rect().contains(at))
        return std::nullopt;
    return at;
}

void PickOverlay::queryPointer()
{
    // At most one window holds the pointer. If none answers, active and aim stay as they were.
    for (qsizetype i = 0; i < shots.size(); ++i) {
        if (const std::optional<QPoint> at = pointerOn(shots[i].window)) {
            active = int(i);
            aim = *at;
            return;
        }
    }
}

std::optional<int> PickOverlay::colorUnderAim() const
{
    if (shots.isEmpty())
        return std::nullopt;
    return screenPick::averageAt(shots[active].image, aim, average);
}

QSize PickOverlay::magnifierSize() const
{
    // The 2 is a border one pixel wide on each side of the grid.
    const int side = screenPick::magnifiedPixels * cell + 2;
    return QSize(side, side + band);
}

QRect PickOverlay::magnifierRect() const
{
    if (shots.isEmpty())
        return QRect();
    const Shot &shot = shots[active];
    // The aim goes back from physical to logical pixels here, because the rectangle is in the
    // window's own coordinates, with the screen's corner at 0, 0.
    const QPoint pointer(int(std::floor(aim.x() / shot.ratio)), int(std::floor(aim.y() / shot.ratio)));
    const QRect screen(QPoint(0, 0), shot.screen->geometry().size());
    return QRect(screenPick::magnifierPlace(pointer, magnifierSize(), screen), magnifierSize());
}

OverlayWindow *PickOverlay::activeWindow() const
{
    return shots.isEmpty() ? nullptr : shots[active].window;
}

int PickOverlay::shotOf(const OverlayWindow *window) const
{
    for (qsizetype i = 0; i < shots.size(); ++i) {
        if (shots[i].window == window)
            return int(i);
    }
    return -1;
}

// Only the magnifier's old and new places are painted again: the screen's picture below them
// stays as it is.
void PickOverlay::setAim(int shot, QPoint newAim)
{
    OverlayWindow *before = activeWindow();
    // Taken before active and aim change, since magnifierRect() works from both.
    const QRect oldRect = magnifierRect();
    active = shot;
    aim = newAim;
    // When the aim crosses to another screen, the old magnifier is in another window than the new
    // one, so each window gets its own update.
    if (before)
        before->update(oldRect);
    activeWindow()->update(magnifierRect());
}

void PickOverlay::pointerMoved(OverlayWindow *window, QPointF position)
{
    const int shot = shotOf(window);
    if (shot < 0)
        return;
    const QPoint global = window->mapToGlobal(position.toPoint());
    // The motion of a warp of our own, and of the warps before it, is no news.
    if (const qsizetype warp = warps.indexOf(global); warp >= 0 && shot == active) {
        // With A, B and C waiting, a motion at B removes A and B and leaves C, because motions may
        // be merged and A's may not come at all. Taking the motion as real would undo a key step:
        // at a ratio of 2, aim 101 lies at logical 50, which leads back to 100.
        warps.remove(0, warp + 1);
        return;
    }
    // Any other motion is the user's, so warps still waiting are dropped and cannot swallow a
    // later real one.
    warps.clear();
    const QImage &image = shots[shot].image;
    QPoint physical = physicalPoint(position, shots[shot].ratio);
    // Qt rounds the pointer to logical pixels: at a ratio of 2 every other physical pixel
    // would be out of reach. The X server says which one it is.
    if (shots[shot].ratio != 1) {
        if (const std::optional<QPoint> native = pointerOn(window))
            physical = *native;
    }
    // While a button is held, the position can lie outside the window.
    physical.setX(std::clamp(physical.x(), 0, image.width() - 1));
    physical.setY(std::clamp(physical.y(), 0, image.height() - 1));
    setAim(shot, physical);
}

void PickOverlay::moveAim(int dx, int dy)
{
    const Shot &shot = shots[active];
    QPoint next = aim + QPoint(dx, dy);
    int target = active;
    if (!shot.image.rect().contains(next)) {
        // Past the edge: onto the screen beside it, if there is one there.
        const QPointF logical = shot.screen->geometry().topLeft() + QPointF(next) / shot.ratio;
        // Floor again: -1 at a ratio of 2 is logical -0.5, which must become -1 to lie on the
        // screen to the left; a cast would give 0, still on this one.
        const QPoint pixel(int(std::floor(logical.x())), int(std::floor(logical.y())));
        target = -1;
        for (qsizetype i = 0; i < shots.size(); ++i) {
            if (shots[i].screen->geometry().contains(pixel))
                target = int(i);
        }
        // No screen there: the aim stops at the edge, so a step of 10 from 4 pixels away still
        // reaches the last pixel.
        if (target < 0) {
            target = active;
            next.setX(std::clamp(next.x(), 0, shot.image.width() - 1));
            next.setY(std::clamp(next.y(), 0, shot.image.height() - 1));
        } else {
            const Shot &other = shots[target];
            // The same logical point, counted from the other screen's corner and in its ratio.
            next = physicalPoint(logical - other.screen->geometry().topLeft(), other.ratio);
        }
    }
    // Set before the pointer is moved: pointerMoved() knows the warp's motion only when its screen
    // is already the active one.
    setAim(target, next);
    const Shot &now = shots[target];
    const QPoint global = now.screen->geometry().topLeft()
        + QPoint(int(std::floor(next.x() / now.ratio)), int(std::floor(next.y() / now.ratio)));
    // At a ratio of 2, pixels 100 and 101 share logical 50. The pointer then need not move, and no
    // motion would come to take the entry out of warps again.
    if (QCursor::pos(now.screen) != global) {
        warps.append(global);
        QCursor::setPos(now.screen, global);
    }
}

void PickOverlay::setAverage(int size)
{
    // An unchanged size costs neither a save nor a repaint.
    if (size == average)
        return;
    average = size;
    screenPick::saveAverage(size);
    activeWindow()->update(magnifierRect());
}

void PickOverlay::keyPressed(QKeyEvent *event)
{
    // Steps are physical pixels, so the keys reach pixels that the logical pointer cannot.
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        pick();
        break;
    case Qt::Key_Escape:
        cancel();
        break;
    case Qt::Key_Left:
        moveAim(-step, 0);
        break;
    case Qt::Key_Right:
        moveAim(step, 0);
        break;
    case Qt::Key_Up:
        moveAim(0, -step);
        break;
    case Qt::Key_Down:
        moveAim(0, step);
        break;
    case Qt::Key_1:
        setAverage(1);
        break;
    case Qt::Key_3:
        setAverage(3);
        break;
    case Qt::Key_5:
        setAverage(5);
        break;
    default:
        break;
    }
}

void PickOverlay::wheelTurned(QWheelEvent *event)
{
    // Only the sign counts, so a fast turn is one step like a slow one; a purely sideways turn has
    // a y of 0 and changes nothing.
    const int delta = event->angleDelta().y();
    if (delta != 0)
        setAverage(screenPick::steppedAverage(average, delta > 0 ? 1 : -1));
}

void PickOverlay::pick()
{
    const std::optional<int> color = colorUnderAim();
    // The windows are hidden and the keyboard is released before any receiver of the signals runs.
    finish();
    if (color)
        emit picked(*color);
    else
        emit cancelled();
}

void PickOverlay::cancel()
{
    finish();
    emit cancelled();
}

void PickOverlay::finish()
{
    if (done)
        return;
    // Set before the windows are touched, so that closeEvent() sees the pick as over and does not
    // cancel it.
    done = true;
    for (const Shot &shot : std::as_const(shots)) {
        if (QWindow *handle = shot.window->windowHandle())
            handle->setKeyboardGrabEnabled(false);
        // Hidden, not deleted: this can run inside an event handler of one of these windows. The
        // destructor deletes them.
        shot.window->hide();
    }
}

void PickOverlay::paintMagnifier(QPainter &painter, const Shot &shot) const
{
    const QRect box = magnifierRect();
    const int side = screenPick::magnifiedPixels * cell;
    const QRect grid(box.topLeft() + QPoint(1, 1), QSize(side, side));
    painter.fillRect(box, QColor(0x30, 0x30, 0x30));

    // The pixels around the aim; those beyond the screen's edge stay dark.
    const int half = screenPick::magnifiedPixels / 2;
    const QRect wanted(aim - QPoint(half, half), QSize(screenPick::magnifiedPixels, screenPick::magnifiedPixels));
    const QRect there = wanted & shot.image.rect();
    if (!there.isEmpty()) {
        // The part inside the image keeps its place in the grid: if the wanted square begins 3
        // pixels left of the image, drawing starts 3 x 8 = 24 pixels in.
        const QRect target(grid.topLeft() + (there.topLeft() - wanted.topLeft()) * cell, there.size() * cell);
        painter.drawImage(target, shot.image, there);
    }

    // The averaged pixels framed, black outside and white inside, seen on any color.
    const int framed = average * cell;
    // For an average of 3 the frame starts one cell before the middle cell and is 24 wide; for 5
    // it starts two cells before and is 40 wide.
    const QRect frame(grid.topLeft() + QPoint((half - average / 2) * cell, (half - average / 2) * cell),
                      QSize(framed, framed));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    // A pen of width 1 draws one pixel beyond a rectangle's size. For a frame 24 wide the black
    // lines fall at -1 and 24, the white ones below at 0 and 23.
    painter.drawRect(frame.adjusted(-1, -1, 0, 0));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));

    const std::optional<int> color = screenPick::averageAt(shot.image, aim, average);
    // QRect::bottom() is the last row inside, so the strip starts one below it; the extra 1 in its
    // height takes in the border row.
    const QRect strip(box.left(), grid.bottom() + 1, box.width(), band + 1);
    const QRect swatch(strip.left() + 4, strip.top() + 4, band - 8, band - 8);
    if (color) {
        // Red is the lowest byte of the color number.
        painter.fillRect(swatch, QColor(*color & 255, (*color >> 8) & 255, (*color >> 16) & 255));
        painter.setPen(Qt::white);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        const QString size = QStringLiteral("%1\u00D7%1").arg(average);
        const QRect text = strip.adjusted(band, 0, -6, 0);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, screenPick::hexText(*color));
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignRight, size);
    }
    painter.setPen(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
}

OverlayWindow::OverlayWindow(PickOverlay *pick, QScreen *screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::X11BypassWindowManagerHint),
      pick(pick)
{
    setObjectName("pickOverlay");
    setWindowTitle("Pick a Color");
    // paintEvent() covers all of its region with the picture, so clearing the background first
    // would be wasted and could flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, motion would arrive only while a button is down.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    // windowHandle() is null until the native window exists, and start() asks for the pointer
    // before show().
    create();
    windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
}

void OverlayWindow::paintEvent(QPaintEvent *event)
{
    const int index = pick->shotOf(this);
    // True while the constructor still runs, as the window is entered in shots only afterwards.
    if (index < 0)
        return;
    const PickOverlay::Shot &shot = pick->shots[index];
    QPainter painter(this);
    // Only what needs painting: a whole 4K screen is dear to draw on every move.
    for (const QRect &rect : event->region()) {
        // The source is in image pixels: at a ratio of 2, a rectangle at 10, 20 of 30 x 40 reads
        // from 20, 40 a part of 60 x 80.
        const QRectF source(QPointF(rect.topLeft()) * shot.ratio, QSizeF(rect.size()) * shot.ratio);
        painter.drawImage(QRectF(rect), shot.image, source);
    }
    // Drawn after the picture, which would cover it otherwise.
    if (index == pick->active)
        pick->paintMagnifier(painter, shot);
    // An X server takes the keyboard only for a window already on the screen.
    if (!keyboardTaken && index == pick->active)
        takeKeyboard();
}

// A desktop's shortcut may still hold the keyboard when it starts us: try again for a while.
void OverlayWindow::takeKeyboard()
{
    // Also ends the retries once finish() has hidden the window.
    if (keyboardTaken || !isVisible())
        return;
    activateWindow();
    keyboardTaken = windowHandle()->setKeyboardGrabEnabled(true);
    // Forty failed tries, 50 ms apart, make about two seconds. With this as the context, a waiting
    // timer dies with the window.
    if (!keyboardTaken && ++keyboardTries < 40)
        QTimer::singleShot(50, this, &OverlayWindow::takeKeyboard);
}

void OverlayWindow::mouseMoveEvent(QMouseEvent *event)
{
    pick->pointerMoved(this, event->position());
}

void OverlayWindow::mousePressEvent(QMouseEvent *event)
{
    // The release picks at the aim without reading its own position, so a press with no motion
    // before it has to set the aim.
    pick->pointerMoved(this, event->position());
}

// The release picks, so that no release reaches the window below once the overlay is gone.
void OverlayWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pick->pick();
    else if (event->button() == Qt::RightButton)
        pick->cancel();
}

void OverlayWindow::keyPressEvent(QKeyEvent *event)
{
    pick->keyPressed(event);
}

void OverlayWindow::wheelEvent(QWheelEvent *event)
{
    pick->wheelTurned(event);
}

void OverlayWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the window aimed at asks for the keyboard; if it is too early here, the retries and
    // paintEvent() ask again.
    if (pick->activeWindow() == this)
        takeKeyboard();
}

// Closed from outside (the window system): the pick is cancelled.
void OverlayWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // After a pick or a cancel a signal has gone out or is about to, and a close must not add a
    // second one.
    if (!pick->done)
        pick->cancel();
}
