// Prime implicants by recursive cofactor merging.
//
// Split f on its first input x into the cofactors f0 (x = 0) and f1 (x = 1), and let
// g = f0 & f1. A prime of f either holds no literal of x, and is then a prime of g with x
// dashed, or holds x' (x), and is then a prime of f0 (f1) that is not an implicant of f1
// (f0). A prime p of f0 that is an implicant of f1 lies in g, and is a prime of g too (any
// larger cube of g lies in f0), so "not an implicant of f1" is "not a prime of g":
//
//     P(f) = x'·(P(f0) \ P(g))  ∪  x·(P(f1) \ P(g))  ∪  -·P(g)
//
// With each list sorted by key (the first input the most significant digit, 0 < 1 < dash)
// the three parts come out in that order, so P(f) is their concatenation and the two
// differences are merges of sorted lists: no cube is ever tested point by point. The three
// lists are built in place, one after the other, and compacted.
//
// The bitsets halve at every level; at six inputs the function is one 64-bit word and its
// primes come from the cube space of the word directly: for every set D of dashed inputs,
// the implicants with exactly those dashes are a word computed from the word of D less one
// input by one AND with the word's bits swapped along that input, and the primes among them
// are the implicants that no implicant with one more dash contains. Constant cofactors (0,
// all ones), equal cofactors (g = f0 = f1) and nested ones (g = f0 or g = f1) need one or
// two recursive calls instead of three.
//
// Work and memory grow with the function: the bitsets of one level below the other (under
// 2^n bits in all) and the prime lists themselves.
#include "exact/primes.h"

#include <algorithm>
#include <bit>

#include "exact/cube.h"

namespace {

// Key digits: 0 for x', 1 for x, 2 for a dash, at digit position b.
inline uint32_t digit_one(int b) { return uint32_t(1) << (2 * b); }
inline uint32_t digit_dash(int b) { return uint32_t(2) << (2 * b); }
// The key of the cube with every one of the m lowest point bits dashed.
inline uint32_t all_dashes(int m) { return m == 0 ? 0 : 0xAAAAAAAAu >> (32 - 2 * m); }

inline uint64_t swap_along(uint64_t x, int v) {
  const int s = 1 << v;
  return ((x >> s) & bit_clear_points[v]) | ((x & bit_clear_points[v]) << s);
}

struct word_tables {
  uint32_t spread[64];
  uint64_t clear_points[64];  // points whose bits of D are all 0
  word_tables() {
    for (uint32_t d = 0; d < 64; ++d) {
      spread[d] = spread_bits(d);
      clear_points[d] = ~uint64_t(0);
      for (int v = 0; v < 6; ++v)
        if (d >> v & 1) clear_points[d] &= bit_clear_points[v];
    }
  }
};
const word_tables tables;

class prime_finder {
 public:
  prime_finder(int n, std::vector<uint32_t>& out, const std::atomic<bool>* stop) : out_(out), stop_(stop) {
    for (int m = 6; m < n; ++m) scratch_.emplace_back(size_t(1) << (m - 6));
  }

  bool run(const uint64_t* f, int m) {
    if (m <= 6) {
      leaf(f[0], m);
      return true;
    }
    return node(f, m);
  }

 private:
  // The primes of a function of m <= 6 inputs held in one word.
  void leaf(uint64_t f, int m) {
    if (f == 0) return;
    if (f == word_points(m)) {
      out_.push_back(all_dashes(m));
      return;
    }
    const uint32_t masks = 1u << m;
    uint64_t implicants[64];
    implicants[0] = f;
    for (uint32_t d = 1; d < masks; ++d) {
      const uint64_t fewer = implicants[d & (d - 1)];
      implicants[d] = fewer == 0 ? 0 : fewer & swap_along(fewer, std::countr_zero(d));
    }
    const size_t start = out_.size();
    for (uint32_t d = 0; d < masks; ++d) {
      if (implicants[d] == 0) continue;
      uint64_t larger = 0;
      for (int v = 0; v < m; ++v)
        if (!(d >> v & 1)) larger |= implicants[d | 1u << v];
      uint64_t primes = implicants[d] & ~larger & tables.clear_points[d];
      const uint32_t dashes = tables.spread[d] << 1;
      while (primes != 0) {
        out_.push_back(tables.spread[std::countr_zero(primes)] | dashes);
        primes &= primes - 1;
      }
    }
    std::sort(out_.begin() + std::ptrdiff_t(start), out_.end());
  }

  bool node(const uint64_t* f, int m) {
    if ((++nodes_ & 1023) == 0 && stop_ != nullptr && stop_->load(std::memory_order_relaxed)) return false;
    const size_t words = size_t(1) << (m - 6), half = words / 2;
    const uint64_t* f0 = f;
    const uint64_t* f1 = f + half;
    uint64_t* g = scratch_[size_t(m - 7)].data();
    bool any = false, full = true, equal = true, g_is_f0 = true, g_is_f1 = true, g_zero = true;
    for (size_t w = 0; w < half; ++w) {
      const uint64_t a = f0[w], b = f1[w], both = a & b;
      g[w] = both;
      any |= (a | b) != 0;
      full &= both == ~uint64_t(0);
      equal &= a == b;
      g_is_f0 &= both == a;
      g_is_f1 &= both == b;
      g_zero &= both == 0;
    }
    if (!any) return true;
    if (full) {
      out_.push_back(all_dashes(m));
      return true;
    }
    const int x = m - 1;  // the point bit of this level's input
    const size_t base = out_.size();
    if (equal) {
      if (!run(f0, m - 1)) return false;
      for (size_t i = base; i < out_.size(); ++i) out_[i] |= digit_dash(x);
      return true;
    }
    if (g_zero) {
      if (!run(f0, m - 1)) return false;
      const size_t mid = out_.size();
      if (!run(f1, m - 1)) return false;
      for (size_t i = mid; i < out_.size(); ++i) out_[i] |= digit_one(x);
      return true;
    }
    // [P(f0)] [P(f1)] [P(g)], where a cofactor equal to g shares its list with g.
    const size_t f0_begin = base;
    if (!g_is_f0 && !run(f0, m - 1)) return false;
    const size_t f0_end = out_.size(), f1_begin = f0_end;
    if (!g_is_f1 && !run(f1, m - 1)) return false;
    const size_t f1_end = out_.size();
    if (!run(g, m - 1)) return false;
    const size_t g_begin = f1_end, g_end = out_.size();
    size_t write = base;
    auto keep_outside_g = [&](size_t begin, size_t end, uint32_t digit) {
      size_t k = g_begin;
      for (size_t i = begin; i < end; ++i) {
        const uint32_t key = out_[i];
        while (k < g_end && out_[k] < key) ++k;
        if (k < g_end && out_[k] == key) continue;
        out_[write++] = key | digit;
      }
    };
    keep_outside_g(f0_begin, f0_end, 0);
    keep_outside_g(f1_begin, f1_end, digit_one(x));
    for (size_t i = g_begin; i < g_end; ++i) out_[write++] = out_[i] | digit_dash(x);
    out_.resize(write);
    return true;
  }

  std::vector<uint32_t>& out_;
  const std::atomic<bool>* stop_;
  std::vector<std::vector<uint64_t>> scratch_;  // scratch_[m - 7]: g of a node of m inputs
  uint64_t nodes_ = 0;
};

}  // namespace

bool find_primes(const std::vector<uint64_t>& on, int n, std::vector<uint32_t>& keys, const std::atomic<bool>* stop) {
  prime_finder finder(n, keys, stop);
  return finder.run(on.data(), n);
}
