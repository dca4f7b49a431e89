// An exact minimum set cover, for reduced charts too wide for the level search's masks.
#pragma once
#include <cstdint>
#include <vector>

/// covering[r] is the set of columns (bit c of word c / 64) that cover row r; every row must
/// have at least one. Returns the columns, ascending, of a cover with the fewest columns:
/// the first such cover met by a depth-first search that branches on the open row with the
/// fewest columns left (the lowest row among equals) and tries its columns in ascending
/// order. step() is called at every node of the search.
std::vector<int> minimum_cover(const std::vector<std::vector<uint64_t>>& covering, int columns,
                               void (*step)());
