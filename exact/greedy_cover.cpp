// The greedy cover: take the column that pays best for what it newly covers, repeat.
//
// The search needs a good cover early, since every node whose bound reaches the best
// cover's size is cut. Plain greedy (most newly covered rows) is the classic start; with
// the reduced costs of the Lagrangian bound as weights it follows the relaxation instead
// and usually lands on or next to a minimum cover. A column's score only worsens as the
// rows it would newly cover shrink, so a heap whose entries are checked when they surface
// (and pushed back with the fresh score when stale) gives the best column each time. A
// last pass drops the columns the others make redundant.
#include "exact/greedy_cover.h"

#include <algorithm>
#include <queue>

namespace {

struct candidate {
  double score;
  uint32_t gain;
  uint32_t column;
  bool operator<(const candidate& o) const {  // the best on top of a max-heap
    if (score != o.score) return score > o.score;
    if (gain != o.gain) return gain < o.gain;
    return column > o.column;
  }
};

inline double score_of(double w, uint32_t k) { return w > 0 ? w / k : w * k; }

}  // namespace

std::vector<uint32_t> greedy_cover(const cover_matrix& m, const std::vector<double>* weights) {
  std::vector<uint32_t> gain(m.columns, 0);
  std::vector<uint8_t> covered(m.rows, 0);
  std::vector<candidate> heap;
  heap.reserve(m.live_columns);
  for (uint32_t c = 0; c < m.columns; ++c)
    if (m.column_live[c] && m.column_size[c] > 0) {
      gain[c] = m.column_size[c];
      heap.push_back({score_of(weights ? (*weights)[c] : 1.0, gain[c]), gain[c], c});
    }
  std::make_heap(heap.begin(), heap.end());
  std::vector<uint32_t> chosen;
  uint32_t open = m.live_rows;
  while (open > 0 && !heap.empty()) {
    std::pop_heap(heap.begin(), heap.end());
    candidate top = heap.back();
    heap.pop_back();
    const uint32_t c = top.column;
    if (gain[c] == 0) continue;
    if (gain[c] != top.gain) {
      heap.push_back({score_of(weights ? (*weights)[c] : 1.0, gain[c]), gain[c], c});
      std::push_heap(heap.begin(), heap.end());
      continue;
    }
    chosen.push_back(c);
    for (const uint32_t* p = m.rows_begin(c); p != m.rows_end(c); ++p) {
      const uint32_t r = *p;
      if (!m.row_live[r] || covered[r]) continue;
      covered[r] = 1;
      --open;
      for (const uint32_t* q = m.columns_begin(r); q != m.columns_end(r); ++q)
        if (m.column_live[*q] && gain[*q] > 0) --gain[*q];
    }
  }
  // Redundant columns leave, the heaviest (then the latest taken) first.
  std::vector<uint32_t> count(m.rows, 0);
  for (uint32_t c : chosen)
    for (const uint32_t* p = m.rows_begin(c); p != m.rows_end(c); ++p)
      if (m.row_live[*p]) ++count[*p];
  std::vector<size_t> order(chosen.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
  if (weights)
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return (*weights)[chosen[a]] > (*weights)[chosen[b]]; });
  std::vector<uint8_t> keep(chosen.size(), 1);
  for (size_t i : order) {
    const uint32_t c = chosen[i];
    bool redundant = true;
    for (const uint32_t* p = m.rows_begin(c); p != m.rows_end(c) && redundant; ++p)
      if (m.row_live[*p] && count[*p] < 2) redundant = false;
    if (!redundant) continue;
    keep[i] = 0;
    for (const uint32_t* p = m.rows_begin(c); p != m.rows_end(c); ++p)
      if (m.row_live[*p]) --count[*p];
  }
  std::vector<uint32_t> cover;
  for (size_t i = 0; i < chosen.size(); ++i)
    if (keep[i]) cover.push_back(chosen[i]);
  std::sort(cover.begin(), cover.end());
  return cover;
}
