// Growth of the limits on overflow, and the usage report.
//
// An access past a limit calls grow_limits at once: with -d it prints the usage report
// (limits as they were, marks as they are), then every limit that its mark has passed
// becomes twice that mark, and a dot is printed. The driver restarts the attempt with the
// grown limits.
#pragma once

/// Prints the report (with -d), doubles every passed limit to twice its mark, prints ".".
void grow_limits();

/// Prints the limit and mark of the 38 growth dimensions and the TOTAL line.
void usage_report();

/// Prints the final limit report of a completed run: one line per table.
void limit_report();
