#pragma once

#include <coroutine>

// Coroutines resumed in a later turn of the event loop, never inside the call
// that settled what they await (a destructor, a navigator operation). On quit
// no later turn comes: runAll() resumes them at once, or their frames, and all
// they hold, would never be freed.
namespace PlannedResume {

void later(std::coroutine_handle<> waiter);

// Resumes every waiter planned so far; those planned meanwhile wait for the
// next call.
void runAll();

int count();

} // namespace PlannedResume
