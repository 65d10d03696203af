/*
 * Keeps reply ports in a mutex-guarded table that maps an id to a shared slot for one message. The
 * constructor adds a slot, post fills it, message peeks at it, and close removes it and returns
 * what it held. Native code holds only the number, never a pointer to the slot.
 */
#include "tunnel/QuarnReplyPort.h"

#include <QHash>
#include <QMutex>

#include <atomic>
#include <memory>

namespace {

struct Slot
{
    // 0 marks an empty slot, which is why post refuses a zero message.
    std::atomic<qint64> message{0};
};

struct Registry
{
    QMutex mutex;
    QHash<qint64, std::shared_ptr<Slot>> ports;
    // Ids are not reused, so a late post for a closed port cannot land in a newer one.
    qint64 nextId = 1;
};

Registry &registry()
{
    static Registry r;
    return r;
}

std::shared_ptr<Slot> slotFor(qint64 id)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.ports.value(id);
}

} // namespace

QuarnReplyPort::QuarnReplyPort()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    m_id = r.nextId++;
    r.ports.insert(m_id, std::make_shared<Slot>());
}

QuarnReplyPort::~QuarnReplyPort()
{
    close();
}

qint64 QuarnReplyPort::message() const
{
    const std::shared_ptr<Slot> slot = slotFor(m_id);
    return slot ? slot->message.load(std::memory_order_acquire) : 0;
}

qint64 QuarnReplyPort::close()
{
    // A second close, such as the destructor's after an explicit one, returns 0, so close hands
    // out a message once.
    if (m_closed)
        return 0;
    m_closed = true;
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const std::shared_ptr<Slot> slot = r.ports.take(m_id);
    // Posts take the same lock, so after this point none can land.
    return slot ? slot->message.load(std::memory_order_acquire) : 0;
}

bool QuarnReplyPort::post(int64_t port, int64_t message)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const std::shared_ptr<Slot> slot = r.ports.value(port);
    if (!slot || message == 0)
        return false;
    qint64 expected = 0;
    // One answer per port: a second post is refused and stays the poster's.
    return slot->message.compare_exchange_strong(expected, message, std::memory_order_acq_rel);
}

int QuarnReplyPort::openCount()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return int(r.ports.size());
}
