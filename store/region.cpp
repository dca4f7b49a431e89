#include "store/region.h"

#include <algorithm>

#include "store/raw.h"

table_region copy_region(int t, uint32_t rows, uint32_t columns, std::vector<uint16_t>&& storage) {
  table_region region{t, rows, columns, std::move(storage)};
  region.words.clear();
  if (!within_limits(t, rows, columns)) return region;  // nothing to copy from
  region.words.reserve(size_t(rows) * columns);
  for (uint32_t r = 0; r < rows; ++r) {
    if (is_two_dimensional(t)) {
      const uint16_t* row = raw_row(t, r);
      region.words.insert(region.words.end(), row, row + columns);
    } else {
      region.words.push_back(raw_word(t, r));
    }
  }
  return region;
}

bool put_back(const table_region& region) {
  const int t = region.table;
  if (region.words.size() != size_t(region.rows) * region.columns || !within_limits(t, region.rows, region.columns))
    return false;
  for (uint32_t r = 0; r < region.rows; ++r) {
    if (is_two_dimensional(t))
      std::copy_n(region.words.begin() + ptrdiff_t(size_t(r) * region.columns), region.columns,
                  raw_row_for_write(t, r));
    else
      set_raw_word(t, r, region.words[r]);
  }
  return true;
}
