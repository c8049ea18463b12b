#pragma once

// One pick of a color from the screen, the way the platform allows: on X11 our own overlay
// over a capture of the screens, elsewhere (Wayland) and where the capture is refused the
// desktop portal. Everything is made when the pick starts, nothing before.

#include <QObject>
#include <QPointer>
#include <QString>

class PickOverlay;
class PortalPick;
class QWidget;

class ScreenPicker : public QObject
{
    Q_OBJECT
public:
    enum class Way { Capture, Portal };

    explicit ScreenPicker(QObject *parent = nullptr);
    ~ScreenPicker() override;

    // X11's platform captures, unless the X server is only a guest of a Wayland session,
    // where the capture shows no other program's window.
    static Way wayFor(const QString &platformName, bool waylandSession);
    static Way platformWay();

    // Starts a pick for the window (or none); one of the signals follows. A second call while
    // a pick runs does nothing.
    void start(QWidget *window = nullptr);
    bool running() const { return busy; }

signals:
    void picked(int colorNumber);
    void cancelled();
    void unavailable(const QString &message);

private:
    void startPortal(QWidget *window);
    void finished();

    bool busy = false;
    PickOverlay *overlay = nullptr;
    PortalPick *portal = nullptr;
};
