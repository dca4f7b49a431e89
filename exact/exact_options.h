// The exact mode's settings: -e, -t<seconds> and -j<n>. They live apart from option_flags,
// which -XT assigns as a whole.
#pragma once

/// -e: the exact mode.
extern bool exact_mode;
/// -t<seconds>: the time budget of each output's cover search; 0 when none is given.
extern double exact_time_budget;
/// -j<n>: the number of threads; 0 when none is given (one per core).
extern int exact_threads;
/// The first -t or -j argument whose number is not valid (or that is too long), or null.
extern const char* exact_bad_argument;

/// Clears the settings (the start of a run).
void reset_exact_options();

/// A time budget: digits, optionally with a fractional part ("2", "0.5", ".5", "2."), the
/// whole word up to its end or the next blank, and more than 0. False otherwise.
bool read_exact_seconds(const char* word, double& seconds);
/// A thread count: digits only, at least 1 (large counts are kept as 1000000 or more: the
/// run never starts more threads than it has outputs). False otherwise.
bool read_exact_count(const char* word, int& count);
