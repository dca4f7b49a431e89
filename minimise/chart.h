// Op 2, first half: the prime-implicant chart and the essential primes (passes 1 to 8).
#pragma once
#include <cstdint>

#include "store/kept_steps.h"

/// The tables written before a pass of op 2 and read from it on, besides the chart's own:
/// op 3 reads the primes DB02 and the term states DB15, and the outputs after this one read
/// the truth table DB26/DB27; the cover search also reads the chart DB05, its minterms DB08
/// and whether the essential primes cover them, DB09.
inline constexpr table_set read_after_op2 = tables({2, 26, 27});
inline constexpr table_set read_by_cover = read_after_op2 | tables({5, 8, 9, 15});

/// Number of distinct minterms of the chart (rows of DB08, DB09 and the chart DB05).
extern int32_t minterm_count;
/// Number of minterms of all primes together, repeats included (DB17, DB18).
extern uint32_t occurrence_count;
/// Set when the essential primes leave some minterm uncovered.
extern bool uncovered;
/// Set when the output was refused: one of its primes covers all 65536 points of 16 inputs,
/// more than a minterm count can hold.
extern bool output_refused;

/// Passes 1 to 8: expands the primes into minterms, builds the chart and marks the
/// essential primes in DB15 and the minterms they cover in DB09. False when op 2 must stop
/// there (an overflow, or the output refused).
bool chart_and_essential_primes();

/// Prints the chart: a header line of prime numbers, a line per minterm with its number
/// (hexadecimal), its chart bits and whether it is covered, then the label and the term
/// state of every prime.
void list_chart(const char* label);

/// DB09[m] := 1 when a prime with term state 1 covers minterm m, else 0.
void mark_covered_minterms();

/// Words per chart row that hold flags of the primes.
uint32_t chart_words();
/// The flags of the last of those words that belong to primes.
uint16_t last_word_flags();
/// Whether every flag of the chart (prime_count primes, minterm_count minterms) has been
/// reached by an accessor in this attempt, with no overflow since.
bool chart_marked();
