// Covers improved by local moves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "exact/cover_matrix.h"

/// The smallest cover met by local moves from cover (local columns covering the live rows
/// of m), returned ascending: columns that the others make redundant leave; a column is
/// swapped for one that covers every row only it covered when that makes another chosen
/// column redundant (two columns out, one in); when no such move is left, a swap that
/// keeps the size moves the cover along, the column swapped out barred from coming back
/// for a while. effort bounds the work (in entries looked at); the moves are fixed by the
/// chart, so the same chart and cover give the same result. The walk ends early once it
/// has a cover of no more than enough columns (a bound: none smaller exists).
std::vector<uint32_t> improve_cover(const cover_matrix& m, std::vector<uint32_t> cover, uint64_t effort,
                                    size_t enough = 0);
