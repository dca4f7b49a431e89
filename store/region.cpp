/*
 * Copies the leading rows and columns of a table into a table_region, puts such a copy back, or
 * zeroes the same kind of part. The storage is walked as runs whose strides are looked up afresh
 * at each operation, so a copy made under one layout can be written under another. DB01 needs
 * extra steps because its rows may be held as bits instead of lying in its storage: they are
 * settled before its words are walked. The source and watcher are optional hooks, skipped while
 * null.
 */
#include "store/region.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "store/cell_bits.h"
#include "store/raw.h"

namespace {

// n words copied; short runs (a row of a few columns) without a call.
JOL_KEEP_LOOPS inline void copy_words(uint16_t* __restrict to, const uint16_t* __restrict from, size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n * 2);
    return;
  }
  // Seven words go as one move of four, one of two and a single word; the fixed sizes let the
  // compiler use plain loads and stores.
  size_t i = 0;
  for (; i + 4 <= n; i += 4) std::memcpy(to + i, from + i, 8);
  if (i + 2 <= n) {
    std::memcpy(to + i, from + i, 4);
    i += 2;
  }
  if (i < n) to[i] = from[i];
}

// The words of rows 0 .. rows - 1 and columns 0 .. columns - 1 of table t in the layout in
// force, as runs of adjacent words: a row (or a column, in a table stored by columns) each.
struct word_runs {
  uint16_t* first;
  size_t count, length, stride;
  // With rows of 21 words, 60 rows of 12 columns are 60 separate runs, while 60 rows of all 21
  // columns form one run of 1260 words. A one-dimensional table has a single run, so its stride of
  // 0 is never used.
  bool adjacent() const { return count <= 1 || length == stride; }  // one run of them all
};

word_runs runs_of(int t, uint32_t rows, uint32_t columns) {
  uint16_t* const base = layout_base[t];
  if (!is_two_dimensional(t)) return {base, 1, rows, 0};
  if (stored_by_columns(t)) return {base, columns, rows, layout_column_words[t]};
  return {base, rows, columns, layout_row_words[t]};
}

// The rows of the part as bits, where every cell holds a term value: false (words left
// empty) at the first that does not.
bool copy_as_bits(const word_runs& runs, std::vector<uint16_t>& words) {
  const int32_t n = int32_t(runs.length);
  words.resize(runs.count * 2);
  uint16_t* to = words.data();
  const uint16_t* from = runs.first;
  for (size_t r = 0; r < runs.count; ++r, from += runs.stride, to += 2) {
    const cell_bits::masks k = cell_bits::of_row(from, n);
    if (!k.all_term_values(n)) {
      // The clear drops the rows already packed but keeps the capacity, so the plain copy that
      // follows can reuse it.
      words.clear();
      return false;
    }
    to[0] = k.high();
    to[1] = k.either();
  }
  return true;
}

row_bits_source bits_source = nullptr;
put_back_watcher watcher = nullptr;

}  // namespace

void set_row_bits_source(row_bits_source source) { bits_source = source; }
void set_put_back_watcher(put_back_watcher w) { watcher = w; }

