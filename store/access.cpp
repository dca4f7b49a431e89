#include "store/access.h"

#include <algorithm>
#include <cstring>

#include "store/growth.h"
#include "store/raw.h"

uint16_t overflow_flag = 0;
uint32_t list_rewrites = 0;
uint32_t x_used[table_count];
uint32_t y_used[table_count];
uint32_t nonzero_first_row[table_count];
uint32_t nonzero_rows[table_count];
uint32_t nonzero_columns[table_count];

namespace {
table_set tables_written = 0;
table_set written_before_step = 0;
bool in_step = false;
bool marks_replayed = false;
// Per table: a part left in place across attempts (none where it has no rows).
struct part_in_place {
  uint32_t rows = 0, columns = 0;
};
part_in_place in_place[table_count];
}  // namespace

void leave_in_place(int t, uint32_t rows, uint32_t columns) { in_place[t] = {rows, columns}; }

void note_step_begins() {
  written_before_step = tables_written;
  in_step = true;
}
void note_step_ends() { in_step = false; }
bool table_may_hold_data(int t) { return !in_step || (written_before_step >> t & 1) || in_place[t].rows > 0; }

void note_tables_written(table_set written) { tables_written |= written; }
void note_marks_replayed() { marks_replayed = true; }

namespace {

// n words zeroed; the few words of a row (in tables of tens of thousands of rows) without a
// call: four at a time, then one by one.
JOL_KEEP_LOOPS inline void zero_words(uint16_t* to, size_t n) {
  if (n > 32) {
    std::memset(to, 0, n * 2);
    return;
  }
  constexpr uint64_t zeros = 0;
  size_t w = 0;
  for (; w + 4 <= n; w += 4) std::memcpy(to + w, &zeros, 8);
  for (; w < n; ++w) to[w] = 0;
}

// The first length words of count runs stride words apart zeroed; in one sweep where the
// runs mostly cover their stride or the stride is short enough that every cache line holds
// a part of one (the words between them are zero already).
void zero_runs(uint16_t* first, size_t count, size_t length, size_t stride) {
  if (count == 0 || length == 0) return;
  if (length * 2 >= stride || stride <= 32) {
    std::memset(first, 0, ((count - 1) * stride + length) * 2);
    return;
  }
  for (size_t r = 0; r < count; ++r) zero_words(first + r * stride, length);
}

// Columns 0 .. columns - 1 of rows first .. end - 1 of a two-dimensional table zeroed.
void zero_rows(int t, size_t first, size_t end, size_t columns) {
  if (first >= end) return;
  zero_runs(layout_base[t] + first * layout_row_words[t], end - first, columns, layout_row_words[t]);
}

// The extent of a table that may hold anything but zero, zeroed; the extent is then empty.
void zero_nonzero(int t) {
  const size_t end = std::min(size_t(nonzero_rows[t]), size_t(layout_y[t]) + 1);
  const size_t first = std::min(size_t(nonzero_first_row[t]), end);
  if (table_catalogue[t].kind == long_1d) {
    std::memset(layout_base[t] + first * 2, 0, (end - first) * 4);
  } else if (table_catalogue[t].kind == word_1d) {
    std::memset(layout_base[t] + first, 0, (end - first) * 2);
  } else {
    zero_rows(t, first, end, std::min(size_t(nonzero_columns[t]), size_t(layout_row_words[t])));
  }
  nonzero_first_row[t] = nonzero_rows[t] = nonzero_columns[t] = 0;
}

// Columns first_column .. end_column - 1 of rows first .. end - 1 zeroed.
void zero_block(int t, size_t first, size_t end, size_t first_column, size_t end_column) {
  if (first >= end || first_column >= end_column) return;
  const size_t row_words = layout_row_words[t];
  uint16_t* row = layout_base[t] + first * row_words + first_column;
  for (size_t r = first; r < end; ++r, row += row_words) zero_words(row, end_column - first_column);
}

// The same for a table with a part left in place: the extent zeroed around the part, which
// stays as it is.
void zero_nonzero_around_part(int t) {
  const size_t end = std::min(size_t(nonzero_rows[t]), size_t(layout_y[t]) + 1);
  const size_t first = std::min(size_t(nonzero_first_row[t]), end);
  if (!is_two_dimensional(t)) {  // the rows past the part's
    const size_t from = std::max(first, std::min(size_t(in_place[t].rows), end));
    const size_t words = table_catalogue[t].kind == long_1d ? 2 : 1;
    std::memset(layout_base[t] + from * words, 0, (end - from) * words * 2);
    nonzero_first_row[t] = nonzero_rows[t] = nonzero_columns[t] = 0;
    return;
  }
  const size_t columns = std::min(size_t(nonzero_columns[t]), size_t(layout_row_words[t]));
  const size_t part_rows = std::min(size_t(in_place[t].rows), size_t(layout_y[t]) + 1);
  const size_t part_columns = std::min(size_t(in_place[t].columns), columns);
  zero_block(t, first, std::min(end, part_rows), part_columns, columns);
  zero_rows(t, std::max(first, part_rows), end, columns);
  nonzero_first_row[t] = nonzero_rows[t] = nonzero_columns[t] = 0;
}

// Every write of an attempt (the accessors', the fast forms', the replay's) lies within the
// marks of its table (for the tables whose extent is kept, their nonzero ones within it), and the
// storage of a layout starts all zero: zeroing the part of a table its marks cover (and the
// word after each row) leaves the whole table zero.
void zero_marked(int t) {
  if (layout_base[t] == nullptr) return;
  if (stored_by_columns(t)) {  // the marked rows of each marked column, and the word after them
    const size_t columns = size_t(std::min(x_used[t], layout_x[t])) + 1, column_words = layout_column_words[t];
    const size_t words = std::min(size_t(std::min(y_used[t], layout_y[t])) + 2, column_words);
    if (in_place[t].rows > 0) {  // all but the part left in place: below it in its columns, then the rest
      const size_t part_columns = std::min(size_t(in_place[t].columns), columns);
      const size_t part_rows = std::min(size_t(in_place[t].rows), words);
      for (size_t c = 0; c < part_columns; ++c)
        zero_words(layout_base[t] + c * column_words + part_rows, words - part_rows);
      zero_runs(layout_base[t] + part_columns * column_words, columns - part_columns, words, column_words);
      return;
    }
    zero_runs(layout_base[t], columns, words, column_words);
    return;
  }
  if (tracks_nonzero(t)) {
    if (in_place[t].rows > 0)
      zero_nonzero_around_part(t);
    else
      zero_nonzero(t);
    return;
  }
  size_t rows = size_t(std::min(y_used[t], layout_y[t])) + 1;
  if (in_place[t].rows > 0) {  // all but the part left in place
    const size_t columns = std::min(size_t(x_used[t]) + 2, size_t(layout_row_words[t]) + 1);
    const size_t kept_rows = std::min(size_t(in_place[t].rows), rows);
    // Within each row of the part (the word past a row is the next row's first).
    const size_t row_end = std::min(columns, size_t(layout_row_words[t]));
    zero_block(t, 0, kept_rows, std::min(size_t(in_place[t].columns), row_end), row_end);
    if (columns > row_end && in_place[t].rows == rows && rows <= layout_y[t])  // the word past the last row
      layout_base[t][rows * layout_row_words[t]] = 0;
    zero_rows(t, kept_rows, rows, columns);
    return;
  }
  switch (table_catalogue[t].kind) {
    case word_1d: std::memset(layout_base[t], 0, std::min(rows + 1, size_t(layout_y[t]) + 2) * 2); break;
    case long_1d: std::memset(layout_base[t], 0, rows * 4); break;
    default: zero_rows(t, 0, rows, std::min(size_t(x_used[t]) + 2, size_t(layout_row_words[t]) + 1));
  }
}

}  // namespace

