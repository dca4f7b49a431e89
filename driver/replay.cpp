/*
 * Records what a stage printed and produced, and plays it back in a later attempt. For each stage
 * the caller tries replay_stage first; on false it calls keep_stage_begin, does the work and calls
 * keep_stage_end. Records sit in one vector indexed by stage and output, and current points at the
 * one being recorded, so stages cannot nest.
 */
#include "driver/replay.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/fast_paths.h"
#include "common/keyboard.h"
#include "input/reader.h"
#include "minimise/chart.h"
#include "minimise/terms.h"
#include "store/access.h"
#include "store/raw.h"
#include "store/region.h"

namespace {

// One layout serves all three stages; a record fills just the fields of its own stage, and nothing
// else in it may be read until valid is set.
struct kept_stage {
  bool valid = false;
  std::string text;  // the console text of the stage, in CP932
  uint32_t x_before[table_count], y_before[table_count];
  uint32_t x_after[table_count], y_after[table_count];
  // What the reading hands on: the names, counters and the truth table.
  std::vector<char> names;
  int32_t inputs = 0, outputs = 0, vectors = 0;
  int end_state = 0;
  table_region input_cells, output_cells;
  // What op 1 hands on: the primes.
  int32_t primes = 0;
  table_region prime_rows;
  // What op 2 hands on: the term states, or the refusal of the output.
  bool refused = false;
  table_region term_states;
};

std::vector<kept_stage> kept;
bool kept_open_analysis = false;

// The console text kept over all stages is bounded; past it, stages are no longer kept.
constexpr size_t text_budget = size_t(256) << 20;
// Counts console text alone; the copied tables are not part of the budget.
size_t text_kept = 0;

kept_stage* current = nullptr;
uint32_t keys_at_begin = 0;

// The reading takes slot 0, then each output takes two: output 1 has op 1 in slot 3 and op 2 in
// slot 4. keep_stage_end undoes this numbering, so change both together.
size_t slot(stage s, int32_t o) {
  switch (s) {
    case stage::reading: return 0;
    case stage::op1: return 1 + 2 * size_t(o);
    case stage::op2: return 2 + 2 * size_t(o);
  }
  return 0;
}

bool marks_are(const uint32_t* x, const uint32_t* y) {
  return std::equal(x, x + table_count, x_used) && std::equal(y, y + table_count, y_used);
}

bool fits(const table_region& region) { return within_limits(region.table, region.rows, region.columns); }

void keep_hand_on(stage s, kept_stage& k) {
  switch (s) {
    case stage::reading:
      // Both name lists share one buffer, the output names starting at sizeof input_names; hand_on
      // splits it at the same offset.
      k.names.resize(sizeof input_names + sizeof output_names);
      std::memcpy(k.names.data(), input_names, sizeof input_names);
      std::memcpy(k.names.data() + sizeof input_names, output_names, sizeof output_names);
      k.inputs = count_in;
      k.outputs = count_out;
      k.vectors = count_logic;
      k.end_state = reader_end_state;
      // Every cell the reading wrote lies within the marks; beyond them the tables hold 0.
      k.input_cells = copy_region(26, y_used[26] + 1, x_used[26] + 1);
      k.output_cells = copy_region(27, y_used[27] + 1, x_used[27] + 1);
      break;
    case stage::op1:
      k.primes = prime_count;
      k.prime_rows = copy_region(2, uint32_t(prime_count), uint32_t(count_in));
      break;
    case stage::op2:
      k.refused = output_refused;
      k.term_states = copy_region(15, uint32_t(prime_count));
      break;
  }
}

bool can_hand_on(stage s, const kept_stage& k) {
  switch (s) {
    case stage::reading: return fits(k.input_cells) && fits(k.output_cells);
    case stage::op1: return fits(k.prime_rows);
    case stage::op2: return fits(k.term_states);
  }
  return false;
}

void hand_on(stage s, const kept_stage& k) {
  switch (s) {
    case stage::reading:
      std::memcpy(input_names, k.names.data(), sizeof input_names);
      std::memcpy(output_names, k.names.data() + sizeof input_names, sizeof output_names);
      count_in = k.inputs;
      count_out = k.outputs;
      count_logic = k.vectors;
      reader_end_state = k.end_state;
      put_back(k.input_cells);
      put_back(k.output_cells);
      break;
    case stage::op1:
      put_back(k.prime_rows);
      // Both counts are set, as op 1 ends with term_count equal to prime_count.
      prime_count = term_count = k.primes;
      break;
    case stage::op2:
      put_back(k.term_states);
      output_refused = k.refused;
      break;
  }
}

}  // namespace

void forget_kept_work() {
  // The console must let go of the record's text before clear() destroys it.
  if (current != nullptr) console_copy_to(nullptr);
  current = nullptr;
  kept.clear();
  text_kept = 0;
}

void begin_attempt_kept_work(bool open_analysis) {
  if (open_analysis != kept_open_analysis) forget_kept_work();
  kept_open_analysis = open_analysis;
}

bool replay_stage(stage s, int32_t o) {
  if (reference_build) return false;
  const size_t at = slot(s, o);
  if (at >= kept.size()) return false;
  const kept_stage& k = kept[at];
  // Every test comes before the first write, so a refused replay leaves console, marks and tables
  // untouched and the stage can be done normally.
  if (!k.valid || overflow_flag || !marks_are(k.x_before, k.y_before) || !can_hand_on(s, k) ||
      !fast_path_allowed())
    return false;
  con_write(k.text.data(), k.text.size());
  std::copy(k.x_after, k.x_after + table_count, x_used);
  std::copy(k.y_after, k.y_after + table_count, y_used);
  hand_on(s, k);
  return true;
}

void keep_stage_begin(stage s, int32_t o) {
  if (reference_build) return;
  const size_t at = slot(s, o);
  // Resizing may move all records, so the reference is taken afterwards.
  if (kept.size() <= at) kept.resize(at + 1);
  kept_stage& k = kept[at];
  // A slot being recorded again gives its old text back to the budget; a dropped record has empty
  // text and subtracts 0.
  text_kept -= k.text.size();
  k.valid = false;
  k.text.clear();
  std::copy(x_used, x_used + table_count, k.x_before);
  std::copy(y_used, y_used + table_count, k.y_before);
  keys_at_begin = keys_taken();
  current = &k;
  console_copy_to(&k.text);
}

void keep_stage_end(bool ok) {
  if (current == nullptr) return;
  console_copy_to(nullptr);
  kept_stage& k = *current;
  current = nullptr;
  text_kept += k.text.size();
  // The text was counted first so that this stage's own size takes part in the test. A dropped
  // record stays invalid and its stage is done again next time.
  if (!ok || overflow_flag || keys_taken() != keys_at_begin || text_kept > text_budget) {
    text_kept -= k.text.size();
    k.text.clear();
    k.text.shrink_to_fit();
    return;
  }
  std::copy(x_used, x_used + table_count, k.x_after);
  std::copy(y_used, y_used + table_count, k.y_after);
  const size_t at = size_t(&k - kept.data());
  keep_hand_on(at == 0 ? stage::reading : at % 2 == 1 ? stage::op1 : stage::op2, k);
  // Set last, when marks and results are complete.
  k.valid = true;
}
