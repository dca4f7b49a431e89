#include "exact/primes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "exact/cube.h"

namespace {

// f as a bitset of n inputs, from a point predicate.
template <class Pred>
std::vector<uint64_t> function_of(int n, Pred one) {
  std::vector<uint64_t> f(bitset_words(n), 0);
  for (uint32_t p = 0; p < (1u << n); ++p)
    if (one(p)) f[p / 64] |= uint64_t(1) << (p % 64);
  return f;
}

bool at(const std::vector<uint64_t>& f, uint32_t p) { return f[p / 64] >> (p % 64) & 1; }

// The primes the slow way: every cube of the 3^n, numbered in base 3 with digit b the
// key digit of point bit b (0, 1, 2 for a dash), is an implicant when both halves along
// its lowest dash are; a prime is an implicant that no implicant with one more dash holds.
// Cubes in increasing number are the keys in increasing order.
std::vector<uint32_t> primes_by_cube_space(const std::vector<uint64_t>& f, int n) {
  size_t count = 1;
  std::vector<size_t> power;
  for (int b = 0; b < n; ++b, count *= 3) power.push_back(count);
  std::vector<bool> implicant(count);
  std::vector<int> digit(size_t(n), 0);
  for (size_t c = 0; c < count; ++c) {
    int dash = -1;
    uint32_t point = 0;
    for (int b = 0; b < n; ++b) {
      if (digit[size_t(b)] == 2 && dash < 0) dash = b;
      if (digit[size_t(b)] == 1) point |= 1u << b;
    }
    implicant[c] = dash < 0 ? at(f, point)
                            : implicant[c - 2 * power[size_t(dash)]] && implicant[c - power[size_t(dash)]];
    for (int b = 0; b < n && ++digit[size_t(b)] == 3; ++b) digit[size_t(b)] = 0;
  }
  std::vector<uint32_t> keys;
  for (size_t c = 0; c < count; ++c) {
    if (!implicant[c]) continue;
    bool prime = true;
    uint32_t key = 0;
    size_t rest = c;
    for (int b = 0; b < n; ++b, rest /= 3) {
      const size_t d = rest % 3;
      key |= uint32_t(d) << (2 * b);
      if (d < 2 && implicant[c + (2 - d) * power[size_t(b)]]) prime = false;
    }
    if (prime) keys.push_back(key);
  }
  return keys;
}

std::vector<uint32_t> primes_of(const std::vector<uint64_t>& f, int n) {
  std::vector<uint32_t> keys;
  EXPECT_TRUE(find_primes(f, n, keys));
  return keys;
}

TEST(FindPrimes, AgreeWithTheCubeSpaceOnRandomFunctions) {
  std::mt19937 rng(7);
  for (int n = 1; n <= 11; ++n)
    for (int k = 0; k < 12; ++k) {
      // Unions of random cubes (like real tables) and random points of various densities.
      const int kind = k % 3;
      const double density = (k / 3) * 0.3;
      std::vector<cube> cubes;
      for (int c = 0; c < 1 + int(rng() % 12); ++c) {
        cube q;
        for (int b = 0; b < n; ++b) {
          const unsigned r = rng() % 3;
          if (r == 2) q.dash |= uint16_t(1u << b);
          if (r == 1) q.value |= uint16_t(1u << b);
        }
        cubes.push_back(q);
      }
      const auto f = function_of(n, [&](uint32_t p) {
        if (kind == 0) return std::uniform_real_distribution<>(0, 1)(rng) < density;
        for (const cube& q : cubes)
          if ((p & ~uint32_t(q.dash)) == q.value) return true;
        return kind == 2 && rng() % 16 == 0;
      });
      ASSERT_EQ(primes_of(f, n), primes_by_cube_space(f, n)) << n << " inputs, case " << k;
    }
}

// Sixteen inputs, on functions whose primes are known: none, the one cube of all dashes,
// one point, every single positive literal (the OR of the inputs), every pair of positive
// literals (at least two inputs 1), every point (parity).
TEST(FindPrimes, SixteenInputs) {
  const int n = 16;
  const uint32_t all_dashes = 0xAAAAAAAAu;
  auto positive = [](uint32_t bits) { return cube_key(cube{uint16_t(~bits), uint16_t(bits)}); };
  EXPECT_TRUE(primes_of(std::vector<uint64_t>(1024, 0), n).empty());
  EXPECT_EQ(primes_of(std::vector<uint64_t>(1024, ~uint64_t(0)), n), std::vector<uint32_t>{all_dashes});
  EXPECT_EQ(primes_of(function_of(n, [](uint32_t p) { return p == 0xB00F; }), n),
            std::vector<uint32_t>{cube_key(cube{0, 0xB00F})});
  std::vector<uint32_t> singles, pairs;
  for (int a = 0; a < n; ++a) {
    singles.push_back(positive(1u << a));
    for (int b = a + 1; b < n; ++b) pairs.push_back(positive(1u << a | 1u << b));
  }
  std::sort(singles.begin(), singles.end());
  std::sort(pairs.begin(), pairs.end());
  EXPECT_EQ(primes_of(function_of(n, [](uint32_t p) { return p != 0; }), n), singles);
  EXPECT_EQ(primes_of(function_of(n, [](uint32_t p) { return __builtin_popcount(p) >= 2; }), n), pairs);
  const auto parity = primes_of(function_of(n, [](uint32_t p) { return __builtin_popcount(p) % 2 == 1; }), n);
  ASSERT_EQ(parity.size(), size_t(1) << (n - 1));
  for (size_t i = 0; i < parity.size(); ++i) {
    const cube c = key_cube(parity[i]);
    EXPECT_EQ(c.dash, 0);
    EXPECT_EQ(__builtin_popcount(c.value) % 2, 1);
    if (i > 0) {
      EXPECT_LT(parity[i - 1], parity[i]);
    }
  }
}

// Fourteen inputs against the cube space: a union of wide cubes crossing one another and
// scattered points.
TEST(FindPrimes, FourteenInputsAgreeWithTheCubeSpace) {
  const int n = 14;
  auto crossing = function_of(n, [](uint32_t p) {
    return (p & 0x300F) == 0x2006 || (p & 0x0FF0) == 0x0A50 || (p & 0x2421) == 0x2001 || p % 1031 == 7;
  });
  EXPECT_EQ(primes_of(crossing, n), primes_by_cube_space(crossing, n));
}

TEST(FindPrimes, StopsWhenAsked) {
  std::atomic<bool> stop{true};
  auto parity = function_of(16, [](uint32_t p) { return __builtin_popcount(p) % 2 == 1; });
  std::vector<uint32_t> keys;
  EXPECT_FALSE(find_primes(parity, 16, keys, &stop));
}

}  // namespace
