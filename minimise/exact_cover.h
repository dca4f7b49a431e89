// An exact minimum set cover, for reduced charts too wide for the level search's masks.
#pragma once
#include <cstdint>
#include <vector>

/// covering[r] is the set of columns (bit c of word c / 64) that cover row r; every row must
/// have at least one. Returns the columns, ascending, of a cover with the fewest columns.
/// Which of several such covers comes back is fixed by the search (deterministic, but not
/// simply the first in any order of the columns): the search starts from covers found by a
/// greedy rule and by the Lagrangian multipliers, branches on the open row with the fewest
/// columns (the lowest row among equals), tries that row's columns in ascending order of
/// reduced cost (the lower column among equals), and keeps a cover only when it has fewer
/// columns than the best one known. step() is called at every node of the search.
std::vector<int> minimum_cover(std::vector<std::vector<uint64_t>> covering, int columns,
                               void (*step)());
