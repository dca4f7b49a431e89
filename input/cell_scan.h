// The cells of one part of a vector, sixteen characters at a time.
//
// A vector part is mostly separators: "0, 1, x, 0]" holds four cells in eleven characters.
// Looked at one character at a time, each costs a load, a table lookup and two branches; here
// sixteen are compared at once with the eight cell characters and with the closing
// character, and only the cells found are looked at one by one. The cells, their order and
// where the scan ends are those of the character-by-character loop (its twin below, which
// also takes the last characters of the text, where a block of sixteen would read past it).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cell_scan_detail {

/// The character-by-character form: from text[at] to the closing character (true, `at`
/// past it) or to n (false). cell(value) for each character whose cell_of is not negative;
/// when it returns false the scan stops before that character (false, `at` on it).
template <class Table, class Cell>
bool scan_cells_by_character(const unsigned char* text, size_t& at, size_t n, unsigned char closing,
                             const Table* cell_of, Cell& cell) {
  for (size_t i = at; i < n; ++i) {
    const unsigned char ch = text[i];
    if (ch == closing) {
      at = i + 1;
      return true;
    }
    const int v = cell_of[ch];
    if (v < 0) continue;
    if (!cell(v)) {
      at = i;
      return false;
    }
  }
  at = n;
  return false;
}

}  // namespace cell_scan_detail

/// The first place from text[i] that holds c, or n: sixteen characters at a time where there
/// are sixteen left (the distance to the next vector varies from row to row, and a loop of one
/// character at a time mispredicts its end at nearly every row).
inline size_t find_character(const unsigned char* text, size_t i, size_t n, unsigned char c) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(char(c));
  for (; i + 16 <= n; i += 16) {
    const uint32_t at = uint32_t(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)), wanted)));
    if (at != 0) return i + size_t(std::countr_zero(at));
  }
#endif
  while (i < n && text[i] != c) ++i;
  return i;
}

/// The cells of a vector part from text[at]: cell(value) for each character whose cell_of is
/// not negative, in order, up to the closing character. True when it was met (`at` just past
/// it); false at the end of the text (`at` == n), or when cell returned false (`at` on the
/// character it was given, which is not taken). The cell characters are 0 1 L l H h c x.
template <class Table, class Cell>
bool scan_cells(const unsigned char* text, size_t& at, size_t n, unsigned char closing, const Table* cell_of,
                Cell cell) {
#if defined(__SSE2__)
  const __m128i close = _mm_set1_epi8(char(closing));
  const __m128i c0 = _mm_set1_epi8('0'), c1 = _mm_set1_epi8('1'), cL = _mm_set1_epi8('L'),
                cl = _mm_set1_epi8('l'), cH = _mm_set1_epi8('H'), ch = _mm_set1_epi8('h'),
                cc = _mm_set1_epi8('c'), cx = _mm_set1_epi8('x');
  size_t i = at;
  while (i + 16 <= n) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const uint32_t closing_at = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, close)));
    const __m128i cells = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, c0), _mm_cmpeq_epi8(b, c1)),
                     _mm_or_si128(_mm_cmpeq_epi8(b, cL), _mm_cmpeq_epi8(b, cl))),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, cH), _mm_cmpeq_epi8(b, ch)),
                     _mm_or_si128(_mm_cmpeq_epi8(b, cc), _mm_cmpeq_epi8(b, cx))));
    uint32_t found = uint32_t(_mm_movemask_epi8(cells));
    if (closing_at != 0) found &= (closing_at & (0u - closing_at)) - 1;  // those before it
    for (; found != 0; found &= found - 1) {
      const size_t k = i + size_t(std::countr_zero(found));
      const int v = cell_of[text[k]];
      if (v < 0) continue;
      if (!cell(v)) {
        at = k;
        return false;
      }
    }
    if (closing_at != 0) {
      at = i + size_t(std::countr_zero(closing_at)) + 1;
      return true;
    }
    i += 16;
  }
  at = i;
#endif
  return cell_scan_detail::scan_cells_by_character(text, at, n, closing, cell_of, cell);
}
