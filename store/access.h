// Element access to the working tables.
//
// Each accessor raises the table's high-water marks, tests the indexes against the table's
// limits and, past a limit, sets overflow_flag and grows the limits at once (the caller sees
// only the flag), then reads or writes the element. An index that the limits accept but
// the layout in force does not (possible only between an overflow and the restart that
// follows it) reads 0 and writes nothing, so no access ever leaves its table's storage.
//
// Every table access of the straightforward forms of the stages goes through these
// accessors. The fast forms of the stages may instead read and write the storage directly
// (raw.h), where the accessors could not tell the difference; they raise the marks exactly
// as the accessors would have.
#pragma once
#include <cstddef>
#include <cstdint>

#include "store/held_rows.h"
#include "store/layout.h"

/// 1 once an access of the current attempt passed a limit. Cleared only by the driver.
extern uint16_t overflow_flag;
/// High-water marks: the largest column and row index asked of each table since the
/// driver last cleared them (overflowing indexes included).
extern uint32_t x_used[table_count];
extern uint32_t y_used[table_count];

/// Clears overflow_flag and every mark (start of an attempt), and leaves the storage of the
/// layout in force all zero again.
void reset_marks();

/// Replaying kept work (kept_steps.h) sets marks without writing what they cover. Once an
/// attempt has replayed anything, reset_marks zeroes (within their marks) only the tables
/// its work may have written, which the steps say here.
void note_tables_written(table_set written);
void note_marks_replayed();

/// A step begins or ends (kept_steps.h): what it writes is noted after its beginning. Within
/// a step, table t is all zero unless the attempt wrote it before the step or part of it is
/// left in place (below); table_may_hold_data says whether either holds (outside a step,
/// always true).
void note_step_begins();
void note_step_ends();
bool table_may_hold_data(int t);

/// Kept work may leave a part of a table in place across attempts instead of copying it out
/// (kept_steps.h): rows 0 .. rows - 1, columns 0 .. columns - 1 (1 for a one-dimensional
/// table). reset_marks then zeroes the rest of the table but leaves that part as it is, until
/// zero_part_in_place zeroes it (the layout in force holding it where it was left) and
/// forgets it. At most one part per table.
void leave_in_place(int t, uint32_t rows, uint32_t columns);
void zero_part_in_place(int t);

/// Some tables can have marks that reach far past anything written to them: DB01, the working
/// list, whose rows the fast passes mostly hold as bits and never write (store/held_rows.h);
/// DB06, where the
/// reduced chart writes a 0 at every prime of every open minterm but its 1s only in the
/// reduced rows and columns; DB07, where the generator shows the overflows of a level too
/// large to keep without storing its masks; DB00, DB17 and DB18, the chart's minterms,
/// which its fast forms leave unwritten (minimise/chart_steps.h); and DB04 and DB10, the new
/// terms of a combining pass, which its fast steps keep in memory (minimise/combine_fast.cpp);
/// DB12, whose marks reach the largest pass of the attempt while it is cleared before
/// every pass; and DB05, DB08 and DB09, the chart, its minterms and their covered marks,
/// whose marks reach the widest and the longest chart of the attempt (replayed outputs raise
/// them without writing anything). For them the store also
/// keeps the extent that may hold anything but 0: rows from nonzero_first_row below
/// nonzero_rows, columns below nonzero_columns (an overflowing pass may leave one far row
/// written alone).
inline constexpr bool tracks_nonzero(int t) {
  return t == 0 || t == 1 || t == 4 || t == 5 || t == 6 || t == 7 || t == 8 || t == 9 || t == 10 || t == 12 || t == 17 ||
         t == 18;
}
static_assert(!tracks_nonzero(26) && !tracks_nonzero(27), "the extents are kept as rows");
extern uint32_t nonzero_first_row[table_count];
extern uint32_t nonzero_rows[table_count];
extern uint32_t nonzero_columns[table_count];
/// Widens the extent to hold position (c, r).
inline void note_nonzero(int t, uint32_t c, uint32_t r) {
  if (r >= nonzero_rows[t]) {
    if (nonzero_rows[t] == 0) nonzero_first_row[t] = r;
    nonzero_rows[t] = r + 1;
  } else if (r < nonzero_first_row[t]) {
    nonzero_first_row[t] = r;
  }
  if (c >= nonzero_columns[t]) nonzero_columns[t] = c + 1;
}

/// Widens the extent to hold rows 0 .. rows - 1, columns 0 .. columns - 1 (1 for a
/// one-dimensional table).
inline void note_rows_written(int t, uint32_t rows, uint32_t columns = 1) {
  if (rows == 0 || columns == 0) return;
  note_nonzero(t, 0, 0);
  note_nonzero(t, columns - 1, rows - 1);
}

/// Counts the writes to the working list (DB01 and its groups DB13) that a copy of it kept
/// by a fast form cannot follow: every write of their accessors, of the fast forms that
/// write them (but the one that keeps the copy), every zeroing of the storage and every
/// put-back or zeroing of a kept part of either (store/region.h). A copy taken when the
/// count stood where it stands now still holds.
extern uint32_t list_rewrites;
inline void note_list_rewritten() { ++list_rewrites; }

/// Sets overflow_flag and grows the limits; the slow path of every accessor.
[[gnu::cold, gnu::noinline]] void table_overflow();

