// Op 2, second half: the search for a smallest cover of the minterms the essential primes
// leave open.
#pragma once
#include <cstdint>

/// Number of masks make_combinations left in DB07.
extern uint32_t combination_count;

/// Fills DB07[0 .. combination_count) with every n-bit mask that has k bits set, in
/// lexicographic order of (bit 0, bit 1, ..., bit n - 1) with 0 before 1; for k > n the one
/// mask with all n bits set.
void make_combinations(int32_t n, int32_t k);
/// The same, each table access made one by one (what the fast form must match).
void make_combinations_one_by_one(int32_t n, int32_t k);

/// Pass 10 over the reduced chart in DB06 (w columns standing for the primes DB20[0 .. w),
/// u rows) beside e essential primes: every level of drop masks in turn, each mask through
/// the keyboard poll and the -p line, complete covers through the -m listing and the rule
/// of choice; the kept columns get term state 1. False on overflow.
bool search_levels(int32_t w, int32_t u, int32_t e);
/// The drop mask the last search chose.
uint32_t chosen_drop_mask();

/// Passes 9 and 10: the reduced chart of the open minterms and the non-essential primes in
/// DB06, then the search for the cover that drops the most of those primes; the primes it
/// keeps get term state 1. Returns overflow_flag.
int search_minimum_cover();
