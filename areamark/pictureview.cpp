#include "pictureview.h"

#include "picturebox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The zoom's steps, from 1/8 to 8 times; the fit to the window lies between them.
constexpr double zoomSteps[] = {0.125, 0.25, 0.5, 1, 2, 4, 8};
constexpr double minZoom = 0.125;
constexpr double maxZoom = 8;

} // namespace

PictureView::PictureView(QWidget *parent) : QScrollArea(parent)
{
    picMap = new PictureBox;
    picMap->setObjectName("picMap");
    picMap->setAccessibleName("Picture");
    picMap->setAccessibleDescription("The picture on which the shapes of the map are drawn");

    // A picture larger than the screen scrolls; picMap keeps the picture's own coordinates.
    setObjectName("picMapScroll");
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidgetResizable(false);
    setWidget(picMap);
    // The empty area before the first picture has nothing to scroll to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Arrow keys go to the picture area; unused ones scroll it.
    picMap->setFocusPolicy(Qt::StrongFocus);
    setFocusPolicy(Qt::NoFocus);
    picMap->installEventFilter(this);
}

bool PictureView::pictureShown() const
{
    return !picMap->picture().isNull();
}

bool PictureView::zoomWheel(const QWheelEvent *wheel, const QPointF &viewPoint)
{
    if (!(wheel->modifiers() & Qt::ControlModifier))
        return false;
    const int turn = wheel->angleDelta().y();
    if (turn != 0 && pictureShown())
        stepZoom(turn > 0 ? 1 : -1, viewPoint);
    return true;
}

bool PictureView::eventFilter(QObject *watched, QEvent *event)
{
    // Over the picture: the box's wheel events reach the view only when they come from the
    // system, not when they are sent.
    if (watched == picMap && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        if (zoomWheel(wheel, picMap->mapTo(viewport(), wheel->position())))
            return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

void PictureView::wheelEvent(QWheelEvent *event)
{
    // Beside the picture, in the view's coordinates.
    if (zoomWheel(event, event->position())) {
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

double PictureView::zoom() const
{
    return picMap->zoom();
}

double PictureView::fitZoom() const
{
    if (!pictureShown())
        return 1;
    const QSize picture = picMap->pictureSize();
    const QSize room = maximumViewportSize();
    const double fit = std::min(double(room.width()) / picture.width(), double(room.height()) / picture.height());
    return std::clamp(fit, minZoom, maxZoom);
}

QPointF PictureView::viewCentre() const
{
    const QWidget *view = viewport();
    return QPointF(view->width() / 2.0, view->height() / 2.0);
}

void PictureView::showInitialZoom(const QSize &size)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A photo larger than the screen is shown whole; smaller pictures at their own size.
    const QScreen *screen = this->screen();
    const QSize room = screen ? screen->availableGeometry().size() : size;
    fitted = size.width() > room.width() || size.height() > room.height();
    showZoom(fitted ? fitZoom() : 1);
}

void PictureView::showZoom(double zoom)
{
    zoomAbout(zoom, viewCentre());
}

void PictureView::zoomAbout(double zoom, const QPointF &viewPoint)
{
    zoom = std::clamp(zoom, minZoom, maxZoom);
    const QPointF picturePoint = picMap->toPicture(viewPoint - QPointF(picMap->pos()));
    picMap->setZoom(zoom);
    const QPointF shown = picMap->toScreen(picturePoint) - viewPoint;
    horizontalScrollBar()->setValue(int(std::lround(shown.x())));
    verticalScrollBar()->setValue(int(std::lround(shown.y())));
    emit zoomChanged(zoom);
}

void PictureView::stepZoom(int direction, const QPointF &viewPoint)
{
    // The fit is one of the steps, so that zooming out from a close look comes back to it.
    QList<double> steps(std::begin(zoomSteps), std::end(zoomSteps));
    steps.append(fitZoom());
    std::sort(steps.begin(), steps.end());
    const double now = zoom();
    double next = now;
    if (direction > 0) {
        const auto found = std::find_if(steps.begin(), steps.end(), [now](double z) { return z > now * (1 + 1e-9); });
        if (found != steps.end())
            next = *found;
    } else {
        const auto found = std::find_if(steps.rbegin(), steps.rend(), [now](double z) { return z < now * (1 - 1e-9); });
        if (found != steps.rend())
            next = *found;
    }
    fitted = false;
    zoomAbout(next, viewPoint);
}

void PictureView::zoomIn()
{
    stepZoom(1, viewCentre());
}

void PictureView::zoomOut()
{
    stepZoom(-1, viewCentre());
}

void PictureView::actualSize()
{
    fitted = false;
    showZoom(1);
}

void PictureView::fit()
{
    fitted = true;
    showZoom(fitZoom());
}

void PictureView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (fitted && pictureShown())
        showZoom(fitZoom());
}

void PictureView::ensurePictureVisible(const QRectF &place)
{
    const QPointF centre = picMap->toScreen(place.center());
    const QSizeF half = QSizeF(picMap->toScreen(QPointF(place.width(), place.height())).x() / 2 + 10,
                               picMap->toScreen(QPointF(place.width(), place.height())).y() / 2 + 10);
    ensureVisible(int(centre.x()), int(centre.y()), int(half.width()), int(half.height()));
}

bool PictureView::panEvent(QEvent *event, bool mayPan)
{
    // Space held down in the select tool: the left button drags the picture in its view.
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Space || !mayPan)
            return false;
        if (!key->isAutoRepeat())
            spaceHeld = type == QEvent::KeyPress;
        if (!spaceHeld && panning) {
            panning = false;
            picMap->unsetCursor();
        }
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && spaceHeld && mayPan) {
        panning = true;
        panFrom = mouse->globalPosition();
        panScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        picMap->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    if (!panning)
        return false;
    const QPointF moved = mouse->globalPosition() - panFrom;
    horizontalScrollBar()->setValue(panScroll.x() - int(std::lround(moved.x())));
    verticalScrollBar()->setValue(panScroll.y() - int(std::lround(moved.y())));
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        panning = false;
        picMap->unsetCursor();
    }
    return true;
}
