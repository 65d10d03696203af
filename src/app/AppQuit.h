#pragma once

// What the app finishes once its event loop has ended: coroutines that still
// wait for the network or for a page to close would otherwise stay suspended
// for good, and their frames (and everything they hold) would never be freed.
namespace AppQuit {

// Ends requests in flight and retry pauses of the REST client, then closes
// every awaited page result with nothing and lets start-up work that waits
// for the first frame go on, letting each waiting coroutine run to its end
// now. Safe to call more than once.
void finishSuspendedWork();

} // namespace AppQuit
