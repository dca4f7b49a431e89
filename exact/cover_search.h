// The exact minimum cover of a covering chart: the fewest columns (primes) that cover
// every row (minterm).
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

/// A covering chart: every row must be covered by at least one chosen column.
struct cover_chart {
  uint32_t column_count = 0;                // columns 0 .. column_count-1 (the primes)
  std::vector<std::vector<uint32_t>> rows;  // each row: the columns covering it, ascending, non-empty
  /// The rows in one array instead, which spares a caller with tens of thousands of rows
  /// as many allocations: row r is flat_columns[flat_start[r] .. flat_start[r + 1]).
  /// Read only when rows is empty (flat_start then holds the row count + 1 offsets).
  std::vector<uint32_t> flat_start, flat_columns;
};

struct cover_progress {
  uint32_t lower_bound;
  uint32_t best;
  uint64_t nodes;
  double seconds;
};

struct cover_budget {
  /// Stop at this time and return the best cover found (time_point::max(): no limit).
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  /// When set, the search stops as soon as it sees it true (operator abort) and returns the best so far.
  const std::atomic<bool>* stop = nullptr;
  /// When set, called from the searching thread at most once a second while the search runs longer than a second.
  std::function<void(const cover_progress&)> progress;
};

struct cover_solution {
  std::vector<uint32_t> columns;  // chosen columns, ascending; always a complete cover
  uint32_t lower_bound = 0;       // proven: no cover has fewer columns
  bool proven = false;            // columns.size() == lower_bound (search ran to its end)
  uint64_t nodes = 0;             // branch-and-bound nodes
  size_t peak_bytes = 0;          // peak working memory of the search, as well as it can be counted
};

/// The fewest columns covering every row. Deterministic: the same chart gives the same
/// columns whatever the thread or the machine, unless the deadline or stop cut the search.
/// Thread-safe: no global state (several outputs are solved at once on several threads).
/// A row with no column cannot be covered: it is ignored (the cover covers all the others).
cover_solution solve_min_cover(const cover_chart& chart, const cover_budget& budget);
/// The same, taking the chart: its rows are given back as soon as the search holds its own
/// copy of them (the chart is left empty), which spares a large chart's memory.
cover_solution solve_min_cover(cover_chart&& chart, const cover_budget& budget);
