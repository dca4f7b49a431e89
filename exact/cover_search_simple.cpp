// A plain branch and bound for the minimum cover: branch on the open row with the fewest
// columns left, try its columns (most open rows first), then drop each tried column for
// the siblings that follow; bound by the chosen columns plus a set of open rows no two of
// which share a column. The first incumbent comes from the greedy cover.
#include <algorithm>
#include <chrono>

#include "exact/cover_search.h"

namespace {

using clock_type = std::chrono::steady_clock;

struct search {
  const cover_chart& chart;
  const cover_budget& budget;
  std::vector<std::vector<uint32_t>> column_rows;
  std::vector<uint32_t> row_cover;  // chosen columns covering each row
  std::vector<uint8_t> dropped;     // columns excluded on the current path
  std::vector<uint32_t> chosen, best;
  uint32_t root_bound = 0;
  uint64_t nodes = 0;
  bool cut = false;
  clock_type::time_point start = clock_type::now(), last_progress = start;

  search(const cover_chart& c, const cover_budget& b) : chart(c), budget(b) {
    column_rows.resize(c.column_count);
    for (uint32_t r = 0; r < c.rows.size(); ++r)
      for (uint32_t col : c.rows[r]) column_rows[col].push_back(r);
    row_cover.assign(c.rows.size(), 0);
    for (uint32_t r = 0; r < c.rows.size(); ++r) row_cover[r] = c.rows[r].empty();  // no column: ignored
    dropped.assign(c.column_count, 0);
  }

  void take(uint32_t col, int delta) {
    for (uint32_t r : column_rows[col]) row_cover[r] += uint32_t(delta);
  }

  uint32_t open_rows_of(uint32_t col) const {
    uint32_t k = 0;
    for (uint32_t r : column_rows[col]) k += row_cover[r] == 0;
    return k;
  }

  // Open rows pairwise without a common column (open columns only).
  uint32_t disjoint_rows() const {
    std::vector<uint8_t> used(chart.column_count, 0);
    uint32_t count = 0;
    for (uint32_t r = 0; r < chart.rows.size(); ++r) {
      if (row_cover[r] != 0) continue;
      bool clash = false;
      for (uint32_t col : chart.rows[r]) clash |= !dropped[col] && used[col];
      if (clash) continue;
      ++count;
      for (uint32_t col : chart.rows[r]) used[col] = 1;
    }
    return count;
  }

  std::vector<uint32_t> greedy() {
    std::vector<uint32_t> taken;
    for (;;) {
      uint32_t best_col = 0, best_gain = 0;
      for (uint32_t col = 0; col < chart.column_count; ++col) {
        uint32_t gain = open_rows_of(col);
        if (gain > best_gain) best_gain = gain, best_col = col;
      }
      if (best_gain == 0) break;
      taken.push_back(best_col);
      take(best_col, 1);
    }
    for (uint32_t col : taken) take(col, -1);
    return taken;
  }

  bool out_of_time() {
    if (budget.stop != nullptr && budget.stop->load(std::memory_order_relaxed)) return true;
    const auto now = clock_type::now();
    if (now >= budget.deadline) return true;
    if (budget.progress && now - last_progress >= std::chrono::seconds(1)) {
      last_progress = now;
      budget.progress(cover_progress{root_bound, uint32_t(best.size()), nodes,
                                     std::chrono::duration<double>(now - start).count()});
    }
    return false;
  }

  void descend() {
    if (cut) return;
    if ((++nodes & 255) == 0 && out_of_time()) {
      cut = true;
      return;
    }
    // The open row with the fewest columns left.
    int64_t pick = -1;
    size_t fewest = SIZE_MAX;
    for (uint32_t r = 0; r < chart.rows.size(); ++r) {
      if (row_cover[r] != 0) continue;
      size_t left = 0;
      for (uint32_t col : chart.rows[r]) left += !dropped[col];
      if (left < fewest) fewest = left, pick = r;
    }
    if (pick < 0) {
      if (chosen.size() < best.size()) best = chosen;
      return;
    }
    if (fewest == 0) return;
    if (chosen.size() + std::max<uint32_t>(1, disjoint_rows()) >= best.size()) return;
    std::vector<uint32_t> candidates;
    for (uint32_t col : chart.rows[size_t(pick)])
      if (!dropped[col]) candidates.push_back(col);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](uint32_t a, uint32_t b) { return open_rows_of(a) > open_rows_of(b); });
    std::vector<uint32_t> tried;
    for (uint32_t col : candidates) {
      chosen.push_back(col);
      take(col, 1);
      descend();
      take(col, -1);
      chosen.pop_back();
      dropped[col] = 1;
      tried.push_back(col);
      if (cut) break;
    }
    for (uint32_t col : tried) dropped[col] = 0;
  }
};

}  // namespace

cover_solution solve_min_cover(const cover_chart& chart, const cover_budget& budget) {
  search s(chart, budget);
  cover_solution result;
  s.best = s.greedy();
  s.root_bound = s.disjoint_rows();
  if (s.root_bound < s.best.size()) s.descend();
  result.columns = s.best;
  std::sort(result.columns.begin(), result.columns.end());
  result.proven = !s.cut;
  result.lower_bound = result.proven ? uint32_t(result.columns.size()) : s.root_bound;
  result.nodes = s.nodes;
  result.peak_bytes = chart.rows.size() * 8 + chart.column_count * 32;
  return result;
}
