#include "minimise/cover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/options.h"
#include "store/access.h"
#include "tests/unit_support.h"

namespace {

std::vector<uint32_t> masks(int32_t n, int32_t k) {
  make_combinations(n, k);
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < combination_count; ++i) out.push_back(db07_get(i));
  return out;
}

TEST(Combinations, ComeInLexicographicOrderOfTheLowBitsFirst) {
  fresh_store();
  EXPECT_EQ(masks(4, 2), (std::vector<uint32_t>{12, 10, 6, 9, 5, 3}));
  EXPECT_EQ(masks(3, 1), (std::vector<uint32_t>{4, 2, 1}));
  EXPECT_EQ(masks(3, 5), (std::vector<uint32_t>{7}));  // more than n: all n dropped
  EXPECT_EQ(masks(0, 1), (std::vector<uint32_t>{0}));
  EXPECT_EQ(masks(5, 0), (std::vector<uint32_t>{0}));
}

TEST(Combinations, EveryMaskOnceWithThirtyTwoBits) {
  fresh_store();
  limit_y[7] = 200;
  compute_layout();
  std::vector<uint32_t> all = masks(32, 1);
  ASSERT_EQ(all.size(), 32u);
  EXPECT_EQ(all.front(), 0x80000000u);
  EXPECT_EQ(all.back(), 1u);
  std::vector<uint32_t> pairs = masks(10, 3);
  EXPECT_EQ(pairs.size(), 120u);
  for (size_t i = 1; i < pairs.size(); ++i) EXPECT_NE(pairs[i], pairs[i - 1]);
  for (uint32_t m : pairs) EXPECT_EQ(__builtin_popcount(m), 3);
}

struct generator_run {
  std::string out;
  uint32_t count;
  std::vector<uint32_t> stored;
  uint32_t marks[4];
  uint32_t limit;
};

generator_run run_generator(void (*make)(int32_t, int32_t), int32_t n, int32_t k, uint32_t y07) {
  fresh_store();
  option_flags = opt_memory_report;
  limit_y[7] = y07;
  compute_layout();
  generator_run r;
  r.out = capture_stdout([&] { make(n, k); });
  r.count = combination_count;
  for (uint32_t i = 0; i <= y07 && i < combination_count; ++i) r.stored.push_back(layout_base[7][2 * i] | uint32_t(layout_base[7][2 * i + 1]) << 16);
  r.marks[0] = y_used[7];
  r.marks[1] = y_used[23];
  r.marks[2] = y_used[24];
  r.marks[3] = y_used[25];
  r.limit = limit_y[7];
  return r;
}

TEST(Combinations, DirectFormMatchesTheOneByOneFormIncludingOverflowReports) {
  for (int32_t n = 0; n <= 13; ++n)
    for (int32_t k = 0; k <= n + 1; ++k)
      for (uint32_t y07 : {0u, 2u, 5u, 40u, 100000u}) {
        generator_run fast = run_generator(make_combinations, n, k, y07);
        generator_run slow = run_generator(make_combinations_one_by_one, n, k, y07);
        ASSERT_EQ(fast.out, slow.out) << n << " " << k << " " << y07;
        ASSERT_EQ(fast.count, slow.count) << n << " " << k;
        ASSERT_EQ(fast.stored, slow.stored) << n << " " << k << " " << y07;
        for (int m = 0; m < 4; ++m) ASSERT_EQ(fast.marks[m], slow.marks[m]) << n << " " << k << " " << y07 << " mark " << m;
        ASSERT_EQ(fast.limit, slow.limit);
      }
}

TEST(Combinations, WideLevelPastItsTableShowsEveryGrowthAtOnce) {
  // C(32, 16) masks: the direct form reaches the end of the level without making them all.
  generator_run fast = run_generator(make_combinations, 32, 16, 100);
  EXPECT_EQ(fast.count, 601080390u);
  EXPECT_EQ(fast.marks[0], 601080389u);
  EXPECT_EQ(fast.marks[1], 31u);
  EXPECT_EQ(fast.marks[2], 16u);
  EXPECT_EQ(fast.marks[3], 32u);
  size_t dots = 0;
  for (char c : fast.out) dots += c == '.';
  EXPECT_EQ(dots, 23u);  // 101, 203, 407, ... up to the last index
}

// A reduced chart of 7 columns whose complete covers at the highest level (four columns
// dropped) have, in mask order, kept-column sums 10, 8 and 9.
void load_chart(const std::vector<uint32_t>& rows, int32_t columns) {
  for (size_t r = 0; r < rows.size(); ++r)
    for (int32_t c = 0; c < columns; ++c) db06_put(c, uint32_t(r), rows[r] >> c & 1);
  for (int32_t c = 0; c < columns; ++c) {
    db20_put(c, uint16_t(c));
    db15_put(c, 0xFFFF);
  }
}

TEST(LevelSearch, EqualDropsCompareWithTheCoverJustBefore) {
  fresh_store();
  load_chart({3, 5, 18, 20, 66, 68, 96}, 7);
  ASSERT_TRUE(search_levels(7, 7, 0));
  // Kept sums 10, 8, 9: the third replaces the first because 9 > 8, not because 9 > 10.
  EXPECT_EQ(chosen_drop_mask(), 57u);
  std::vector<int> kept;
  for (int c = 0; c < 7; ++c)
    if (db15_get(c) == 1) kept.push_back(c);
  EXPECT_EQ(kept, (std::vector<int>{1, 2, 6}));
}

TEST(LevelSearch, CyclicChartKeepsThreeOfSix) {
  fresh_store();
  // Minterms 0 1 2 5 6 7 against the primes 00-, 0-0, -01, -10, 1-1, 11-.
  load_chart({0b000011, 0b000101, 0b001010, 0b010100, 0b101000, 0b110000}, 6);
  ASSERT_TRUE(search_levels(6, 6, 0));
  EXPECT_EQ(chosen_drop_mask(), 25u);  // columns 0, 3 and 4 dropped
}

TEST(LevelSearch, MinusListingShowsOnlyCoversWithinTheLimit) {
  fresh_store();
  load_chart({0b000011, 0b000101, 0b001010, 0b010100, 0b101000, 0b110000}, 6);
  option_flags = opt_mcclusky_list;
  mcclusky_limit = 3;
  std::string out = capture_stdout([] { search_levels(6, 6, 0); });
  std::string want =
      "--------------------------------------------\n"
      " *   1   0   *   *   0  (  1 )\n"
      " *   0   1   *   *   0  (  1 )\n"
      " *   1   0   *   *   0  (  1 )\n"
      " *   0   1   *   *   0  (  1 )\n"
      " *   0   0   *   *   1  (  1 )\n"
      " *   0   0   *   *   1  (  1 )\n" +
      cp932_text("\n冗長度[  6] LEVEL  8 項数  3\n\n");
  EXPECT_NE(out.find(want), std::string::npos);
  // The two covers of three terms are listed; none of four terms or more.
  size_t listed = 0;
  for (size_t at = out.find("----"); at != std::string::npos; at = out.find("----", at + 44)) ++listed;
  EXPECT_EQ(listed, 2u);
  EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
}

}  // namespace
