// The steps of the minimum-cover search, each in its straightforward form (cover.cpp) and,
// where it pays, its fast twin (cover_fast.cpp), with the search's state, its rule of
// choice and the printers of the -m listing that both forms write.
#pragma once
#include <cstdint>
#include <vector>

#include "common/console.h"
#include "common/fast_paths.h"
#include "minimise/exact_cover.h"

/// The state of one search, set at the start of pass 9.
struct cover_search {
  int32_t essential = 0;  // E: primes of term state 1
  int32_t others = 0;     // S: the other primes, DB20[0 .. S)
  int32_t columns = 0;    // W: columns of the reduced chart (S, or 0 when no row is open)
  int32_t rows = 0;       // U: rows of the reduced chart, the open minterms
  uint32_t best_mask = 0;
  uint32_t best_dropped = 0;
  uint32_t kept_sum = 0;           // kept column numbers of the cover under evaluation
  uint32_t previous_kept_sum = 0;  // the same of the complete cover evaluated before it
};
extern cover_search search;

/// The widest reduced chart a drop mask holds.
inline constexpr int32_t widest_mask = 32;

/// Pass 9b/9c: the reduced chart written into DB06 (cleared before), one row per open
/// minterm; sets columns and rows. False on overflow.
bool fill_reduced_chart();
fast_outcome fill_reduced_chart_fast();
/// The row of open minterm m, each access through its accessor.
void fill_reduced_row(int32_t m);

/// The reduced chart follows from the chart DB05, the covered marks DB09 and the term
/// states DB15, which pass 10 reads before it changes any of them. The fast form of pass 9
/// leaves its 1s unwritten (the marks raised as the accessors would) and sets this; the fast
/// forms of pass 10 work from the chart, and a straightforward form has the 1s written out
/// first (write_deferred_reduced_chart). Pass 9 clears it and its step hands it on.
extern bool reduced_chart_deferred;
/// Writes the 1s of the reduced chart into DB06 when they were left unwritten; the flag
/// stays set.
void write_deferred_reduced_chart();

/// Pass 10: level after level of drop masks, each complete cover through the rule of choice
/// (and the -m listing); terms receives the terms of the last mask evaluated. False on
/// overflow.
bool try_levels(int32_t& terms);
fast_outcome try_levels_fast(int32_t& terms);
/// The steps after which the fast form's walk for whether a level has a complete cover
/// gives up and takes the exact minimum cover of the rows instead.
extern int64_t level_walk_steps;

/// The reduced chart as bit sets, for the exact search: bit c of row r is set when column c
/// covers row r. Both forms lay out covering anew, as wide as it was: the straightforward
/// one with every row, the fast one without the rows that repeat an earlier row (the exact
/// search drops those anyway).
using reduced_chart = bit_matrix;
void read_reduced_chart(reduced_chart& covering);
fast_outcome read_reduced_chart_fast(reduced_chart& covering);

/// The rule of choice, for a complete cover of mask with dropped columns dropped, once its
/// row's kept sum is known: only the first row of a cover can change the choice, since the
/// kept sum is the same for every row.
void choose(uint32_t mask, uint32_t dropped);

/// The -m listing of a complete cover: the rule, then per row the kept cells (" *  " for a
/// dropped column) and the number of kept primes covering the row, then the summary.
inline void list_cover_rule() { con_text("--------------------------------------------\n"); }
template <class Cell>
void list_cover_cells(uint32_t mask, Cell cell) {
  uint32_t bit = 1;
  for (int32_t c = 0; c < search.others; ++c, bit <<= 1)
    if (!(mask & bit))
      con_printf("%2d  ", int(cell(c)));
    else
      con_text(" *  ");
}
inline void list_cover_row_end(uint32_t covering) { con_printf("( %2d )\n", covering); }
inline void list_cover_summary(uint32_t redundancy, uint32_t kept_sum, int32_t terms) {
  con_printf_jp("\n冗長度[%3d] LEVEL %2d 項数 %2d\n\n", redundancy, kept_sum, terms);
}
