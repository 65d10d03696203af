/*
 * Feeds scripted replies to whatever uses it as its Transport. fetch() waits out the delay if one
 * is set and then asks the answer function, which a test may replace and which defaults to 200
 * with an empty object. jsonReply() builds such replies and fills in an error for a status outside
 * 200 to 299.
 */
#pragma once

#include "net/AppNet.h"
#include "net/NetTransport.h"
#include "support/TaskWait.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QTimer>
#include <chrono>
#include <functional>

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
        // Logged before the wait, so a test can see a request that is still pending.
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
