// Checks the equations that jol printed against the truth table they came from.
//
// The table is read here on its own, by the reader's rules (the keyword letters in order,
// the "(", the two bracketed name lists, then "[inputs] ... [outputs ;" vectors; names keep
// their characters 0x21-0x7F, cut to 19), so that the check does not share the program's
// reading. Output o's on-set is every point that some vector with a 1 cell (1, H, h) for o
// covers, its x and c input cells taken both ways; a cell that a short vector leaves out is
// 0. The equation of o must be 1 exactly on that set, and an output that is never 1 has no
// equation at all.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct truth_table {
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  std::vector<std::vector<bool>> on;  // on[o][point], bit v of point = input v
};

/// Reads a table of at most max_inputs inputs; false (with a reason) otherwise.
bool read_table(const std::string& text, truth_table& table, std::string& error, int max_inputs = 16);

/// Checks the equations of the last attempt in the console text (CP932, as printed).
/// Returns "" when every equation is exact, else what is wrong.
std::string check_equations(const std::string& console, const truth_table& table);
