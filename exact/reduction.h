// Reduction of a chart by essential columns and dominance.
#pragma once
#include <cstdint>
#include <vector>

#include "exact/cover_matrix.h"

/// Scratch space of the reduction, kept between calls so that nodes allocate nothing.
struct reduction_scratch {
  std::vector<uint32_t> stamp;  // per row or column, the generation that marked it
  uint32_t generation = 0;
  std::vector<uint32_t> rows, columns;
};

/// Reduces m until no rule applies, examining only the rows and columns touched since the
/// last call: a row with one live column forces that column (taken into the cover and
/// appended to taken, as a local column number); a column with no live row leaves; a row
/// holding every live column of another row closes (covering the other covers it); a
/// column whose live rows all lie in another live column leaves (the other does as well).
/// Of two equal rows the one examined first stays; of two equal columns the one examined
/// first leaves. False when a row has lost its last column: there is no cover.
bool reduce_chart(cover_matrix& m, std::vector<uint32_t>& taken, reduction_scratch& s);
