// All prime implicants of a function given as a bitset of its points (see cube.h).
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

/// Appends to keys the key of every prime implicant of the function `on` of n inputs
/// (1 <= n <= 16), ascending (that is, sorted by their cells from the first input to the
/// last, 0 before 1 before a dash). False, with keys incomplete, once *stop was seen true.
bool find_primes(const std::vector<uint64_t>& on, int n, std::vector<uint32_t>& keys,
                 const std::atomic<bool>* stop = nullptr);
