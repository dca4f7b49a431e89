// The start of every pass of op 2 and the head of every step of its long loops.
#pragma once
#include <cstdint>

/// The pass line (with -p) at the start of a pass; false when overflow_flag is set.
bool pass_start(const char* line);

/// "n pass <name> i/total": the progress line of step i of a long loop.
void progress_step(const char* name, uint32_t i, uint32_t total);

/// The head of each step of a long loop: the keyboard poll, the progress line with -p;
/// false when overflow_flag is set.
bool loop_head(const char* name, uint32_t i, uint32_t total);
