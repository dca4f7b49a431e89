// The exact minimum cover: the entry of the search.
//
// The chart arrives whole: one row per ON minterm, so rows often repeat, and columns may
// cover nothing. This step puts each row in order (ascending columns, no repeats, none out
// of range), merges equal rows (one hash per row, then a sort), numbers afresh the columns
// that occur, and starts the branch and bound on the result with the first multipliers
// of the Lagrangian bound: each row priced at the share its largest column would pay if
// it paid every row alike, a price vector under which no column has a negative cost.
#include "exact/cover_search.h"

#include <algorithm>

#include "exact/branch_and_bound.h"
#include "exact/cover_matrix.h"
#include "exact/greedy_cover.h"

namespace {

uint64_t row_hash(const std::vector<uint32_t>& row) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t c : row) h = (h ^ c) * 1099511628211ull;
  return h ^ row.size();
}

}  // namespace

cover_solution solve_min_cover(const cover_chart& chart, const cover_budget& budget) {
  search_shared shared;
  shared.budget = &budget;
  shared.start = std::chrono::steady_clock::now();
  shared.next_progress = shared.start + std::chrono::seconds(1);

  // Rows in order, without the empty ones; the columns that occur, numbered afresh.
  std::vector<std::vector<uint32_t>> rows;
  rows.reserve(chart.rows.size());
  std::vector<uint32_t> local(chart.column_count, UINT32_MAX);
  for (const auto& row : chart.rows) {
    std::vector<uint32_t> r;
    r.reserve(row.size());
    for (uint32_t c : row)
      if (c < chart.column_count) r.push_back(c);
    if (!std::is_sorted(r.begin(), r.end())) std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    if (r.empty()) continue;
    for (uint32_t c : r) local[c] = 0;
    rows.push_back(std::move(r));
  }
  std::vector<uint32_t> ids;
  for (uint32_t c = 0; c < chart.column_count; ++c)
    if (local[c] == 0) {
      local[c] = uint32_t(ids.size());
      ids.push_back(c);
    }
  // Equal rows once.
  std::vector<std::pair<uint64_t, uint32_t>> keyed(rows.size());
  for (uint32_t i = 0; i < rows.size(); ++i) keyed[i] = {row_hash(rows[i]), i};
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    if (rows[a.second] != rows[b.second]) return rows[a.second] < rows[b.second];
    return a.second < b.second;
  });
  std::vector<uint8_t> keep(rows.size(), 1);
  for (size_t i = 1; i < keyed.size(); ++i)
    if (keyed[i].first == keyed[i - 1].first && rows[keyed[i].second] == rows[keyed[i - 1].second])
      keep[keyed[i].second] = 0;
  std::vector<std::vector<uint32_t>> unique;
  unique.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!keep[i]) continue;
    for (uint32_t& c : rows[i]) c = local[c];
    unique.push_back(std::move(rows[i]));
  }
  rows.clear();
  rows.shrink_to_fit();
  keyed.clear();
  keyed.shrink_to_fit();

  cover_solution solution;
  const uint32_t columns = uint32_t(ids.size());
  cover_matrix m = make_cover_matrix(columns, unique, std::move(ids));
  unique.clear();
  unique.shrink_to_fit();
  shared.add_bytes(m.bytes());
  std::vector<double> u(m.rows, 0);
  for (uint32_t r = 0; r < m.rows; ++r) {
    uint32_t widest = 1;
    for (const uint32_t* p = m.columns_begin(r); p != m.columns_end(r); ++p)
      widest = std::max(widest, m.column_size[*p]);
    u[r] = 1.0 / widest;
  }
  part_answer a = solve_part(m, columns + 1, std::move(u), shared, 0, true);
  if (!a.found) {
    // Stopped before any cover was found: a greedy one.
    for (uint32_t c : greedy_cover(m, nullptr)) a.columns.push_back(m.column_id[c]);
    std::sort(a.columns.begin(), a.columns.end());
  }
  solution.columns = std::move(a.columns);
  solution.lower_bound = std::min(a.lower_bound, uint32_t(solution.columns.size()));
  solution.proven = a.complete && a.found;
  if (solution.proven) solution.lower_bound = uint32_t(solution.columns.size());
  solution.nodes = shared.nodes;
  solution.peak_bytes = shared.peak_bytes;
  return solution;
}
