#include "store/access.h"

#include <cstring>

#include "store/growth.h"

uint16_t overflow_flag = 0;
uint32_t x_used[table_count];
uint32_t y_used[table_count];

void reset_marks() {
  overflow_flag = 0;
  std::memset(x_used, 0, sizeof x_used);
  std::memset(y_used, 0, sizeof y_used);
}

void table_overflow() {
  overflow_flag = 1;
  grow_limits();
}

namespace {

// The whole storage of a table in the layout in force: what a clear through the transfer
// buffer reaches, row after row, is every word of it.
void clear_table(int t) {
  if (layout_base[t] == nullptr) return;
  size_t words = table_catalogue[t].kind == word_1d
                     ? size_t(layout_y[t]) + 2
                     : size_t(layout_row_words[t]) * (size_t(layout_y[t]) + 1) + 1;
  std::memset(layout_base[t], 0, words * 2);
}

}  // namespace

void db06_clear() { clear_table(6); }
void db12_clear() { clear_table(12); }
