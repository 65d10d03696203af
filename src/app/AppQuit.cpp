#include "app/AppQuit.h"

#include "base/AppZone.h"
#include "base/FirstFrameGate.h"
#include "nav/RouteEntry.h"
#include "net/AppNet.h"

namespace AppQuit {

void finishSuspendedWork()
{
    AppZone::guard([] {
        // Start-up work still waiting for a first frame that will not come
        // goes on before the network ends: what it sends is ended with the rest.
        FirstFrameGate::finishWaiters();
        // Then the network: a page's coroutine may be waiting for an answer
        // before it waits for another page.
        AppNet::instance().endAll();
        RouteResult::finishAll();
        // Code resumed by a closed page may have started requests of its own.
        PlainTransport::abortAllInFlight();
        RouteResult::finishAll();
    });
}

} // namespace AppQuit
