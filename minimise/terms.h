// State shared by the stages of one output's analysis.
//
// The working term list is DB01 (row = term, column = input) with the group of each term
// (its number of cells equal to 1) in DB13; the prime implicants are DB02. Counts are kept
// 32 bits wide so that no real table can make them wrap.
#pragma once
#include <cstdint>

/// Number of terms in the working term list DB01.
extern int32_t term_count;
/// Number of prime implicants gathered in DB02.
extern int32_t prime_count;
/// Index of the output under analysis, from 0 (shown by the progress lines).
extern int32_t current_output;

/// Term state DB15 of a prime: in the equation, or not.
inline constexpr uint16_t term_in = 1;
inline constexpr uint16_t term_out = 0xFFFF;
