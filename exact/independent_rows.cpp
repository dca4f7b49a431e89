// The independent-rows bound: rows that share no column each need a column of their own.
//
// It is the cheapest bound worth having: one pass over the live chart after a counting
// sort of the rows by length. Short rows first, since a short row excludes few others.
// The Lagrangian bound is stronger but dearer; this one cuts many nodes before it runs.
#include "exact/independent_rows.h"

uint32_t independent_rows_bound(const cover_matrix& m, std::vector<uint32_t>& scratch) {
  // scratch: [0, columns) column marks, then the bucket starts, then the sorted rows.
  uint32_t longest = 0;
  for (uint32_t r = 0; r < m.rows; ++r)
    if (m.row_live[r] && m.row_size[r] > longest) longest = m.row_size[r];
  const size_t starts = m.columns, order = starts + longest + 2;
  scratch.assign(order + m.live_rows, 0);
  for (uint32_t r = 0; r < m.rows; ++r)
    if (m.row_live[r]) ++scratch[starts + m.row_size[r] + 1];
  for (uint32_t k = 1; k <= longest + 1; ++k) scratch[starts + k] += scratch[starts + k - 1];
  for (uint32_t r = 0; r < m.rows; ++r)
    if (m.row_live[r]) scratch[order + scratch[starts + m.row_size[r]]++] = r;
  uint32_t bound = 0;
  for (size_t i = 0; i < m.live_rows; ++i) {
    const uint32_t r = scratch[order + i];
    bool free = true;
    for (const uint32_t* p = m.columns_begin(r); p != m.columns_end(r) && free; ++p)
      free = !(m.column_live[*p] && scratch[*p]);
    if (!free) continue;
    ++bound;
    for (const uint32_t* p = m.columns_begin(r); p != m.columns_end(r); ++p) scratch[*p] = 1;
  }
  return bound;
}
