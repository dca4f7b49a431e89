#include "store/region.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "store/raw.h"

namespace {

// n words copied; short runs (a row of a few columns) without a call.
JOL_KEEP_LOOPS inline void copy_words(uint16_t* __restrict to, const uint16_t* __restrict from, size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n * 2);
    return;
  }
  size_t i = 0;
  for (; i + 4 <= n; i += 4) std::memcpy(to + i, from + i, 8);
  if (i + 2 <= n) {
    std::memcpy(to + i, from + i, 4);
    i += 2;
  }
  if (i < n) to[i] = from[i];
}

}  // namespace

table_region copy_region(int t, uint32_t rows, uint32_t columns, std::vector<uint16_t>&& storage) {
  table_region region{t, rows, columns, std::move(storage)};
  region.words.clear();
  if (!within_limits(t, rows, columns)) return region;  // nothing to copy from
  if (!is_two_dimensional(t)) columns = 1;
  // The words are copied into the storage as it grows (not zeroed first: the storage may be
  // fresh memory, each page of which costs a fault when first written).
  const size_t words = size_t(rows) * columns;
  if (words == 0) return region;
  const uint16_t* from = raw_row(t, 0);
  if (!is_two_dimensional(t) || columns == layout_row_words[t]) {  // one run of words
    region.words.assign(from, from + words);
    return region;
  }
  // Row after row into a buffer, appended a buffer at a time.
  region.words.reserve(words);
  const size_t row_words = layout_row_words[t];
  uint16_t buffer[4096];
  size_t held = 0;
  for (uint32_t r = 0; r < rows; ++r, from += row_words) {
    if (held + columns > std::size(buffer)) {
      region.words.insert(region.words.end(), buffer, buffer + held);
      held = 0;
    }
    if (columns > std::size(buffer)) {
      region.words.insert(region.words.end(), from, from + columns);
      continue;
    }
    copy_words(buffer + held, from, columns);
    held += columns;
  }
  region.words.insert(region.words.end(), buffer, buffer + held);
  return region;
}

bool put_back(const table_region& region) {
  const int t = region.table;
  if (region.words.size() != size_t(region.rows) * region.columns || !within_limits(t, region.rows, region.columns))
    return false;
  const uint16_t* from = region.words.data();
  if (!is_two_dimensional(t) || region.columns == layout_row_words[t]) {  // one run of words
    if (!region.words.empty()) std::memcpy(raw_row_for_write(t, 0), from, region.words.size() * 2);
    return true;
  }
  uint16_t* to = raw_row_for_write(t, 0);
  const size_t row_words = layout_row_words[t], columns = region.columns;
  for (uint32_t r = 0; r < region.rows; ++r, to += row_words, from += columns) copy_words(to, from, columns);
  return true;
}
