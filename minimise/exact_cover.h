// An exact minimum set cover, for reduced charts too wide for the level search's masks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

/// Rows of bits, one after another: bit c of row r is bit c % 64 of word r * words + c / 64.
struct bit_matrix {
  size_t rows = 0;
  size_t words = 0;  // per row
  std::vector<uint64_t> bits;
  bit_matrix() = default;
  bit_matrix(size_t rows, size_t words) : rows(rows), words(words), bits(rows * words, 0) {}
  uint64_t* row(size_t r) { return bits.data() + r * words; }
  const uint64_t* row(size_t r) const { return bits.data() + r * words; }
  bool operator==(const bit_matrix&) const = default;
};

/// Row r of covering is the set of columns (bit c of word c / 64) that cover row r, in
/// (columns + 63) / 64 words; every row must have at least one. Returns the columns, ascending, of a cover with the fewest columns.
/// Which of several such covers comes back is fixed by the search (deterministic, but not
/// simply the first in any order of the columns): the search starts from covers found by a
/// greedy rule and by the Lagrangian multipliers, branches on the open row with the fewest
/// columns (the lowest row among equals), tries that row's columns in ascending order of
/// reduced cost (the lower column among equals), and keeps a cover only when it has fewer
/// columns than the best one known. step() is called at every node of the search.
std::vector<int> minimum_cover(bit_matrix covering, int columns, void (*step)());
/// The same, with the columns of each row in a vector of its own.
std::vector<int> minimum_cover(const std::vector<std::vector<uint64_t>>& covering, int columns, void (*step)());
