#include "store/held_rows.h"

#include <gtest/gtest.h>

#include "common/cell_values.h"
#include "store/access.h"
#include "store/raw.h"
#include "store/region.h"
#include "tests/unit_support.h"

namespace {

constexpr uint32_t columns = 10;

// A cell value (0, 1, dash or dont_care) per row, column and list.
uint16_t cell(uint32_t list, uint32_t r, uint32_t c) {
  constexpr uint16_t values[] = {0, 1, dash, dont_care};
  return values[(list * 7 + r * 3 + c) % 4];
}

// Holds rows 0 .. rows - 1 of list `list` as bits.
void hold(uint32_t list, uint32_t rows) {
  uint16_t* bits = hold_list_rows(rows, columns);
  for (uint32_t r = 0; r < rows; ++r) {
    uint16_t high = 0, either = 0;
    for (uint32_t c = 0; c < columns; ++c) {
      const uint16_t v = cell(list, r, c);
      high = uint16_t(high | (v == 1 || v == dont_care) << c);
      either = uint16_t(either | (v == dash || v == dont_care) << c);
    }
    bits[2 * r] = high;
    bits[2 * r + 1] = either;
  }
}

// The rows of DB01 as its accessor reads them, and then as they stand in the table: list
// `first` in rows 0 .. split - 1, list `second` in rows split .. end - 1.
void expect_lists(uint32_t first, uint32_t split, uint32_t second, uint32_t end) {
  for (uint32_t r = 0; r < end; ++r)
    for (uint32_t c = 0; c < columns; ++c)
      ASSERT_EQ(db01_get(c, r), cell(r < split ? first : second, r, c)) << "row " << r << " column " << c;
  for (uint32_t r = 0; r < end; ++r)
    for (uint32_t c = 0; c < columns; ++c)
      ASSERT_EQ(raw_row(1, r)[c], cell(r < split ? first : second, r, c)) << "row " << r << " column " << c;
}

TEST(HeldListRows, ReadAsIfWrittenWithTheRowsOfTheListBeforePastThem) {
  // The list before written through the accessors, or itself held.
  for (const bool before_held : {false, true}) {
    SCOPED_TRACE(before_held);
    fresh_store();
    if (before_held) {
      hold(1, 12);
    } else {
      for (uint32_t r = 0; r < 12; ++r)
        for (uint32_t c = 0; c < columns; ++c) db01_put(c, r, cell(1, r, c));
    }
    hold(2, 5);
    EXPECT_TRUE(list_rows_held);
    expect_lists(2, 5, 1, 12);
    EXPECT_FALSE(list_rows_held);  // all written for the table's direct reads
  }
}

TEST(HeldListRows, ACopyOfThemIsTheirBitsAndPutBackIsHeldAgain) {
  fresh_store();
  hold(3, 8);
  const table_region part = copy_region(1, 8, columns);
  EXPECT_TRUE(part.as_bits);
  EXPECT_TRUE(list_rows_held);  // the copy wrote nothing
  reset_marks();                // a restart: they were never written, and are forgotten
  EXPECT_FALSE(list_rows_held);
  EXPECT_EQ(db01_get(4, 2), 0);
  ASSERT_TRUE(put_back(part));
  EXPECT_TRUE(list_rows_held);
  expect_lists(3, 8, 3, 8);
}

}  // namespace
