// The steps of op 1's set-up, each in its straightforward form (initial_terms.cpp) and,
// where it pays, its fast twin (initial_terms_fast.cpp), with the printers of the listing
// lines that both forms write. A printer takes the values of its line as functions and
// calls them in the order the values appear, so that a straightforward form can make its
// table accesses inside them, in the order it has always made them.
#pragma once
#include <cstdint>

#include "common/console.h"
#include "common/fast_paths.h"
#include "input/reader.h"

/// The vectors whose output o is 1, copied into the working list from row 0 (each dash cell
/// expanded under open analysis); t receives the number of terms. False on overflow.
bool select_vectors(int32_t o, bool listing, bool open_analysis, int32_t& t);
/// The same from row first_row of the truth table on, `selected` vectors having been taken
/// before it into rows 0 .. t - 1: what the straightforward form does from there.
bool select_vectors_from(int32_t o, int32_t first_row, int32_t selected, bool listing, bool open_analysis,
                         int32_t& t);
fast_outcome select_vectors_fast(int32_t o, bool listing, bool open_analysis, int32_t& t);

/// The ordering of cube analysis, a stable counting sort by group: the new position of
/// every term into DB16, the terms copied in that order into DB03/DB14, then back into
/// DB01/DB13. Each false (or overflowed) on overflow.
bool number_by_group(bool listing);
fast_outcome number_by_group_fast(bool listing);
bool copy_in_order();
fast_outcome copy_in_order_fast();
/// Term u of the working list into row pos of the ordered copy, with its group.
void copy_term_in_order(uint32_t u, uint32_t pos);
bool copy_back(bool listing);
fast_outcome copy_back_fast(bool listing);

/// "c c c [ r: s]": the input cells of selected vector r (cell(c) gives input c), then r and
/// the number of vectors selected before it.
template <class Cell>
void list_selected_vector(int32_t r, int32_t selected, Cell cell) {
  for (int32_t c = 0; c < count_in; ++c) con_printf("%1x ", unsigned(cell(c) & 0xFF));
  con_printf("[%2d:%2d]\n", r, selected);
}

/// The line under a vector taken unchanged.
inline void list_taken_unchanged() { con_text("-----o-----o-----o-----o-----o-----o-----\n"); }

/// The header of group g in the ordering.
inline void list_group_header(int32_t g) { con_printf_jp("∞∞∞∞∞∞∞∞∞∞∞%2d \n", g); }

/// "1 0 1  u -> pos": a term of the group (cell(c) gives input c), then, once its position
/// is stored, its number and new position.
template <class Cell>
void list_numbered_cells(Cell cell) {
  for (int32_t c = 0; c < count_in; ++c) con_text(cell(c) == 1 ? "1 " : "0 ");
}
inline void list_new_position(int32_t u, int32_t pos) { con_printf("%2d -> %2d\n", u, pos); }

/// "1 0 13 - no u [g]": a term copied back into the working list (cell(c) gives input c),
/// then its number and group (group()).
template <class Cell, class Group>
void list_copied_back(int32_t u, Cell cell, Group group) {
  for (int32_t c = 0; c < count_in; ++c) con_printf("%1d ", cell(c));
  uint16_t g = group();
  con_printf("- no%2d [%2d]\n", u, g);
}
