// Covers found greedily: the first bounds for the search to beat.
#pragma once
#include <cstdint>
#include <vector>

#include "exact/cover_matrix.h"

/// A cover of the live rows of m, as local column numbers, ascending. Columns are taken
/// one at a time: each time the live column of least score for the open rows it covers
/// (with weight w and k such rows: w / k when w > 0, w * k otherwise; every weight is 1
/// when weights is null, so the column covering most is taken), ties to the one covering
/// more, then to the lower number. Then every column whose rows the other chosen columns
/// all cover leaves again, the heaviest first (the later taken among equals).
std::vector<uint32_t> greedy_cover(const cover_matrix& m, const std::vector<double>* weights);
