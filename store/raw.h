// Direct access to the tables' storage, for the fast forms of the stages.
//
// The straightforward forms reach every element through the accessors of access.h. A fast
// form may read or write the storage directly instead, where no one could tell the
// difference: every index it touches passes its limit test (so no accessor would have
// overflowed) and lies in the layout in force, every element it reads was written before
// in the same attempt, and it raises the marks as far as the accessors would have raised
// them. The predicates below name those tests; the reads and writes after them touch only
// the element.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "store/access.h"

/// Marks a function whose short loops of stores must stay loops: GCC would make calls of them
/// (to memset, memcpy), which cost more than the few words a row of a table holds.
#if defined(__clang__)
#define JOL_KEEP_LOOPS
#else
#define JOL_KEEP_LOOPS [[gnu::optimize("no-tree-loop-distribute-patterns")]]
#endif

/// Whether every position of rows 0 .. rows - 1 (and columns 0 .. columns - 1 of a
/// two-dimensional table) passes its limit test and lies in the layout in force, so that
/// accessors there would neither overflow nor miss their storage. True when there is no
/// position at all.
inline bool within_limits(int t, uint32_t rows, uint32_t columns = 1) {
  if (rows == 0 || columns == 0) return true;
  return rows - 1 <= limit_y[t] && rows - 1 <= layout_y[t] &&
         (!is_two_dimensional(t) || (columns - 1 <= limit_x[t] && columns - 1 <= layout_x[t]));
}

/// The most rows, up to `rows`, whose positions (columns 0 .. columns - 1) all pass the test
/// above: 0 where the columns do not.
inline uint32_t rows_within_limits(int t, uint32_t rows, uint32_t columns = 1) {
  if (!within_limits(t, 1, columns)) return 0;
  return uint32_t(std::min<uint64_t>(rows, uint64_t(std::min(limit_y[t], layout_y[t])) + 1));
}

/// Whether the marks already cover rows 0 .. rows - 1 (and columns 0 .. columns - 1):
/// accessors there would raise no mark. True when there is no position at all.
inline bool marked(int t, uint32_t rows, uint32_t columns = 1) {
  if (rows == 0 || columns == 0) return true;
  return y_used[t] >= rows - 1 && (!is_two_dimensional(t) || x_used[t] >= columns - 1);
}

/// Raises a mark as an access at that index would.
inline void raise_y_mark(int t, uint32_t i) {
  if (i > y_used[t]) y_used[t] = i;
}
inline void raise_x_mark(int t, uint32_t c) {
  if (c > x_used[t]) x_used[t] = c;
}
/// Raises the marks as accesses to every position of rows 0 .. rows - 1 (and columns
/// 0 .. columns - 1) would: nothing when there is no position.
inline void raise_marks(int t, uint32_t rows, uint32_t columns = 1) {
  if (rows == 0 || columns == 0) return;
  raise_y_mark(t, rows - 1);
  if (is_two_dimensional(t)) raise_x_mark(t, columns - 1);
}

/// What writing elements 0 .. n - 1 of one-dimensional table t in order, each through its
/// accessor, shows where some of them pass the limit: the marks and, at each index that
/// overflows, the overflow (and its growth report). Nothing is written: only for a stage that
/// is abandoned after this, before anything reads the table.
inline void show_overflowing_writes_1d(int t, uint32_t n) {
  for (uint32_t next = limit_y[t] + 1; next != 0 && next < n; next = limit_y[t] + 1) {
    raise_y_mark(t, next);
    table_overflow();
  }
  raise_marks(t, n);
}

/// Row r of a two-dimensional table stored row after row: its words from column 0 (the rows
/// of DB01 held as bits written first, store/held_rows.h).
inline const uint16_t* raw_row(int t, uint32_t r) {
  if (t == 1) settle_list_rows();
  return layout_base[t] + size_t(r) * layout_row_words[t];
}
inline uint16_t* raw_row_for_write(int t, uint32_t r) {
  if (t == 1) {
    settle_list_rows();
    note_nonzero(1, layout_row_words[1] - 1, r);  // (store/access.h: tracks_nonzero)
  }
  return layout_base[t] + size_t(r) * layout_row_words[t];
}

/// Column c of a two-dimensional table stored column after column: its words from row 0.
inline const uint16_t* raw_column(int t, uint32_t c) {
  return layout_base[t] + size_t(c) * layout_column_words[t];
}
inline uint16_t* raw_column_for_write(int t, uint32_t c) {
  return layout_base[t] + size_t(c) * layout_column_words[t];
}

/// Element i of a one-dimensional word table.
inline uint16_t raw_word(int t, uint32_t i) { return layout_base[t][i]; }
inline void set_raw_word(int t, uint32_t i, uint16_t v) { layout_base[t][i] = v; }

/// Element i of the long table DB07, low word first.
inline uint32_t raw_long(int t, uint32_t i) {
  const uint16_t* p = layout_base[t] + size_t(i) * 2;
  return uint32_t(p[1]) << 16 | p[0];
}
inline void set_raw_long(int t, uint32_t i, uint32_t v) {
  uint16_t* p = layout_base[t] + size_t(i) * 2;
  p[0] = uint16_t(v);
  p[1] = uint16_t(v >> 16);
  if (v != 0) note_nonzero(t, 0, i);
}
