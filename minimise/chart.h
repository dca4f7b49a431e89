// Op 2, first half: the prime-implicant chart and the essential primes (passes 1 to 8).
#pragma once
#include <cstdint>

/// Number of distinct minterms of the chart (rows of DB08, DB09 and the chart DB05).
extern int32_t minterm_count;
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
