#include "store/access.h"

#include <algorithm>
#include <cstring>

#include "store/growth.h"

uint16_t overflow_flag = 0;
uint32_t x_used[table_count];
uint32_t y_used[table_count];
uint32_t nonzero_rows[table_count];
uint32_t nonzero_columns[table_count];

namespace {
table_set tables_written = 0;
bool marks_replayed = false;
}  // namespace

void note_tables_written(table_set written) { tables_written |= written; }
void note_marks_replayed() { marks_replayed = true; }

namespace {

// The extent of a table that may hold anything but zero, zeroed; the extent is then empty.
void zero_nonzero(int t) {
  const size_t rows = std::min(size_t(nonzero_rows[t]), size_t(layout_y[t]) + 1);
  if (table_catalogue[t].kind == long_1d) {
    std::memset(layout_base[t], 0, rows * 4);
  } else if (table_catalogue[t].kind == word_1d) {
    std::memset(layout_base[t], 0, rows * 2);
  } else {
    const size_t row_words = layout_row_words[t];
    const size_t columns = std::min(size_t(nonzero_columns[t]), row_words);
    for (size_t r = 0; r < rows; ++r) std::memset(layout_base[t] + r * row_words, 0, columns * 2);
  }
  nonzero_rows[t] = nonzero_columns[t] = 0;
}

// Every write of an attempt (the accessors', the fast forms', the replay's) lies within the
// marks of its table (its nonzero ones within the extent kept for DB06 and DB07), and the
// storage of a layout starts all zero: zeroing the part of a table its marks cover (and the
// word after each row) leaves the whole table zero.
void zero_marked(int t) {
  if (layout_base[t] == nullptr) return;
  if (tracks_nonzero(t)) {
    zero_nonzero(t);
    return;
  }
  size_t rows = size_t(std::min(y_used[t], layout_y[t])) + 1;
  switch (table_catalogue[t].kind) {
    case word_1d: std::memset(layout_base[t], 0, std::min(rows + 1, size_t(layout_y[t]) + 2) * 2); break;
    case long_1d: std::memset(layout_base[t], 0, rows * 4); break;
    default: {
      size_t row_words = layout_row_words[t];
      size_t columns = std::min(size_t(x_used[t]) + 2, row_words + 1);
      for (size_t r = 0; r < rows; ++r) std::memset(layout_base[t] + r * row_words, 0, columns * 2);
    }
  }
}

}  // namespace

void reset_marks() {
  // The next layout must find the storage all zero.
  for (int t = 0; t < table_count && layout_in_force(); ++t)
    if (!marks_replayed || (tables_written >> t & 1)) zero_marked(t);
  tables_written = 0;
  marks_replayed = false;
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
