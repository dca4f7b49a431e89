// Op 2: the necessary terms among the prime implicants of one output.
#pragma once

/// Op 2 for the current output: expands the primes into minterms, builds the chart, marks
/// the essential primes in DB15 and, when they leave minterms uncovered, adds the primes of
/// a smallest cover. Returns overflow_flag.
int select_necessary_terms();
