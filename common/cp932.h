// UTF-8 text made CP932 when the program is built.
//
// The program's messages are written in the source as UTF-8 literals and printed in CP932.
// jp("...") gives the CP932 form of a literal, converted by the compiler: the program
// carries the converted bytes and needs no converter at run time. A character that CP932
// does not hold, or a literal that is not UTF-8, fails the build.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cp932_table.h"

namespace cp932 {

template <size_t N>
struct text {
  char bytes[N] = {};  // never longer than the UTF-8 form, NUL-terminated
};

// Thrown while converting at compile time, it makes the build fail there.
struct not_in_cp932 {};
struct not_utf8 {};

constexpr uint16_t code_of(uint32_t code_point) {
  size_t low = 0, high = sizeof cp932_pairs / sizeof cp932_pairs[0];
  while (low < high) {
    const size_t middle = (low + high) / 2;
    const uint32_t key = cp932_pairs[middle] >> 16;
    if (key == code_point) return uint16_t(cp932_pairs[middle]);
    if (key < code_point)
      low = middle + 1;
    else
      high = middle;
  }
  throw not_in_cp932{};
}

template <size_t N>
consteval text<N> from_utf8(const char (&utf8)[N]) {
  text<N> out;
  size_t o = 0;
  for (size_t i = 0; i + 1 < N;) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.bytes[o++] = utf8[i++];
      continue;
    }
    size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    if (length == 0 || i + length >= N) throw not_utf8{};
    uint32_t code_point = lead & (length == 2 ? 0x1F : 0x0F);
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) throw not_utf8{};
      code_point = code_point << 6 | (next & 0x3F);
    }
    i += length;
    const uint16_t code = code_of(code_point);
    if (code > 0xFF) out.bytes[o++] = char(code >> 8);
    out.bytes[o++] = char(code & 0xFF);
  }
  return out;
}

}  // namespace cp932

/// The CP932 form of a UTF-8 string literal, made at build time and kept for the whole run.
#define jp(utf8_literal)                                                         \
  ([]() -> const char* {                                                         \
    static constexpr ::cp932::text converted = ::cp932::from_utf8(utf8_literal); \
    return converted.bytes;                                                      \
  }())
