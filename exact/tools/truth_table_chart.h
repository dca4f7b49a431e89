// Covering charts of truth tables, for the cover search's benchmark tool and tests.
//
// Reads a table file, computes every prime implicant of each output's ON-set by a plain
// dynamic program over all 3^n cubes (a cube is an implicant when both halves of its
// first dash are; a prime is an implicant none of whose one-step enlargements is one) and
// builds each output's whole chart: one row per ON minterm, one column per prime. It is
// meant for tables of at most 16 inputs and trades memory (one byte pair per cube) for
// simplicity.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "exact/cover_search.h"

struct tt_table {
  int inputs = 0;
  int outputs = 0;
  std::vector<std::vector<uint8_t>> input_cells;   // per vector: 0, 1 or 2 (either value)
  std::vector<std::vector<uint8_t>> output_cells;  // per vector: 1 where the output is 1
};

/// A product term over the inputs: input i is fixed to bit i of value where bit i of care is set.
struct tt_cube {
  uint32_t care = 0;
  uint32_t value = 0;
};

/// Reads a table file (test-vector section). False, with a message, when it cannot be read
/// or has more than 16 inputs.
bool read_tt_table(const std::string& path, tt_table& table, std::string& error);

/// Reads a table from text.
tt_table parse_tt_table(const std::string& text);

/// The ON-set of each output: bit m of word m / 64 is set where the output is 1 at minterm m.
std::vector<std::vector<uint64_t>> tt_on_sets(const tt_table& table);

/// The prime implicants of each output's ON-set, in ascending cube order.
std::vector<std::vector<tt_cube>> tt_primes(int inputs, const std::vector<std::vector<uint64_t>>& on_sets);

/// Whether the columns (all below the chart's column count) cover every row that has a
/// column in range.
bool chart_covered(const cover_chart& chart, const std::vector<uint32_t>& columns);

/// Reads a chart file: "columns rows", then one line per row with its columns.
bool read_chart_file(const std::string& path, cover_chart& chart);

/// Writes a chart file.
void write_chart_file(const std::string& path, const cover_chart& chart);

/// The chart of one output: a row per ON minterm (ascending), a column per prime.
cover_chart tt_chart(int inputs, const std::vector<uint64_t>& on_set, const std::vector<tt_cube>& primes);
