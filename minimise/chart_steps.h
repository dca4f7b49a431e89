// The passes of the chart, each in its straightforward form (chart.cpp) and, where it pays,
// its fast twin (chart_fast.cpp).
#pragma once
#include <cstdint>

#include "common/fast_paths.h"

/// Pass 3: DB18[k] := 1 where DB17[k] repeats an earlier entry (DB18 cleared before).
/// False on overflow.
bool mark_repeated_minterms(uint32_t occurrences);
fast_outcome mark_repeated_minterms_fast(uint32_t occurrences);

/// Pass 4, second half: every flag of the chart area cleared.
void clear_chart();
fast_outcome clear_chart_fast();

/// Pass 5: chart flag (p, m) set where prime p covers minterm m. False on overflow.
bool build_chart();
fast_outcome build_chart_fast();

/// Pass 6: a prime that is the only cover of some minterm gets term state 1 (the term
/// states set to -1 before).
void mark_essential_primes();
fast_outcome mark_essential_primes_fast();

/// Pass 7 and the end of the search: DB09[m] := 1 where a prime with term state 1 covers
/// minterm m (DB09 cleared before).
void find_covered_minterms();
fast_outcome find_covered_minterms_fast();
