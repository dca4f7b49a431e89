#include "store/access.h"

#include <algorithm>
#include <cstring>

#include "store/growth.h"

uint16_t overflow_flag = 0;
uint32_t x_used[table_count];
uint32_t y_used[table_count];

void reset_marks() {
  // Every access wrote inside the rows that its table's marks cover: zeroing those rows
  // leaves the storage of the layout all zero again, as the next layout must find it.
  for (int t = 0; t < table_count && layout_in_force(); ++t) {
    if (layout_base[t] == nullptr) continue;
    size_t rows = size_t(std::min(y_used[t], layout_y[t])) + 1;
    switch (table_catalogue[t].kind) {
      case word_1d: std::memset(layout_base[t], 0, std::min(rows + 1, size_t(layout_y[t]) + 2) * 2); break;
      case long_1d: std::memset(layout_base[t], 0, rows * 4); break;
      default: {
        // Columns up to the mark in every row up to the mark (and the word after each).
        size_t row_words = layout_row_words[t];
        size_t columns = std::min(size_t(x_used[t]) + 2, row_words + 1);
        for (size_t r = 0; r < rows; ++r) std::memset(layout_base[t] + r * row_words, 0, columns * 2);
      }
    }
  }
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
