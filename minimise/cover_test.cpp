#include "minimise/cover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/options.h"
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

}  // namespace
