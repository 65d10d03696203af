/*
 * Gives each client its own bus connection, sends method calls over it and records the signals
 * that come back. Property reads and name checks go through call(), which sends without blocking
 * and runs the event loop until the reply is in. Replies to property reads and the values in
 * change signals pass through plain(), so tests compare ordinary Qt values. Recorded signals pile
 * up in changes and seeks until settleAndClear() drops them.
 */
#include "MprisClient.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString kPath = u"/org/mpris/MediaPlayer2"_s;
// Numbers the connection names. Qt hands back the existing connection when a name is reused, so
// two clients under one name would share it.
int s_clients = 0;
} // namespace

MprisClient::MprisClient(QString busName)
    : m_busName(std::move(busName)),
      m_connectionName(u"mpris-client-%1"_s.arg(++s_clients)),
      m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
{
    // The slot signatures are matched as strings at run time and must follow the declarations in
    // the header; a mismatch compiles, and connect() just returns false.
    m_connection.connect(m_busName, kPath, u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s, this,
                         SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    m_connection.connect(m_busName, kPath, kPlayer, u"Seeked"_s, this, SLOT(onSeeked(qlonglong)));
}

MprisClient::~MprisClient()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool MprisClient::nameHasOwner(const QString &name)
{
    const QDBusMessage reply = call(u"org.freedesktop.DBus"_s, u"NameHasOwner"_s, {name});
    // Sent to the bus daemon itself, below.
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

bool MprisClient::waitForName(int timeoutMs)
{
    return QTest::qWaitFor([this] { return nameHasOwner(m_busName); }, timeoutMs);
}

QDBusMessage MprisClient::call(const QString &interface, const QString &method, const QVariantList &args)
{
    const bool toBus = interface == u"org.freedesktop.DBus"_s;
    QDBusMessage message = toBus ? QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                                  interface, method)
                                 : QDBusMessage::createMethodCall(m_busName, kPath, interface, method);
    message.setArguments(args);
    QDBusPendingCall pending = m_connection.asyncCall(message, 5000);
    // The wait is longer than the 5000 ms D-Bus timeout, so normally D-Bus's own error is returned
    // and this one is the fallback.
    if (!QTest::qWaitFor([&pending] { return pending.isFinished(); }, 6000))
        return QDBusMessage::createError(u"test.Timeout"_s, u"no reply"_s);
    return pending.reply();
}

QVariant MprisClient::property(const QString &name, const QString &interface)
{
    const QDBusMessage reply = call(u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {interface, name});
    // Any failure gives an invalid variant, which converts to an empty string, 0 or false; callers
    // that must tell the difference check isValid().
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return plain(reply.arguments().constFirst());
}

QVariant MprisClient::plain(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return plain(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        // These two signatures are unpacked; any other argument falls through and is returned as
        // it came.
        if (argument.currentSignature() == u"a{sv}"_s) {
            QVariantMap map = qdbus_cast<QVariantMap>(argument);
            for (auto it = map.begin(); it != map.end(); ++it)
                it.value() = plain(it.value());
            return map;
        }
        if (argument.currentSignature() == u"as"_s)
            return qdbus_cast<QStringList>(argument);
    }
    if (value.userType() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = plain(it.value());
        return map;
    }
    return value;
}

void MprisClient::onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                      const QStringList &invalidated)
{
    // The map is already a QVariantMap here, so plain() takes its map branch and unpacks nested
    // values such as Metadata.
    changes.append({interface, plain(changed).toMap(), invalidated});
}

void MprisClient::onSeeked(qlonglong position)
{
    seeks.append(position);
}

void MprisClient::settle()
{
    // Pending flushes run first; then a round trip to the app: every signal
    // it sent before its reply has arrived.
    QCoreApplication::processEvents();
    property(u"PlaybackStatus"_s);
    QTest::qWait(0);
}

void MprisClient::settleAndClear()
{
    settle();
    changes.clear();
    seeks.clear();
}
