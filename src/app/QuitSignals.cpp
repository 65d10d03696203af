/*
 * Turns SIGTERM into an ordinary event-loop quit: the signal handler writes a byte into a socket
 * pair, and a notifier on the other end logs and quits.
 */
#include "app/QuitSignals.h"

#include "base/LogUtils.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// End 0 is the handler's, end 1 the notifier's; -1 means no pair yet.
int g_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: one write. The event loop reads it.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}
} // namespace

namespace QuitSignals {

void install()
{
    if (g_pipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        logPrint(u"ERROR: no socket pair for SIGTERM; it ends the app at once"_s);
        return;
    }
    auto *notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        // Takes the byte out, or the notifier would keep firing.
        [[maybe_unused]] const ssize_t read = ::read(g_pipe[1], &byte, 1);
        logPrint(u"SIGTERM: quitting"_s);
        QCoreApplication::quit();
    });
    // Installed last, so the handler finds the pair open.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Lets restartable system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace QuitSignals
