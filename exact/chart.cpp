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
// row, since covering one covers all. So rows are found a word (64 points) at a time: the
// columns whose cubes meet a word's open points are gathered per word (in two passes over
// the cubes: count, then fill), and each word's open points are parted by them into
// classes held by the same columns, one row each (a word whose points fall into many
// classes is taken point by point instead). Large cubes repeat the same word over and over:
// a word whose open points and columns are those of a word before it is passed over. Rows
// are made unique through a hash table, in the order they are met. Columns are numbered in the order of the prime list,
// and primes that cover no open point are left out of the chart.
#include "exact/chart.h"

#include <algorithm>
#include <bit>


reduced_chart build_reduced_chart(const std::vector<uint64_t>& on, int n, const std::vector<cube>& primes) {
  reduced_chart result;
  const size_t words = bitset_words(n);
  std::vector<uint64_t> once(words, 0), twice(words, 0);
  std::vector<uint64_t> pattern_of(primes.size());  // each prime's points within a word
  for (size_t p = 0; p < primes.size(); ++p) pattern_of[p] = cube_word_pattern(primes[p], n);
  for (size_t p = 0; p < primes.size(); ++p) {
    const cube c = primes[p];
    const uint64_t pattern = pattern_of[p];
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
    const uint64_t pattern = pattern_of[p];
    bool essential = false;
    for_each_cube_word(primes[p], n, [&](size_t w) { essential |= (pattern & alone[w]) != 0; });
    if (!essential) continue;
    is_essential[p] = 1;
    result.essential.push_back(p);
    for_each_cube_word(primes[p], n, [&](size_t w) { open[w] &= ~pattern; });
  }
  for (size_t w = 0; w < words; ++w) result.open_points += uint32_t(std::popcount(open[w]));
  result.bytes = words * 16 + primes.size() * 9;
  if (result.open_points == 0) return result;

  // The columns: the other primes that hold an open point, in the order of the prime list.
  // Per word of the bitset, the columns whose cube meets its open points, with the points
  // they hold there (two passes over the cubes: count, then fill).
  std::vector<uint32_t> start(words + 1, 0);
  for (uint32_t p = 0; p < primes.size(); ++p) {
    if (is_essential[p]) continue;
    const uint64_t pattern = pattern_of[p];
    bool any = false;
    for_each_cube_word(primes[p], n, [&](size_t w) {
      if ((pattern & open[w]) == 0) return;
      ++start[w + 1];
      any = true;
    });
    if (any) result.column_prime.push_back(p);
  }
  for (size_t w = 0; w < words; ++w) start[w + 1] += start[w];
  struct held {
    uint32_t column;
    uint64_t points;
  };
  std::vector<held> cells(start[words]);
  {
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (uint32_t col = 0; col < result.column_prime.size(); ++col) {
      const cube c = primes[result.column_prime[col]];
      const uint64_t pattern = pattern_of[result.column_prime[col]];
      for_each_cube_word(c, n, [&](size_t w) {
        if (const uint64_t points = pattern & open[w]; points != 0) cells[fill[w]++] = held{col, points};
      });
    }
  }
  result.bytes += start.size() * 4 + cells.size() * sizeof(held);

  // In each word the open points are parted into classes that the same columns hold (each
  // column's points split every class they cut); a class is one row. Rows are made unique
  // through a hash table, in the order they are met.
  result.chart.column_count = uint32_t(result.column_prime.size());
  constexpr size_t max_classes = 8;  // beyond, the points of the word are taken one by one
  std::vector<uint64_t> classes, row_hash;
  std::vector<uint32_t> table(64, UINT32_MAX), row;  // table: the index of a kept row
  auto keep_row = [&]() {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint32_t col : row) h = (h ^ col) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
    if ((result.chart.rows.size() + 1) * 2 > table.size()) {
      std::vector<uint32_t> bigger(table.size() * 2, UINT32_MAX);
      for (uint32_t r : table) {
        if (r == UINT32_MAX) continue;
        size_t i = row_hash[r] & (bigger.size() - 1);
        while (bigger[i] != UINT32_MAX) i = (i + 1) & (bigger.size() - 1);
        bigger[i] = r;
      }
      table.swap(bigger);
    }
    size_t i = h & (table.size() - 1);
    for (; table[i] != UINT32_MAX; i = (i + 1) & (table.size() - 1))
      if (row_hash[table[i]] == h && result.chart.rows[table[i]] == row) return;
    table[i] = uint32_t(result.chart.rows.size());
    row_hash.push_back(h);
    result.chart.rows.push_back(row);
  };
  std::vector<uint32_t> of_point[64];
  // Words met before: a word whose open points and columns (with the points they hold) are
  // those of an earlier word gives the same rows.
  std::vector<uint32_t> word_table(std::bit_ceil(words * 2), UINT32_MAX);
  std::vector<uint64_t> word_hash(words);
  auto same_word = [&](size_t a, size_t b) {
    if (open[a] != open[b] || start[a + 1] - start[a] != start[b + 1] - start[b]) return false;
    for (uint32_t i = start[a], j = start[b]; i < start[a + 1]; ++i, ++j)
      if (cells[i].column != cells[j].column || cells[i].points != cells[j].points) return false;
    return true;
  };
  for (size_t w = 0; w < words; ++w) {
    if (open[w] == 0) continue;
    uint64_t h = open[w] * 0x9E3779B97F4A7C15ull;
    for (uint32_t k = start[w]; k < start[w + 1]; ++k)
      h = (h ^ cells[k].points ^ (uint64_t(cells[k].column) << 40)) * 0xFF51AFD7ED558CCDull;
    word_hash[w] = h ^= h >> 31;
    size_t i = h & (word_table.size() - 1);
    bool seen = false;
    for (; word_table[i] != UINT32_MAX && !seen; i = (i + 1) & (word_table.size() - 1))
      seen = word_hash[word_table[i]] == h && same_word(word_table[i], w);
    if (seen) continue;
    word_table[i] = uint32_t(w);
    classes.assign(1, open[w]);
    for (uint32_t k = start[w]; k < start[w + 1] && classes.size() <= max_classes; ++k)
      for (size_t i = 0, count = classes.size(); i < count; ++i) {
        const uint64_t in = classes[i] & cells[k].points;
        if (in == 0 || in == classes[i]) continue;
        classes.push_back(classes[i] & ~cells[k].points);
        classes[i] = in;
      }
    if (classes.size() <= max_classes) {
      for (uint64_t points : classes) {
        row.clear();
        for (uint32_t k = start[w]; k < start[w + 1]; ++k)
          if (cells[k].points & points) row.push_back(cells[k].column);
        keep_row();
      }
      continue;
    }
    // Many classes: the columns of each point, gathered column by column.
    for (auto& columns : of_point) columns.clear();
    for (uint32_t k = start[w]; k < start[w + 1]; ++k)
      for (uint64_t bits = cells[k].points; bits != 0; bits &= bits - 1)
        of_point[std::countr_zero(bits)].push_back(cells[k].column);
    for (uint64_t bits = open[w]; bits != 0; bits &= bits - 1) {
      row.swap(of_point[std::countr_zero(bits)]);
      keep_row();
      row.swap(of_point[std::countr_zero(bits)]);
    }
  }
  result.bytes += table.size() * 4 + row_hash.size() * 8 + word_table.size() * 4 + word_hash.size() * 8;
  size_t row_bytes = 0;
  for (const auto& row : result.chart.rows) row_bytes += row.size() * 4 + 24;
  result.bytes += row_bytes;
  result.row_bytes = row_bytes;
  return result;
}

uint32_t disjoint_rows_bound(const cover_chart& chart) {
  std::vector<uint32_t> order(chart.rows.size());
  for (uint32_t r = 0; r < order.size(); ++r) order[r] = r;
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return chart.rows[a].size() < chart.rows[b].size(); });
  std::vector<uint8_t> used(chart.column_count, 0);
  uint32_t bound = 0;
  for (uint32_t r : order) {
    const auto& row = chart.rows[r];
    if (row.empty() || std::any_of(row.begin(), row.end(), [&](uint32_t col) { return used[col] != 0; })) continue;
    for (uint32_t col : row) used[col] = 1;
    ++bound;
  }
  return bound;
}
