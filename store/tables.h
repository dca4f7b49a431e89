// The catalogue of the 28 working tables DB00 to DB27.
//
// One line per table: its number, its element kind and its default limits (X only for the
// ten two-dimensional tables). The accessor family, the layout, the growth and the reports
// are all generated from this one description.
#pragma once
#include <cstdint>
#include <initializer_list>

enum table_kind : uint8_t {
  word_2d,  // 16-bit words, column by row
  flag_2d,  // 16-bit words of eight flags each (the prime-implicant chart)
  byte_2d,  // stored as words, read back as their low byte (signed)
  word_1d,  // 16-bit words by index
  long_1d,  // 32-bit words by index
};

// T(number, kind, default X, default Y)
#define JOL_TABLES(T)                                                                     \
  T(00, word_2d, 20, 100) T(01, word_2d, 20, 100) T(02, word_2d, 20, 50)                  \
  T(03, word_2d, 20, 50) T(04, word_2d, 20, 100) T(05, flag_2d, 2, 100)                   \
  T(06, word_2d, 20, 50) T(07, long_1d, 0, 100) T(08, word_1d, 0, 100)                    \
  T(09, word_1d, 0, 100) T(10, word_1d, 0, 100) T(11, word_1d, 0, 50)                     \
  T(12, word_1d, 0, 100) T(13, word_1d, 0, 100) T(14, word_1d, 0, 50)                     \
  T(15, word_1d, 0, 50) T(16, word_1d, 0, 50) T(17, word_1d, 0, 100)                      \
  T(18, word_1d, 0, 100) T(19, word_1d, 0, 50) T(20, word_1d, 0, 50)                      \
  T(21, word_1d, 0, 100) T(22, byte_2d, 100, 100) T(23, word_1d, 0, 50)                   \
  T(24, word_1d, 0, 50) T(25, word_1d, 0, 50) T(26, byte_2d, 100, 100)                    \
  T(27, byte_2d, 100, 200)

inline constexpr int table_count = 28;

struct table_entry {
  table_kind kind;
  uint32_t default_x;
  uint32_t default_y;
};

// "1##nn - 100" turns the two digits into a number without reading 08 and 09 as octal.
#define JOL_CATALOGUE_ENTRY(nn, kind, dx, dy) {kind, dx, dy},
inline constexpr table_entry table_catalogue[table_count] = {JOL_TABLES(JOL_CATALOGUE_ENTRY)};
#undef JOL_CATALOGUE_ENTRY

/// A set of tables, bit t for table t.
using table_set = uint32_t;
inline constexpr table_set tables(std::initializer_list<int> list) {
  table_set s = 0;
  for (int t : list) s |= table_set(1) << t;
  return s;
}

inline constexpr bool is_two_dimensional(table_kind kind) {
  return kind == word_2d || kind == flag_2d || kind == byte_2d;
}
inline constexpr bool is_two_dimensional(int table) {
  return is_two_dimensional(table_catalogue[table].kind);
}
