// The branch-and-bound search for a minimum cover of one chart.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "exact/cover_matrix.h"
#include "exact/cover_search.h"

/// What all the parts of one search share: the budget, the node count, the memory count.
struct search_shared {
  const cover_budget* budget = nullptr;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point next_progress;
  uint64_t nodes = 0;
  bool stopped = false;
  size_t bytes = 0;
  size_t peak_bytes = 0;
  uint32_t best = 0;   // for progress reports: the best whole cover so far
  uint32_t bound = 0;  // and the proven bound

  /// Counts a node; true when the deadline has passed or the stop flag is set (from then
  /// on always true). Calls the progress report when one is due.
  bool tick();
  /// The same test without counting a node.
  bool out_of_budget();
  void add_bytes(size_t n);
  void remove_bytes(size_t n) { bytes -= n; }
};

/// The search's answer for one part (a chart or a block of one).
struct part_answer {
  std::vector<uint32_t> columns;  // chart numbers (column_id) of the cover, ascending, when found
  bool found = false;             // a cover of fewer than limit columns was found
  bool complete = false;          // the search ran to its end: columns (if found) is minimum
  uint32_t lower_bound = 0;       // no cover of the part has fewer columns (limit when none
                                  // under limit exists and the search is complete)
};

/// Searches for a minimum cover of the live rows of m among the covers of fewer than
/// limit columns; u holds a starting multiplier for each row of m. When it finds a cover,
/// m is left with kills of the search in it (the caller has no more use for it); else m
/// is as it was. level is 0 for the
/// whole chart (whose covers feed the progress reports) and deeper for its blocks;
/// thorough asks for a long bound at the part's root (a part met deep in the search
/// starts from multipliers that are nearly right). report, when set, is called with each
/// better cover the part finds (chart numbers), so that the caller's best cover of the
/// whole can follow it while the search runs.
part_answer solve_part(cover_matrix& m, uint32_t limit, std::vector<double> u, search_shared& shared, int level,
                       bool thorough, const std::function<void(const std::vector<uint32_t>&)>& report = {});
