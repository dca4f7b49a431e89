// The work of earlier attempts, kept and replayed instead of done again.
//
// An attempt does its work in stages, always in the same order: the reading of the table,
// then op 1 and op 2 of each output. A stage that went to its end without an overflow
// (and without a key) is kept: its console text and what it hands on to the stages after
// it. A later attempt under the same analysis mode replays it instead of doing it again:
// it writes the text again, puts back what the stage handed on and sets the marks to those
// the stage left. Op 3, the ABEL frame and everything outside the stages are always done.
//
// Why a replay is exact. A stage's work depends on the limits only through the tests of
// its accesses: an access passes (index at most the limit) or overflows. In the attempt
// that kept the stage every access passed; a later attempt's limits are at least as large
// (they only grow), so every one of them passes again, and the stage makes the same
// accesses, prints the same text and leaves the same tables and marks, given the same
// start. Its start is the same: the same bytes of the table read under the same mode (the
// first attempt without -c reads "x" as a dash, the later ones as a don't-care, so records
// of one mode are never replayed under the other), and the stages before it either done
// again or replayed, which by the same argument leave what they left before. A stage reads
// only the tables it wrote itself in this output and those its predecessors hand on to it
// (the truth table from the reading; the primes DB02 from op 1; the term states DB15 from
// op 2 for op 3), never what an earlier output left in a table: so putting back what is
// handed on is enough. Two checks guard this at every replay: the marks must be those the
// stage began with when it was kept, and no key may be waiting (a key would be taken at
// one of the stage's polls).
#pragma once
#include <cstdint>

enum class stage { reading, op1, op2 };

/// Forgets everything kept (the start of a run).
void forget_kept_work();

/// The start of an attempt under this analysis mode: the work kept under the other mode
/// is forgotten.
void begin_attempt_kept_work(bool open_analysis);

/// When stage s of output o (o is 0 for the reading) was kept and may be replayed now,
/// replays it and returns true.
bool replay_stage(stage s, int32_t o);

/// Around the work of a stage: from begin on, its console text is kept; at end (ok: it
/// went to its end), it is kept if nothing overflowed and no key was taken meanwhile.
void keep_stage_begin(stage s, int32_t o);
void keep_stage_end(bool ok);
