#include "store/access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "common/options.h"
#include "store/growth.h"
#include "store/raw.h"
#include "store/xms.h"
#include "tests/unit_support.h"

namespace {

TEST(TableAccess, WriteThenReadLeavesNeighboursAlone) {
  fresh_store();
  for (uint32_t r = 2; r <= 4; ++r)
    for (uint32_t c = 0; c <= 20; ++c) db01_put(c, r, uint16_t(100 * r + c));
  db01_put(5, 3, 0xBEEF);
  EXPECT_EQ(db01_get(5, 3), 0xBEEF);
  EXPECT_EQ(db01_get(4, 3), 304);
  EXPECT_EQ(db01_get(6, 3), 306);
  EXPECT_EQ(db01_get(5, 2), 205);
  EXPECT_EQ(db01_get(5, 4), 405);
  EXPECT_EQ(db01_get(20, 2), 220);  // the column at the limit has a place of its own
  EXPECT_EQ(db01_get(0, 3), 300);
  EXPECT_EQ(overflow_flag, 0);
}

TEST(TableAccess, IndexAtTheLimitIsAcceptedAndOnePastGrows) {
  fresh_store();
  std::string out = capture_stdout([] { db26_put(0, 100, 1); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(overflow_flag, 0);
  EXPECT_EQ(limit_y[26], 100u);
  EXPECT_EQ(db26_get(0, 100), 1);

  out = capture_stdout([] { db26_put(0, 101, 1); });
  EXPECT_EQ(out, ".");
  EXPECT_EQ(overflow_flag, 1);
  EXPECT_EQ(y_used[26], 101u);
  EXPECT_EQ(limit_y[26], 202u);
  EXPECT_EQ(limit_x[26], 100u);
  // Other limits stay, and a grown limit is not passed again by the same index.
  EXPECT_EQ(limit_y[27], 200u);
  out = capture_stdout([] { db26_put(0, 150, 1); });
  EXPECT_EQ(out, "");
}

TEST(TableAccess, GrowthIsTwiceTheLargestIndexAskedFor) {
  fresh_store();
  capture_stdout([] { db08_get(1000); });
  EXPECT_EQ(limit_y[8], 2000u);
  EXPECT_EQ(y_used[8], 1000u);
  // Marks raised by an overflow stay until the driver clears them.
  db08_get(3);
  EXPECT_EQ(y_used[8], 1000u);
}

TEST(TableAccess, TwoOverflowsPrintTwoReportsAndGrowOnlyWhatPassed) {
  fresh_store();
  option_flags = opt_memory_report;
  std::string out = capture_stdout([] {
    db26_put(0, 101, 1);
    db13_put(150, 1);
  });
  // Each overflow prints the report (11 lines) and a dot.
  size_t first_dot = out.find("\n.");
  ASSERT_NE(first_dot, std::string::npos);
  EXPECT_NE(out.find("Y26[100 ] = 101 ", 0), std::string::npos);
  EXPECT_NE(out.find("Y26[202 ] = 101 ", first_dot), std::string::npos);
  EXPECT_NE(out.find("Y13[100 ] = 150 ", first_dot), std::string::npos);
  EXPECT_EQ(out.back(), '.');
  EXPECT_EQ(limit_y[13], 300u);
  EXPECT_EQ(limit_y[26], 202u);
}

TEST(TableAccess, AfterAnOverflowIndexesPastTheLayoutReadZeroAndWriteNothing) {
  fresh_store();
  capture_stdout([] { db08_put(150, 7); });
  EXPECT_EQ(limit_y[8], 300u);
  EXPECT_EQ(db08_get(150), 0);  // the layout in force ends at 100
  db08_put(100, 9);
  EXPECT_EQ(db08_get(100), 9);
  EXPECT_EQ(db09_get(0), 0);  // the next table was not touched
}

TEST(TableAccess, ByteTablesReadBackTheLowByte) {
  fresh_store();
  for (uint32_t v : {0u, 1u, 13u, 14u}) {
    db26_put(3, 4, v);
    EXPECT_EQ(db26_get(3, 4), int(v));
  }
  db27_put(1, 1, 0x1FF);
  EXPECT_EQ(db27_get(1, 1), -1);  // low byte, as a signed value
  db22_put(2, 2, 0x10001);
  EXPECT_EQ(db22_get(2, 2), 1);
}

TEST(TableAccess, ChartFlagsAreBitsOfWordsCountedInWords) {
  fresh_store();
  db05_set_bit(9, 2);
  EXPECT_EQ(db05_test_bit(9, 2), 1);
  EXPECT_EQ(db05_test_bit(8, 2), 0);
  EXPECT_EQ(db05_get(1, 2), 2);  // bit 1 of word 1
  EXPECT_EQ(x_used[5], 1u);
  db05_clear_bit(9, 2);
  EXPECT_EQ(db05_get(1, 2), 0);

  std::string out = capture_stdout([] { db05_set_bit(23, 0); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(limit_x[5], 2u);
  out = capture_stdout([] { db05_set_bit(24, 0); });
  EXPECT_EQ(out, ".");  // word 3 passes X05 = 2 once: the write after the read is within 6
  EXPECT_EQ(limit_x[5], 6u);
}

TEST(TableAccess, LongTableHoldsAllThirtyTwoBits) {
  fresh_store();
  db07_put(100, 0xDEADBEEF);
  db07_put(99, 0x12345678);
  EXPECT_EQ(db07_get(100), 0xDEADBEEFu);
  EXPECT_EQ(db07_get(99), 0x12345678u);
}

TEST(TableAccess, ClearsZeroEveryAcceptedPositionWithoutMarks) {
  fresh_store();
  for (uint32_t r = 0; r <= 50; ++r)
    for (uint32_t c = 0; c <= 20; ++c) db06_put(c, r, 5);
  for (uint32_t i = 0; i <= 100; ++i) db12_put(i, 5);
  db13_put(0, 77);
  const uint32_t x06 = x_used[6], y06 = y_used[6], y12 = y_used[12];
  db06_clear();
  db12_clear();
  EXPECT_EQ(x_used[6], x06);
  EXPECT_EQ(y_used[6], y06);
  EXPECT_EQ(y_used[12], y12);
  for (uint32_t r = 0; r <= 50; ++r)
    for (uint32_t c = 0; c <= 20; ++c) ASSERT_EQ(db06_get(c, r), 0) << c << "," << r;
  for (uint32_t i = 0; i <= 100; ++i) ASSERT_EQ(db12_get(i), 0);
  EXPECT_EQ(db13_get(0), 77);  // the next table keeps its contents
}

TEST(TableAccess, ANewAttemptFindsEveryTableZero) {
  fresh_store();
  db01_put(20, 100, 5);
  db27_put(3, 150, 1);
  capture_stdout([] { db13_put(250, 9); });  // past its limit: the layout grows next time
  reset_marks();
  compute_layout();
  EXPECT_EQ(db01_get(20, 100), 0);
  EXPECT_EQ(db27_get(3, 150), 0);
  EXPECT_EQ(db13_get(250), 0);
  // Every word of every table's storage in the new layout, wherever the tables lie.
  for (int t = 0; t < table_count; ++t) {
    const size_t words = is_two_dimensional(t) ? (size_t(layout_x[t]) + 1) * (size_t(layout_y[t]) + 1) + 1
                                               : (size_t(layout_y[t]) + 2) * 2;
    for (size_t i = 0; i < words; ++i) ASSERT_EQ(layout_base[t][i], 0) << "DB" << t << " word " << i;
  }
}

// A fresh store laid out with table t's limits set to columns 0 .. x and rows 0 .. y.
void lay_out_with_limits(int t, uint32_t x, uint32_t y) {
  fresh_store();
  limit_x[t] = x;
  limit_y[t] = y;
  compute_layout();
}

TEST(TableAccess, APartLeftInPlaceOutlivesTheAttemptAndIsZeroedWhenDropped) {
  lay_out_with_limits(5, 9, 99);
  for (uint32_t r = 0; r < 50; ++r)
    for (uint32_t c = 0; c < 8; ++c) db05_put(c, r, uint16_t(1 + c + 8 * r));
  // A row written directly, as the fast forms do, with the extent it may hold noted.
  for (uint32_t r = 60; r < 70; ++r) raw_row_for_write(5, r)[9] = 7;
  note_nonzero(5, 9, 60);
  note_nonzero(5, 9, 69);
  leave_in_place(5, 30, 2);
  reset_marks();
  const size_t row_words = layout_row_words[5];
  const size_t words = (size_t(layout_y[5]) + 1) * row_words;
  for (size_t i = 0; i < words; ++i) {
    const size_t r = i / row_words, c = i % row_words;
    const uint16_t expected = r < 30 && c < 2 ? uint16_t(1 + c + 8 * r) : 0;
    ASSERT_EQ(layout_base[5][i], expected) << "row " << r << " column " << c;
  }
  zero_part_in_place(5);
  for (size_t i = 0; i < words; ++i) ASSERT_EQ(layout_base[5][i], 0) << "word " << i;
}

TEST(TableAccess, APartLeftInPlaceInAOneDimensionalTableOutlivesTheAttempt) {
  fresh_store();
  limit_y[8] = 199;
  compute_layout();
  for (uint32_t r = 0; r < 100; ++r) db08_put(r, uint16_t(r + 1));
  leave_in_place(8, 40, 1);
  reset_marks();
  for (uint32_t r = 0; r <= layout_y[8]; ++r) ASSERT_EQ(layout_base[8][r], r < 40 ? r + 1 : 0) << "row " << r;
  zero_part_in_place(8);
  for (uint32_t r = 0; r <= layout_y[8]; ++r) ASSERT_EQ(layout_base[8][r], 0) << "row " << r;
}

TEST(TableAccess, APartLeftInPlaceInATableStoredByColumnsOutlivesTheAttempt) {
  lay_out_with_limits(26, 5, 199);
  for (uint32_t c = 0; c < 6; ++c)
    for (uint32_t r = 0; r < 120; ++r) db26_put(c, r, uint16_t(1 + r + 200 * c));
  leave_in_place(26, 100, 4);  // the rows below it in its columns, and the columns after, go
  reset_marks();
  const size_t column_words = layout_column_words[26];
  for (size_t c = 0; c <= layout_x[26]; ++c)
    for (size_t r = 0; r < column_words; ++r) {
      const uint16_t expected = c < 4 && r < 100 ? uint16_t(1 + r + 200 * c) : 0;
      ASSERT_EQ(layout_base[26][c * column_words + r], expected) << "column " << c << " row " << r;
    }
  zero_part_in_place(26);
  for (size_t i = 0; i < (size_t(layout_x[26]) + 1) * column_words; ++i)
    ASSERT_EQ(layout_base[26][i], 0) << "word " << i;
}

TEST(TableAccess, ColumnsPastTheTransferBufferAreServed) {
  fresh_store();
  limit_x[1] = 10000;
  limit_y[1] = 3;
  compute_layout();
  db01_put(9000, 2, 42);
  db01_put(10000, 3, 43);
  EXPECT_EQ(db01_get(9000, 2), 42);
  EXPECT_EQ(db01_get(10000, 3), 43);
  EXPECT_EQ(overflow_flag, 0);
}

TEST(DirectForms, PredicatesFollowTheLimitsTheLayoutAndTheMarks) {
  fresh_store();  // DB01: 20 x 100
  EXPECT_TRUE(within_limits(1, 101, 21));
  EXPECT_FALSE(within_limits(1, 102, 21));
  EXPECT_FALSE(within_limits(1, 101, 22));
  EXPECT_TRUE(within_limits(1, 0, 500));  // no position at all
  EXPECT_TRUE(within_limits(8, 101));
  EXPECT_FALSE(within_limits(8, 102));
  EXPECT_TRUE(marked(1, 0, 5));
  EXPECT_FALSE(marked(1, 6, 4));
  db01_put(3, 5, 1);
  EXPECT_TRUE(marked(1, 6, 4));
  EXPECT_FALSE(marked(1, 7, 4));
  EXPECT_FALSE(marked(1, 6, 5));
  raise_marks(8, 0);  // raises nothing
  EXPECT_EQ(y_used[8], 0u);
  raise_marks(1, 10, 2);
  EXPECT_EQ(y_used[1], 9u);
  EXPECT_EQ(x_used[1], 3u);  // marks only rise
  // After an overflow the limits have grown but the layout has not: the direct forms must
  // not take the grown limits for room.
  capture_stdout([] { db01_put(0, 150, 1); });
  EXPECT_EQ(limit_y[1], 300u);
  EXPECT_FALSE(within_limits(1, 150, 1));
  EXPECT_TRUE(within_limits(1, 101, 1));
}

TEST(UsageReport, HasTheLayoutOfTenPairLinesAndTotal) {
  fresh_store();
  std::string out = capture_stdout(usage_report);
  EXPECT_EQ(out.substr(0, out.find('\n') + 1),
            "X00[20  ] = 0     X01[20  ] = 0     X02[20  ] = 0     X03[20  ] = 0   \n");
  EXPECT_NE(out.find("X26[100 ] = 0     X27[100 ] = 0   \nY00[100 ] = 0   "), std::string::npos);
  EXPECT_NE(out.find("Y24[50  ] = 0     Y25[50  ] = 0     Y26[100 ] = 0     Y27[200 ] = 0   \n"
                     "TOTAL[101748]\n"),
            std::string::npos);
  int lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_EQ(lines, 11);
}

TEST(LimitReport, ShowsEveryTableOnOneLine) {
  fresh_store();
  db01_put(3, 7, 1);
  db08_put(9, 1);
  std::string out = capture_stdout(limit_report);
  EXPECT_NE(out.find("X01[20  ] = 3    Y01[100 ] = 7   \n"), std::string::npos);
  EXPECT_NE(out.find("\n                 Y08[100 ] = 9   \n"), std::string::npos);
  EXPECT_EQ(out.substr(0, 36), "X00[20  ] = 0    Y00[100 ] = 0   \nX0");
}

}  // namespace
