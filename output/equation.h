// Op 3: the equation of one output, in ABEL syntax.
#pragma once
#include <cstdint>
#include <cstdio>

/// Writes the sum of the products of the primes with term state 1 to the console.
void print_equation(int32_t o);
/// The same, appended to the -o file ("write open error !!" when it cannot be opened).
void write_equation(int32_t o);

/// The equation text of output o on a stream: nothing at all when no prime is chosen.
void emit_equation(std::FILE* out, int32_t o);

/// Set when an output file could not be written during this attempt.
extern bool output_write_failed;
