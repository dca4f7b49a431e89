// The dive: a cover built by the reductions themselves, one forced choice at a time.
//
// The greedy covers choose columns by what they cover over the whole chart; the dive
// chooses for the row that is hardest to cover (the one with the fewest columns left)
// its widest column, then lets the reductions run (the essential columns, the dominated
// rows and columns that the take creates), and repeats. On symmetric, cyclic charts,
// where every column looks alike to a greedy count and to the Lagrangian costs, the
// reductions between the takes steer the dive to covers the greedy ones miss. The rows
// wait in buckets by length; after each take the columns that left (read from the trail)
// name the rows that got shorter, and only those move to a lower bucket.
#include "exact/dive_cover.h"

#include <algorithm>

std::vector<uint32_t> dive_cover(cover_matrix& m, uint32_t limit, reduction_scratch& scratch) {
  const size_t mark = m.trail.size();
  std::vector<std::vector<uint32_t>> buckets;  // by row length: rows (possibly stale entries)
  auto file = [&](uint32_t r) {
    if (buckets.size() <= m.row_size[r]) buckets.resize(size_t(m.row_size[r]) + 1);
    buckets[m.row_size[r]].push_back(r);
  };
  for (uint32_t r = 0; r < m.rows; ++r)
    if (m.row_live[r]) file(r);
  for (auto& b : buckets) std::reverse(b.begin(), b.end());  // the lowest row on top
  std::vector<uint32_t> taken;
  size_t lowest = 0, seen = mark;
  bool ok = true;
  while (m.live_rows > 0 && taken.size() < limit) {
    // Rows that got shorter since the last look: those of the columns that left.
    for (; seen < m.trail.size(); ++seen) {
      const uint32_t e = m.trail[seen];
      if (!(e & 1)) continue;
      for (const uint32_t* p = m.rows_begin(e >> 1); p != m.rows_end(e >> 1); ++p)
        if (m.row_live[*p]) {
          file(*p);
          if (m.row_size[*p] < lowest) lowest = m.row_size[*p];
        }
    }
    uint32_t row = UINT32_MAX;
    while (row == UINT32_MAX) {
      while (lowest < buckets.size() && buckets[lowest].empty()) ++lowest;
      std::vector<uint32_t>& b = buckets[lowest];
      const uint32_t r = b.back();
      b.pop_back();
      if (m.row_live[r] && m.row_size[r] == lowest) row = r;
    }
    uint32_t column = UINT32_MAX;
    for (const uint32_t* p = m.columns_begin(row); p != m.columns_end(row); ++p)
      if (m.column_live[*p] && (column == UINT32_MAX || m.column_size[*p] > m.column_size[column])) column = *p;
    taken.push_back(column);
    m.take_column(column);
    if (!reduce_chart(m, taken, scratch)) {
      ok = false;
      break;
    }
  }
  if (!ok || m.live_rows > 0 || taken.size() >= limit) taken.clear();
  m.undo(mark);
  return taken;
}
