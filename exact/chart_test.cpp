/*
 * Checks build_reduced_chart against a slow chart that tests each point against each prime, and
 * disjoint_rows_bound on small charts worked by hand. Each random function is a union of random
 * cubes; find_primes gives its primes, and both builders get the same list, so prime indices
 * compare directly. Rows are compared as sets, which leaves their order free.
 */
#include "exact/chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "exact/primes.h"

namespace {

// Dashed inputs are masked out of the point, so value must be 0 there: dash 2 with value 1 holds
// points 1 and 3.
bool holds(cube c, uint32_t p) { return (p & ~uint32_t(c.dash)) == c.value; }

// The chart worked out point by point: the essential primes, and the distinct sets of
// other primes (by prime index) that cover the points the essential ones leave open.
struct slow_chart {
  std::vector<uint32_t> essential;
  std::set<std::vector<uint32_t>> rows;
  uint32_t open = 0;
};

slow_chart chart_point_by_point(const std::vector<uint64_t>& on, int n, const std::vector<cube>& primes) {
  slow_chart s;
  std::vector<uint32_t> points;
  for (uint32_t p = 0; p < (1u << n); ++p)
    if (on[p / 64] >> (p % 64) & 1) points.push_back(p);
  std::vector<bool> essential(primes.size(), false);
  for (uint32_t p : points) {
    std::vector<uint32_t> by;
    for (uint32_t k = 0; k < primes.size(); ++k)
      if (holds(primes[k], p)) by.push_back(k);
    if (by.size() == 1) essential[by[0]] = true;
  }
  for (uint32_t k = 0; k < primes.size(); ++k)
    if (essential[k]) s.essential.push_back(k);
  // This needs a second pass, since an early point may be covered by a prime that only a later
  // point proves essential.
  for (uint32_t p : points) {
    std::vector<uint32_t> by;
    bool covered = false;
    for (uint32_t k = 0; k < primes.size(); ++k)
      if (holds(primes[k], p)) {
        covered |= essential[k];
        by.push_back(k);
      }
    if (covered) continue;
    ++s.open;
    // Points with equal prime sets merge here, so open may exceed the number of rows.
    s.rows.insert(by);
  }
  return s;
}

TEST(ReducedChart, AgreesWithThePointByPointChart) {
  std::mt19937 rng(11);
  for (int n : {1, 3, 5, 6, 7, 9, 12, 16})
    for (int k = 0; k < 6; ++k) {
      std::vector<uint64_t> on(bitset_words(n), 0);
      const int cubes = 1 + int(rng() % 14);
      for (int c = 0; c < cubes; ++c) {
        cube q;
        for (int b = 0; b < n; ++b) {
          const unsigned r = rng() % (n > 10 ? 4 : 3);  // wider cubes when n is large
          // A draw of 0 or 1 fixes the input at that value and a higher one frees it, so value
          // never has a dashed bit.
          if (r >= 2) q.dash |= uint16_t(1u << b);
          if (r == 1) q.value |= uint16_t(1u << b);
        }
        for (uint32_t p = 0; p < (1u << n); ++p)
          if (holds(q, p)) on[p / 64] |= uint64_t(1) << (p % 64);
      }
      std::vector<uint32_t> keys;
      ASSERT_TRUE(find_primes(on, n, keys));
      std::vector<cube> primes;
      for (uint32_t key : keys) primes.push_back(key_cube(key));
      const reduced_chart fast = build_reduced_chart(on, n, primes);
      const slow_chart slow = chart_point_by_point(on, n, primes);
      EXPECT_EQ(fast.essential, slow.essential) << n << " inputs, case " << k;
      EXPECT_EQ(fast.open_points, slow.open);
      std::set<std::vector<uint32_t>> rows;
      for (const auto& row : fast.chart.rows) {
        std::vector<uint32_t> by;
        for (uint32_t col : row) by.push_back(fast.column_prime[col]);
        // The set would hide a repeated row from the comparison below, so the insertion itself is
        // checked.
        EXPECT_TRUE(rows.insert(by).second) << "a row twice";
      }
      EXPECT_EQ(rows, slow.rows) << n << " inputs, case " << k;
      EXPECT_EQ(fast.chart.column_count, fast.column_prime.size());
      EXPECT_TRUE(std::is_sorted(fast.column_prime.begin(), fast.column_prime.end()));
    }
}

}  // namespace

namespace {

// Rows taken fewest columns first, none sharing a column with one taken before.
TEST(DisjointRowsBound, CountsRowsThatShareNoColumn) {
  cover_chart chart;
  chart.column_count = 5;
  chart.rows = {{0, 1, 2}, {1, 3}, {3}, {0, 4}, {2, 4}};
  EXPECT_EQ(disjoint_rows_bound(chart), 2u);  // {3}, then {0, 4}; the others meet them
  chart.rows = {{0}, {1}, {2}, {0, 1, 2}};
  // The single-column rows go first and use up columns 0 to 2; starting with the wide row would
  // give only 1.
  EXPECT_EQ(disjoint_rows_bound(chart), 3u);
  chart.rows.clear();
  EXPECT_EQ(disjoint_rows_bound(chart), 0u);
}

}  // namespace