table_region copy_region(int t, uint32_t rows, uint32_t columns, std::vector<uint16_t>&& storage) {
  table_region region{t, rows, columns, std::move(storage)};
  region.words.clear();
  // The region keeps its rows and columns but has no words, and that mismatch in size makes a
  // later put_back return false.
  if (!within_limits(t, rows, columns)) return region;  // nothing to copy from
  if (!is_two_dimensional(t)) columns = 1;
  const size_t words = size_t(rows) * columns;
  if (words == 0) return region;
  const bool bits_fit = is_two_dimensional(t) && !stored_by_columns(t) && columns <= 16;
  // The bits are taken without settling, so the rows stay held. The width must match exactly, but
  // fewer rows than are held will do, since each row has its own two words.
  if (t == 1 && rows <= held_list_rows() && columns == held_list_columns()) {  // held as bits already
    region.words.assign(held_list_row_bits(0), held_list_row_bits(rows));
    region.as_bits = true;
    if (bits_source != nullptr) region.source = bits_source(t, rows, columns, nullptr);
    return region;
  }
  if (bits_fit && bits_source != nullptr) {
    region.words.resize(size_t(rows) * 2);
    // A source that gives 0 may have left partial words behind; copy_as_bits below overwrites them
    // or clears them.
    if ((region.source = bits_source(t, rows, columns, region.words.data())) != 0) {
      region.as_bits = true;
      return region;
    }
  }
  // Must come before the runs are read: rows still held as bits are not yet in the storage.
  if (t == 1) settle_list_rows();
  const word_runs runs = runs_of(t, rows, columns);
  if (bits_fit) {
    if (copy_as_bits(runs, region.words)) {
      region.as_bits = true;
      return region;
    }
  }
  const uint16_t* from = runs.first;
  if (runs.adjacent()) {
    region.words.assign(from, from + words);
    // The elements of DB13 still come from the table; the source is asked only for its number,
    // hence the null words.
    if (t == 13 && bits_source != nullptr) region.source = bits_source(t, rows, 1, nullptr);
    return region;
  }
  // Run after run, straight into the storage.
  region.words.resize(words);
  uint16_t* to = region.words.data();
  for (size_t r = 0; r < runs.count; ++r, from += runs.stride, to += runs.length) copy_words(to, from, runs.length);
  return region;
}

namespace {

bool write_region(const table_region& region) {
  const int t = region.table;
  // A copy of 45 rows of 12 columns must have 90 words as bits or 540 as cells. Any other count is
  // refused before a word is written.
  const size_t words = region.as_bits ? size_t(region.rows) * 2 : size_t(region.rows) * region.columns;
  if (region.words.size() != words || !within_limits(t, region.rows, region.columns)) return false;
  if (region.words.empty()) return true;
  const uint16_t* from = region.words.data();
  // Lengths come from the region but the stride from the present layout, which is what lands each
  // row correctly after the rows have widened.
  const word_runs runs = runs_of(t, region.rows, region.columns);
  if (region.as_bits) {
    uint16_t* to = runs.first;
    for (size_t r = 0; r < runs.count; ++r, to += runs.stride, from += 2)
      cell_bits::write_row(to, int32_t(runs.length), from[0], from[1]);
    return true;
  }
  if (runs.adjacent()) {
    std::memcpy(runs.first, from, region.words.size() * 2);
    return true;
  }
  uint16_t* to = runs.first;
  for (size_t r = 0; r < runs.count; ++r, to += runs.stride, from += runs.length) copy_words(to, from, runs.length);
  return true;
}

}  // namespace

bool put_back(const table_region& region) {
  // Counted before the checks, so a put back that then returns false has also been noted as a
  // rewrite.
  if (region.table == 1 || region.table == 13) note_list_rewritten();
  if (region.table == 1 && region.as_bits && region.rows > 0 && region.words.size() == size_t(region.rows) * 2 &&
      region.columns <= 16 && within_limits(1, region.rows, region.columns)) {
    // Held as the bits they are kept as, not written (store/held_rows.h).
    std::copy(region.words.begin(), region.words.end(), hold_list_rows(region.rows, region.columns));
    if (watcher != nullptr) watcher(region);
    return true;
  }
  // Rows still held are written out first, so that settling them later cannot overwrite the cells
  // put back here.
  if (region.table == 1) settle_list_rows();
  if (!write_region(region)) return false;
  if (watcher != nullptr) watcher(region);
  return true;
}

bool zero_region(int t, uint32_t rows, uint32_t columns) {
  if (t == 1 || t == 13) note_list_rewritten();
  if (t == 1) settle_list_rows();
  if (!within_limits(t, rows, columns)) return false;
  if (!is_two_dimensional(t)) columns = 1;
  if (rows == 0 || columns == 0) return true;
  const word_runs runs = runs_of(t, rows, columns);
  uint16_t* to = runs.first;
  // Filled run by run, so the cells of a row or column beyond the requested part keep their
  // values.
  for (size_t r = 0; r < runs.count; ++r, to += runs.stride) std::fill_n(to, runs.length, uint16_t(0));
  return true;
}
