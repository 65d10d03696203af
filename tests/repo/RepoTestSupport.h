#pragma once

#include "net/AppNet.h"
#include "net/NetTestSupport.h" // collect()
#include "net/NetTransport.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// A wire of the test's own under the real AppNet: records every request and
// answers from a script, after an optional delay.
class ScriptedTransport : public Transport
{
public:
    QList<TransportRequest> requests;
    std::function<TransportReply(const TransportRequest &)> answer = [](const TransportRequest &) {
        return jsonReply(200, "{}");
    };
    std::chrono::milliseconds delay{0};

    static TransportReply jsonReply(int status, const QByteArray &body)
    {
        TransportReply reply;
        reply.statusCode = status;
        reply.contentType = "application/json; charset=utf-8";
        reply.body = body;
        if (status < 200 || status > 299) {
            NetError error;
            error.kind = NetErrorKind::BadResponse;
            error.hasResponse = true;
            error.statusCode = status;
            error.body = body;
            error.message = QString::number(status);
            reply.error = error;
        }
        return reply;
    }

    QCoro::Task<TransportReply> fetch(TransportRequest request) override
    {
        requests.append(request);
        if (delay.count() > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(delay);
            co_await timer;
        }
        co_return answer(request);
    }
};

// Runs a task to its end on the event loop and gives its value or rethrows its
// error (QCoro::waitFor of this QCoro version never returns when the task
// throws).
template<typename T>
T waitTask(QCoro::Task<T> task, int timeoutMs = 30000)
{
    auto out = collect(std::move(task));
    const QDeadlineTimer deadline(timeoutMs);
    while (!out->done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (out->error)
        std::rethrow_exception(out->error);
    if (!out->value)
        throw std::runtime_error("the task did not finish in time");
    return std::move(*out->value);
}
