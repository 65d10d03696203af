#pragma once

// How the process's allocator is set up and when it hands freed memory back.
namespace AppMemory {

// Caps malloc's arenas at two. By default every thread that allocates (the
// QML loader, the scene graph, the network, GStreamer's streaming threads)
// may get an arena of its own, and each keeps the memory freed in it: some
// twenty arenas held tens of MiB that nothing used. Call first thing in
// main(), before any thread starts, as threads keep the arena they got.
void limitArenas();

// Returns the heap's free pages to the system. Start-up frees much of what it
// built (parsed QML, decoded replies, the first pictures' buffers) in pieces
// malloc keeps; called once when start-up has settled.
void releaseFreedHeap();

} // namespace AppMemory
