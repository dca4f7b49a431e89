// The end of a run, from wherever it comes: the end of the analysis, a failure, the
// operator's "y" at the abort prompt.
#pragma once

/// Ends the run: releases the table store's block, restores the terminal, flushes the
/// console and exits with status (1 instead of 0 when the console could not be written).
/// A test harness may set end_run_hook to leave the run another way (it must not return).
[[noreturn]] void end_run(int status);
extern void (*end_run_hook)(int status);

/// Set while work runs beside the main thread (the exact mode's threads): end_run calls it
/// first, and it returns once that work has stopped, so that no thread outlives the run.
extern void (*end_run_stop_threads)();
