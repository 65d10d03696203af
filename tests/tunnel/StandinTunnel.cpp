#include "StandinTunnel.h"

#include <QFile>
#include <QLibrary>

namespace StandinTunnel {

namespace {
template<typename Fn>
Fn hook(const char *name)
{
    // One QLibrary object exists per function type Fn, but all name the same file, which a process
    // loads once, so they see the same counters.
    static QLibrary library(libraryPath());
    if (!library.isLoaded())
        library.load();
    return reinterpret_cast<Fn>(library.resolve(name));
}
} // namespace

QString libraryPath()
{
    return QStringLiteral(HEYIN_QUARN_STANDIN_LIB);
}

long unfreedResults()
{
    return hook<long (*)()>("quarn_standin_unfreed_results")();
}

long postedResults()
{
    return hook<long (*)()>("quarn_standin_posted_results")();
}

bool loggingStarted()
{
    return hook<bool (*)()>("quarn_standin_logging_started")();
}

int proxyPid()
{
    return hook<int (*)()>("quarn_standin_proxy_pid")();
}

QString commandLine(int pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    // The kernel ends each argument with a NUL: "a\0b\0" is cut to "a\0b" and becomes "a b",
    // without a trailing blank.
    QByteArray raw = file.readAll();
    if (raw.endsWith('\0'))
        raw.chop(1);
    return QString::fromUtf8(raw.replace('\0', ' '));
}

} // namespace StandinTunnel