namespace table_access {

template <int T>
inline bool reach_2d(uint32_t c, uint32_t r) {
  if (c > x_used[T]) x_used[T] = c;
  if (r > y_used[T]) y_used[T] = r;
  if (c > limit_x[T] || r > limit_y[T]) [[unlikely]]
    table_overflow();
  return c <= layout_x[T] && r <= layout_y[T];
}

template <int T>
inline bool reach_1d(uint32_t i) {
  if (i > y_used[T]) y_used[T] = i;
  if (i > limit_y[T]) [[unlikely]]
    table_overflow();
  return i <= layout_y[T];
}

template <int T>
inline uint16_t& cell_2d(uint32_t c, uint32_t r) {
  if constexpr (stored_by_columns(T))
    return layout_base[T][size_t(c) * layout_column_words[T] + r];
  else
    return layout_base[T][size_t(r) * layout_row_words[T] + c];
}

// A held row of DB01 (store/held_rows.h) is written before it is read, all of them before
// one is written.
template <int T>
inline uint16_t get_word_2d(uint32_t c, uint32_t r) {
  if (!reach_2d<T>(c, r)) return 0;
  if constexpr (T == 1) settle_list_row(r);
  return cell_2d<T>(c, r);
}
template <int T>
inline void put_word_2d(uint32_t c, uint32_t r, uint16_t v) {
  if constexpr (T == 1) note_list_rewritten();
  if (!reach_2d<T>(c, r)) return;
  if constexpr (T == 1) settle_list_rows();
  cell_2d<T>(c, r) = v;
  if constexpr (tracks_nonzero(T))
    if (v != 0) note_nonzero(T, c, r);
}
template <int T>
inline int get_byte_2d(uint32_t c, uint32_t r) {
  return int8_t(uint8_t(get_word_2d<T>(c, r)));
}
template <int T>
inline uint16_t get_word_1d(uint32_t i) {
  return reach_1d<T>(i) ? layout_base[T][i] : 0;
}
template <int T>
inline void put_word_1d(uint32_t i, uint16_t v) {
  if constexpr (T == 13) note_list_rewritten();
  if (!reach_1d<T>(i)) return;
  layout_base[T][i] = v;
  if constexpr (tracks_nonzero(T))
    if (v != 0) note_nonzero(T, 0, i);
}
template <int T>
inline uint32_t get_long_1d(uint32_t i) {
  if (!reach_1d<T>(i)) return 0;
  const uint16_t* p = layout_base[T] + size_t(i) * 2;
  return uint32_t(p[1]) << 16 | p[0];
}
template <int T>
inline void put_long_1d(uint32_t i, uint32_t v) {
  if (!reach_1d<T>(i)) return;
  uint16_t* p = layout_base[T] + size_t(i) * 2;
  p[0] = uint16_t(v);
  p[1] = uint16_t(v >> 16);
  if constexpr (tracks_nonzero(T))
    if (v != 0) note_nonzero(T, 0, i);
}

}  // namespace table_access

// The family: one write and one read accessor per table, column before row.
#define JOL_NUM(nn) (1##nn - 100)
#define JOL_ACCESSORS_word_2d(nn)                                                       \
  inline void db##nn##_put(uint32_t c, uint32_t r, uint16_t v) {                        \
    table_access::put_word_2d<JOL_NUM(nn)>(c, r, v);                                     \
  }                                                                                     \
  inline uint16_t db##nn##_get(uint32_t c, uint32_t r) {                                 \
    return table_access::get_word_2d<JOL_NUM(nn)>(c, r);                                 \
  }
#define JOL_ACCESSORS_flag_2d(nn) JOL_ACCESSORS_word_2d(nn)
#define JOL_ACCESSORS_byte_2d(nn)                                                       \
  inline void db##nn##_put(uint32_t c, uint32_t r, uint32_t v) {                        \
    table_access::put_word_2d<JOL_NUM(nn)>(c, r, uint16_t(v));                           \
  }                                                                                     \
  inline int db##nn##_get(uint32_t c, uint32_t r) {                                      \
    return table_access::get_byte_2d<JOL_NUM(nn)>(c, r);                                 \
  }
#define JOL_ACCESSORS_word_1d(nn)                                                       \
  inline void db##nn##_put(uint32_t i, uint16_t v) { table_access::put_word_1d<JOL_NUM(nn)>(i, v); } \
  inline uint16_t db##nn##_get(uint32_t i) { return table_access::get_word_1d<JOL_NUM(nn)>(i); }
#define JOL_ACCESSORS_long_1d(nn)                                                       \
  inline void db##nn##_put(uint32_t i, uint32_t v) { table_access::put_long_1d<JOL_NUM(nn)>(i, v); } \
  inline uint32_t db##nn##_get(uint32_t i) { return table_access::get_long_1d<JOL_NUM(nn)>(i); }
#define JOL_ACCESSORS(nn, kind, dx, dy) JOL_ACCESSORS_##kind(nn)
JOL_TABLES(JOL_ACCESSORS)
#undef JOL_ACCESSORS

/// Flag f of row r of the chart DB05: bit f % 8 of word f / 8. A set or clear reads and
/// writes the word; a test reads it. The limits count words, not flags.
inline void db05_set_bit(uint32_t f, uint32_t r) { db05_put(f / 8, r, uint16_t(db05_get(f / 8, r) | (1u << (f % 8)))); }
inline void db05_clear_bit(uint32_t f, uint32_t r) {
  db05_put(f / 8, r, uint16_t(db05_get(f / 8, r) & (255u - (1u << (f % 8)))));
}
inline int db05_test_bit(uint32_t f, uint32_t r) { return (db05_get(f / 8, r) >> (f % 8)) & 1; }

/// Every position of DB06 (columns 0..X06, rows 0..Y06) reads 0 afterwards. No mark, no test.
void db06_clear();
/// Elements 0..Y12 of DB12 read 0 afterwards. No mark, no test.
void db12_clear();
