#include "store/layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/options.h"
#include "store/access.h"
#include "store/xms.h"
#include "tests/unit_support.h"

namespace {

TEST(Layout, DefaultTotal) {
  fresh_store();
  EXPECT_EQ(layout_total, wide_size(101748));
  EXPECT_EQ(table_size[0], wide_size(4000));
  EXPECT_EQ(table_size[5], wide_size(400));
}

TEST(Layout, OddEndLeavesAGapOfFourteen) {
  fresh_store();
  limit_y[8] = 3;  // 6 bytes instead of 200: the next table starts 4 + 16 bytes after it
  compute_layout();
  EXPECT_EQ(table_size[8], wide_size(6));
  EXPECT_EQ(layout_total, wide_size(101748 - 200 + 4));
}

TEST(Layout, ZeroLimitLeavesOnlyTheGap) {
  fresh_store();
  limit_x[0] = 0;
  compute_layout();
  EXPECT_EQ(table_size[0], wide_size(0));
  EXPECT_EQ(layout_total, wide_size(101748 - 4000));
}

TEST(Layout, TermTablesTakeAWordAnInputWhereTheInputsAreKnown) {
  fresh_store();
  set_term_row_cells(10);
  compute_layout();
  for (int t = 1; t <= 4; ++t) EXPECT_EQ(layout_row_words[t], 10u) << "DB0" << t;
  EXPECT_EQ(layout_row_words[0], limit_x[0] + 1);  // not a term table
  EXPECT_EQ(layout_total, wide_size(101748));       // the sizes follow the limits alone
  db01_put(9, 5, 1);
  EXPECT_EQ(db01_get(9, 5), 1);
  EXPECT_EQ(db01_get(0, 6), 0);  // the next row, not a cell past the inputs
  // More inputs than the column limit takes: the rows are as wide as the limit.
  set_term_row_cells(30);
  compute_layout();
  EXPECT_EQ(layout_row_words[1], limit_x[1] + 1);
  set_term_row_cells(0);
}

struct budget_case {
  uint16_t kb;
  uint32_t y27;
  bool fits;
};

void PrintTo(const budget_case& c, std::ostream* os) { *os << c.kb << "KB_Y27_" << c.y27; }

class Budget : public ::testing::TestWithParam<budget_case> {};

TEST_P(Budget, NeedsMoreThanTotalOverAThousand) {
  budget_case c = GetParam();
  fresh_store(c.kb);
  limit_y[27] = c.y27;
  compute_layout();
  EXPECT_EQ(layout_fits_budget(), c.fits);
}

INSTANTIATE_TEST_SUITE_P(Cases, Budget,
                         ::testing::Values(budget_case{101, 200, false}, budget_case{102, 200, true},
                                           budget_case{141, 400, false}, budget_case{142, 400, true},
                                           budget_case{50, 200, false}, budget_case{0, 0, false}));

TEST(Layout, HugeLimitsReportTheTrueSizeAndFail) {
  fresh_store();
  limit_x[26] = 4294967295u;
  limit_y[26] = 4294967295u;
  option_flags = opt_memory_report;
  std::string out = capture_stdout(compute_layout);
  EXPECT_NE(out.find("DB26 [36893488130239234050]"), std::string::npos);
  EXPECT_FALSE(layout_fits_budget());
}

TEST(Layout, SizeReportLines) {
  fresh_store();
  option_flags = opt_memory_report;
  std::string out = capture_stdout(compute_layout);
  EXPECT_EQ(out.substr(0, 26), "DB00 [ 4000]\nDB01 [ 4000]\n");
  EXPECT_NE(out.find("DB05 [  400]\n"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 14), "TOTAL[101748]\n");
}

TEST(Layout, WhatTheMovesLeftIsNotSeenByTheTables) {
  fresh_store();
  for (int i = 0; i < 1024; ++i) transfer_buffer[i] = 0x5555;
  xms_write(2048, 100);  // as the self-test does
  compute_layout();
  // Wherever the tables lie (in the block or beside it), they start all zero.
  for (int t = 0; t < table_count; ++t)
    for (size_t i = 0; i < 1100; ++i) ASSERT_EQ(layout_base[t][i], 0) << "DB" << t << " word " << i;
}

// Every table has storage of its own for every position its accessors reach, wherever the
// layout puts it (the small ones share a window), at the default limits and grown ones.
TEST(Layout, NoTwoTablesShareAWord) {
  fresh_store();
  for (int grown = 0; grown < 2; ++grown) {
    if (grown) {
      reset_marks();
      limit_y[13] = 1500;  // DB13 leaves the small tables, and those after it move up
      limit_x[2] = 30;
      compute_layout();
    }
    auto words_of = [](int t) {
      switch (table_catalogue[t].kind) {
        case long_1d: return (size_t(layout_y[t]) + 1) * 2;
        case word_1d: return size_t(layout_y[t]) + 1;
        default: return (size_t(layout_x[t]) + 1) * (size_t(layout_y[t]) + 1);
      }
    };
    for (int t = 0; t < table_count; ++t) std::fill_n(layout_base[t], words_of(t), uint16_t(t + 1));
    for (int t = 0; t < table_count; ++t)
      for (size_t i = 0; i < words_of(t); ++i) ASSERT_EQ(layout_base[t][i], t + 1) << "DB" << t << " word " << i;
    for (int t = 0; t < table_count; ++t) std::fill_n(layout_base[t], words_of(t), uint16_t(0));
  }
}

}  // namespace
