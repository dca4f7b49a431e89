// The fast form of the reading into the store.
//
// Each state runs its own loop over the text, and where only one character counts (before
// the header, between vectors, between the two parts of a vector) it goes straight to it.
// The keyword matcher counts only before the header; it is not run after. The cells of a
// vector part are found sixteen characters at a time (input/cell_scan.h) and stored directly
// while the row lies within its table's limits and nothing has overflowed, with the marks
// raised as the accessors would raise them, before any access that could overflow; the cells
// of a row beyond the layout in force are only counted, their marks raised as the accessors
// would; everything else goes through the accessors, so the tables, marks, overflows and
// growth reports are those of the character-by-character reading.
#include <cstddef>
#include <cstdint>

#include "input/cell_scan.h"
#include "input/reader_state.h"
#include "store/layout.h"
#include "store/raw.h"

namespace {

// The cells of one part of a vector, from text[at] until its closing character (true when
// it was met) or the end of the text.
template <int Table>
bool cells_directly(const unsigned char* text, size_t& at, size_t n, unsigned char closing, const int* cell_of,
                    uint32_t& column_ref, uint32_t vector) {
  size_t i = at;
  uint32_t column = column_ref;
  if (!overflow_flag && within_limits(Table, vector + 1)) {
    // The table is stored by columns: the vector's cell in column c is row[c * step].
    uint16_t* row = raw_column_for_write(Table, 0) + vector;
    const size_t step = layout_column_words[Table];
    const uint32_t last_column = limit_x[Table];  // the last one the accessor accepts
    const uint32_t first = column;
    const bool closed = scan_cells(text, i, n, closing, cell_of, [&](int v) {
      if (column > last_column) return false;  // the accessor takes this cell and the rest
      row[size_t(column++) * step] = uint16_t(v);
      return true;
    });
    if (column > first) {
      raise_y_mark(Table, vector);
      raise_x_mark(Table, column - 1);
    }
    if (closed || i == n) {
      at = i;
      column_ref = column;
      return closed;
    }
  }
  auto put = [&](int v) {
    if constexpr (Table == 26)
      db26_put(column++, vector, uint32_t(v));
    else
      db27_put(column++, vector, uint32_t(v));
    return true;
  };
  if (vector > layout_y[Table]) {
    // A row beyond the layout in force (the attempt has outgrown it: it is abandoned after the
    // reading): the accessor writes none of its cells, it only raises the marks and overflows
    // past a limit. So the cells that pass both limits are only counted, and their marks
    // raised once; a cell that passes a limit goes through the accessor.
    for (;;) {
      const uint64_t room =
          vector <= limit_y[Table] && column <= limit_x[Table] ? uint64_t(limit_x[Table]) - column + 1 : 0;
      uint64_t taken = 0;
      const bool closed = scan_cells(text, i, n, closing, cell_of, [&](int) {
        if (taken == room) return false;
        ++taken;
        return true;
      });
      if (taken > 0) {
        raise_y_mark(Table, vector);
        raise_x_mark(Table, uint32_t(column + taken - 1));
        column += uint32_t(taken);
      }
      if (closed || i == n) {
        at = i;
        column_ref = column;
        return closed;
      }
      put(cell_of[text[i++]]);  // the cell the count stopped at
    }
  }
  const bool closed = scan_cells(text, i, n, closing, cell_of, put);
  at = i;
  column_ref = column;
  return closed;
}

}  // namespace

void read_into_store_fast(reading& s, const unsigned char* text, size_t n) {
  store_sink sink;
  int cell_of[256];
  for (int ch = 0; ch < 256; ++ch) cell_of[ch] = cell_value(ch, s.open_analysis);
  int state = s.state;
  uint32_t column = s.column, vector = s.vector;
  // Hands one character to the state machine with the state kept in locals.
  auto feed_one = [&](unsigned char ch) {
    s.state = state;
    s.column = column;
    s.vector = vector;
    feed(s, ch, sink);
    state = s.state;
    column = s.column;
    vector = s.vector;
  };
  size_t i = 0;
  while (i < n) {
    switch (state) {
      case 0:
        if (s.matched < table_keyword_length) {
          for (; i < n && s.matched < table_keyword_length; ++i)
            if (text[i] == table_keyword[s.matched]) ++s.matched;
          continue;
        }
        [[fallthrough]];
      case 1: case 3: {
        const unsigned char target = state == 0 ? '(' : '[';
        i = find_character(text, i, n, target);
        if (i == n) continue;
        feed_one(text[i++]);
        continue;
      }
      case 5:
      case 7:
        // Between vectors, and between the two parts of one: only "[" counts.
        i = find_character(text, i, n, '[');
        if (i == n) continue;
        ++i;
        state += 1;
        column = 0;
        continue;
      case 6:
        if (cells_directly<26>(text, i, n, ']', cell_of, column, vector)) {
          state = 7;
          column = 0;
        }
        continue;
      case 8:
        if (cells_directly<27>(text, i, n, ';', cell_of, column, vector)) {
          state = 5;
          ++vector;
        }
        continue;
      default:  // the name lists
        feed_one(text[i++]);
        if (s.too_many_names) return;
        continue;
    }
  }
  s.state = state;
  s.column = column;
  s.vector = vector;
}
