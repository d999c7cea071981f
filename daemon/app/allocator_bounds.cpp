#include "app/allocator_bounds.h"

// Any C library header says which C library this is (__GLIBC__).
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvanta::daemon {

void bound_allocator_heaps() {
#if defined(__GLIBC__)
  // Two heaps for every thread to share instead of up to eight per core, and buffers of a megabyte
  // and more (the library file's text, whole-library bodies and answers) mapped on their own and
  // handed back when freed: glibc would otherwise raise that threshold to the largest buffer freed
  // and keep such buffers in the heaps.
  mallopt(M_ARENA_MAX, 2);
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

}  // namespace orvanta::daemon
