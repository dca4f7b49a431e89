// The end of a run, from wherever it comes: the end of the analysis, a failure, the
// operator's "y" at the abort prompt.
#pragma once

/// Ends the run: releases the table store's block, restores the terminal, writes the result
/// held back under -s, flushes the console, lets end_run_finish keep or undo the -o file,
/// and exits with status (1 instead of 0 when the console could not be written, or when
/// end_run_finish says so). A test harness may set end_run_hook to leave the run another
/// way (it must not return).
[[noreturn]] void end_run(int status);
extern void (*end_run_hook)(int status);

/// Called by end_run with the run's status once the console is flushed; returns the status
/// to end with. The driver sets it (the -o file over the run, output/output_file.h).
extern int (*end_run_finish)(int status);
