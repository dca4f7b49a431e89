// Self-test of the extended-memory block (-XT).
#pragma once
#include <cstdint>

/// Writes the pattern 0..1023 into ten blocks of 2048 bytes from base, reading each back at
/// once, then reads all ten again; every word that differs is reported.
void xms_self_test(int32_t base);
