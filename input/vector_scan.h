// The fast form of feeding the vectors of a table to the state machine.
//
// Once the header is read (state 5 and beyond) the machine only walks vectors: it waits
// for the "[" that opens one, takes input cells up to "]", waits for the "[" of the output
// part and takes output cells up to ";". Each of those states runs its own loop here, the
// waiting ones straight to the character they wait for, so that a table of 65536 listed
// vectors is read at the speed of the text rather than a switch per character. The cells,
// columns, vector numbers and the final state are those of feeding every character; the cells
// of a part are found sixteen characters at a time (input/cell_scan.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "input/cell_scan.h"
#include "input/reader_state.h"

/// A sink of feed_vectors that is told nothing about where vectors begin and end.
struct no_vector_marks {
  void vector_start(size_t) {}
  void vector_end() {}
};

/// Feeds text[at .. n) to the state machine, which must be past the header (state 5 to 8):
/// the same as feed() on each character, the cells going to sink.input and sink.output.
/// marks.vector_start(i) is called at the "[" (text[i]) that opens a vector, and
/// marks.vector_end() at the ";" that ends it.
template <class Sink, class Marks>
void feed_vectors(reading& s, const unsigned char* text, size_t at, size_t n, Sink& sink, Marks& marks) {
  int8_t cell_of[256];
  for (int ch = 0; ch < 256; ++ch) cell_of[ch] = int8_t(cell_value(ch, s.open_analysis));
  int state = s.state;
  uint32_t column = s.column, vector = s.vector;
  auto wait_for_bracket = [&]() {
    at = find_character(text, at, n, '[');
    return at < n;
  };
  while (at < n) {
    switch (state) {
      case 5:
        if (!wait_for_bracket()) break;
        marks.vector_start(at++);
        state = 6;
        column = 0;
        break;
      case 6:
        if (scan_cells(text, at, n, ']', cell_of, [&](int v) {
              sink.input(column++, vector, uint32_t(v));
              return true;
            })) {
          state = 7;
          column = 0;
        }
        break;
      case 7:
        if (!wait_for_bracket()) break;
        ++at;
        state = 8;
        column = 0;
        break;
      default:  // 8
        if (scan_cells(text, at, n, ';', cell_of, [&](int v) {
              sink.output(column++, vector, uint32_t(v));
              return true;
            })) {
          state = 5;
          ++vector;
          marks.vector_end();
        }
        break;
    }
  }
  s.state = state;
  s.column = column;
  s.vector = vector;
}
