// The cells of a row of terms (at most 16 of them, each 0, 1, dash or dont_care) as bit
// masks, and back: a bit per cell where it holds a value, or where it is "high" (1 or
// dont_care) and where it is "either" (dash or dont_care), which together tell the four
// values apart. Rows of 4 to 16 cells are read and written as two vectors of eight cells (of
// four, below eight), which overlap where a row is not 4, 8 or 16 cells long: only the row's
// own cells are read or written.
#pragma once
#include <array>
#include <cstdint>

#include "common/cell_values.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cell_bits {

/// The masks of a row's cells: bit m of each set where cell m holds that value.
struct masks {
  uint32_t ones = 0, zeros = 0, dashes = 0, dont_cares = 0;
  /// Whether every one of the row's n cells holds one of the four values.
  bool all_term_values(int32_t n) const { return (ones | zeros | dashes | dont_cares) == (1u << n) - 1; }
  /// The cells' two bits: "high" (1 or dont_care) and "either" (dash or dont_care).
  uint16_t high() const { return uint16_t(ones | dont_cares); }
  uint16_t either() const { return uint16_t(dashes | dont_cares); }
};

/// The masks of a row of n cells (at most 16) of term values from their two bits.
inline masks of_bits(uint32_t high, uint32_t either, int32_t n) {
  const uint32_t cells = (1u << n) - 1;
  return {high & ~either & cells, ~(high | either) & cells, either & ~high & cells, high & either & cells};
}

#if defined(__SSE2__)
inline __m128i load_eight(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store_eight(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i load_four(const uint16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void store_four(uint16_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// Bit m set where cell m of a row of n cells (8 to 16) equals v, given the row's first eight
// cells (head) and its last eight (tail).
inline uint32_t eight_and_eight_equal(__m128i head, __m128i tail, int32_t n, uint16_t v) {
  const __m128i value = _mm_set1_epi16(short(v));
  const uint32_t both =
      uint32_t(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(head, value), _mm_cmpeq_epi16(tail, value))));
  return (both & 0xFF) | (both >> 8) << (n - 8);
}
// The same for a row of n cells (4 to 7), given its first four and its last four in one vector.
inline uint32_t four_and_four_equal(__m128i cells, int32_t n, uint16_t v) {
  const uint32_t both = uint32_t(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(cells, _mm_set1_epi16(short(v))),
                                                                   _mm_setzero_si128())));
  return (both & 0xF) | (both >> 4 & 0xF) << (n - 4);
}
#endif

/// The masks of the n cells (at most 16) of row.
inline masks of_row(const uint16_t* row, int32_t n) {
  masks k;
#if defined(__SSE2__)
  if (n >= 8) {
    const __m128i head = load_eight(row), tail = load_eight(row + n - 8);
    k.ones = eight_and_eight_equal(head, tail, n, 1);
    k.zeros = eight_and_eight_equal(head, tail, n, 0);
    k.dashes = eight_and_eight_equal(head, tail, n, dash);
    k.dont_cares = eight_and_eight_equal(head, tail, n, dont_care);
    return k;
  }
  if (n >= 4) {
    const __m128i both = _mm_unpacklo_epi64(load_four(row), load_four(row + n - 4));
    k.ones = four_and_four_equal(both, n, 1);
    k.zeros = four_and_four_equal(both, n, 0);
    k.dashes = four_and_four_equal(both, n, dash);
    k.dont_cares = four_and_four_equal(both, n, dont_care);
    return k;
  }
#endif
  for (int32_t m = 0; m < n; ++m) {
    const uint32_t v = row[m];
    k.ones |= uint32_t(v == 1) << m;
    k.zeros |= uint32_t(v == 0) << m;
    k.dashes |= uint32_t(v == dash) << m;
    k.dont_cares |= uint32_t(v == dont_care) << m;
  }
  return k;
}

/// The value of a cell from its bits: 1 for "high", plus 13 for "either", makes 0, 1, dash
/// (13) and dont_care (14).
static_assert(dash == 13 && dont_care == 14);
inline uint16_t value(uint32_t high, uint32_t either, int32_t m) {
  return uint16_t((high >> m & 1) + 13 * (either >> m & 1));
}

/// Eight cells from eight bits: per byte of bits, the eight words (bit m gives word m) of
/// value `one` where the bit is set, else 0.
struct eight_words {
  uint16_t w[8];
};
template <uint16_t one>
inline constexpr std::array<eight_words, 256> words_of_bits = [] {
  std::array<eight_words, 256> t{};
  for (uint32_t b = 0; b < 256; ++b)
    for (uint32_t m = 0; m < 8; ++m) t[b].w[m] = (b >> m & 1) ? one : 0;
  return t;
}();

/// Writes the n cells (at most 16) given by their bits to row.
inline void write_row(uint16_t* row, int32_t n, uint32_t high, uint32_t either) {
#if defined(__SSE2__)
  if (n >= 8) {
    // The cells of inputs first .. first + 7: 1 for "high", plus 13 for "either".
    auto eight_cells = [&](int32_t first) {
      const eight_words& h = words_of_bits<1>[high >> first & 0xFF];
      const eight_words& e = words_of_bits<13>[either >> first & 0xFF];
      return _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h.w)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.w)));
    };
    store_eight(row, eight_cells(0));
    store_eight(row + n - 8, eight_cells(n - 8));
    return;
  }
  if (n >= 4) {
    // Cells 0 .. 3 in the low half, n - 4 .. n - 1 in the high half.
    const __m128i is = _mm_set1_epi16(short(high)), is_either = _mm_set1_epi16(short(either));
    const __m128i bits = _mm_unpacklo_epi64(_mm_setr_epi16(1, 2, 4, 8, 0, 0, 0, 0),
                                            _mm_sll_epi16(_mm_setr_epi16(1, 2, 4, 8, 0, 0, 0, 0), _mm_cvtsi32_si128(n - 4)));
    const __m128i h = _mm_cmpeq_epi16(_mm_and_si128(is, bits), bits);
    const __m128i e = _mm_cmpeq_epi16(_mm_and_si128(is_either, bits), bits);
    const __m128i cells = _mm_add_epi16(_mm_and_si128(h, _mm_set1_epi16(1)), _mm_and_si128(e, _mm_set1_epi16(13)));
    store_four(row, cells);
    store_four(row + n - 4, _mm_unpackhi_epi64(cells, cells));
    return;
  }
#endif
  for (int32_t m = 0; m < n; ++m) row[m] = value(high, either, m);
}

}  // namespace cell_bits
