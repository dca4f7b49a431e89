// The steps of an attempt's work, kept when they finish and replayed by later attempts.
//
// An attempt does its work as a sequence of steps, always in the same order: the reading
// of the table, op 1 of the first output, the passes of its op 2, op 1 of the next output,
// and so on. A step that went to its end without an overflow (and without a key) is kept:
// its console text, the marks it left, and what it hands on to the steps after it (parts
// of tables and a few values). A later attempt under the same analysis mode replays it
// instead of doing it again: it writes the text again, sets the marks to those the step
// left and the values it handed on. The parts of tables it handed on are put back only when
// a step that is done again reads them: a step names the tables read from it on (its live
// tables), and before it is done the parts of those tables that replayed steps handed on
// are put back, the others forgotten.
//
// Why a replay is exact. A step's work depends on the limits only through the tests of its
// accesses: an access passes (index at most the limit) or overflows. In the attempt that
// kept the step every access passed; a later attempt's limits are at least as large (they
// only grow), so every one of them passes again, and the step makes the same accesses,
// prints the same text and leaves the same tables and marks, given the same start. Its start
// is the same: the same bytes of the table read under the same mode (the first attempt
// without -c reads "x" as a dash, the later ones as a don't-care, so steps kept under one
// mode are never replayed under the other), and the steps before it either done again or
// replayed, which by the same argument leave what they left before. A step reads only what
// it wrote itself and what the steps before it hand on (the truth table from the reading,
// the primes from op 1, the chart and its minterms between the passes of op 2), never what
// an earlier output left in a table; so putting back what is handed on, where it is read,
// is enough. The parts are copied out of the store only where they may be needed: those
// read after their output at once, the others when an attempt is abandoned in the middle of
// their output, and then only those of the tables that the steps the next attempt does
// again read (a step whose needed parts a later step of that attempt may have written over
// is then not kept). The chart (DB05) of the output an attempt is abandoned in, the largest
// of them, and the truth table, which every output reads, are instead left where they are
// when the next layout keeps their elements in place: the store zeroes the rest of their
// tables between the attempts, and a part is copied out only before anything else would
// write its table, or before a layout that moves it; put back, it is already there. Two
// checks guard this at every replay: the marks must be those the step began with when it was
// kept, and no key may be waiting (a key would be taken at one of the step's polls).
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "store/tables.h"

struct hand_on_value {
  void* where;
  size_t size;
};

/// Stops the program: a step handed on more than its list holds.
[[noreturn]] void list_full();

/// A list of at most N elements, held in place: a step hands on a few parts and values, and
/// its list is made each time it is done (a list in memory of its own would cost an
/// allocation every step). More than N is a fault of the program: it stops.
template <class T, size_t N>
class fixed_list {
 public:
  fixed_list() = default;
  fixed_list(std::initializer_list<T> items) { *this = items; }
  fixed_list& operator=(std::initializer_list<T> items) {
    count_ = 0;
    for (const T& item : items) push_back(item);
    return *this;
  }
  void push_back(const T& item) {
    if (count_ == N) list_full();
    items_[count_++] = item;
  }
  size_t size() const { return count_; }
  const T* begin() const { return items_; }
  const T* end() const { return items_ + count_; }

 private:
  T items_[N] = {};
  size_t count_ = 0;
};

/// What a step hands on to the steps after it: parts of tables (rows 0 .. rows - 1, columns
/// 0 .. columns - 1) and values in memory.
struct hand_on {
  struct part {
    int table;
    uint32_t rows;
    uint32_t columns;
    bool zero = false;  // all zero where it is read: put back as zeros, nothing kept
    bool at_once = false;  // copied when the step is kept: the steps after it write over it
  };
  fixed_list<part, 4> parts;
  fixed_list<hand_on_value, 8> values;
};

/// A value of a step's hand-on.
template <class T>
hand_on_value value_of(T& v) {
  return {&v, sizeof v};
}

/// Forgets every kept step (the start of a run).
void forget_kept_steps();

/// The start of an attempt under this analysis mode: steps are counted from the first
/// again, and those kept under the other mode are forgotten. Steps are kept only when a
/// later attempt would run under the same mode (keep_for_later): the first attempt without
/// -c reads under open analysis, every later one under cube analysis.
void begin_kept_attempt(bool open_analysis, bool keep_for_later);

/// An attempt is abandoned (before its tables are cleared): the parts handed on within the
/// output it stopped in are copied out of the store for the next attempt to resume there.
void end_kept_attempt();

/// The tables of a step: those it and the steps after it read from the steps before it
/// (live), and those it may write.
struct step_tables {
  table_set live;
  table_set writes;
};

/// One step: replayed when an earlier attempt kept it and it may be replayed now; else the
/// parts of its live tables are put back, it is done (work() returns false when its stage
/// stops after it: an overflow, or an output refused) and kept. A replayed step returns what
/// it returned when it was done. handed_on() says, once the step is done, what it hands on.
template <class Work, class HandedOn>
bool run_step(step_tables t, Work work, HandedOn handed_on);

/// Before work that is not a step: the parts of these tables are put back (the others are
/// left pending).
void put_back_kept(table_set needed);

/// Around the steps of one output (its op 1 and the passes of its op 2). Whether they may
/// be replayed is decided once, at the start: only when no key is waiting then; a key that
/// comes while they are replayed is taken at the first poll after them, as it would be a
/// little later than at one of their polls. Once every step of the output is kept, the
/// parts they hand on within it are dropped, all but the last of each table read after it
/// (read_after): a later attempt then replays all of its steps or does them all, and needs
/// none of the others.
/// keep_steps: whether the output's steps are kept at all (a step not kept is done again by a
/// later attempt, as one that was not kept for any other reason).
void begin_kept_unit(bool keep_steps);
void end_kept_unit(table_set read_after);

// The parts of run_step.
bool replay_next_step(bool& result);
void begin_step(step_tables t);
bool step_may_be_kept();
void keep_step(bool result, const hand_on& handed);
void drop_step();

template <class Work, class HandedOn>
bool run_step(step_tables t, Work work, HandedOn handed_on) {
  bool result = false;
  if (replay_next_step(result)) return result;
  begin_step(t);
  result = work();
  if (step_may_be_kept())
    keep_step(result, handed_on());
  else
    drop_step();
  return result;
}
