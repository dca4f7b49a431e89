// The ABEL source frame around the equations (-a): the header before the first output and
// the test-vector section, copied from the input file, after the last.
#pragma once

/// The header, written to the -o file (created or truncated).
void write_abel_header();
/// The header on the console (its lines carry one trailing blank less).
void print_abel_header();
/// "test_vectors" and every character of the input file after its keyword, appended to the
/// -o file. 0, or 1 when a failure was reported.
int write_test_vectors(char** argv);
/// The same on the console.
int print_test_vectors(char** argv);

/// The header to the -o file or, without -o, to the console.
void abel_header();
/// The test vectors to the -o file or, without -o, to the console. 0, or 1 after a failure.
int abel_test_vectors(char** argv);
