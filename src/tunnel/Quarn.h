#pragma once

#include "tunnel/QuarnAbi.h"
#include "tunnel/SocketAddress.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class NativeArena;

// The tunnel client: starts the library's logging and the local proxy.
class Quarn
{
public:
    Quarn(std::optional<QString> firstParameter, std::optional<QString> secondParameter);

    // A library that never answers must not keep start-up from showing the window.
    static constexpr std::chrono::milliseconds kDefaultStartTimeout{15000};
    void setStartTimeout(std::chrono::milliseconds timeout) { m_startTimeout = timeout; }

    void startLogging();

    // The proxy's address once the library has answered; raises QuarnException.
    QCoro::Task<SocketAddress> start();

    // Waits (looking every 10 ms on the event loop) for the reply that `call`
    // makes the library post, up to `timeout`. A reply that arrives after the
    // limit is refused, so the library frees it.
    static QCoro::Task<quarn_result *> untilPortReturnsResult(
        NativeArena *arena, std::function<void(const quarn_reply_port *)> call,
        std::chrono::milliseconds timeout);

    // The two start parameters built into this binary.
    static QString defaultFirstParameter();
    static QString defaultSecondParameter();

private:
    std::optional<QString> m_first;
    std::optional<QString> m_second;
    std::chrono::milliseconds m_startTimeout = kDefaultStartTimeout;
};
