#include "tunnel/QuarnService.h"

#include "base/AppError.h"
#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "tunnel/QuarnException.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

// Off unless turned on (QT_LOGGING_RULES="heyin.tunnel.debug=true").
Q_LOGGING_CATEGORY(lcTunnel, "heyin.tunnel", QtInfoMsg)

QuarnService &QuarnService::instance()
{
    static QuarnService service;
    return service;
}

QCoro::Task<> QuarnService::initialize()
{
    bool starting = false;
    try {
        auto quarn = std::make_unique<Quarn>(Quarn::defaultFirstParameter(), Quarn::defaultSecondParameter());
        quarn->setStartTimeout(m_startTimeout);
        quarn->startLogging();
        m_quarn = std::move(quarn);
        // Read from the store's file itself, as the flags are not part of UserData's typed keys.
        m_isEnabled = UserData::readStoreFlag(PrefKeys::quarnEnabled, true);
        const bool autoStart = UserData::readStoreFlag(PrefKeys::quarnAutoStart, true);
        m_isInitialized = true;
        if (m_isEnabled && autoStart) {
            starting = true;
            co_await start();
        }
        LogUtils::quarn(u"Quarn service initialized successfully"_s);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // The desktop build has no tunnel library: expected, not a fault.
        if (QuarnException::isUnsupported(failure))
            LogUtils::quarn(lcTunnel(), u"no tunnel library on this platform; requests go direct"_s);
        else
            LogUtils::error(u"Failed to initialize Quarn service: "_s + describeException(failure));
        // A proxy that failed to start leaves the service initialised, so a
        // later start() may still try; requests go direct meanwhile.
        if (!starting)
            m_isInitialized = false;
        throw;
    }
}

QCoro::Task<> QuarnService::start()
{
    if (!m_isInitialized || !m_quarn)
        throw AppError(u"Quarn service not initialized"_s);
    if (m_isStarted) {
        LogUtils::quarn(u"Quarn proxy is already started"_s);
        co_return;
    }
    try {
        LogUtils::quarn(u"Starting Quarn proxy..."_s);
        const SocketAddress address = co_await m_quarn->start();
        m_proxyAddress = address;
        m_isStarted = true;
        LogUtils::quarn(u"Quarn proxy started at "_s + address.toString());
    } catch (...) {
        LogUtils::error(u"Failed to start Quarn proxy: "_s + describeException(std::current_exception()));
        throw;
    }
}
