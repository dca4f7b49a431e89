// Fuzz target: the bytes are a command line, one argument per line (a NUL ends a line too),
// run on a small fixed truth table that the working folder holds as t.tt; no line at all is
// the usage screen.
//
// A "/" in an argument becomes "_", so that every name (the truth table, -o) stays inside the
// working folder, which is emptied after every run. The table is small enough that no limit,
// -m value or store size can make the analysis long; only a store of many MB costs time to
// set up, so -XMS is the most expensive option here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/harness.h"

namespace {

// Four inputs with x and c cells, two outputs; the first output's chart is cyclic, so that
// the cover search runs, and the table passes several of the built-in limits when they are
// set lower.
const char table_text[] =
    "module fixed\n"
    "test_vectors\n"
    "([a, b, c, d] -> [y, z])\n"
    "[0, 0, 0, x] -> [1, 0];\n"
    "[0, x, 1, 0] -> [1, h];\n"
    "[x, 1, 1, 1] -> [1, 0];\n"
    "[1, 1, 0, c] -> [1, 1];\n"
    "[1, 0, x, 0] -> [1, 0];\n"
    "[1, 0, 1, 1] -> [0, L];\n"
    "[0, 1, 0, 1] -> [0, 1];\n"
    "end\n";

constexpr size_t max_arguments = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string current;
  bool open = false;
  for (size_t i = 0; i < size && args.size() < max_arguments; ++i) {
    char ch = char(data[i]);
    if (ch == '\n' || ch == '\0') {
      args.push_back(current);
      current.clear();
      open = false;
      continue;
    }
    current += ch == '/' ? '_' : ch;
    open = true;
  }
  if (open && args.size() < max_arguments) args.push_back(current);
  fuzz_write_file("t.tt", reinterpret_cast<const uint8_t*>(table_text), sizeof table_text - 1);
  fuzz_run(args);
  fuzz_clear_work_dir("t.tt");
  return 0;
}
