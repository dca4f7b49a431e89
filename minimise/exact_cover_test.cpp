#include "minimise/exact_cover.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>

namespace {

int steps = 0;
void count_step() { ++steps; }

using chart = std::vector<std::vector<uint64_t>>;

chart random_chart(std::mt19937& rng, int rows, int columns, int density_percent) {
  chart c(size_t(rows), std::vector<uint64_t>((size_t(columns) + 63) / 64));
  for (auto& row : c) {
    for (int col = 0; col < columns; ++col)
      if (int(rng() % 100) < density_percent) row[size_t(col) / 64] |= uint64_t(1) << (col % 64);
    int col = int(rng() % unsigned(columns));
    row[size_t(col) / 64] |= uint64_t(1) << (col % 64);  // every row coverable
  }
  return c;
}

bool covers(const chart& c, const std::vector<int>& chosen) {
  for (const auto& row : c) {
    bool hit = false;
    for (int col : chosen) hit |= (row[size_t(col) / 64] >> (col % 64) & 1) != 0;
    if (!hit) return false;
  }
  return true;
}

size_t brute_force_minimum(const chart& c, int columns) {
  size_t best = size_t(columns);
  for (uint32_t set = 0; set < (1u << columns); ++set) {
    if (size_t(std::popcount(set)) >= best) continue;
    std::vector<int> chosen;
    for (int col = 0; col < columns; ++col)
      if (set >> col & 1) chosen.push_back(col);
    if (covers(c, chosen)) best = chosen.size();
  }
  return best;
}

TEST(ExactCover, FindsTheFewestColumnsOnSmallCharts) {
  std::mt19937 rng(12345);
  for (int trial = 0; trial < 300; ++trial) {
    int columns = 1 + int(rng() % 18);
    int rows = 1 + int(rng() % 20);
    chart c = random_chart(rng, rows, columns, 10 + int(rng() % 40));
    std::vector<int> chosen = minimum_cover(c, columns, count_step);
    ASSERT_TRUE(covers(c, chosen)) << "trial " << trial;
    ASSERT_EQ(chosen.size(), brute_force_minimum(c, columns)) << "trial " << trial;
    ASSERT_TRUE(std::is_sorted(chosen.begin(), chosen.end()));
  }
}

TEST(ExactCover, IsDeterministicAndCallsTheStepHook) {
  std::mt19937 rng(99);
  chart c = random_chart(rng, 60, 70, 6);
  steps = 0;
  std::vector<int> first = minimum_cover(c, 70, count_step);
  EXPECT_GT(steps, 0);
  EXPECT_EQ(minimum_cover(c, 70, count_step), first);
  EXPECT_TRUE(covers(c, first));
}

// A reduced chart repeats a row for every minterm that the same primes cover: the repeats
// (bits past the last column aside) leave the chosen cover as it is, which among covers of
// the same size is fixed by the order of the rows. Rows that differ from an earlier one only
// in a later word are rows of their own.
TEST(ExactCover, RepeatedRowsLeaveTheChoiceAsItIs) {
  std::mt19937 rng(2024);
  int differing_from_first_columns = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const int columns = 8 + int(rng() % 150);
    const chart c = random_chart(rng, 6 + int(rng() % 30), columns, 3 + int(rng() % 20));
    const std::vector<int> chosen = minimum_cover(c, columns, count_step);
    chart repeated;
    for (const auto& row : c) {
      repeated.push_back(row);
      for (int copies = int(rng() % 3); copies > 0; --copies) {
        // A copy of this row or of one before it, with a bit past the last column set.
        std::vector<uint64_t> copy = repeated[rng() % repeated.size()];
        if (columns % 64 != 0) copy.back() |= uint64_t(1) << (columns % 64 + int(rng() % (64 - columns % 64)));
        repeated.push_back(copy);
      }
    }
    ASSERT_EQ(minimum_cover(repeated, columns, count_step), chosen) << "trial " << trial;
    // Charts whose cover is not simply the lowest columns: the order of the rows counts.
    std::vector<int> lowest(chosen.size());
    std::iota(lowest.begin(), lowest.end(), 0);
    differing_from_first_columns += chosen != lowest;
    if (columns <= 64) continue;
    // Each row followed by one that differs from it in the last word alone: one column there
    // taken away and another one given.
    chart near;
    for (const auto& row : c) {
      near.push_back(row);
      std::vector<uint64_t> other = row;
      const int from = 64 * int((size_t(columns) - 1) / 64);
      const int span = columns - from;
      other.back() &= ~(uint64_t(1) << (rng() % unsigned(span)));
      other.back() |= uint64_t(1) << (rng() % unsigned(span));
      if (other.back() == 0) other.back() = 1;
      near.push_back(other);
    }
    const std::vector<int> near_chosen = minimum_cover(near, columns, count_step);
    ASSERT_TRUE(covers(near, near_chosen)) << "trial " << trial;
    ASSERT_GE(near_chosen.size(), chosen.size()) << "trial " << trial;  // rows added, none taken away
  }
  EXPECT_GT(differing_from_first_columns, 100);
}

// Reduced charts left by random ten-input functions: rows, columns, then the columns of
// every row.
chart load_chart(const std::string& name, int& columns) {
  std::ifstream in(std::string(JOL_SOURCE_DIR) + "/minimise/testdata/" + name);
  int rows = 0;
  in >> rows >> columns;
  std::string line;
  std::getline(in, line);
  chart c(size_t(rows), std::vector<uint64_t>((size_t(columns) + 63) / 64));
  for (auto& row : c) {
    std::getline(in, line);
    std::istringstream words(line);
    for (int col; words >> col;) row[size_t(col) / 64] |= uint64_t(1) << (col % 64);
  }
  return c;
}

// The cover chosen among the many of the fewest columns is part of the output (the default
// analysis writes its primes): the search must go on choosing the ones it chose.
TEST(ExactCover, ChoosesAmongEqualCoversAsBefore) {
  for (const char* name : {"chart_random10_sparse", "chart_random10_dense", "chart_random10_half"}) {
    int columns = 0;
    const chart c = load_chart(std::string(name) + ".txt", columns);
    std::ifstream in(std::string(JOL_SOURCE_DIR) + "/minimise/testdata/" + name + ".chosen");
    std::vector<int> want;
    for (int col; in >> col;) want.push_back(col);
    ASSERT_GT(want.size(), 50u) << name;
    EXPECT_EQ(minimum_cover(c, columns, count_step), want) << name;
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr double slowdown = 20;
#else
constexpr double slowdown = 1;
#endif

TEST(ExactCover, ChartsOfTenInputFunctionsTakeUnderASecond) {
  for (const char* name : {"chart_random10_sparse.txt", "chart_random10_dense.txt", "chart_random10_half.txt"}) {
    int columns = 0;
    chart c = load_chart(name, columns);
    ASSERT_GT(c.size(), 200u) << name;
    auto start = std::chrono::steady_clock::now();
    std::vector<int> chosen = minimum_cover(c, columns, count_step);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(covers(c, chosen)) << name;
    EXPECT_LT(seconds, 1.0 * slowdown) << name;
  }
}

}  // namespace
