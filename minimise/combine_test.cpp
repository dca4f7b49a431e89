#include "minimise/combine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "input/reader.h"
#include "minimise/combine_steps.h"
#include "minimise/terms.h"
#include "store/access.h"
#include "tests/unit_support.h"

namespace {

// The minterms of a 4-input function with a dont_care cell and a dash among them.
const std::vector<std::vector<uint16_t>> terms = {
    {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 1},
    {0, 1, 1, 0}, {1, 0, 1, 0}, {0, 1, 1, 1}, {1, 1, 1, 0}, {1, 1, dont_care, 1}, {dash, 1, 1, 1},
};

// A list of terms of `inputs` inputs into DB01, their groups into DB13.
void load_list(const std::vector<std::vector<uint16_t>>& list, int32_t inputs) {
  count_in = inputs;
  term_count = int32_t(list.size());
  prime_count = 0;
  for (size_t k = 0; k < list.size(); ++k) {
    uint16_t ones = 0;
    for (size_t m = 0; m < list[k].size(); ++m) {
      db01_put(uint32_t(m), uint32_t(k), list[k][m]);
      ones = uint16_t(ones + (list[k][m] == 1));
    }
    db13_put(uint32_t(k), ones);
  }
}

void load_terms() {
  fresh_store();
  load_list(terms, 4);
}

struct new_terms {
  std::vector<uint16_t> cells, groups, marks;
  bool operator==(const new_terms&) const = default;
};

new_terms read_new_terms(int32_t made) {
  new_terms n;
  for (int32_t d = 0; d < made; ++d) {
    for (int32_t m = 0; m < count_in; ++m) n.cells.push_back(db04_get(uint32_t(m), uint32_t(d)));
    n.groups.push_back(db10_get(uint32_t(d)));
  }
  for (size_t k = 0; k < terms.size(); ++k) n.marks.push_back(db12_get(uint32_t(k)));
  return n;
}

TEST(DeferredNewTerms, WrittenOutAsTheStraightforwardStepMakesThem) {
  load_terms();
  int32_t want_made = 0;
  ASSERT_TRUE(combine_pairs(want_made, false, false));
  const std::vector<uint32_t> want_y(y_used, y_used + table_count);
  const new_terms want = read_new_terms(want_made);

  load_terms();
  int32_t made = 0;
  stop_deferring_new_terms();
  ASSERT_EQ(combine_pairs_fast(made, false, false), fast_outcome::done);
  EXPECT_EQ(made, want_made);
  EXPECT_EQ(db04_get(0, 0), 0);  // kept in memory, not written
  EXPECT_EQ(std::vector<uint32_t>(y_used, y_used + table_count), want_y);
  write_deferred_new_terms();
  EXPECT_EQ(read_new_terms(made), want);
  EXPECT_GT(want_made, 10);
}

// Lists of 110 random terms of 3 to 16 inputs (partners found by pattern number up to 8
// inputs, whose 3^8 patterns are not much more than the list, by hashing past them): the
// same combinations in the same order as the straightforward pass.
TEST(DeferredNewTerms, CombinationsOfAnyWidthInTheStraightforwardOrder) {
  std::mt19937 rng(77);
  for (int32_t inputs : {3, 8, 9, 12, 13, 16}) {
    std::vector<std::vector<uint16_t>> list(110, std::vector<uint16_t>(size_t(inputs)));
    for (auto& term : list)
      for (auto& cell : term) {
        const uint32_t r = rng() % 16;
        cell = r < 7 ? 0 : r < 14 ? 1 : r == 14 ? dash : dont_care;
      }
    // Partners of the first terms: each with one cell made a 1, a dash or dont_care where
    // it has one (every other term), else a 0.
    for (size_t k = 0; k < 30; ++k) {
      std::vector<uint16_t> partner = list[k];
      auto either = std::find_if(partner.begin(), partner.end(), [](uint16_t c) { return c == dash || c == dont_care; });
      if (k % 2 == 0 && either != partner.end()) {
        *either = 1;
      } else {
        for (auto& cell : partner)
          if (cell != 1) {
            cell = 1;
            break;
          }
      }
      list[80 + k] = partner;
    }
    new_terms got[2];
    int32_t made[2] = {0, 0};
    for (int fast = 0; fast < 2; ++fast) {
      fresh_store();
      limit_x[1] = limit_x[4] = 16;
      limit_y[1] = limit_y[13] = 200;
      limit_y[4] = limit_y[10] = limit_y[12] = 20000;
      compute_layout();
      load_list(list, inputs);
      stop_deferring_new_terms();
      if (fast) {
        ASSERT_EQ(combine_pairs_fast(made[fast], false, false), fast_outcome::done) << inputs;
        write_deferred_new_terms();
      } else {
        ASSERT_TRUE(combine_pairs(made[fast], false, false)) << inputs;
      }
      for (int32_t d = 0; d < made[fast]; ++d) {
        for (int32_t m = 0; m < count_in; ++m) got[fast].cells.push_back(db04_get(uint32_t(m), uint32_t(d)));
        got[fast].groups.push_back(db10_get(uint32_t(d)));
      }
      for (size_t k = 0; k < list.size(); ++k) got[fast].marks.push_back(db12_get(uint32_t(k)));
    }
    EXPECT_EQ(made[1], made[0]) << inputs;
    EXPECT_EQ(got[1], got[0]) << inputs;
    EXPECT_GE(made[0], 30) << inputs;
  }
}

TEST(DeferredNewTerms, NextListFromMemoryEqualsTheStraightforwardOne) {
  std::vector<uint16_t> lists[2];
  for (int fast = 0; fast < 2; ++fast) {
    load_terms();
    int32_t made = 0;
    stop_deferring_new_terms();
    ASSERT_EQ(combine_pairs_fast(made, false, false), fast_outcome::done);
    db12_clear();
    if (fast) {
      ASSERT_EQ(mark_duplicates_fast(made), fast_outcome::done);
      ASSERT_EQ(make_next_list_fast(made), fast_outcome::done);
    } else {
      write_deferred_new_terms();
      ASSERT_TRUE(mark_duplicates(made));
      ASSERT_TRUE(make_next_list(made));
    }
    for (int32_t t = 0; t < term_count; ++t) {
      for (int32_t m = 0; m < count_in; ++m) lists[fast].push_back(db01_get(uint32_t(m), uint32_t(t)));
      lists[fast].push_back(db13_get(uint32_t(t)));
    }
  }
  EXPECT_EQ(lists[0], lists[1]);
  EXPECT_GT(lists[0].size(), 20u);
}

}  // namespace
