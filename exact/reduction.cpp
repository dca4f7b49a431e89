// Reduction: essential columns, row dominance and column dominance, to a fixed point.
//
// These three rules shrink a covering chart without losing any minimum cover, and they
// feed each other: forcing a column closes rows, which empties or weakens other columns;
// dropping a column shortens rows, which may then force a column or contain other rows.
// The search applies them at every node. They are incremental: a row can newly contain
// another only after it lost a column, and a column can newly lie inside another only
// after it lost a row, so each round examines just the rows and columns the last changes
// touched (at the root: all of them). A containment test looks only at the partners
// sharing the rarest column (or the shortest row) of the one examined, first through a
// one-word signature of the partner's original entries, then entry by entry.
#include "exact/reduction.h"

#include <algorithm>

namespace {

inline uint32_t next_generation(reduction_scratch& s, size_t size) {
  if (s.stamp.size() < size) s.stamp.resize(size, 0);
  if (++s.generation == 0) {
    std::fill(s.stamp.begin(), s.stamp.end(), 0);
    s.generation = 1;
  }
  return s.generation;
}

// The live elements of one side (rows, or columns) that hold every live partner of
// element a of that side: through each, f(b) is called until it returns false. The
// candidates are the elements of the partner of a with the fewest live elements.
template <typename F>
void for_each_container(cover_side self, cover_side other, uint32_t a, reduction_scratch& s, F f) {
  const uint32_t size = self.size[a];
  uint32_t rarest = UINT32_MAX, rarest_size = UINT32_MAX;
  uint64_t signature = 0;
  const uint32_t g = next_generation(s, other.live.size());
  for (const uint32_t* p = self.begin(a); p != self.end(a); ++p) {
    if (!other.live[*p]) continue;
    s.stamp[*p] = g;
    signature |= signature_bit(*p);
    if (other.size[*p] < rarest_size) {
      rarest = *p;
      rarest_size = other.size[*p];
    }
  }
  for (const uint32_t* q = other.begin(rarest); q != other.end(rarest); ++q) {
    const uint32_t b = *q;
    if (b == a || !self.live[b] || self.size[b] < size || (signature & ~self.signature[b])) continue;
    uint32_t found = 0;
    const uint32_t* p = self.begin(b);
    const uint32_t* end = self.end(b);
    for (; p != end && found < size && uint32_t(end - p) >= size - found; ++p) found += s.stamp[*p] == g;
    if (found == size && !f(b)) return;
  }
}

}  // namespace

bool reduce_chart(cover_matrix& m, std::vector<uint32_t>& taken, reduction_scratch& s) {
  while (!m.touched_rows.empty() || !m.touched_columns.empty()) {
    s.rows.swap(m.touched_rows);
    s.columns.swap(m.touched_columns);
    m.touched_rows.clear();
    m.touched_columns.clear();
    for (uint32_t r : s.rows) m.row_touched[r] = 0;
    for (uint32_t c : s.columns) m.column_touched[c] = 0;
    // Forced columns first: they are the cheapest and close the most.
    for (uint32_t r : s.rows) {
      if (!m.row_live[r] || m.row_size[r] > 1) continue;
      if (m.row_size[r] == 0) {
        m.clear_touched();
        return false;
      }
      const uint32_t* p = m.columns_begin(r);
      while (!m.column_live[*p]) ++p;
      taken.push_back(*p);
      m.take_column(*p);
    }
    for (uint32_t c : s.columns)
      if (m.column_live[c] && m.column_size[c] == 0) m.kill_column(c);
    // Rows holding a touched row close; a touched column inside another leaves.
    for (uint32_t r : s.rows)
      if (m.row_live[r] && m.row_size[r] >= 1)
        for_each_container(row_side(m), column_side(m), r, s, [&](uint32_t b) {
          m.kill_row(b);
          return true;
        });
    for (uint32_t c : s.columns)
      if (m.column_live[c] && m.column_size[c] >= 1) {
        bool inside = false;
        for_each_container(column_side(m), row_side(m), c, s, [&](uint32_t) {
          inside = true;
          return false;
        });
        if (inside) m.kill_column(c);
      }
  }
  return true;
}
