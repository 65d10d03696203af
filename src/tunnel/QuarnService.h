#pragma once

#include "tunnel/Quarn.h"
#include "tunnel/SocketAddress.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// Owns the tunnel client: initialised once at start-up, it starts the local
// proxy when the two preference flags allow it. There is no stop: once
// started, the proxy carries REST traffic until the process ends.
class QuarnService
{
public:
    static QuarnService &instance();
    QuarnService() = default; // tests make their own; the app uses instance()

    // Creates the client, starts the library's logging, reads the flags and
    // starts the proxy when both allow it. Logs and re-raises any failure.
    QCoro::Task<> initialize();
    // Raises when not initialised or when the library fails to start.
    QCoro::Task<> start();

    Quarn *quarn() const { return m_quarn.get(); }
    std::optional<SocketAddress> proxyAddress() const { return m_proxyAddress; }
    bool isStarted() const { return m_isStarted; }
    bool isEnabled() const { return m_isEnabled; }
    bool isInitialized() const { return m_isInitialized; }

    void setStartTimeout(std::chrono::milliseconds timeout) { m_startTimeout = timeout; }

private:
    std::unique_ptr<Quarn> m_quarn;
    std::optional<SocketAddress> m_proxyAddress;
    bool m_isStarted = false;
    bool m_isEnabled = false;
    bool m_isInitialized = false;
    std::chrono::milliseconds m_startTimeout = Quarn::kDefaultStartTimeout;
};
