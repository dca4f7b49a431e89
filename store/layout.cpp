#include "store/layout.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

#include "common/console.h"
#include "common/options.h"
#include "store/xms.h"

uint32_t limit_x[table_count];
uint32_t limit_y[table_count];
wide_size table_size[table_count];
wide_size layout_total;
uint32_t layout_x[table_count];
uint32_t layout_y[table_count];
uint32_t layout_row_words[table_count];
uint32_t layout_column_words[table_count];
uint16_t* layout_base[table_count];
wide_size layout_physical_bytes;

namespace {
const uint8_t* layout_block = nullptr;
size_t layout_block_generation = 0;
}  // namespace

bool layout_in_force() { return layout_block != nullptr && layout_block == xms_block() && layout_block_generation == xms_generation(); }

namespace {

wide_size catalogue_size(int t) {
  switch (table_catalogue[t].kind) {
    case long_1d: return wide_size(limit_y[t]) * 4;
    case word_1d: return wide_size(limit_y[t]) * 2;
    default: return wide_size(limit_x[t]) * limit_y[t] * 2;
  }
}

// Room that a table takes inside the block, positions at a limit included.
wide_size physical_size(int t) {
  wide_size x = limit_x[t], y = limit_y[t];
  switch (table_catalogue[t].kind) {
    case long_1d: return (y + 1) * 4;
    case word_1d: return (y + 2) * 2;
    default: return (x + 1) * (y + 1) * 2 + 2;
  }
}

wide_size round_up_4(wide_size n) { return (n + 3) / 4 * 4; }

// Address space of the block's tables: each table gets a window of its own, as large as the
// block, reserved for the block held (no memory is taken until a page is written). A table
// whose limits grow then stays where it was, and so does every table after it, where packed
// one after another they would all move on and fault in fresh pages at every layout. The
// small tables (most of them at the default limits) share one more window instead, one after
// another: each would otherwise take a page of its own, and every page written costs a fault.
// Without such a reservation the tables are packed into the block itself.
constexpr wide_size small_table_bytes = 4096;
constexpr size_t window_count = table_count + 1;  // the last for the small tables
uint8_t* windows = nullptr;
size_t window_bytes = 0;
size_t windows_generation = 0;

uint8_t* table_windows() {
  if (windows != nullptr && windows_generation == xms_generation()) return windows;
  if (windows != nullptr) munmap(windows, window_bytes * window_count);
  windows = nullptr;
  constexpr size_t step = size_t(2) << 20;
  window_bytes = (xms_block_bytes() + step - 1) / step * step;
  void* area = window_bytes == 0 ? MAP_FAILED
                                 : mmap(nullptr, window_bytes * window_count, PROT_READ | PROT_WRITE,
                                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  windows = static_cast<uint8_t*>(area);
  windows_generation = xms_generation();
  return windows;
}

uint32_t row_cells_of_terms = 0;

// Whether table t is a term table, its rows a cell per input.
constexpr bool is_term_table(int t) { return t >= 1 && t <= 4; }

void lay_out_physically() {
  wide_size start[table_count];
  wide_size end = 0;
  for (int t = 0; t < table_count; ++t) {
    start[t] = round_up_4(end);
    end = start[t] + physical_size(t);
  }
  layout_physical_bytes = round_up_4(end);
  uint8_t* block = xms_block();
  bool fits = block != nullptr && layout_physical_bytes <= xms_block_bytes();
  layout_block = fits ? block : nullptr;
  layout_block_generation = xms_generation();
  uint8_t* const homes = fits ? table_windows() : nullptr;
  size_t small_tables_end = 0;  // in their shared window
  for (int t = 0; t < table_count; ++t) {
    layout_x[t] = fits ? limit_x[t] : 0;
    if (fits && is_term_table(t) && row_cells_of_terms > 0) layout_x[t] = std::min(limit_x[t], row_cells_of_terms - 1);
    layout_y[t] = fits ? limit_y[t] : 0;
    layout_row_words[t] = layout_x[t] + 1;
    layout_column_words[t] = stored_by_columns(t) ? layout_y[t] + 1 : 0;
    // (A start is only an offset into the block where the layout fits it.)
    uint8_t* home = !fits ? nullptr : homes != nullptr ? homes + size_t(t) * window_bytes : block + size_t(start[t]);
    if (homes != nullptr && physical_size(t) <= small_table_bytes) {
      home = homes + table_count * window_bytes + small_tables_end;
      small_tables_end += (size_t(physical_size(t)) + 63) / 64 * 64;  // each from a cache line of its own
    }
    layout_base[t] = reinterpret_cast<uint16_t*>(home);
  }
  if (fits && homes == nullptr) {
    // The accessors of the last attempt wrote only within its marks, and reset_marks zeroed
    // that: what may still be nonzero is what the moves wrote (the self-test).
    std::memset(block, 0, std::min(size_t(layout_physical_bytes), xms_bytes_touched()));
    xms_forget_touched();
  }
}

}  // namespace

bool in_own_window(int t) {
  return layout_in_force() && windows != nullptr && windows_generation == xms_generation() &&
         reinterpret_cast<uint8_t*>(layout_base[t]) == windows + size_t(t) * window_bytes;
}

void set_term_row_cells(uint32_t cells) { row_cells_of_terms = cells; }

void set_default_limits() {
  for (int t = 0; t < table_count; ++t) {
    limit_x[t] = table_catalogue[t].default_x;
    limit_y[t] = table_catalogue[t].default_y;
  }
}

void compute_layout() {
  wide_size start = 0;
  for (int t = 0; t < table_count; ++t) {
    table_size[t] = catalogue_size(t);
    start = (start + table_size[t]) / 4 * 4 + 16;
  }
  layout_total = start;
  if (option(opt_memory_report)) {
    for (int t = 0; t < table_count; ++t) con_printf("DB%02d [%5s]\n", t, wide_text(table_size[t]));
    con_printf("TOTAL[%5s]\n", wide_text(layout_total));
  }
  lay_out_physically();
}

bool layout_fits_budget() {
  if (layout_total > UINT32_MAX) return false;
  if (!(xms_size_kb > layout_total / 1000)) return false;
  return layout_base[0] != nullptr;
}

const char* wide_text(wide_size value) {
  static char text[48];
  char* p = text + sizeof text - 1;
  *p = '\0';
  do {
    *--p = char('0' + int(value % 10));
    value /= 10;
  } while (value != 0);
  return p;
}
