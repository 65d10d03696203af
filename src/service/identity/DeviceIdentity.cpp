/*
 * Hands out the device id from the user store, asking the server when the store has none.
 * Overlapping callers share one request: the first sends it, the others suspend until it settles
 * and then read the store. A failed request is logged and does not throw.
 */
#include "service/identity/DeviceIdentity.h"

#include "base/AppError.h"
#include "base/LogUtils.h"
#include "base/SignalWait.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "repository/MeRepository.h"

using namespace Qt::StringLiterals;

DeviceIdentity &DeviceIdentity::instance()
{
    static DeviceIdentity identity;
    return identity;
}

QCoro::Task<QString> DeviceIdentity::ensure()
{
    if (!UserData::instance().getStringValue(PrefKeys::id).isEmpty())
        co_return QString();
    auto issued = storedOrIssued();
    co_return co_await issued;
}

QCoro::Task<QString> DeviceIdentity::storedOrIssued()
{
    UserData &store = UserData::instance();
    if (m_asking) {
        // One request for all who need the id at once.
        auto settled = signalOrGone(this, &DeviceIdentity::settled);
        co_await settled;
        co_return store.getStringValue(PrefKeys::myDefId);
    }
    QString id = store.getStringValue(PrefKeys::myDefId);
    if (!id.isEmpty())
        co_return id;
    m_asking = true;
    try {
        MeRepository repository;
        auto request = repository.createDefUserIdByNoLogin({});
        const DefUserBean answer = co_await request;
        id = answer.id.value_or(QString());
        // Another writer may have stored an id during the wait; that one is kept and returned.
        if (!id.isEmpty() && store.getStringValue(PrefKeys::myDefId).isEmpty())
            store.setStringValue(PrefKeys::myDefId, id);
        id = store.getStringValue(PrefKeys::myDefId);
    } catch (...) {
        logPrint(u"Device id not issued: "_s + describeException(std::current_exception()));
    }
    // Cleared before the signal, so a resumed waiter that asks again sends a new request instead
    // of waiting for a signal already emitted.
    m_asking = false;
    Q_EMIT settled();
    co_return id;
}
