#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>

class QNetworkReply;

// Network pictures are read on a thread of their own, not the window's: Qt
// reads a reply's socket and copies its bytes on its manager's thread, and a
// page of large covers (5600 × 5600, tens of MB each) held the window for
// seconds doing so. The bytes are counted against the limit as they arrive
// there, and handed on as they came, never joined on the window's thread.
namespace PictureFetch {

struct Fetched
{
    QList<QByteArray> pieces; // the body as it arrived
    bool ok = false;
    QString refused; // why the limit stopped the read, for the log
};

// One read, to let it go from the thread that asked for it.
struct Ticket
{
    std::atomic<bool> cancelled{false};
    QPointer<QNetworkReply> reply; // the read's thread alone touches it
};

// Reads `url`, at most maxBytes of it; the task resumes on the caller's
// thread. A failed, refused or cancelled read ends as not ok.
QCoro::Task<Fetched> fetch(QUrl url, qint64 maxBytes, std::shared_ptr<Ticket> ticket);
// Ends the read at once (its connection is let go); safe from any thread.
void cancel(const std::shared_ptr<Ticket> &ticket);

} // namespace PictureFetch
