/*
 * Runs one pick at a time, through the overlay or the portal, and passes the result on as its own
 * signals. The busy flag set in start stays set through a fallback to the portal, until an answer
 * arrives and finished clears it. The overlay is made anew for each capture, the portal object
 * once and then reused.
 */
#include "screenpicker.h"

#include "pickoverlay.h"
#include "portalpick.h"

#include <QGuiApplication>
#include <QWidget>

ScreenPicker::ScreenPicker(QObject *parent) : QObject(parent)
{
}

ScreenPicker::~ScreenPicker()
{
    delete overlay;
}

ScreenPicker::Way ScreenPicker::wayFor(const QString &platformName, bool waylandSession)
{
    return platformName == QLatin1String("xcb") && !waylandSession ? Way::Capture : Way::Portal;
}

ScreenPicker::Way ScreenPicker::platformWay()
{
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qgetenv("XDG_SESSION_TYPE") == "wayland";
    return wayFor(QGuiApplication::platformName(), wayland);
}

void ScreenPicker::start(QWidget *window)
{
    if (busy)
        return;
    busy = true;
    if (platformWay() == Way::Capture) {
        delete overlay;
        overlay = new PickOverlay(this);
        connect(overlay, &PickOverlay::picked, this, [this](int color) {
            // The state is cleared before the signal goes out, so a slot connected to it can start
            // the next pick at once instead of being turned away as busy.
            finished();
            emit picked(color);
        });
        connect(overlay, &PickOverlay::cancelled, this, [this] {
            finished();
            emit cancelled();
        });
        if (overlay->start())
            return;
        delete overlay;
        overlay = nullptr;
    }
    startPortal(window);
}

void ScreenPicker::startPortal(QWidget *window)
{
    // Connecting only on creation keeps a later pick from being reported twice.
    if (!portal) {
        portal = new PortalPick(this);
        connect(portal, &PortalPick::picked, this, [this](int color) {
            finished();
            emit picked(color);
        });
        connect(portal, &PortalPick::cancelled, this, [this] {
            finished();
            emit cancelled();
        });
        connect(portal, &PortalPick::unavailable, this, [this](const QString &message) {
            finished();
            emit unavailable(message);
        });
    }
    QString handle;
    // The portal takes an X11 parent as "x11:" and the window's number in hex; elsewhere the
    // handle stays empty.
    if (window && QGuiApplication::platformName() == QLatin1String("xcb"))
        handle = QStringLiteral("x11:%1").arg(window->window()->winId(), 0, 16);
    portal->start(handle);
}

void ScreenPicker::finished()
{
    busy = false;
    // The overlay's pictures of the screens are large; they go as soon as the pick ends.
    if (overlay) {
        // Deletion waits for the event loop because this runs inside a signal the overlay itself
        // is sending.
        overlay->deleteLater();
        overlay = nullptr;
    }
}
