// Checks of the truth table, made once per run right after its bytes are read, before any
// listing, header or analysis.
//
// Two faults refuse the run with one line on standard output and status 1: a reading that
// ends before both lists of names are closed ("no truth table found in FILE !!"; standard
// error adds a hint when the file holds the keyword in capitals), and an empty name in a
// list ("empty signal name in the list of inputs !!", or "outputs"; inputs first).
//
// Everything else that looks wrong is only warned of, on standard error, once per run; the
// output does not change:
//   - a vector with more or fewer cells than the list of names declares (cells other than
//     0 1 L l H h c x, such as the dots and X of ".X.", are skipped), and a last vector that
//     is not ended by ";" (it is left out);
//   - two rows that give one input point both 1 and 0 for an output (the 1 wins);
//   - a name that is no ABEL identifier, is an ABEL keyword, or lost characters in the
//     reading (those below 0x21 and above 0x7F are dropped); two signals with one name,
//     also when their names only became equal when cut to 19 characters;
//   - with the ABEL frame: signals on pins the P16V8C does not have for them (past pin 20,
//     on its ground pin 10 or supply pin 20) or on a pin another signal has, and names that
//     the frame itself declares (H, L, x, c, the module and the device).
#pragma once

/// The checks of the table `name` (its kept bytes, table_text.h; loaded here when they are
/// not yet). With abel_frame, the warnings about the ABEL frame too. Returns false after the
/// refusal message, true when the run may go on, also when the bytes cannot be read (the
/// reader reports that). Leaves the names as the reader reads them and the counters as they
/// were.
bool check_truth_table(const char* name, bool abel_frame);
