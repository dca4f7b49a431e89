// The reader's state machine, shared by its forms (one character at a time, by runs of
// characters, and into host memory for the exact mode).
//
// States: 0 text before the header (a "(" once the keyword's letters are all met opens
// it), 1 before the input names, 2 the input names, 3 before the output names, 4 the
// output names, 5 between vectors, 6 the input cells of a vector, 7 between its two parts,
// 8 its output cells (up to the ";" that ends the vector).
#pragma once
#include <cstdint>

#include "input/reader.h"
#include "input/table_text.h"
#include "store/access.h"

/// The reader's state between characters.
struct reading {
  bool open_analysis = false;
  int matched = 0;  // letters of the keyword met so far
  int state = 0;
  int slot = 0;
  int position = 0;
  uint32_t column = 0;
  uint32_t vector = 0;
  char (*names)[name_size] = input_names;
  bool too_many_names = false;
};

/// One character: the keyword matcher, then the state machine. The cells go to the sink:
/// sink.input(column, vector, value) in state 6, sink.output(column, vector, value) in 8.
template <class Sink>
inline void feed(reading& s, int ch, Sink& sink) {
  if (s.matched < table_keyword_length && ch == table_keyword[s.matched]) ++s.matched;
  switch (s.state) {
    case 0:
      if (ch == '(' && s.matched == table_keyword_length) s.state = 1;
      break;
    case 1:
    case 3:
      if (ch == '[') {
        s.names = s.state == 1 ? input_names : output_names;
        s.state += 1;
        s.slot = 0;
        s.position = 0;
      }
      break;
    case 2:
    case 4:
      if (ch == ']') {
        if (s.state == 2) {
          count_in = s.slot;
          s.state = 3;
        } else {
          count_out = s.slot;
          s.vector = 0;
          s.state = 5;
        }
      } else if (ch >= 0x21 && ch <= 0x7F) {
        if (ch == ',') {
          if (s.slot + 1 >= name_slots) {
            s.too_many_names = true;
            break;
          }
          s.names[s.slot][s.position] = '\0';
          ++s.slot;
          s.position = 0;
        } else if (s.position < name_size - 1) {
          s.names[s.slot][s.position++] = char(ch);
        }
      }
      break;
    case 5:
      if (ch == '[') {
        s.state = 6;
        s.column = 0;
      }
      break;
    case 6:
      if (ch == ']') {
        s.state = 7;
        s.column = 0;
      } else if (int v = cell_value(ch, s.open_analysis); v >= 0) {
        sink.input(s.column++, s.vector, uint32_t(v));
      }
      break;
    case 7:
      if (ch == '[') {
        s.state = 8;
        s.column = 0;
      }
      break;
    case 8:
      if (ch == ';') {
        s.state = 5;
        ++s.vector;
      } else if (int v = cell_value(ch, s.open_analysis); v >= 0) {
        sink.output(s.column++, s.vector, uint32_t(v));
      }
      break;
  }
}

/// The cells written into DB26 and DB27 through their accessors.
struct store_sink {
  void input(uint32_t column, uint32_t vector, uint32_t value) { db26_put(column, vector, value); }
  void output(uint32_t column, uint32_t vector, uint32_t value) { db27_put(column, vector, value); }
};

/// The fast form of the reading into the store: the same state changes, names, cells,
/// marks and overflows as feeding every character of the text to the state machine.
void read_into_store_fast(reading& s, const unsigned char* text, size_t size);
