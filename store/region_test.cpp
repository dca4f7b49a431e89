#include "store/region.h"

#include <gtest/gtest.h>

#include "input/reader.h"
#include "store/access.h"
#include "store/layout.h"
#include "store/raw.h"
#include "tests/unit_support.h"

namespace {

uint16_t cell_value(int t, uint32_t c, uint32_t r) { return uint16_t(t * 1000 + 37 * c + r + 1); }

// A part of a table copied out, the table's rows grown by a new layout, and the part put
// back: every cell of it where it was, every other cell zero. The truth table is stored by
// columns, the list of terms by rows; a run of either that the copy or the put back takes
// the wrong way round, or at the old layout's stride, lands cells elsewhere.
TEST(TableRegion, APartCopiedOutComesBackIntoAGrownLayout) {
  struct table_case {
    int table;
    void (*put)(uint32_t, uint32_t, uint16_t);
    uint16_t (*get)(uint32_t, uint32_t);
  };
  const table_case cases[] = {
      {26, [](uint32_t c, uint32_t r, uint16_t v) { db26_put(c, r, v); },
       [](uint32_t c, uint32_t r) { return uint16_t(db26_get(c, r)); }},
      {1, [](uint32_t c, uint32_t r, uint16_t v) { db01_put(c, r, v); },
       [](uint32_t c, uint32_t r) { return db01_get(c, r); }},
  };
  for (const table_case& k : cases) {
    SCOPED_TRACE(k.table);
    fresh_store();
    const int t = k.table;
    const uint32_t rows = 60, columns = 12;
    // (DB26 holds bytes: the values are kept below 128.)
    auto value = [t](uint32_t c, uint32_t r) { return uint16_t(cell_value(t, c, r) % 127); };
    for (uint32_t r = 0; r <= rows; ++r)
      for (uint32_t c = 0; c <= columns; ++c) k.put(c, r, value(c, r));
    table_region part = copy_region(t, rows, columns);
    ASSERT_EQ(part.words.size(), size_t(rows) * columns);
    reset_marks();
    limit_y[t] = 4 * limit_y[t] + 3;
    compute_layout();
    ASSERT_TRUE(put_back(part));
    for (uint32_t r = 0; r <= rows + 1; ++r)
      for (uint32_t c = 0; c <= columns + 1; ++c)
        ASSERT_EQ(k.get(c, r), r < rows && c < columns ? value(c, r) : 0) << "column " << c << " row " << r;
    ASSERT_TRUE(zero_region(t, rows, columns));
    for (uint32_t r = 0; r <= rows; ++r)
      for (uint32_t c = 0; c <= columns; ++c) ASSERT_EQ(k.get(c, r), 0) << "column " << c << " row " << r;
  }
}

// A part of a list of terms (every cell 0, 1, dash or dont_care) is kept as bits, two words a
// row, at every width up to 16 columns, and comes back cell for cell into a grown layout; a
// part with one cell of another value, or of more than 16 columns, is kept as it is.
TEST(TableRegion, APartOfTermsIsKeptAsBitsAndComesBackAsItWas) {
  const uint16_t values[] = {0, 1, dash, dont_care};
  for (uint32_t columns = 1; columns <= 17; ++columns)
    for (const bool stray : {false, true}) {
      SCOPED_TRACE(testing::Message() << columns << " columns" << (stray ? ", a stray value" : ""));
      fresh_store();
      limit_x[1] = 20;
      compute_layout();
      const uint32_t rows = 45;
      auto value = [&](uint32_t c, uint32_t r) {
        return stray && c == columns - 1 && r == 40 ? uint16_t(2) : values[(7 * c + 3 * r + c * r) % 4];
      };
      for (uint32_t r = 0; r <= rows; ++r)
        for (uint32_t c = 0; c <= columns; ++c) db01_put(c, r, value(c, r));
      table_region part = copy_region(1, rows, columns);
      const bool bits = !stray && columns <= 16;
      ASSERT_EQ(part.as_bits, bits);
      ASSERT_EQ(part.words.size(), bits ? size_t(rows) * 2 : size_t(rows) * columns);
      reset_marks();
      limit_y[1] = 4 * limit_y[1] + 3;
      compute_layout();
      ASSERT_TRUE(put_back(part));
      for (uint32_t r = 0; r <= rows + 1; ++r)
        for (uint32_t c = 0; c <= columns + 1; ++c)
          ASSERT_EQ(db01_get(c, r), r < rows && c < columns ? value(c, r) : 0) << "column " << c << " row " << r;
    }
}

// The direct forms of the truth table read and write it where its accessors do.
TEST(TableRegion, TheTruthTableIsStoredColumnAfterColumn) {
  fresh_store();
  for (uint32_t c = 0; c <= layout_x[27]; c += 9)
    for (uint32_t r = 0; r <= layout_y[27]; r += 7) db27_put(c, r, uint16_t(1 + (c + r) % 100));
  for (uint32_t c = 0; c <= layout_x[27]; c += 9)
    for (uint32_t r = 0; r <= layout_y[27]; r += 7) ASSERT_EQ(raw_column(27, c)[r], 1 + (c + r) % 100);
  raw_column_for_write(26, 5)[17] = 42;
  EXPECT_EQ(db26_get(5, 17), 42);
  EXPECT_EQ(db26_get(17, 5), 0);
}

}  // namespace
