// A stand-in for the desktop portal on a private session bus, for the tests of the portal
// way: it answers Screenshot.PickColor as its first argument says and writes each call's
// parent window to standard output.
// Usage: portal_standin color RED GREEN BLUE | cancel | silent | nomethod

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QTimer>
#include <cstdio>

namespace {

struct Fractions
{
    double red = 0;
    double green = 0;
    double blue = 0;
};

QDBusArgument &operator<<(QDBusArgument &argument, const Fractions &color)
{
    // The three doubles travel as one D-Bus structure, (ddd), rather than as three separate
    // values; reading must open and close the structure in the same way.
    argument.beginStructure();
    argument << color.red << color.green << color.blue;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, Fractions &color)
{
    argument.beginStructure();
    argument >> color.red >> color.green >> color.blue;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro has to stand outside any namespace, which is why the unnamed one is closed before it
// and opened again after it.
Q_DECLARE_METATYPE(Fractions)

namespace {

class Portal : public QDBusVirtualObject
{
public:
    QString mode;
    Fractions color;

    QString introspect(const QString &) const override { return QString(); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // False tells Qt the message was not handled here; the error reply below returns true,
        // since the call has then been answered.
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        if (mode == "nomethod" || message.interface() != "org.freedesktop.portal.Screenshot"
            || message.member() != "PickColor") {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, "No such method"));
            return true;
        }
        const QList<QVariant> arguments = message.arguments();
        std::printf("parent %s\n", qPrintable(arguments.value(0).toString()));
        // Output to a pipe is buffered, so without the flush a test reading it could wait for a
        // line that is still held back.
        std::fflush(stdout);
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.value(1));
        // The request path is built from the caller's unique name without its colon and with
        // underscores for dots: ":1.42" becomes "1_42". Together with the caller's own token this
        // lets it know the path before the reply comes.
        QString sender = message.service().mid(1);
        sender.replace('.', '_');
        const QString path = "/org/freedesktop/portal/desktop/request/" + sender + "/"
            + options.value("handle_token").toString();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        // In this mode the caller gets its request path but no Response signal ever follows.
        if (mode == "silent")
            return true;
        // The answer comes after the reply, as the user's choice would.
        QTimer::singleShot(50, [this, connection, path] {
            QDBusMessage response = QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
            QVariantMap results;
            if (mode == "color")
                results.insert("color", QVariant::fromValue(color));
            // The code is sent as an unsigned number: 0 with the color for success, 1 with an
            // empty map for a cancelled pick.
            response << uint(mode == "color" ? 0 : 1) << results;
            QDBusConnection(connection).send(response);
        });
        return true;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Registered before any message is handled, as Qt can't put the structure into a message
    // without its streaming operators.
    qDBusRegisterMetaType<Fractions>();
    const QStringList arguments = app.arguments();
    Portal portal;
    portal.mode = arguments.value(1);
    if (portal.mode == "color")
        portal.color = {arguments.value(2).toDouble(), arguments.value(3).toDouble(), arguments.value(4).toDouble()};
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object goes up before the name is taken, so a client that sees the name appear finds
    // something to answer it. If either step fails the program ends with 1.
    if (!bus.registerVirtualObject("/org/freedesktop/portal/desktop", &portal)
        || !bus.registerService("org.freedesktop.portal.Desktop"))
        return 1;
    return app.exec();
}
