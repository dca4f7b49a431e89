// The run driver: the program's entry point and the order of all work.
#pragma once

/// Runs the whole conversion for the process arguments; never returns (see end_run).
[[noreturn]] void run_jol(int argc, char** argv);

/// Ends the run: releases the block, restores the terminal, flushes the console and exits
/// with status. A test harness may set end_run_hook to leave the run another way (it must
/// not return).
[[noreturn]] void end_run(int status);
extern void (*end_run_hook)(int status);
