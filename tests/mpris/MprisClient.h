#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A desktop media client on a connection of its own: calls, property reads
// and the signals a panel widget listens to. The app's session answers on the
// test's own thread, so every call is asynchronous and waited for with the
// event loop running (a blocking call would stall both sides).
class MprisClient : public QObject
{
    Q_OBJECT
public:
    static inline const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
    static inline const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");

    explicit MprisClient(QString busName = QStringLiteral("org.mpris.MediaPlayer2.heyin"));
    ~MprisClient() override;

    QDBusConnection connection() const { return m_connection; }
    QString busName() const { return m_busName; }
    // Waits until the name has an owner on the bus.
    bool waitForName(int timeoutMs = 5000);
    bool nameHasOwner(const QString &name);

    // The reply (or error) of one method call.
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {});
    // A property through org.freedesktop.DBus.Properties.Get, demarshalled
    // into plain Qt values (a{sv} → QVariantMap).
    QVariant property(const QString &name, const QString &interface = kPlayer);
    QVariantMap metadata() { return property(QStringLiteral("Metadata")).toMap(); }

    struct Change
    {
        QString interface;
        QVariantMap changed;
        QStringList invalidated;
    };
    QList<Change> changes;
    QList<qlonglong> seeks;
    // Lets every signal the app has sent so far arrive.
    void settle();
    // settle(), then drops what was recorded.
    void settleAndClear();

    // Turns D-Bus containers inside a variant into Qt values.
    static QVariant plain(const QVariant &value);

public Q_SLOTS:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
    void onSeeked(qlonglong position);

private:
    QString m_busName;
    QString m_connectionName;
    QDBusConnection m_connection;
};
