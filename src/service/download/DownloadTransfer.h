#pragma once

#include "service/download/DownloadManagerService.h"

#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <utility>

// The state of the one running transfer. The coroutine that runs it sleeps in
// nextWake(); the reply's signals, a resume and a cancel wake it, always
// through the event loop, so it never runs inside the caller that woke it.
// Any number of pokes wake one waiting coroutine once. (QCoro 0.8's signal
// awaiter reads its freed frame when a queued signal arrives twice, so the
// wait is a plain awaiter of our own.)
class DownloadTransfer : public QObject
{
    Q_OBJECT
    explicit DownloadTransfer(DownloadManagerService::Task task) : task(std::move(task)) {}

public:
    ~DownloadTransfer() override { releaseReply(); }

    DownloadManagerService::Task task;
    QPointer<QNetworkReply> reply;
    QFile file;
    // The pause gate: while set, no chunk is read or written.
    bool paused = false;
    // The reply failed while the gate was closed (an idle time-out of the
    // server): the resume asks again from the file's length.
    bool droppedWhilePaused = false;
    // The task was deleted (or the manager is going away): write nothing
    // more, set no state.
    bool cancelled = false;

    struct WakeAwaiter
    {
        DownloadTransfer *transfer;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { transfer->m_waiter = handle; }
        void await_resume() const noexcept {}
    };
    WakeAwaiter nextWake() { return WakeAwaiter{this}; }

    void poke()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_waiter)
                    std::exchange(m_waiter, {}).resume();
            },
            Qt::QueuedConnection);
    }

    // The coroutine may end (and drop its hold) while a poke runs: the
    // object goes away later, never inside its own event.
    static std::shared_ptr<DownloadTransfer> make(DownloadManagerService::Task task)
    {
        return std::shared_ptr<DownloadTransfer>(new DownloadTransfer(std::move(task)),
                                                 [](DownloadTransfer *t) { t->deleteLater(); });
    }

    void cancel()
    {
        cancelled = true;
        paused = false;
        releaseReply();
        file.close();
        poke();
    }

    void releaseReply()
    {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
        reply = nullptr;
    }

private:
    std::coroutine_handle<> m_waiter;
};
