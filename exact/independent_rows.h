// The independent-rows lower bound.
#pragma once
#include <cstdint>
#include <vector>

#include "exact/cover_matrix.h"

/// The number of live rows of a greedy set in which no two rows share a live column, the
/// shortest rows first: a cover needs a different column for each, so no cover of the
/// live rows has fewer columns. scratch is working space.
uint32_t independent_rows_bound(const cover_matrix& m, std::vector<uint32_t>& scratch);
