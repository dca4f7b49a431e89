/*
 * Tunes malloc through mallopt, and does nothing where the two thresholds are undefined.
 */
#include "common/freed_memory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

void keep_freed_memory() {
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
#endif
}
