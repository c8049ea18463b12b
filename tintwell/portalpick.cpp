/*
 * Asks the desktop portal over the session bus to let the user pick a color, and turns its answer
 * into one signal. Two messages come back: the reply to the call, handled in called, says whether
 * a request was opened, and the request's Response signal, handled in response, brings the color.
 * The waiting flag ties them together: whichever path finishes the pick calls end, which clears
 * the flag, so anything that arrives later is ignored.
 */
#include "portalpick.h"

#include "screenpick.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

const QString portalPackages = QStringLiteral(
    "Install your desktop's portal package (xdg-desktop-portal with xdg-desktop-portal-gnome, "
    "xdg-desktop-portal-kde or xdg-desktop-portal-wlr), then log out and in again.");

// Shared by all PortalPick objects of the process, so that no two requests get the same token and
// path.
int tokens = 0;

} // namespace

PortalPick::PortalPick(QObject *parent) : QObject(parent)
{
}

QString PortalPick::noPortalText()
{
    return QStringLiteral("Picking a color from the screen needs the desktop portal, and none is running here. ")
        + portalPackages;
}

QString PortalPick::noMethodText()
{
    return QStringLiteral("The desktop portal running here cannot pick a color from the screen. ")
        + portalPackages;
}

void PortalPick::start(const QString &parentWindow)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        emit unavailable(noPortalText());
        return;
    }
    waiting = true;
    // The request's path follows from our name and the token; listening before the call means
    // no answer can come before we hear.
    const QString token = QStringLiteral("tintwell%1").arg(++tokens);
    // A bus name of \":1.42\" becomes \"1_42\", which gives
    // /org/freedesktop/portal/desktop/request/1_42/tintwell1 for the first pick.
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    listen(portalPath + QStringLiteral("/request/") + sender + u'/' + token);

    // A portal that leaves the bus sends no Response any more; without this watch the pick would
    // wait for ever.
    portalWatcher = new QDBusServiceWatcher(portalService, bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(portalWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (waiting) {
            end();
            emit cancelled();
        }
    });

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, screenshotInterface,
                                                       QStringLiteral("PickColor"));
    call << parentWindow << QVariantMap{{QStringLiteral("handle_token"), token}};
    // The user may take as long as they like: the reply only says that the request is open.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, -1), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalPick::called);
}

void PortalPick::called(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    // The pick may already be over, by a Response or by the loss of the portal, before this reply
    // is handled.
    if (!waiting)
        return;
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
        const QDBusError::ErrorType type = reply.error().type();
        // The pick is ended before the signal goes out, here and in response, so a slot finds the
        // object idle and may start another pick. The error can still be read below, as reply is a
        // local copy.
        end();
        if (type == QDBusError::UnknownMethod || type == QDBusError::UnknownInterface
            || type == QDBusError::UnknownObject)
            emit unavailable(noMethodText());
        else if (type == QDBusError::ServiceUnknown || type == QDBusError::NoServer
                 || type == QDBusError::Disconnected || type == QDBusError::NoReply
                 || type == QDBusError::Timeout)
            emit unavailable(noPortalText());
        else
            emit unavailable(QStringLiteral("The desktop portal did not pick a color: %1")
                                 .arg(reply.error().message()));
        return;
    }
    // An older portal names the request by its own rule.
    const QString path = reply.value().path();
    // The old path is dropped before the new one is taken, because requestPath holds just one and
    // stopListening needs it to undo the connection.
    if (path != requestPath) {
        stopListening();
        listen(path);
    }
}

void PortalPick::listen(const QString &path)
{
    requestPath = path;
    QDBusConnection::sessionBus().connect(portalService, path, requestInterface, QStringLiteral("Response"),
                                          this, SLOT(response(uint, QVariantMap)));
}

void PortalPick::stopListening()
{
    if (requestPath.isEmpty())
        return;
    // The arguments have to be the same as in listen, or the connection is not found and stays.
    QDBusConnection::sessionBus().disconnect(portalService, requestPath, requestInterface,
                                             QStringLiteral("Response"), this,
                                             SLOT(response(uint, QVariantMap)));
    requestPath.clear();
}

void PortalPick::end()
{
    waiting = false;
    stopListening();
    delete portalWatcher;
    portalWatcher = nullptr;
}

void PortalPick::response(uint code, const QVariantMap &results)
{
    if (!waiting)
        return;
    end();
    const QVariant color = results.value(QStringLiteral("color"));
    // Code 0 means success. Another code, or a result without a color structure, counts as
    // cancelled, not as unavailable.
    if (code != 0 || !color.canConvert<QDBusArgument>()) {
        emit cancelled();
        return;
    }
    const QDBusArgument argument = color.value<QDBusArgument>();
    // Three doubles in one structure are expected; the signature is checked first because the
    // reads below rely on exactly that layout.
    if (argument.currentSignature() != QLatin1String("(ddd)")) {
        emit cancelled();
        return;
    }
    double red = 0;
    double green = 0;
    double blue = 0;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    emit picked(screenPick::colorFromFractions(red, green, blue));
}
