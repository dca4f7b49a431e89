#include "minimise/cover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "common/options.h"
#include "minimise/chart.h"
#include "minimise/cover_steps.h"
#include "minimise/exact_cover.h"
#include "minimise/terms.h"
#include "store/access.h"
#include "tests/unit_support.h"

namespace {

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

// A cyclic chart of `columns` columns, row i covered by columns i and i + 1 (mod columns):
// no level past half the columns has a cover. With walks cut short the fast form asks the
// exact minimum cover whether a level has one; both forms must choose the same cover and
// leave the same marks, also where rows repeat or hold all the columns of another row (the
// fast form tests the others alone), walks cut short or not.
TEST(LevelSearch, LongWalksChooseAsTheStraightforwardSearch) {
  const int64_t steps = level_walk_steps;
  struct chart_case {
    int32_t columns;
    std::vector<uint32_t> rows;
    bool cyclic;
  };
  std::vector<chart_case> charts;
  for (int32_t columns : {11, 12, 15}) {
    chart_case c{columns, {}, true};
    for (int32_t i = 0; i < columns; ++i) c.rows.push_back(1u << i | 1u << ((i + 1) % columns));
    charts.push_back(c);
  }
  for (int32_t columns : {9, 13}) {
    // The cyclic rows, each after a row holding it and another column, and again.
    chart_case c{columns, {}, false};
    for (int32_t i = 0; i < columns; ++i) {
      const uint32_t row = 1u << i | 1u << ((i + 1) % columns);
      c.rows.push_back(row | 1u << ((i + 4) % columns));
      c.rows.push_back(row);
      c.rows.push_back(row);
    }
    c.rows.push_back(c.rows[1]);
    charts.push_back(c);
  }
  for (const chart_case& chart : charts)
    for (int64_t walk_steps : {int64_t(10), steps}) {
      level_walk_steps = walk_steps;
      const int32_t columns = chart.columns, rows = int32_t(chart.rows.size());
      cover_search chosen[2];
      int32_t terms[2] = {0, 0};
      std::vector<uint32_t> marks[2];
      for (int fast = 0; fast < 2; ++fast) {
        fresh_store();
        limit_y[7] = 50000;
        compute_layout();
        load_chart(chart.rows, columns);
        search = cover_search{};
        search.columns = search.others = columns;
        search.rows = rows;
        if (fast)
          ASSERT_EQ(try_levels_fast(terms[fast]), fast_outcome::done);
        else
          ASSERT_TRUE(try_levels(terms[fast]));
        ASSERT_EQ(overflow_flag, 0);
        chosen[fast] = search;
        marks[fast].assign(y_used, y_used + table_count);
        marks[fast].insert(marks[fast].end(), x_used, x_used + table_count);
      }
      const std::string which = std::to_string(columns) + " columns, " + std::to_string(rows) + " rows, " +
                                std::to_string(walk_steps) + " steps";
      EXPECT_EQ(chosen[1].best_mask, chosen[0].best_mask) << which;
      EXPECT_EQ(chosen[1].best_dropped, chosen[0].best_dropped) << which;
      if (chart.cyclic) {
        EXPECT_EQ(std::popcount(chosen[0].best_mask), columns / 2) << which;
      }
      EXPECT_EQ(terms[1], terms[0]) << which;
      EXPECT_EQ(marks[1], marks[0]) << which;
    }
  level_walk_steps = steps;
}

// A chart of `primes` primes and 9 minterms, then 5 more whose chart rows repeat those of
// minterms 1, 3, 1, 4 and 8, and one whose row is minterm 2's with one more prime in the
// last chart word; primes 2 and 7 essential, minterms 0 and 4 covered.
bool in_prime(int32_t p, int32_t n) { return (p * 7 + n * 3) % 5 < 2 || p == (n + 4) % 11; }
void load_primes_chart(int32_t primes = 11) {
  fresh_store();
  limit_x[5] = 20;
  limit_x[6] = 160;
  limit_y[15] = 200;
  compute_layout();
  prime_count = primes;
  minterm_count = 15;
  const int32_t like[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 3, 1, 4, 8, 2};
  int32_t extra = primes - 1;
  while (in_prime(extra, 2)) --extra;
  ASSERT_GE(extra, (primes - 1) / 8 * 8);
  for (int32_t m = 0; m < minterm_count; ++m) {
    const int32_t n = like[m];
    for (int32_t p = 0; p < prime_count; ++p)
      if (in_prime(p, n) || (m == 14 && p == extra)) db05_set_bit(uint32_t(p), uint32_t(m));
    db09_put(uint32_t(m), m == 0 || m == 4 ? 1 : 0);
  }
  for (int32_t p = 0; p < prime_count; ++p) db15_put(uint32_t(p), p == 2 || p == 7 ? 1 : 0xFFFF);
  search = cover_search{};
  search.others = primes - 2;
}

std::vector<uint16_t> reduced_rows() {
  std::vector<uint16_t> words;
  for (int32_t r = 0; r < search.rows; ++r)
    for (int32_t c = 0; c < search.columns; ++c) words.push_back(db06_get(uint32_t(c), uint32_t(r)));
  return words;
}

TEST(DeferredReducedChart, WrittenOutAsTheStraightforwardPassLeavesIt) {
  // 9 columns, and 148: the squeezed flags of a chart word then cross 64-bit words.
  for (int32_t primes : {11, 150}) {
    load_primes_chart(primes);
    ASSERT_TRUE(fill_reduced_chart());
    const cover_search want_search = search;
    const std::vector<uint32_t> want_y(y_used, y_used + table_count), want_x(x_used, x_used + table_count);
    const std::vector<uint16_t> want = reduced_rows();
    reduced_chart want_covering(size_t(search.rows), (size_t(search.columns) + 63) / 64);
    read_reduced_chart(want_covering);

    load_primes_chart(primes);
    ASSERT_EQ(fill_reduced_chart_fast(), fast_outcome::done);
    EXPECT_TRUE(reduced_chart_deferred);
    EXPECT_EQ(search.rows, want_search.rows);
    EXPECT_EQ(search.columns, want_search.columns);
    EXPECT_EQ(std::vector<uint32_t>(y_used, y_used + table_count), want_y);
    EXPECT_EQ(std::vector<uint32_t>(x_used, x_used + table_count), want_x);
    // The fast form leaves out the rows of minterms whose chart rows repeat an earlier one's
    // (minterms 9, 10, 11 and 13; minterm 12 is a row of its own since minterm 4 is covered,
    // and so is minterm 14): the others in order, and the same cover.
    reduced_chart covering(size_t(search.rows), (size_t(search.columns) + 63) / 64);
    ASSERT_EQ(read_reduced_chart_fast(covering), fast_outcome::done);
    const std::vector<size_t> kept = {0, 1, 2, 3, 4, 5, 6, 10, 12};  // rows of minterms 1-3, 5-8, 12, 14
    ASSERT_EQ(want_covering.rows, 13u);
    ASSERT_EQ(covering.rows, kept.size());
    ASSERT_EQ(covering.words, want_covering.words);
    for (size_t r = 0; r < kept.size(); ++r)
      EXPECT_TRUE(std::equal(covering.row(r), covering.row(r) + covering.words, want_covering.row(kept[r]))) << r;
    EXPECT_EQ(minimum_cover(covering, search.columns, [] {}), minimum_cover(want_covering, search.columns, [] {}));
    write_deferred_reduced_chart();
    EXPECT_EQ(reduced_rows(), want);
    EXPECT_GT(std::count(want.begin(), want.end(), 1), 10);
  }
}

}  // namespace
