/*
 * Checks the mask generator against short hand-worked lists, then plays its two forms against each
 * other. Each comparison run starts from a fresh store with a chosen DB07 limit and records the
 * printed output, count, stored masks, marks and final limit, so a difference in overflow
 * behaviour shows as well as a wrong mask. The widest level is run through the fast form alone.
 */
#include "minimise/combinations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/options.h"
#include "store/access.h"
#include "tests/unit_support.h"

namespace {

// The fast form, which must apply to every level the tests give it.
void make_combinations_fast_only(int32_t n, int32_t k) {
  // The function pointer type shared with make_combinations returns nothing, so a refusal has to
  // stop the run here; otherwise the masks and count of an earlier level would be compared.
  if (make_combinations_fast(n, k) != fast_outcome::done) std::abort();
}

std::vector<uint32_t> masks(int32_t n, int32_t k, void (*make)(int32_t, int32_t) = make_combinations) {
  make(n, k);
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < combination_count; ++i) out.push_back(db07_get(i));
  return out;
}

TEST(Combinations, ComeInLexicographicOrderOfTheLowBitsFirst) {
  fresh_store();
  // For 12, the descent leaves bits 0 and 1 at 0, which uses up the n - k = 2 zeros, and bits 2
  // and 3 are filled with 1: 4 + 8.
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
  for (auto make : {make_combinations, make_combinations_fast_only}) {
    std::vector<uint32_t> all = masks(32, 1, make);
    ASSERT_EQ(all.size(), 32u);
    EXPECT_EQ(all.front(), 0x80000000u);
    EXPECT_EQ(all.back(), 1u);
    std::vector<uint32_t> pairs = masks(10, 3, make);
    EXPECT_EQ(pairs.size(), 120u);
    for (size_t i = 1; i < pairs.size(); ++i) EXPECT_NE(pairs[i], pairs[i - 1]);
    for (uint32_t m : pairs) EXPECT_EQ(__builtin_popcount(m), 3);
  }
}

struct generator_run {
  std::string out;
  uint32_t count;
  std::vector<uint32_t> stored;
  // In the order DB07, DB23, DB24, DB25.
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
  // Read straight from storage, low half-word first, because db07_get could raise the DB07 mark
  // recorded just below.
  for (uint32_t i = 0; i <= y07 && i < combination_count; ++i) r.stored.push_back(layout_base[7][2 * i] | uint32_t(layout_base[7][2 * i + 1]) << 16);
  r.marks[0] = y_used[7];
  r.marks[1] = y_used[23];
  r.marks[2] = y_used[24];
  r.marks[3] = y_used[25];
  r.limit = limit_y[7];
  return r;
}

TEST(Combinations, FastFormMatchesTheStraightforwardFormIncludingOverflowReports) {
  // The largest level here has C(13, 6) = 1716 masks, so the limit 100000 takes the next-subset
  // path and the small limits force the descent.
  for (int32_t n = 0; n <= 13; ++n)
    for (int32_t k = 0; k <= n + 1; ++k)
      for (uint32_t y07 : {0u, 2u, 5u, 40u, 100000u}) {
        generator_run fast = run_generator(make_combinations_fast_only, n, k, y07);
        generator_run slow = run_generator(make_combinations, n, k, y07);
        ASSERT_EQ(fast.out, slow.out) << n << " " << k << " " << y07;
        ASSERT_EQ(fast.count, slow.count) << n << " " << k;
        // A level that outgrows DB07 is abandoned before any mask of it is read.
        if (slow.limit == y07) {
          ASSERT_EQ(fast.stored, slow.stored) << n << " " << k << " " << y07;
        }
        for (int m = 0; m < 4; ++m) ASSERT_EQ(fast.marks[m], slow.marks[m]) << n << " " << k << " " << y07 << " mark " << m;
        ASSERT_EQ(fast.limit, slow.limit);
      }
}

TEST(Combinations, WideLevelPastItsTableShowsEveryGrowthAtOnce) {
  // C(32, 16) masks: the fast form reaches the end of the level without making them all.
  generator_run fast = run_generator(make_combinations_fast_only, 32, 16, 100);
  EXPECT_EQ(fast.count, 601080390u);
  EXPECT_EQ(fast.marks[0], 601080389u);
  EXPECT_EQ(fast.marks[1], 31u);
  EXPECT_EQ(fast.marks[2], 16u);
  EXPECT_EQ(fast.marks[3], 32u);
  size_t dots = 0;
  for (char c : fast.out) dots += c == '.';
  // The overflowing indices are 102 * 2^j - 1; j = 22 gives 427819007, and the next would lie past
  // 601080389.
  EXPECT_EQ(dots, 23u);  // 101, 203, 407, ... up to the last index
}

}  // namespace
