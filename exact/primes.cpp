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
// two recursive calls instead of three, and a function met before (the same bitset at the
// same level) is looked up instead of solved again.
//
// Work and memory grow with the function: the bitsets of one level below the other (under
// 2^n bits in all), the prime lists themselves, and the functions kept for reuse (at most
// 8 MB).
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

// Subfunctions met before, with their primes. Real designs repeat cofactors a great deal
// (the g of one level is often a cofactor of the next), so every function is looked up
// before it is solved; what is kept is bounded, and past the bound nothing more is kept.
class solved_functions {
 public:
  static constexpr size_t kept_bytes = size_t(8) << 20;

  static uint64_t hash(const uint64_t* f, size_t words, int m) {
    uint64_t h = 0x9E3779B97F4A7C15ull * uint64_t(m + 1);
    for (size_t w = 0; w < words; ++w) {
      h ^= f[w] + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
      h *= 0xFF51AFD7ED558CCDull;
    }
    return h ^ (h >> 33);
  }

  /// Appends the primes of f to out when f was solved before.
  bool find(uint64_t h, const uint64_t* f, size_t words, int m, std::vector<uint32_t>& out) const {
    if (slots_.empty()) return false;
    for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const slot& s = slots_[i];
      if (!s.used) return false;
      if (s.hash == h && s.inputs == m && std::equal(f, f + words, bits_.begin() + std::ptrdiff_t(s.bits_at))) {
        out.insert(out.end(), keys_.begin() + std::ptrdiff_t(s.keys_at),
                   keys_.begin() + std::ptrdiff_t(s.keys_at + s.key_count));
        return true;
      }
    }
  }

  void keep(uint64_t h, const uint64_t* f, size_t words, int m, const uint32_t* keys, size_t count) {
    if ((bits_.size() + words) * 8 + (keys_.size() + count) * 4 > kept_bytes) return;
    if ((count_ + 1) * 2 > slots_.size()) grow();
    slot s{h, uint32_t(bits_.size()), uint32_t(keys_.size()), uint32_t(count), uint8_t(m), true};
    bits_.insert(bits_.end(), f, f + words);
    keys_.insert(keys_.end(), keys, keys + count);
    place(s);
    ++count_;
  }

 private:
  struct slot {
    uint64_t hash = 0;
    uint32_t bits_at = 0, keys_at = 0, key_count = 0;
    uint8_t inputs = 0;
    bool used = false;
  };
  void place(const slot& s) {
    size_t i = s.hash & (slots_.size() - 1);
    while (slots_[i].used) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = s;
  }
  void grow() {
    std::vector<slot> old(std::max<size_t>(64, slots_.size() * 2));
    old.swap(slots_);
    for (const slot& s : old)
      if (s.used) place(s);
  }
  std::vector<slot> slots_;
  std::vector<uint64_t> bits_;
  std::vector<uint32_t> keys_;
  size_t count_ = 0;
};

class prime_finder {
 public:
  prime_finder(int n, std::vector<uint32_t>& out, const std::atomic<bool>* stop) : out_(out), stop_(stop) {
    for (int m = 6; m < n; ++m) scratch_.emplace_back(size_t(1) << (m - 6));
  }

  bool run(const uint64_t* f, int m) {
    const size_t words = bitset_words(m);
    const uint64_t h = solved_functions::hash(f, words, m);
    if (solved_.find(h, f, words, m, out_)) return true;
    const size_t base = out_.size();
    if (m <= 6)
      leaf(f[0], m);
    else if (!node(f, m))
      return false;
    solved_.keep(h, f, words, m, out_.data() + base, out_.size() - base);
    return true;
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
    if ((nodes_++ & 1023) == 0 && stop_ != nullptr && stop_->load(std::memory_order_relaxed)) return false;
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
  solved_functions solved_;
  uint64_t nodes_ = 0;
};

}  // namespace

bool find_primes(const std::vector<uint64_t>& on, int n, std::vector<uint32_t>& keys, const std::atomic<bool>* stop) {
  prime_finder finder(n, keys, stop);
  return finder.run(on.data(), n);
}
