// The exact mode's run (-e): every output's fewest products, outputs solved side by side.
#pragma once

/// Reads the table, solves every output on the -j threads and writes the outputs' text in
/// output order, with the ABEL frame under -a; ends the run (never returns).
[[noreturn]] void run_exact_mode(char** argv);
