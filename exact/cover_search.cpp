// The exact minimum cover: the entry of the search.
//
// The chart arrives whole: one row per ON minterm, so rows often repeat (a chart of
// thousands of minterms may have a few dozen distinct rows), and columns may cover
// nothing. This step reads each row once: a row already in order (ascending columns, no
// repeats, none out of range) is hashed as it stands, any other is put in order first;
// a hash table of the distinct rows seen so far drops the repeats without copying them.
// The columns that occur are numbered afresh, and the branch and bound starts on the
// result with the first multipliers of the Lagrangian bound: each row priced at the
// share its widest column would pay if it paid every row alike, a price vector under
// which no column has a negative cost.
#include "exact/cover_search.h"

#include <algorithm>

#include "exact/branch_and_bound.h"
#include "exact/cover_matrix.h"
#include "exact/greedy_cover.h"
#include "exact/independent_rows.h"

namespace {

inline bool same_columns(const uint32_t* a, const uint32_t* b, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A hash of a row in two independent chains (even and odd places).
inline uint64_t row_hash(const uint32_t* row, size_t size) {
  uint64_t a = 0x9E3779B97F4A7C15ull ^ size, b = 0xC2B2AE3D27D4EB4Full;
  size_t i = 0;
  for (; i + 2 <= size; i += 2) {
    a = (a ^ row[i]) * 0x100000001B3ull;
    b = (b ^ row[i + 1]) * 0x100000001B3ull;
  }
  if (i < size) a = (a ^ row[i]) * 0x100000001B3ull;
  const uint64_t h = a ^ (b * 0xFF51AFD7ED558CCDull);
  return h ^ (h >> 29);
}

// The distinct rows of the chart, in their first order, as flat arrays.
void distinct_rows(const cover_chart& chart, std::vector<uint32_t>& start, std::vector<uint32_t>& columns) {
  size_t slots = 16;
  while (slots < 2 * (chart.rows.size() + chart.flat_start.size())) slots *= 2;
  // Each slot: the row's hash in the high half, its number + 1 in the low half (0: empty).
  std::vector<uint64_t> table(slots, 0);
  std::vector<uint32_t> tidy;
  start.assign(1, 0);
  columns.clear();
  uint32_t distinct = 0;
  const bool flat = chart.rows.empty();
  const uint32_t* previous_row = nullptr;
  size_t previous_size = 0;
  const size_t count = flat ? (chart.flat_start.empty() ? 0 : chart.flat_start.size() - 1) : chart.rows.size();
  // Room for every row at once: growing by doubling would hold up to twice the chart.
  size_t entries = chart.flat_columns.size();
  if (!flat)
    for (const auto& row : chart.rows) entries += row.size();
  columns.reserve(entries);
  start.reserve(count + 1);
  for (size_t index = 0; index < count; ++index) {
    const uint32_t* row;
    size_t row_size;
    if (flat) {
      const uint32_t b = chart.flat_start[index], e = chart.flat_start[index + 1];
      if (e < b || e > chart.flat_columns.size()) continue;  // not a row: ignored
      row = chart.flat_columns.data() + b;
      row_size = e - b;
    } else {
      row = chart.rows[index].data();
      row_size = chart.rows[index].size();
    }
    // Neighbouring minterms often have the same primes: a row like the one before is
    // dropped without hashing.
    if (row_size > 0 && row_size == previous_size && same_columns(row, previous_row, row_size)) continue;
    previous_row = row;
    previous_size = row_size;
    const uint32_t* data = row;
    size_t size = row_size;
    bool clean = size > 0 && data[size - 1] < chart.column_count;
    for (size_t i = 1; i < size && clean; ++i) clean = data[i - 1] < data[i];
    if (!clean) {
      tidy.clear();
      for (size_t i = 0; i < row_size; ++i)
        if (row[i] < chart.column_count) tidy.push_back(row[i]);
      std::sort(tidy.begin(), tidy.end());
      tidy.erase(std::unique(tidy.begin(), tidy.end()), tidy.end());
      if (tidy.empty()) continue;  // a row no column covers: ignored
      data = tidy.data();
      size = tidy.size();
    }
    const uint64_t h = row_hash(data, size);
    const uint64_t tag = h & 0xFFFFFFFF00000000ull;
    size_t slot = h & (slots - 1);
    bool seen = false;
    for (; table[slot] != 0; slot = (slot + 1) & (slots - 1)) {
      if ((table[slot] & 0xFFFFFFFF00000000ull) != tag) continue;
      const uint32_t d = uint32_t(table[slot]) - 1;
      if (start[d + 1] - start[d] == size && same_columns(columns.data() + start[d], data, size)) {
        seen = true;
        break;
      }
    }
    if (seen) continue;
    table[slot] = tag | ++distinct;
    columns.insert(columns.end(), data, data + size);
    start.push_back(uint32_t(columns.size()));
  }
  if (columns.size() < columns.capacity() / 2) columns.shrink_to_fit();  // mostly repeats
  if (start.size() < start.capacity() / 2) start.shrink_to_fit();
}

// The search of chart; given, when set, is the chart itself, emptied as soon as the
// search holds its distinct rows.
cover_solution search(const cover_chart& chart, cover_chart* given, const cover_budget& budget) {
  search_shared shared;
  shared.budget = &budget;
  shared.start = std::chrono::steady_clock::now();
  shared.next_progress = shared.start + std::chrono::seconds(1);

  std::vector<uint32_t> start, columns;
  distinct_rows(chart, start, columns);
  const uint32_t column_count = chart.column_count;
  if (given != nullptr) *given = cover_chart{};
  // The columns that occur, numbered afresh in their order.
  std::vector<uint32_t> local(column_count, UINT32_MAX);
  for (uint32_t c : columns) local[c] = 0;
  std::vector<uint32_t> ids;
  for (uint32_t c = 0; c < column_count; ++c)
    if (local[c] == 0) {
      local[c] = uint32_t(ids.size());
      ids.push_back(c);
    }
  for (uint32_t& c : columns) c = local[c];
  local.clear();
  local.shrink_to_fit();

  const uint32_t used = uint32_t(ids.size());
  cover_matrix m = make_cover_matrix(used, std::move(start), std::move(columns), std::move(ids));
  shared.add_bytes(m.bytes());
  std::vector<double> u(m.rows, 0);
  for (uint32_t r = 0; r < m.rows; ++r) {
    uint32_t widest = 1;
    for (const uint32_t* p = m.columns_begin(r); p != m.columns_end(r); ++p)
      widest = std::max(widest, m.column_size[*p]);
    u[r] = 1.0 / widest;
  }
  part_answer a = solve_part(m, used + 1, std::move(u), shared, 0, true);
  if (!a.found) {
    // Stopped before any cover was found: a greedy one, and the independent rows for a bound.
    a.columns.clear();
    for (uint32_t c : greedy_cover(m, nullptr)) a.columns.push_back(m.column_id[c]);
    std::sort(a.columns.begin(), a.columns.end());
    std::vector<uint32_t> scratch;
    a.lower_bound = std::max(a.lower_bound, independent_rows_bound(m, scratch));
  }
  cover_solution solution;
  solution.columns = std::move(a.columns);
  solution.proven = a.complete && a.found;
  solution.lower_bound = solution.proven ? uint32_t(solution.columns.size())
                                         : std::min(a.lower_bound, uint32_t(solution.columns.size()));
  solution.nodes = shared.nodes;
  solution.peak_bytes = shared.peak_bytes;
  return solution;
}

}  // namespace

cover_solution solve_min_cover(const cover_chart& chart, const cover_budget& budget) {
  return search(chart, nullptr, budget);
}

cover_solution solve_min_cover(cover_chart&& chart, const cover_budget& budget) {
  return search(chart, &chart, budget);
}
