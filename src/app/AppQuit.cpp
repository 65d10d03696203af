#include "app/AppQuit.h"

#include "base/AppZone.h"
#include "nav/RouteEntry.h"
#include "net/AppNet.h"

namespace AppQuit {

void finishSuspendedWork()
{
    AppZone::guard([] {
        // The network first: a page's coroutine may be waiting for an answer
        // before it waits for another page.
        AppNet::instance().endAll();
        RouteResult::finishAll();
        // Code resumed by a closed page may have started requests of its own.
        PlainTransport::abortAllInFlight();
        RouteResult::finishAll();
    });
}

} // namespace AppQuit
