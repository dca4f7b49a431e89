// The passes of the chart, each in its straightforward form (chart.cpp) and, where it pays,
// its fast twin (chart_fast.cpp).
#pragma once
#include <cstdint>
#include <vector>

#include "common/fast_paths.h"

/// The minterm numbers of a prime with this base (its 1 cells) and the weights of its
/// expanded cells (met from the last input towards the first), in ordinal order: ordinal t
/// is base plus the weights of the bits of t.
void minterm_numbers(uint16_t base, const uint16_t* weights, int expanded, std::vector<uint16_t>& numbers);

/// The tables of passes 1 to 3 whose words a fast form left unwritten (chart_fast.cpp): they
/// follow from the primes in DB02, and write_deferred_tables writes them out.
enum deferred_table : uint8_t {
  deferred_minterms = 1,         // DB00 (and its counts in DB19, which are written)
  deferred_occurrences = 2,      // DB17
  deferred_repeats_cleared = 4,  // DB18, all 0
  deferred_repeats_marked = 8,   // DB18, 1 at every repeat of DB17
};
/// Which of them are unwritten now. Pass 1 clears it; the fast forms of passes 1 to 3 set
/// their bits, the straightforward forms clear the bits of the tables they write, and the
/// steps of passes 1 to 3 hand it on.
extern uint8_t deferred_tables;
/// Writes every table of deferred_tables as the straightforward forms would have left it
/// (the marks alone); the bits stay set. For a straightforward form about to read them.
void write_deferred_tables();

/// Pass 1: the minterm numbers of every prime into DB00 (prime p's in column p), their
/// count into DB19. False when the output had to be refused: a prime covers all 65536
/// points (the fast twin leaves that case to the straightforward form).
bool expand_primes();
fast_outcome expand_primes_fast();

/// Pass 2: every minterm of every prime, in prime order, into DB17; occurrences receives
/// their number.
void list_occurrences(uint32_t& occurrences);
fast_outcome list_occurrences_fast(uint32_t& occurrences);

/// Pass 3, first half: DB18 cleared for the occurrences.
void clear_repeat_marks(uint32_t occurrences);
fast_outcome clear_repeat_marks_fast(uint32_t occurrences);

/// Pass 4, first half: the distinct minterms, in order of first appearance, into DB08
/// (minterm_count of them).
void collect_distinct_minterms(uint32_t occurrences);
fast_outcome collect_distinct_minterms_fast(uint32_t occurrences);

/// Pass 6, first half: every prime's term state set to -1.
void reset_term_states();
fast_outcome reset_term_states_fast();

/// Pass 7, first half: DB09 cleared for every minterm.
void clear_covered_marks();
fast_outcome clear_covered_marks_fast();

/// Pass 3: DB18[k] := 1 where DB17[k] repeats an earlier entry (DB18 cleared before).
/// False on overflow.
bool mark_repeated_minterms(uint32_t occurrences);
fast_outcome mark_repeated_minterms_fast(uint32_t occurrences);

/// Pass 4, second half: every flag of the chart area cleared.
void clear_chart();
fast_outcome clear_chart_fast();

/// Pass 5: chart flag (p, m) set where prime p covers minterm m. False on overflow.
bool build_chart();
fast_outcome build_chart_fast();
/// Whether the fast pass 5 tests the primes of four chart words at once (AVX2), where the
/// processor has it; else two (SSE2). The tests run it both ways.
extern bool chart_uses_avx2;

/// Pass 6: a prime that is the only cover of some minterm gets term state 1 (the term
/// states set to -1 before).
void mark_essential_primes();
fast_outcome mark_essential_primes_fast();

/// Pass 7 and the end of the search: DB09[m] := 1 where a prime with term state 1 covers
/// minterm m (DB09 cleared before).
void find_covered_minterms();
fast_outcome find_covered_minterms_fast();

/// Pass 8: uncovered := true where some minterm has DB09[m] other than 1.
void find_uncovered_minterms();
fast_outcome find_uncovered_minterms_fast();
