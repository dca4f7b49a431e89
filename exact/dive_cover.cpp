// The dive: a cover built by the reductions themselves, one forced choice at a time.
//
// The greedy covers choose columns by what they cover over the whole chart; the dive
// chooses for the row that is hardest to cover (the one with the fewest columns left)
// its widest column, then lets the reductions run (the essential columns, the dominated
// rows and columns that the take creates), and repeats. On symmetric, cyclic charts,
// where every column looks alike to a greedy count and to the Lagrangian costs, the
// reductions between the takes steer the dive to covers the greedy ones miss.
#include "exact/dive_cover.h"

std::vector<uint32_t> dive_cover(cover_matrix& m, uint32_t limit, reduction_scratch& scratch) {
  const size_t mark = m.trail.size();
  std::vector<uint32_t> taken;
  bool ok = true;
  while (m.live_rows > 0 && taken.size() < limit) {
    uint32_t row = UINT32_MAX;
    for (uint32_t r = 0; r < m.rows; ++r)
      if (m.row_live[r] && (row == UINT32_MAX || m.row_size[r] < m.row_size[row])) {
        row = r;
        if (m.row_size[r] <= 2) break;  // a reduced chart has no shorter row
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
