#pragma once

// The screens as they were when the pick began, shown full size on every screen, with a
// magnifier at the pointer. The pixel under the pointer is a pixel of the screen itself, a
// physical one at any device pixel ratio.

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>

class QKeyEvent;
class QScreen;
class QWheelEvent;
class OverlayWindow;

class PickOverlay : public QObject
{
    Q_OBJECT
public:
    explicit PickOverlay(QObject *parent = nullptr);
    ~PickOverlay() override;

    // Captures every screen and shows the overlays. False when a screen gives no picture (the
    // capture is not allowed); nothing is shown then.
    bool start();

    int averageSize() const { return average; }
    // The color the magnifier shows now, as a color number.
    std::optional<int> colorUnderAim() const;
    // The magnifier's place on its overlay, in the overlay's own coordinates.
    QRect magnifierRect() const;
    // The overlay window of the screen the pointer is on.
    OverlayWindow *activeWindow() const;

signals:
    void picked(int colorNumber);
    void cancelled();

private:
    friend class OverlayWindow;

    struct Shot
    {
        QScreen *screen = nullptr;
        QImage image;         // in physical pixels
        qreal ratio = 1;
        OverlayWindow *window = nullptr;
    };

    void pointerMoved(OverlayWindow *window, QPointF position);
    void keyPressed(QKeyEvent *event);
    void wheelTurned(QWheelEvent *event);
    void pick();
    void cancel();
    void finish();
    void moveAim(int dx, int dy);
    void setAim(int shot, QPoint aim);
    void setAverage(int size);
    void paintMagnifier(class QPainter &painter, const Shot &shot) const;
    QSize magnifierSize() const;
    int shotOf(const OverlayWindow *window) const;
    // The pointer's physical pixel on the window, from the X server.
    std::optional<QPoint> pointerOn(const OverlayWindow *window) const;
    void queryPointer();

    QList<Shot> shots;
    int active = 0;
    QPoint aim;               // physical pixel of the active screen's picture
    int average = 1;
    // Where the arrow keys moved the pointer, oldest first: their motion says nothing new.
    QList<QPoint> warps;

    bool done = false;
};

// One screen's overlay: it shows that screen's picture and hands its input to the pick.
class OverlayWindow : public QWidget
{
    Q_OBJECT
public:
    OverlayWindow(PickOverlay *pick, QScreen *screen);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void takeKeyboard();

    PickOverlay *pick;
    bool keyboardTaken = false;
    int keyboardTries = 0;
};
