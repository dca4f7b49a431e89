// Fuzz target: the bytes are a truth-table file, run through the whole conversion with every
// listing (-q -p -m9 -d) written to /dev/null.
//
// The limits are small, so that tables grow and attempts restart, and the store is small, so
// that the growth ends in "not enough XMS memory !!" long before a table could make a run
// slow. The costliest part is the cover search, whose masks of one level live in DB07: a
// 512 KB store holds at most about 128000 of them, and the search stops (or the level
// outgrows the store) within a few levels of that size, so a run prints at most some
// hundred thousand -p and -m lines. The size of the input picks one of three sets of limits:
// small limits (restarts switch to cube analysis), the same with -c (open analysis on every
// attempt), and the built-in limits. Every other size adds the ABEL frame (-a), whose checks
// of names and pins run then too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/harness.h"

namespace {

const char* const store_size = "-XMS512";

const std::vector<std::string> small_limits = {"-Y013", "-Y023", "-X050", "-Y074", "-Y173", "-Y263", "-X222"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string table = fuzz_write_file("t.tt", data, size);
  std::vector<std::string> args = {table, "-q", "-p", "-m9", "-d", store_size};
  switch (size % 3) {
    case 0:
      args.insert(args.end(), small_limits.begin(), small_limits.end());
      break;
    case 1:
      args.insert(args.end(), small_limits.begin(), small_limits.end());
      args.push_back("-c");
      break;
    default:
      break;
  }
  if (size % 2 == 1) args.push_back("-a");
  fuzz_run(args);
  return 0;
}
