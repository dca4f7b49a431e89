// Op 2, first half: the prime-implicant chart and the essential primes.
#pragma once
#include <cstdint>

/// Number of distinct minterms of the chart (rows of DB08, DB09 and the chart DB05).
extern int32_t minterm_count;
/// Set when the essential primes leave some minterm uncovered.
extern bool uncovered;
/// Set when the output was refused: one of its primes covers all 65536 points of 16 inputs,
/// more than a minterm count can hold.
extern bool output_refused;

/// Op 2 for the current output: expands the primes into minterms, builds the chart, marks
/// the essential primes in DB15 and, when they leave minterms uncovered, adds the primes of
/// a smallest cover. Returns overflow_flag.
int select_necessary_terms();

/// Prints the chart: a header line of prime numbers, a line per minterm with its number
/// (hexadecimal), its chart bits and whether it is covered, then the label and the term
/// state of every prime.
void list_chart(const char* label);

/// DB09[m] := 1 when a prime with term state 1 covers minterm m, else 0.
void mark_covered_minterms();

/// Words per chart row that hold flags of the primes.
uint32_t chart_words();
/// Whether every flag of the chart (prime_count primes, minterm_count minterms) has been
/// reached by an accessor in this attempt, with no overflow since.
bool chart_marked();

/// The pass line (with -p) at the start of a pass; false when overflow_flag is set.
bool pass_start(const char* line);
/// The head of each step of a long loop: keyboard, progress line "%u pass <name> i/total"
/// with -p; false when overflow_flag is set.
bool loop_head(const char* name, uint32_t i, uint32_t total);
