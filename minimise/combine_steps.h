// The steps of a combining pass, each in its straightforward form (combine.cpp) and, where
// it pays, its fast twin (combine_fast.cpp), with the printers of the listing lines that
// both forms write. A printer takes the values of its line as functions and calls them in
// the order the values appear.
#pragma once
#include <cstdint>

#include "common/console.h"
#include "common/fast_paths.h"
#include "input/reader.h"
#include "minimise/terms.h"

/// Each step below that can stop returns false (or overflowed) when it stopped on an
/// overflow; the pass then ends.

/// Combining step: every pair of terms of adjacent groups that differ in one input makes a
/// new term in DB04/DB10 (made counts them), both marked in DB12. False on overflow.
bool combine_pairs(int32_t& made, bool listing, bool progress);
fast_outcome combine_pairs_fast(int32_t& made, bool listing, bool progress);

/// The combination of terms k and l, which differ in input `at` only: marks both, makes new
/// term number made (then counted) from k with a dash at `at`, with its progress and
/// listing lines. False when a table passed its limit (the pass then stops).
bool make_combination(int32_t k, int32_t l, int32_t at, uint16_t ones, int32_t& made, bool listing, bool progress);

/// The new terms of the pass under way, when the fast combining step kept them in memory
/// (combine_fast.cpp): written out into DB04 and DB10 for a straightforward step that reads
/// them, after which they are no longer kept. stop_deferring_new_terms forgets them (the
/// end of a pass).
void write_deferred_new_terms();
void stop_deferring_new_terms();
/// The start of a pass: the new terms still kept from the pass before are forgotten, but
/// held where they are all those of the last list combined (that pass was given up after
/// making them, and is done again from the same list after the restart).
void begin_new_terms_of_pass();
/// Carry-over step: the terms that merged with nothing are appended to the primes.
bool carry_over();
fast_outcome carry_over_fast();

/// Duplicate step: DB12 marks every new term that repeats an earlier one.
bool mark_duplicates(int32_t made);
fast_outcome mark_duplicates_fast(int32_t made);

/// Next-list step: the first copy of every new term, in the order made, becomes the working
/// list (term_count its length).
bool make_next_list(int32_t made);
fast_outcome make_next_list_fast(int32_t made);

/// Decision step: b receives the number of terms outside the first one's group; when there
/// are none, the list is appended to the primes.
void decide(bool listing, int32_t& b);
fast_outcome decide_fast(bool listing, int32_t& b);

/// Reload step, between two series: the primes (DB02) become the working list (DB01, their
/// groups in DB13). Always goes to its end (an overflow only shows where the next step stops).
void reload_primes_straightforwardly();
fast_outcome reload_primes_fast();

/// "n pass 11": one combination made.
inline void progress_combination() { con_printf("%u pass 11\n", unsigned(current_output)); }

/// "no. n  k -- l   cells(g)": new term n made of terms k and l.
template <class Cell, class Group>
void list_combination(int32_t n, int32_t k, int32_t l, Cell cell, Group group) {
  con_printf("no.%2d  %2d -- %2d   ", n, k, l);
  for (int32_t m = 0; m < count_in; ++m) con_printf("%1x", unsigned(cell(m)));
  uint16_t g = group();
  con_printf("(%2d) \n", g);
}

/// " u cells  (g)": a term of the next working list and its group.
template <class Cell>
void list_term(int32_t u, uint16_t group, Cell cell) {
  con_printf("%2d ", u);
  for (int32_t m = 0; m < count_in; ++m) con_printf("%1x", unsigned(cell(m)));
  con_printf("  (%2d) \n", group);
}

/// "** p **cells **": a prime, when the series ends.
template <class Cell>
void list_prime(int32_t p, Cell cell) {
  con_printf("** %2d **", p);
  for (int32_t m = 0; m < count_in; ++m) con_printf("%1x", unsigned(cell(m)));
  con_text(" **\n");
}
