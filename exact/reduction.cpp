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

// Closes every live row that holds all live columns of row a.
void close_rows_containing(cover_matrix& m, uint32_t a, reduction_scratch& s) {
  const uint32_t size = m.row_size[a];
  uint32_t rarest = UINT32_MAX, rarest_size = UINT32_MAX;
  uint64_t signature = 0;
  const uint32_t g = next_generation(s, m.columns);
  for (const uint32_t* p = m.columns_begin(a); p != m.columns_end(a); ++p) {
    if (!m.column_live[*p]) continue;
    s.stamp[*p] = g;
    signature |= signature_bit(*p);
    if (m.column_size[*p] < rarest_size) {
      rarest = *p;
      rarest_size = m.column_size[*p];
    }
  }
  for (const uint32_t* q = m.rows_begin(rarest); q != m.rows_end(rarest); ++q) {
    const uint32_t b = *q;
    if (b == a || !m.row_live[b] || m.row_size[b] < size || (signature & ~m.row_signature[b])) continue;
    uint32_t found = 0;
    const uint32_t* p = m.columns_begin(b);
    const uint32_t* end = m.columns_end(b);
    for (; p != end && found < size && uint32_t(end - p) >= size - found; ++p) found += s.stamp[*p] == g;
    if (found == size) m.kill_row(b);
  }
}

// Whether some other live column holds every live row of column c.
bool column_is_dominated(const cover_matrix& m, uint32_t c, reduction_scratch& s) {
  const uint32_t size = m.column_size[c];
  uint32_t shortest = UINT32_MAX, shortest_size = UINT32_MAX;
  uint64_t signature = 0;
  const uint32_t g = next_generation(s, m.rows);
  for (const uint32_t* p = m.rows_begin(c); p != m.rows_end(c); ++p) {
    if (!m.row_live[*p]) continue;
    s.stamp[*p] = g;
    signature |= signature_bit(*p);
    if (m.row_size[*p] < shortest_size) {
      shortest = *p;
      shortest_size = m.row_size[*p];
    }
  }
  for (const uint32_t* q = m.columns_begin(shortest); q != m.columns_end(shortest); ++q) {
    const uint32_t d = *q;
    if (d == c || !m.column_live[d] || m.column_size[d] < size || (signature & ~m.column_signature[d])) continue;
    uint32_t found = 0;
    const uint32_t* p = m.rows_begin(d);
    const uint32_t* end = m.rows_end(d);
    for (; p != end && found < size && uint32_t(end - p) >= size - found; ++p) found += s.stamp[*p] == g;
    if (found == size) return true;
  }
  return false;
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
    for (uint32_t r : s.rows)
      if (m.row_live[r] && m.row_size[r] >= 1) close_rows_containing(m, r, s);
    for (uint32_t c : s.columns)
      if (m.column_live[c] && m.column_size[c] >= 1 && column_is_dominated(m, c, s)) m.kill_column(c);
  }
  return true;
}
