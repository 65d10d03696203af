#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

// The server-issued id of a device whose listener is not signed in
// ("myDefId"). The play reports and the play history of such a listener need
// it, and nothing guarantees that the "me" slot (which asks for it first) has
// been opened before an episode plays: whoever needs it and finds none asks
// the server once, and callers that come meanwhile wait for that one answer.
class DeviceIdentity : public QObject
{
    Q_OBJECT
public:
    static DeviceIdentity &instance();

    // The stored id, asked for first when none is stored. The empty text for
    // a signed-in listener (the account speaks for the device) and when the
    // server gave none (the next need asks again).
    QCoro::Task<QString> ensure();
    // The stored id, asked for first when none is stored, signed in or not
    // (the "me" slot keeps one ready for a later sign-out).
    QCoro::Task<QString> storedOrIssued();

Q_SIGNALS:
    void settled();

private:
    DeviceIdentity() = default;
    bool m_asking = false;
};
