// The fast twin of the combination generator.
//
// The same algorithm on local state, with the marks of DB23, DB24 and DB25 raised to what
// the straightforward form has reached before each mask is stored. Where every mask of the
// level fits DB07, nothing can overflow and the masks are made by the next-subset rule
// instead. A level that does not fit DB07 is never evaluated: once the marks of DB23 to
// DB25 are at the highest they will reach (within the first few masks), only the overflows
// of DB07 remain to be shown, and the stores between them change nothing anyone reads.
#include <algorithm>
#include <bit>

#include "minimise/combinations.h"
#include "store/raw.h"

namespace {

// The extent of one level, and whether the fast form applies to it at all.
struct level {
  int32_t n, k;
  bool descends;         // the descent goes below depth 0 only for 0 < k < n
  uint32_t final_depth;  // the highest depth (DB23), stack place (DB24) and position
  uint32_t final_stack;  // (DB25) the level reaches
  uint32_t final_bits;
  uint32_t count;        // masks of the level
  uint32_t all;          // every one of the n bits

  level(int32_t n_, int32_t k_) : n(n_), k(k_) {
    descends = k >= 1 && k < n;
    final_depth = descends ? uint32_t(n) - 1 : 0;
    final_stack = descends ? uint32_t(n - k) : 0;
    final_bits = uint32_t(n);
    count = 1;
    if (descends)
      for (int32_t j = 1; j <= k; ++j) count = uint32_t(uint64_t(count) * uint32_t(n - k + j) / uint32_t(j));
    all = n >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << n) - 1;
  }

  bool applies() const {
    return !overflow_flag && n >= 0 && n <= 32 && within_limits(23, uint32_t(n) + 1) &&
           within_limits(24, uint32_t(n) + 1) && within_limits(25, uint32_t(n) + 1);
  }
  bool fits_masks() const { return within_limits(7, count); }

  // The marks of a whole level that fits DB07, and its count.
  void account() const {
    raise_y_mark(7, count - 1);
    raise_y_mark(23, final_depth);
    raise_y_mark(24, final_stack);
    raise_y_mark(25, final_bits);
    combination_count = count;
  }
};

// The bits of x read from bit 0 as the highest digit, as an n-bit number.
uint32_t reversed(uint64_t x, int32_t n) {
  uint32_t v = uint32_t(x);
  v = (v >> 1 & 0x55555555u) | (v & 0x55555555u) << 1;
  v = (v >> 2 & 0x33333333u) | (v & 0x33333333u) << 2;
  v = (v >> 4 & 0x0F0F0F0Fu) | (v & 0x0F0F0F0Fu) << 4;
  v = (v >> 8 & 0x00FF00FFu) | (v & 0x00FF00FFu) << 8;
  v = v >> 16 | v << 16;
  return n == 0 ? 0u : v >> (32 - n);
}

// Every mask fits: DB07 cannot overflow, and nothing looks at the marks before the level is
// made. The order of the masks is that of their bits read from bit 0 as the highest digit:
// ascending order of the bit-reversed masks, which the next-subset rule gives.
void make_level_by_next_subset(const level& v) {
  if (!v.descends) {
    set_raw_long(7, 0, v.k == 0 ? 0 : v.all);
  } else {
    uint64_t x = (uint64_t(1) << v.k) - 1;
    for (uint32_t i = 0; i < v.count; ++i) {
      set_raw_long(7, i, reversed(x, v.n));
      uint64_t low = x & (~x + 1);
      uint64_t ripple = x + low;
      x = ripple | ((x ^ ripple) >> (std::countr_zero(x) + 2));
    }
  }
  v.account();
}

// The descent of the straightforward form on local state, each mask stored through the
// accessor of DB07 (which may overflow), until the marks of DB23 to DB25 are final: then
// the stores still to come can change only DB07's mark and overflow at its limits, and
// they are made at those points only. A level that does not fit DB07 is abandoned at the
// first loop head after it, so the masks not stored are never read.
void make_level_by_descent(const level& v) {
  const int32_t n = v.n, k = v.k;
  int32_t ones_at[34];  // DB23
  int32_t stack[34];    // DB24
  uint32_t prefix = 0;  // DB25[1..d] as bits 0..d-1
  int32_t d = 0, s = 0;
  ones_at[0] = 0;
  stack[0] = 0;
  uint32_t depth_mark = 0, stack_mark = 0, bits_mark = 0;
  uint32_t i = 0;
  do {
    while (ones_at[d] < k && d - ones_at[d] < n - k) {
      ++d;
      ++s;
      prefix &= ~(uint32_t(1) << (d - 1));
      ones_at[d] = ones_at[d - 1];
      stack[s] = d;
      depth_mark = std::max(depth_mark, uint32_t(d));
      stack_mark = std::max(stack_mark, uint32_t(s));
    }
    const bool fill_ones = ones_at[d] != k;
    if (n > 0) bits_mark = uint32_t(n);
    uint32_t low = d >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << d) - 1;
    uint32_t mask = (prefix & low) | (fill_ones ? v.all & ~low : 0);
    raise_y_mark(23, depth_mark);
    raise_y_mark(24, stack_mark);
    raise_y_mark(25, bits_mark);
    db07_put(i++, mask);
    // The level does not fit DB07, so it is never evaluated: once the marks of DB23 to DB25
    // are final, only the marks and overflows of DB07 remain to be shown.
    if (depth_mark == v.final_depth && stack_mark == v.final_stack && bits_mark == v.final_bits) {
      const uint32_t last = v.count - 1;
      for (uint32_t next = std::max(i, limit_y[7] + 1); next <= last; next = limit_y[7] + 1) db07_put(next, 0);
      if (last >= i) db07_put(last, 0);
      combination_count = v.count;
      return;
    }
    d = stack[s];
    if (s != 0) --s;
    if (d >= 1) prefix |= uint32_t(1) << (d - 1);
    ++ones_at[d];
  } while (d != 0);
  combination_count = i;
}

}  // namespace

fast_outcome make_combinations_fast(int32_t n, int32_t k) {
  const level v(n, k);
  if (!v.applies()) return fast_outcome::not_taken;
  if (v.fits_masks())
    make_level_by_next_subset(v);
  else
    make_level_by_descent(v);
  return fast_outcome::done;
}

fast_outcome account_combinations_fast(int32_t n, int32_t k) {
  const level v(n, k);
  if (!v.applies() || !v.fits_masks()) return fast_outcome::not_taken;
  v.account();
  return fast_outcome::done;
}
