// Direct reads of table storage, for the fast forms of the stages.
//
// A fast form may read an element without its accessor only where the accessor would
// change nothing: the element was written earlier in the same attempt, so its marks are
// already at least its indexes, and the limits have not grown since the layout (no
// overflow yet), so the element lies inside the layout in force.
#pragma once
#include <cstddef>
#include <cstdint>

#include "store/access.h"

/// Row r of a two-dimensional table: its words from column 0.
inline const uint16_t* raw_row(int t, uint32_t r) { return layout_base[t] + size_t(r) * layout_row_words[t]; }
inline uint16_t* raw_row_for_write(int t, uint32_t r) { return layout_base[t] + size_t(r) * layout_row_words[t]; }

/// Element i of a one-dimensional word table.
inline uint16_t raw_word(int t, uint32_t i) { return layout_base[t][i]; }

/// Element i of the long table DB07.
inline uint32_t raw_long(int t, uint32_t i) {
  const uint16_t* p = layout_base[t] + size_t(i) * 2;
  return uint32_t(p[1]) << 16 | p[0];
}

/// Raises a mark as an access would, for an index that its limit accepts.
inline void raise_y_mark(int t, uint32_t i) {
  if (i > y_used[t]) y_used[t] = i;
}
inline void raise_x_mark(int t, uint32_t c) {
  if (c > x_used[t]) x_used[t] = c;
}
