// Independent blocks of a chart.
#pragma once
#include <cstdint>
#include <vector>

#include "exact/cover_matrix.h"
#include "exact/lagrangian.h"

/// The live rows and columns of one block.
struct chart_block {
  std::vector<uint32_t> rows;     // ascending
  std::vector<uint32_t> columns;  // ascending
};

/// Splits the live part of m into blocks that share no column (no row of one block has a
/// column of another), ordered by their lowest row. A live column without live rows
/// belongs to no block.
std::vector<chart_block> chart_blocks(const cover_matrix& m);

/// Whether the live chart, as a Lagrangian run gathered it, falls into more than one
/// block; cheaper than chart_blocks (no dead entries to skip, no lists to build).
bool gathered_chart_splits(const lagrangian_run& run, std::vector<uint32_t>& scratch);
