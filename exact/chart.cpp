// Essential primes and the reduced chart.
//
// A prime that alone covers some point of the function is in every cover: it is essential.
// Two bitsets over the points, "covered once" and "covered twice", are filled a word at a
// time from the cubes of the primes (a cube is one word pattern repeated over the words its
// high point bits allow), so the points covered by exactly one prime are a word operation
// away and every prime is tested for essentiality on the words of its cube only.
//
// The points that no essential prime covers are the rows of the chart the cover search
// must solve, and the other primes that cover one of them its columns. Many points are
// covered by the very same primes (a large cube crossing few others): such points are one
// row, since covering one covers all. The rows are gathered in two passes over the cubes'
// open points (count, then fill) into one array and made unique through a hash table; columns are
// numbered in the order of the prime list, and primes that cover no open point are left
// out of the chart. Rows are kept in the order of their first points.
#include "exact/chart.h"

#include <algorithm>
#include <bit>

namespace {

// Calls fn(point) for every point of c that is set in bits.
template <class Fn>
void for_each_point_in(cube c, int n, const std::vector<uint64_t>& bits, Fn fn) {
  const uint64_t pattern = cube_word_pattern(c, n);
  for_each_cube_word(c, n, [&](size_t w) {
    uint64_t hit = pattern & bits[w];
    while (hit != 0) {
      fn(uint32_t(w * 64 + size_t(std::countr_zero(hit))));
      hit &= hit - 1;
    }
  });
}

}  // namespace

reduced_chart build_reduced_chart(const std::vector<uint64_t>& on, int n, const std::vector<cube>& primes) {
  reduced_chart result;
  const size_t words = bitset_words(n);
  std::vector<uint64_t> once(words, 0), twice(words, 0);
  for (const cube& c : primes) {
    const uint64_t pattern = cube_word_pattern(c, n);
    for_each_cube_word(c, n, [&](size_t w) {
      twice[w] |= once[w] & pattern;
      once[w] |= pattern;
    });
  }
  std::vector<uint64_t>& alone = once;  // points covered by exactly one prime
  for (size_t w = 0; w < words; ++w) alone[w] &= ~twice[w];
  std::vector<uint64_t>& open = twice;  // points that no essential prime covers
  open = on;
  std::vector<uint8_t> is_essential(primes.size(), 0);
  for (uint32_t p = 0; p < primes.size(); ++p) {
    const uint64_t pattern = cube_word_pattern(primes[p], n);
    bool essential = false;
    for_each_cube_word(primes[p], n, [&](size_t w) { essential |= (pattern & alone[w]) != 0; });
    if (!essential) continue;
    is_essential[p] = 1;
    result.essential.push_back(p);
    for_each_cube_word(primes[p], n, [&](size_t w) { open[w] &= ~pattern; });
  }
  for (size_t w = 0; w < words; ++w) result.open_points += uint32_t(std::popcount(open[w]));
  result.bytes = words * 16 + primes.size();
  if (result.open_points == 0) return result;

  // Open point -> its slot (its rank among the open points: the open points of the words
  // before its own, and those below it in its word); slots hold the columns covering the
  // point, in column order.
  std::vector<uint32_t> rank_before(words + 1, 0);
  for (size_t w = 0; w < words; ++w) rank_before[w + 1] = rank_before[w] + uint32_t(std::popcount(open[w]));
  auto slot_of = [&](uint32_t point) {
    const size_t w = point / 64;
    return rank_before[w] + uint32_t(std::popcount(open[w] & ((uint64_t(1) << (point % 64)) - 1)));
  };
  const uint32_t slots = result.open_points;
  std::vector<uint32_t> start(size_t(slots) + 1, 0);  // per slot its count, then the prefix sums
  for (uint32_t p = 0; p < primes.size(); ++p) {
    if (is_essential[p]) continue;
    bool any = false;
    for_each_point_in(primes[p], n, open, [&](uint32_t point) {
      ++start[slot_of(point) + 1];
      any = true;
    });
    if (any) result.column_prime.push_back(p);
  }
  for (uint32_t s = 0; s < slots; ++s) start[s + 1] += start[s];
  std::vector<uint32_t> cells(start[slots]);
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  for (uint32_t col = 0; col < result.column_prime.size(); ++col)
    for_each_point_in(primes[result.column_prime[col]], n, open,
                      [&](uint32_t point) { cells[fill[slot_of(point)]++] = col; });
  result.bytes += rank_before.size() * 4 + start.size() * 8 + cells.size() * 4;
  std::vector<uint32_t>().swap(fill);

  // One row per distinct set of columns, in the order of their first points: a hash table
  // of the rows kept so far.
  std::vector<uint64_t> row_hash(slots);
  for (uint32_t s = 0; s < slots; ++s) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint32_t k = start[s]; k < start[s + 1]; ++k) h = (h ^ cells[k]) * 0xFF51AFD7ED558CCDull;
    row_hash[s] = h ^ (h >> 29);
  }
  const size_t table_size = std::bit_ceil(size_t(slots) * 2);
  std::vector<uint32_t> table(table_size, UINT32_MAX);  // slot of a kept row
  result.chart.column_count = uint32_t(result.column_prime.size());
  for (uint32_t s = 0; s < slots; ++s) {
    size_t i = row_hash[s] & (table_size - 1);
    bool seen = false;
    for (; table[i] != UINT32_MAX; i = (i + 1) & (table_size - 1)) {
      const uint32_t t = table[i];
      if (row_hash[t] == row_hash[s] &&
          std::equal(cells.begin() + start[t], cells.begin() + start[t + 1], cells.begin() + start[s],
                     cells.begin() + start[s + 1])) {
        seen = true;
        break;
      }
    }
    if (seen) continue;
    table[i] = s;
    result.chart.rows.emplace_back(cells.begin() + start[s], cells.begin() + start[s + 1]);
  }
  result.bytes += row_hash.size() * 8 + table.size() * 4;
  size_t row_bytes = 0;
  for (const auto& row : result.chart.rows) row_bytes += row.size() * 4 + 24;
  result.bytes += row_bytes;
  return result;
}
