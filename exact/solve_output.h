// One output of the exact mode, from its function to its text.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "exact/cube.h"
#include "input/reader.h"

/// What every output of a run shares: the table, its vectors' cubes and the settings. Read
/// only while the outputs are solved, from any number of threads.
struct exact_run_context {
  const host_table* table = nullptr;
  const std::vector<cube>* cubes = nullptr;
  bool listing = false;             // -q: primes, essential primes and the cover
  bool report = false;              // -d: the report on standard error
  bool progress = false;            // -p: progress of a long cover search on standard error
  double time_budget = 0;           // -t: seconds for each output's cover search; 0: no limit
  const char* step_formats[3] = {};  // the three "@@ No.%d" lines, as they are written
  const std::atomic<bool>* stop = nullptr;  // the run is ending: give up at once
};

/// The text of one output, kept apart by where it goes.
struct output_texts {
  std::string console;      // the "@@ No." lines and the -q listing
  std::string equation;     // the equation and, when the search was cut, its gap line:
                            // the console, or the -o file
  std::string diagnostics;  // the -d report: standard error
};

/// Finds the primes of output o, its essential primes and a minimum cover of the rest, and
/// writes its texts. False, with the texts incomplete, when the context's stop was seen.
bool solve_output(const exact_run_context& context, int32_t o, output_texts& texts);
