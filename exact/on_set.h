// The function of each output, as a bitset over the points of the inputs (see cube.h).
#pragma once
#include <cstdint>
#include <vector>

#include "exact/cube.h"
#include "input/reader.h"

/// The cube of every vector of the table (at most 16 inputs): a 0 or 1 input cell is a
/// literal, a dash ("x" or "c") leaves its input free.
std::vector<cube> vector_cubes(const host_table& table);

/// The points where output o is 1: the union of the cubes of the vectors whose cell for o
/// is 1 (the reader stores 1, H and h as 1; every other cell is 0).
std::vector<uint64_t> output_on_set(const host_table& table, const std::vector<cube>& cubes, int32_t o);
