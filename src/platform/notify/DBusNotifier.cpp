/*
 * Shows desktop notifications through the session bus's freedesktop notification service.
 * available() checks that the service is running or can be started, and show() queues one Notify
 * call built from the caller's text, icon and grouping hint.
 */
#include "platform/notify/DBusNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace
{

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

bool DBusNotifier::available()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A service that is not running yet may still be started by the bus on the first call, which
    // the activatable names tell.
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kService);
    if (registered.isValid() && registered.value())
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kService);
}

bool DBusNotifier::show(const QString& appName, const QString& identifier, const QStringList& lines,
    const QString& imagePath)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The desktop groups notifications by the desktop-entry hint; the identifier stands in.
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), identifier);
    // Notify takes, in this order: application name, id to replace (0 for a new one), icon,
    // summary, body, actions (none here), hints and a timeout, where -1 leaves the expiry to the
    // desktop. A missing line reads as an empty string.
    call << appName << quint32(0) << imagePath << lines.value(0) << lines.value(1) << QStringList()
         << hints << qint32(-1);
    // send() queues the call: the window never waits for the desktop.
    return QDBusConnection::sessionBus().send(call);
}
