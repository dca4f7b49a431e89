// The combination generator of the minimum-cover search: the drop masks of one level.
#pragma once
#include <cstdint>

#include "common/fast_paths.h"

/// Number of masks the generator left in DB07.
extern uint32_t combination_count;

/// Fills DB07[0 .. combination_count) with every n-bit mask that has k bits set, in
/// lexicographic order of (bit 0, bit 1, ..., bit n - 1) with 0 before 1; for k > n the one
/// mask with all n bits set. Keeps its state in DB23 (ones per depth), DB24 (stack) and
/// DB25 (bit per position), each access through its accessor.
void make_combinations(int32_t n, int32_t k);

/// The same masks, count, marks, overflows and growth reports, made on local state (see
/// combinations_fast.cpp).
fast_outcome make_combinations_fast(int32_t n, int32_t k);

/// What make_combinations does to the marks and to combination_count, without storing the
/// masks: for a search that walks the masks itself and reads none back. Applies only when
/// every mask of the level fits DB07 (else not_taken, having done nothing).
fast_outcome account_combinations_fast(int32_t n, int32_t k);
