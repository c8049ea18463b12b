#pragma once

// The view of the picture area: it holds the PictureBox in a scrolled view and shows it at a
// zoom, from 12.5% to 800% in steps, fitted to the view, about the pointer for Ctrl+wheel, and
// dragged about in its view while Space is held.

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QScrollArea>

class PictureBox;

class PictureView : public QScrollArea
{
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);

    PictureBox *box() const { return picMap; }

    // The picture was set on the box: the view scrolls from now on and shows it at 100%, or
    // fitted to the view when it is larger than the screen at the given size.
    void showInitialZoom(const QSize &size);
    // The screen pixels a picture pixel takes; 1 at 100%.
    double zoom() const;
    // Shows the picture at the zoom, keeping the picture point under the given point of the
    // view where it is.
    void zoomAbout(double zoom, const QPointF &viewPoint);
    void zoomIn();
    void zoomOut();
    void actualSize();
    void fit();
    // Scrolls so that the picture pixels show, as much of them as the view holds.
    void ensurePictureVisible(const QRectF &place);
    // An event of the box: with Space held down and mayPan, the left button drags the picture
    // in its view. True when the event was used so.
    bool panEvent(QEvent *event, bool mayPan);

signals:
    void zoomChanged(double zoom);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The zoom at which the whole picture fits the view, within the zoom's limits.
    double fitZoom() const;
    void showZoom(double zoom);
    void stepZoom(int direction, const QPointF &viewPoint);
    QPointF viewCentre() const;
    bool pictureShown() const;
    // Ctrl+wheel steps the zoom about the point of the view; true when the wheel was used so.
    bool zoomWheel(const QWheelEvent *wheel, const QPointF &viewPoint);

    PictureBox *picMap = nullptr;
    bool fitted = false;              // the zoom follows the view's size
    bool spaceHeld = false;           // Space is down on the picture area: the select tool pans
    bool panning = false;
    QPointF panFrom;                  // where the panning press was, on the screen
    QPoint panScroll;                 // the scroll bars' values at that press
};
