#include "tunnel/Quarn.h"

#include "tunnel/NativeArena.h"
#include "tunnel/QuarnDynamicLibrary.h"
#include "tunnel/QuarnException.h"
#include "tunnel/QuarnReplyPort.h"
#include "tunnel/UnwrapPointerResult.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

quarn_device_info *allocDeviceInfo(NativeArena &arena)
{
    // Nothing is written before the library is known to exist.
    QuarnDynamicLibrary::instance().openLibquarn();
    auto *info = arena.alloc<quarn_device_info>();
    info->struct_version = QUARN_DEVICE_INFO_VERSION;
    info->platform_code = QUARN_PLATFORM_LINUX_DESKTOP;
    return info;
}

} // namespace

Quarn::Quarn(std::optional<QString> firstParameter, std::optional<QString> secondParameter)
    : m_first(std::move(firstParameter)), m_second(std::move(secondParameter))
{
}

QString Quarn::defaultFirstParameter()
{
    return QStringLiteral(HEYIN_QUARN_FIRST_PARAMETER);
}

QString Quarn::defaultSecondParameter()
{
    return QStringLiteral(HEYIN_QUARN_SECOND_PARAMETER);
}

void Quarn::startLogging()
{
    NativeArena arena;
    const char *first = arena.copyStringToArena(m_first);
    const char *second = arena.copyStringToArena(m_second);
    QuarnDynamicLibrary::instance().startLoggingFn()(first, second, nullptr);
}

QCoro::Task<SocketAddress> Quarn::start()
{
    // The library copies what it keeps before its start call returns (QuarnAbi.h),
    // so freeing the arena when the wait ends, answered or not, is safe.
    NativeArena arena;
    const char *first = arena.copyStringToArena(m_first);
    const char *second = arena.copyStringToArena(m_second);
    const quarn_device_info *device = allocDeviceInfo(arena);
    const quarn_start_fn startFn = QuarnDynamicLibrary::instance().startFn();
    quarn_result *result = co_await untilPortReturnsResult(
        &arena,
        [startFn, first, second, device](const quarn_reply_port *reply) {
            startFn(first, second, nullptr, device, reply);
        },
        m_startTimeout);
    co_return UnwrapPointerResult::takeSocketAddressOrThrow(result);
}

QCoro::Task<quarn_result *> Quarn::untilPortReturnsResult(
    NativeArena *arena, std::function<void(const quarn_reply_port *)> call, std::chrono::milliseconds timeout)
{
    QuarnReplyPort port;
    auto *record = arena->alloc<quarn_reply_port>();
    record->port_id = port.id();
    record->post = &QuarnReplyPort::post;
    call(record);

    const QDeadlineTimer deadline(timeout);
    while (port.message() == 0) {
        if (deadline.hasExpired()) {
            // Closing refuses any later post (the library then frees that reply);
            // one that slipped in before the close is still a valid answer.
            if (const qint64 last = port.close())
                co_return reinterpret_cast<quarn_result *>(last);
            throw QuarnException(u"tunnel start timed out"_s);
        }
        co_await QCoro::sleepFor(10ms);
    }
    co_return reinterpret_cast<quarn_result *>(port.message());
}
