// The run driver: the program's entry point and the order of all work.
#pragma once

/// Runs the whole conversion for the process arguments; never returns (see end_run in
/// common/end_run.h).
[[noreturn]] void run_jol(int argc, char** argv);
