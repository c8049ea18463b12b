#pragma once

// A color from the desktop portal's Screenshot.PickColor: the way where a program may not see
// the screen (Wayland). The portal asks the user and answers on a request object.

#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

class PortalPick : public QObject
{
    Q_OBJECT
public:
    explicit PortalPick(QObject *parent = nullptr);

    // Asks the portal; parentWindow is the portal's handle of the window asking ("x11:1a00003"),
    // or empty. One of the signals follows.
    void start(const QString &parentWindow);

    // The texts for a bus without a portal, and for a portal without the method.
    static QString noPortalText();
    static QString noMethodText();

signals:
    void picked(int colorNumber);
    void cancelled();
    void unavailable(const QString &message);

private slots:
    void response(uint code, const QVariantMap &results);

private:
    void called(QDBusPendingCallWatcher *watcher);
    void listen(const QString &path);
    void stopListening();
    void end();

    QString requestPath;
    QDBusServiceWatcher *portalWatcher = nullptr;
    bool waiting = false;
};
