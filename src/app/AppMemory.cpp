/*
 * Thin wrappers over two glibc malloc controls that act process-wide.
 */
#include "app/AppMemory.h"

#include <malloc.h>

namespace AppMemory {

void limitArenas()
{
    mallopt(M_ARENA_MAX, 2);
}

void releaseFreedHeap()
{
    malloc_trim(0);
}

} // namespace AppMemory
