// Covers found by diving down the chart with its reductions.
#pragma once
#include <cstdint>
#include <vector>

#include "exact/cover_matrix.h"
#include "exact/reduction.h"

/// A cover of the live rows of m of fewer than limit columns, as local column numbers, or
/// an empty list when the dive reaches limit. The dive takes, again and again, the column
/// of a shortest live row that covers the most live rows (the lowest among equals) and
/// reduces the chart after each take. m must have no touched rows or columns; it is left
/// as it was.
std::vector<uint32_t> dive_cover(cover_matrix& m, uint32_t limit, reduction_scratch& scratch);
