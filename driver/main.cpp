#include <malloc.h>

#include "driver/run.h"

int main(int argc, char** argv) {
  // The work memory of the stages is taken and given back many times over a run of many
  // attempts: kept in the process instead of returned to the system, it is not faulted in
  // again each time.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  run_jol(argc, argv);
}
