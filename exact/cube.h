// Points and cubes of the exact mode.
//
// A function of n inputs (1 <= n <= 16) is a bitset over its 2^n points. Bit b of a point
// is the value of input n - 1 - b, so the first input is the most significant bit: the
// halves of a bitset are the function's cofactors for the first input, and sorting cubes by
// their key (below) sorts them by their cells from the first input to the last.
//
// A bitset of n inputs is max(1, 2^(n-6)) 64-bit words; with fewer than 6 inputs the one
// word holds the 2^n points in its low bits and zeros above.
//
// A cube is either kept as a key, two bits per point bit b (bit 2b the value, bit 2b+1 set
// for a dash: digit 0, 1 or 2), or as its dash mask and value in point space.
#pragma once
#include <cstddef>
#include <cstdint>

/// A cube in point space: the points p with (p & ~dash) == value (value has no dash bit).
struct cube {
  uint16_t dash = 0;
  uint16_t value = 0;
};

/// Number of 64-bit words of a bitset of n inputs.
inline size_t bitset_words(int n) { return n > 6 ? size_t(1) << (n - 6) : 1; }

/// The input whose value point bit b holds.
inline int input_of_bit(int n, int b) { return n - 1 - b; }

/// x with a zero bit inserted above each of its low 16 bits.
inline uint32_t spread_bits(uint32_t x) {
  x &= 0xFFFF;
  x = (x | x << 8) & 0x00FF00FFu;
  x = (x | x << 4) & 0x0F0F0F0Fu;
  x = (x | x << 2) & 0x33333333u;
  x = (x | x << 1) & 0x55555555u;
  return x;
}

/// The even bits of x, packed: the inverse of spread_bits.
inline uint32_t gather_even_bits(uint32_t x) {
  x &= 0x55555555u;
  x = (x | x >> 1) & 0x33333333u;
  x = (x | x >> 2) & 0x0F0F0F0Fu;
  x = (x | x >> 4) & 0x00FF00FFu;
  x = (x | x >> 8) & 0x0000FFFFu;
  return x;
}

inline uint32_t cube_key(cube c) { return spread_bits(c.value) | spread_bits(c.dash) << 1; }
inline cube key_cube(uint32_t key) {
  return cube{uint16_t(gather_even_bits(key >> 1)), uint16_t(gather_even_bits(key))};
}

/// The cell of input i of a cube of n inputs: 0, 1, or 13 for a dash (the cell values of
/// the reader and the equation writer).
inline uint16_t cube_cell(cube c, int n, int i) {
  const int b = n - 1 - i;
  if (c.dash >> b & 1) return 13;
  return uint16_t(c.value >> b & 1);
}

/// Word masks of the points whose bit v (v < 6) is 0.
inline constexpr uint64_t bit_clear_points[6] = {0x5555555555555555ull, 0x3333333333333333ull,
                                                 0x0F0F0F0F0F0F0F0Full, 0x00FF00FF00FF00FFull,
                                                 0x0000FFFF0000FFFFull, 0x00000000FFFFFFFFull};

/// The points of the first 2^n of a word (all 64 for n >= 6).
inline uint64_t word_points(int n) { return n >= 6 ? ~uint64_t(0) : (uint64_t(1) << (1u << n)) - 1; }

/// The points of a cube within one word: its low six point bits.
inline uint64_t cube_word_pattern(cube c, int n) {
  uint64_t pattern = word_points(n);
  for (int b = 0; b < 6 && b < n; ++b)
    if (!(c.dash >> b & 1)) pattern &= (c.value >> b & 1) ? ~bit_clear_points[b] : bit_clear_points[b];
  return pattern;
}

/// Calls fn(word index) for every word of a bitset of n inputs that holds points of c.
template <class Fn>
inline void for_each_cube_word(cube c, int n, Fn fn) {
  if (n <= 6) {
    fn(size_t(0));
    return;
  }
  const uint32_t dash_high = uint32_t(c.dash) >> 6;
  const uint32_t value_high = uint32_t(c.value) >> 6;
  uint32_t sub = 0;
  do {
    fn(size_t(value_high | sub));
    sub = (sub - dash_high) & dash_high;
  } while (sub != 0);
}
