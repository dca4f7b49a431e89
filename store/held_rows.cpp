#include "store/held_rows.h"

#include <algorithm>
#include <vector>

#include "store/access.h"
#include "store/cell_bits.h"
#include "store/layout.h"

bool list_rows_held = false;

namespace {

struct held {
  uint32_t rows = 0, columns = 0;
  // Rows rows .. extent - 1 are those of longer lists held before (in the same layout and
  // columns), which the table would hold past the last list: they stay in bits where those
  // lists left them (each hold writes the bits of its own rows only), and are written with
  // the rest. Mostly nothing reads them.
  uint32_t extent = 0;
  // Where the layout that they were held in has DB01: they are written only there.
  uint16_t* base = nullptr;
  uint32_t row_words = 0;
  std::vector<uint16_t> bits;  // two words a row, kept from hold to hold
  // The row written last for a read of it, and how many were so written.
  uint32_t row_read = UINT32_MAX, rows_read = 0;
};
// Past this many rows written one by one for reads, all of them are written.
constexpr uint32_t most_rows_read = 64;
held list;

// Rows first .. end - 1 of the held ones, written where the table is.
void write_rows(uint32_t first, uint32_t end) {
  // Only where the layout they were held in is in force (a layout since: they are gone).
  if (!layout_in_force() || list.base != layout_base[1] || list.row_words != layout_row_words[1]) return;
  if (first >= end) return;
  note_nonzero(1, 0, first);
  note_nonzero(1, list.columns - 1, end - 1);
  for (uint32_t r = first; r < end; ++r)
    cell_bits::write_row(list.base + size_t(r) * list.row_words, int32_t(list.columns), list.bits[2 * size_t(r)],
                         list.bits[2 * size_t(r) + 1]);
}

}  // namespace

void write_held_list_rows() {
  if (list_rows_held) write_rows(0, list.extent);
  forget_held_list_rows();
}

void write_held_list_row(uint32_t r) {
  if (r >= list.extent || r == list.row_read) return;
  if (++list.rows_read > most_rows_read) {
    write_held_list_rows();
    return;
  }
  write_rows(r, r + 1);
  list.row_read = r;
}

uint16_t* hold_list_rows(uint32_t rows, uint32_t columns) {
  if (!list_rows_held) {
    list.extent = 0;
  } else if (columns != list.columns || list.base != layout_base[1] || list.row_words != layout_row_words[1]) {
    // Rows of another shape (or of a layout since, which are gone): written now, if at all.
    write_rows(rows, list.extent);
    list.extent = 0;
  }
  list.rows = rows;
  list.extent = std::max(list.extent, rows);
  list.columns = columns;
  list.base = layout_base[1];
  list.row_words = layout_row_words[1];
  if (list.bits.size() < size_t(list.extent) * 2) list.bits.resize(size_t(list.extent) * 2);
  list.row_read = UINT32_MAX;
  list.rows_read = 0;
  list_rows_held = rows > 0;
  return list.bits.data();
}

uint32_t held_list_rows() { return list_rows_held ? list.rows : 0; }
uint32_t held_list_columns() { return list.columns; }

const uint16_t* held_list_row_bits(uint32_t r) { return list.bits.data() + 2 * size_t(r); }

void forget_held_list_rows() {
  list_rows_held = false;
  list.rows = list.extent = 0;
}
