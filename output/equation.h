// Op 3: the equation of one output, in ABEL syntax.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

/// Writes the sum of the products of the primes with term state 1 to the console.
void print_equation(int32_t o);
/// The same, appended to the -o file ("write open error !!" when it cannot be opened).
void write_equation(int32_t o);

/// The equation text of output o on a stream: nothing at all when no prime is chosen.
void emit_equation(std::FILE* out, int32_t o);

/// Appends the equation of the output named name to text: one product per row of cells
/// (count_in cells each, in input order: 0 and 1 are literals, any other cell is none; a
/// product without literals is the constant 1). Nothing at all when there is no product.
void append_equation(std::string& text, const char* name, const uint16_t* cells, size_t products);

/// Appends an equation's text to the -o file, opened and closed for it ("write open error
/// !!" when it cannot be opened), as write_equation does.
void write_equation_text(const std::string& text);

/// Set when an output file could not be written during this attempt.
extern bool output_write_failed;
