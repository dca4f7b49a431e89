// The essential primes of a function and the covering chart of what they leave open.
#pragma once
#include <cstdint>
#include <vector>

#include "exact/cover_search.h"
#include "exact/cube.h"

struct reduced_chart {
  std::vector<uint32_t> essential;     // indices of the essential primes, ascending
  uint32_t open_points = 0;            // points of the function no essential prime covers
  cover_chart chart;                   // one row per distinct set of primes covering an open point
  std::vector<uint32_t> column_prime;  // the prime of each chart column, ascending
  size_t bytes = 0;                    // the most memory it held at once
  size_t row_bytes = 0;                // of that, the chart's rows (what it keeps)
};

/// The primes (cubes of the function `on` of n inputs) that alone cover some point, and the
/// chart of the points they leave open: rows are the open points (points whose sets of
/// covering primes are equal give one row), columns the other primes that cover one of
/// them, numbered in the order of the prime list.
reduced_chart build_reduced_chart(const std::vector<uint64_t>& on, int n, const std::vector<cube>& primes);

/// A lower bound on the columns of any cover: rows taken greedily (fewest columns first)
/// so that no two share a column, each needing a column of its own. For a search cut
/// before it proved a bound of its own.
uint32_t disjoint_rows_bound(const cover_chart& chart);
