// Second half of op 1: combining the working list into prime implicants.
#pragma once
#include <cstdint>

/// What combine_pass returns when overflow_flag was set and the pass stopped.
inline constexpr int32_t pass_overflowed = 9999;

/// One combining pass: merges terms of adjacent groups that differ in one input into new
/// terms (that input becoming a dash), appends the terms that merged with nothing to the
/// prime list DB02, removes repeated new terms and makes the rest the next working list.
/// Returns 0 when the new list lies in one group (it has then been appended to DB02 too),
/// else the number of new terms whose group differs from the first one's; pass_overflowed
/// on overflow.
int32_t combine_pass();

/// Makes the primes DB02[0 .. term_count) the working list again, with their groups.
void reload_primes();
