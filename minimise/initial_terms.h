// First half of op 1: the initial terms of one output.
#pragma once
#include <cstdint>

/// Copies the input side of every vector whose output o is 1 into the working term list
/// DB01/DB13. Under open analysis each dash cell is expanded, one term per combination (the
/// first dash varying fastest); under cube analysis each vector gives one term unchanged
/// and the list is put in stable order of ascending group. Returns overflow_flag.
int build_initial_terms(int32_t o);