void zero_part_in_place(int t) {
  note_list_rewritten();
  // Nothing else of the table was written since it was left (its keeper copies it out
  // first): its rows are zeroed, in one sweep where they fill most of the table's width (the
  // words between them are 0).
  if (layout_in_force() && in_place[t].rows > 0) {
    const size_t rows = std::min(size_t(in_place[t].rows), size_t(layout_y[t]) + 1);
    if (!is_two_dimensional(t)) {
      std::memset(layout_base[t], 0, rows * (table_catalogue[t].kind == long_1d ? 4 : 2));
    } else if (stored_by_columns(t)) {
      const size_t columns = std::min(size_t(in_place[t].columns), size_t(layout_x[t]) + 1);
      zero_runs(layout_base[t], columns, rows, layout_column_words[t]);
    } else {
      const size_t columns = std::min(size_t(in_place[t].columns), size_t(layout_row_words[t]));
      zero_rows(t, 0, rows, columns);
    }
  }
  in_place[t] = {};
}

void reset_marks() {
  note_list_rewritten();
  forget_held_list_rows();  // the rows held were never written: zeroed already
  // The next layout must find the storage all zero.
  for (int t = 0; t < table_count && layout_in_force(); ++t)
    if (!marks_replayed || (tables_written >> t & 1)) zero_marked(t);
  tables_written = written_before_step = 0;
  marks_replayed = false;
  std::memset(nonzero_first_row, 0, sizeof nonzero_first_row);
  std::memset(nonzero_rows, 0, sizeof nonzero_rows);
  std::memset(nonzero_columns, 0, sizeof nonzero_columns);
  overflow_flag = 0;
  std::memset(x_used, 0, sizeof x_used);
  std::memset(y_used, 0, sizeof y_used);
}

void table_overflow() {
  overflow_flag = 1;
  grow_limits();
}

// Beyond its marks a table holds zeros already.
void db06_clear() {
  if (layout_in_force()) zero_marked(6);
}
void db12_clear() {
  if (layout_in_force()) zero_marked(12);
}
