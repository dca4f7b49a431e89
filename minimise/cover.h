// Op 2, second half: the search for a smallest cover of the minterms the essential primes
// leave open (passes 9 and 10).
#pragma once
#include <cstdint>

/// Passes 9 and 10: the reduced chart of the open minterms and the non-essential primes in
/// DB06, then the search for the cover that drops the most of those primes; the primes it
/// keeps get term state 1. Returns overflow_flag.
int search_minimum_cover();

/// Pass 10 over the reduced chart in DB06 (w columns standing for the primes DB20[0 .. w),
/// u rows) beside e essential primes: every level of drop masks in turn, each mask through
/// the keyboard poll and the -p line, complete covers through the -m listing and the rule
/// of choice; the kept columns get term state 1. False on overflow.
bool search_levels(int32_t w, int32_t u, int32_t e);
/// The drop mask the last search chose.
uint32_t chosen_drop_mask();
