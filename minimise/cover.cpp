// The minimum-cover search (passes 9 and 10 of op 2).
//
// The minterms the essential primes leave open and the primes that are not essential form
// a reduced chart. The search tries, level by level, every way of dropping k of its
// columns (k = 1, 2, ...), and keeps the complete cover that drops the most; a level with no
// complete cover ends the search, for then no larger level can have one. Among the complete
// covers of one level, the first is taken and then replaced by every later one whose sum
// of kept column numbers exceeds that of the complete cover just before it. A chart too
// wide for a 32-bit mask is searched exactly by a branch and bound instead.
#include "minimise/cover.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "common/console.h"
#include "common/fast_paths.h"
#include "common/keyboard.h"
#include "common/options.h"
#include "minimise/chart.h"
#include "minimise/exact_cover.h"
#include "minimise/terms.h"
#include "store/access.h"
#include "store/raw.h"

uint32_t combination_count = 0;

namespace {

constexpr uint16_t term_in = 1;
constexpr int32_t widest_mask = 32;

// State of one search, set at the start of pass 9.
int32_t essential = 0;   // E
int32_t others = 0;      // S
int32_t columns = 0;     // W
int32_t rows = 0;        // U
uint32_t best_mask = 0;
uint32_t best_dropped = 0;
uint32_t kept_sum = 0;
uint32_t previous_kept_sum = 0;

bool make_combinations_directly(int32_t n, int32_t k, bool store_masks);

// The reduced chart written directly: every position the one-by-one form writes lies
// inside the limits of DB06, and the flags, marks and states it reads were all reached
// before. False when this form does not apply.
bool fill_reduced_chart_directly() {
  if (!fast_path_allowed() || overflow_flag || !chart_marked() || y_used[9] + 1 < uint32_t(minterm_count) ||
      y_used[15] + 1 < uint32_t(prime_count))
    return false;
  int32_t last_open = -1;
  for (int32_t m = 0; m < minterm_count; ++m)
    if (raw_word(9, uint32_t(m)) != 1) last_open = m;
  if (last_open >= 0 && (uint32_t(prime_count) - 1 > limit_x[6] || uint32_t(last_open) > limit_y[6])) return false;
  std::vector<int32_t> kept_primes;
  for (int32_t p = 0; p < prime_count; ++p)
    if (raw_word(15, uint32_t(p)) != term_in) kept_primes.push_back(p);
  const bool progress = option(opt_progress);
  occasional_poll poll;
  for (int32_t m = 0; m < minterm_count; ++m) {
    poll();
    bool open = raw_word(9, uint32_t(m)) != 1;
    if (progress) con_printf("%u pass %s %u/%u\n", unsigned(current_output), open ? "9b" : "9c", unsigned(m), unsigned(minterm_count));
    if (!open) continue;
    const uint16_t* flags = raw_row(5, uint32_t(m));
    uint16_t* row = raw_row_for_write(6, uint32_t(rows));
    for (size_t c = 0; c < kept_primes.size(); ++c) {
      int32_t p = kept_primes[c];
      if (flags[p / 8] >> (p % 8) & 1) row[c] = 1;
    }
    columns = int32_t(kept_primes.size());
    ++rows;
  }
  if (last_open >= 0) {
    raise_x_mark(6, uint32_t(prime_count) - 1);
    raise_y_mark(6, uint32_t(last_open));
  }
  return true;
}

bool build_reduced_chart() {
  essential = others = columns = rows = 0;
  for (int32_t p = 0; p < prime_count; ++p) {
    if (!loop_head("9a", p, prime_count)) return false;
    if (db15_get(p) == term_in) {
      ++essential;
    } else {
      db20_put(others, uint16_t(p));
      ++others;
    }
  }
  db06_clear();
  if (fill_reduced_chart_directly()) return true;
  for (int32_t m = 0; m < minterm_count; ++m) {
    if (db09_get(m) == 1) {
      if (!loop_head("9c", m, minterm_count)) return false;
      continue;
    }
    if (!loop_head("9b", m, minterm_count)) return false;
    columns = 0;
    for (int32_t p = 0; p < prime_count; ++p) {
      db06_put(p, m, 0);
      if (db15_get(p) != term_in) {
        if (db05_test_bit(p, m)) db06_put(columns, rows, 1);
        ++columns;
      }
    }
    ++rows;
  }
  return true;
}

// The choice among complete covers: only the first row of a cover can change it, since the
// kept sum is the same for every row.
void choose(uint32_t mask, uint32_t dropped) {
  if (dropped > best_dropped) {
    best_mask = mask;
    best_dropped = dropped;
  } else if (dropped == best_dropped && kept_sum > previous_kept_sum) {
    best_mask = mask;
  }
}

// Evaluates the mask a second time when it is a complete cover: the -m listing and the
// rule of choice.
void examine_cover(uint32_t mask, uint32_t dropped, int32_t terms) {
  const bool listed = option(opt_mcclusky_list) && terms <= mcclusky_limit;
  if (listed) con_text("--------------------------------------------\n");
  uint32_t redundancy = 0;
  for (int32_t r = 0; r < rows; ++r) {
    db21_put(r, 0);
    previous_kept_sum = kept_sum;
    kept_sum = 0;
    uint32_t bit = 1;
    for (int32_t c = 0; c < others; ++c, bit <<= 1) {
      if (!(mask & bit)) {
        uint16_t v = db06_get(c, r);
        db21_put(r, uint16_t(db21_get(r) + v));
        redundancy += v;
        kept_sum += uint32_t(c);
        if (listed) con_printf("%2d  ", v);
      } else if (listed) {
        con_text(" *  ");
      }
    }
    choose(mask, dropped);
    uint16_t covering = db21_get(r);
    if (listed) con_printf("( %2d )\n", covering);
  }
  if (listed) con_printf_jp("\n冗長度[%3d] LEVEL %2d 項数 %2d\n\n", redundancy, kept_sum, terms);
}

// Pass 10 with the reduced chart as a bit row per minterm: completeness of a mask is a few
// instructions per row, and only complete covers are examined further. Every access of the
// one-by-one form reads positions reached before (DB06, DB07) or writes DB21 within its
// limit; the mark of DB21 is raised as the first evaluation would raise it. Returns
// not_taken when it does not apply (before doing anything).
fast_outcome search_levels_with_bit_rows(int32_t& terms) {
  if (!fast_path_allowed() || overflow_flag || others > widest_mask) return fast_outcome::not_taken;
  if (rows > 0 && (uint32_t(rows) - 1 > limit_y[21] || x_used[6] + 1 < uint32_t(others) || y_used[6] + 1 < uint32_t(rows)))
    return fast_outcome::not_taken;
  std::vector<uint32_t> row_bits(size_t(rows), 0);
  for (int32_t r = 0; r < rows; ++r) {
    const uint16_t* row = raw_row(6, uint32_t(r));
    for (int32_t c = 0; c < others; ++c)
      if (row[c]) row_bits[size_t(r)] |= uint32_t(1) << c;
  }
  bool rows_counted = rows == 0;  // the first evaluation reaches every row of DB21
  // For telling completeness, the rows most likely to be left bare come first.
  std::vector<uint32_t> narrow_rows_first = row_bits;
  std::stable_sort(narrow_rows_first.begin(), narrow_rows_first.end(),
                   [](uint32_t a, uint32_t b) { return std::popcount(a) < std::popcount(b); });
  const uint32_t all_columns = others >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << others) - 1;
  const bool progress = option(opt_progress);
  const bool listing = option(opt_mcclusky_list);
  const int32_t last_level = columns > 1 ? columns : 1;
  occasional_poll poll;
  bool any_complete = false;
  // A complete cover without a listing: every row sets the kept sums to the same value, so
  // only the first row can change the choice.
  auto take_complete = [&](uint32_t mask, uint32_t dropped) {
    any_complete = true;
    if (rows == 0) return;
    uint32_t sum = 0;
    for (uint32_t b = ~mask & all_columns; b; b &= b - 1) sum += uint32_t(std::countr_zero(b));
    previous_kept_sum = kept_sum;
    kept_sum = sum;
    choose(mask, dropped);
    if (rows > 1) previous_kept_sum = sum;
  };
  // Without -p and -m the masks that are not complete covers show nothing, so a level is
  // walked in the generator's order (the masks' bits read from bit 0 as the highest digit,
  // 0 before 1) and a branch ends as soon as it drops every column of a row. Only the last
  // level with a complete cover decides the choice (its first complete cover drops more
  // than any before it, and the rule compares each with the one just before it in the same
  // level), and a level below a level with a complete cover has one too: the lower levels
  // need only be known to have one.
  std::vector<std::vector<uint32_t>> rows_ending_at(size_t(std::max(others, 1)));
  bool bare_row = false;
  for (uint32_t bits : row_bits) {
    if (bits == 0)
      bare_row = true;
    else
      rows_ending_at[size_t(31 - std::countl_zero(bits))].push_back(bits);
  }
  bool first_only = false;  // stop at the first complete cover
  bool found = false;
  auto walk = [&](auto& self, int32_t c, int32_t to_drop, uint32_t mask) -> void {
    poll();
    if (c == others) {
      found = true;
      if (!first_only) take_complete(mask, uint32_t(std::popcount(mask)));
      return;
    }
    if (to_drop < others - c) {
      self(self, c + 1, to_drop, mask);
      if (found && first_only) return;
    }
    if (to_drop > 0) {
      const uint32_t dropped = mask | uint32_t(1) << c;
      for (uint32_t bits : rows_ending_at[size_t(c)])
        if (!(bits & ~dropped)) return;
      self(self, c + 1, to_drop - 1, dropped);
    }
  };
  // Walks level k: every complete cover in order, or only whether there is one.
  auto walk_level = [&](int32_t k, bool just_whether) -> bool {
    first_only = just_whether;
    found = false;
    if (k < others) {
      if (!bare_row) walk(walk, 0, k, 0);
    } else {  // the level's one mask: every column dropped
      bool complete = true;
      for (uint32_t bits : row_bits) complete = complete && (bits & ~all_columns) != 0;
      if (complete) {
        found = true;
        if (!just_whether) take_complete(all_columns, uint32_t(std::popcount(all_columns)));
      }
    }
    return found;
  };
  std::vector<int8_t> level_has_cover(size_t(last_level) + 2, -1);
  auto has_cover = [&](int32_t k) {
    int8_t& known = level_has_cover[size_t(k)];
    if (known < 0) known = walk_level(k, true) ? 1 : 0;
    return known == 1;
  };
  for (int32_t k = 1; k <= last_level; ++k) {
    const bool walked = !progress && !listing && make_combinations_directly(columns, k, false);
    if (!walked) make_combinations(columns, k);
    if (overflow_flag) {
      loop_head("10", 0, combination_count);
      return fast_outcome::overflowed;
    }
    any_complete = false;
    if (walked) {
      if (combination_count > 0 && !rows_counted) {
        raise_y_mark(21, uint32_t(rows) - 1);
        rows_counted = true;
      }
      terms = columns + essential - (k < others ? k : others);
      if (!has_cover(k)) break;
      any_complete = true;
      if (k == last_level || !has_cover(k + 1)) walk_level(k, false);
      continue;
    }
    for (uint32_t f = 0; f < combination_count; ++f) {
      poll();
      if (progress) con_printf("%u pass 10 %u/%u\n", unsigned(current_output), f, combination_count);
      uint32_t mask = raw_long(7, f);
      if (!rows_counted) {
        raise_y_mark(21, uint32_t(rows) - 1);
        rows_counted = true;
      }
      uint32_t kept = ~mask & all_columns;
      bool complete = true;
      for (uint32_t bits : narrow_rows_first)
        if (!(bits & kept)) {
          complete = false;
          break;
        }
      uint32_t dropped = uint32_t(std::popcount(mask));
      terms = columns + essential - int32_t(dropped);
      if (!complete) continue;
      const bool listed = listing && terms <= mcclusky_limit;
      if (!listed) {
        take_complete(mask, dropped);
        continue;
      }
      any_complete = true;
      uint32_t sum = 0;
      for (uint32_t b = kept; b; b &= b - 1) sum += uint32_t(std::countr_zero(b));
      con_text("--------------------------------------------\n");
      uint32_t redundancy = 0;
      for (int32_t r = 0; r < rows; ++r) {
        previous_kept_sum = kept_sum;
        kept_sum = sum;
        uint32_t covering = uint32_t(std::popcount(row_bits[size_t(r)] & kept));
        redundancy += covering;
        for (int32_t c = 0; c < others; ++c)
          if (kept >> c & 1)
            con_printf("%2d  ", int(row_bits[size_t(r)] >> c & 1));
          else
            con_text(" *  ");
        choose(mask, dropped);
        con_printf("( %2d )\n", covering);
      }
      con_printf_jp("\n冗長度[%3d] LEVEL %2d 項数 %2d\n\n", redundancy, kept_sum, terms);
    }
    if (!any_complete) break;
  }
  return fast_outcome::done;
}

}  // namespace

bool search_levels(int32_t w, int32_t u, int32_t e) {
  columns = others = w;
  rows = u;
  essential = e;
  best_mask = 0;
  best_dropped = 0;
  kept_sum = previous_kept_sum = 0;
  int32_t terms = 0;
  fast_outcome fast = search_levels_with_bit_rows(terms);
  if (fast == fast_outcome::overflowed) return false;
  if (fast == fast_outcome::not_taken) {
    const int32_t last_level = columns > 1 ? columns : 1;
    for (int32_t k = 1; k <= last_level; ++k) {
      make_combinations(columns, k);
      bool any_complete = false;
      for (uint32_t f = 0; f < combination_count; ++f) {
        if (!loop_head("10", f, combination_count)) return false;
        uint32_t mask = db07_get(f);
        bool complete = true;
        for (int32_t r = 0; r < rows; ++r) {
          db21_put(r, 0);
          uint32_t bit = 1;
          for (int32_t c = 0; c < others; ++c, bit <<= 1)
            if (!(mask & bit)) db21_put(r, uint16_t(db21_get(r) + db06_get(c, r)));
          if (db21_get(r) == 0) complete = false;
        }
        uint32_t dropped = uint32_t(std::popcount(mask));
        terms = columns + essential - int32_t(dropped);
        if (complete) {
          any_complete = true;
          examine_cover(mask, dropped, terms);
        }
      }
      if (!any_complete) break;
    }
  }
  if (option(opt_mcclusky_list) && terms <= mcclusky_limit) con_char('\n');
  for (int32_t c = 0; c < columns; ++c)
    if (!(best_mask >> c & 1)) db15_put(db20_get(c), term_in);
  return true;
}

uint32_t chosen_drop_mask() { return best_mask; }

namespace {

// A chart wider than a mask: an exact branch and bound over DB06.
void search_exactly() {
  std::vector<std::vector<uint64_t>> covering(size_t(rows), std::vector<uint64_t>((size_t(columns) + 63) / 64));
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c)
      if (db06_get(c, r)) covering[r][c / 64] |= uint64_t(1) << (c % 64);
  for (int chosen : minimum_cover(covering, columns, poll_quit_key)) db15_put(db20_get(chosen), term_in);
}


// The masks of one level made by the same algorithm on local state, with the marks of
// DB23, DB24 and DB25 raised to what the one-by-one form has reached before each mask is
// stored. Once DB07 has passed its limit (the level is then never evaluated) and those
// marks are at the highest they will reach, only the overflows of DB07 remain to be
// shown: the stores between them change nothing that anyone reads. False when this form
// does not apply.
//
// Without store_masks, it applies only when every mask of the level fits DB07: it then
// raises the marks the whole level reaches and leaves DB07 as it was, for a search that
// walks the masks itself and reads none of them back.
bool make_combinations_directly(int32_t n, int32_t k, bool store_masks) {
  if (!fast_path_allowed() || overflow_flag || n < 0 || n > 32 || uint32_t(n) > limit_y[23] ||
      uint32_t(n) > limit_y[24] || uint32_t(n) > limit_y[25])
    return false;
  // The highest depth and stack position over the whole level (the level descends only for
  // 0 < k < n), and DB25 up to position n.
  const bool descends = k >= 1 && k < n;
  const uint32_t final_depth = descends ? uint32_t(n) - 1 : 0;
  const uint32_t final_stack = descends ? uint32_t(n - k) : 0;
  const uint32_t final_bits = uint32_t(n);
  uint32_t count = 1;
  if (descends)
    for (int32_t j = 1; j <= k; ++j) count = uint32_t(uint64_t(count) * uint32_t(n - k + j) / uint32_t(j));
  const uint32_t all = n >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << n) - 1;
  // The marks of a whole level that fits DB07.
  auto level_made = [&] {
    raise_y_mark(7, count - 1);
    raise_y_mark(23, final_depth);
    raise_y_mark(24, final_stack);
    raise_y_mark(25, final_bits);
    combination_count = count;
    return true;
  };
  if (!store_masks) return count - 1 <= limit_y[7] && level_made();
  if (count - 1 <= limit_y[7]) {
    // Every mask fits: DB07 cannot overflow, and nothing looks at the marks before the level
    // is made. The order of the masks is that of their bits read from bit 0 as the highest
    // digit: ascending order of the bit-reversed masks, which the next-subset rule gives.
    auto reversed = [n](uint64_t x) {
      uint32_t v = uint32_t(x);
      v = (v >> 1 & 0x55555555u) | (v & 0x55555555u) << 1;
      v = (v >> 2 & 0x33333333u) | (v & 0x33333333u) << 2;
      v = (v >> 4 & 0x0F0F0F0Fu) | (v & 0x0F0F0F0Fu) << 4;
      v = (v >> 8 & 0x00FF00FFu) | (v & 0x00FF00FFu) << 8;
      v = v >> 16 | v << 16;
      return n == 0 ? 0u : v >> (32 - n);
    };
    uint16_t* out = layout_base[7];
    if (!descends) {
      uint32_t mask = k == 0 ? 0 : all;
      out[0] = uint16_t(mask);
      out[1] = uint16_t(mask >> 16);
    } else {
      uint64_t x = (uint64_t(1) << k) - 1;
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t mask = reversed(x);
        out[2 * size_t(i)] = uint16_t(mask);
        out[2 * size_t(i) + 1] = uint16_t(mask >> 16);
        uint64_t low = x & (~x + 1);
        uint64_t ripple = x + low;
        x = ripple | ((x ^ ripple) >> (std::countr_zero(x) + 2));
      }
    }
    return level_made();
  }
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
    uint32_t mask = (prefix & low) | (fill_ones ? all & ~low : 0);
    raise_y_mark(23, depth_mark);
    raise_y_mark(24, stack_mark);
    raise_y_mark(25, bits_mark);
    db07_put(i++, mask);
    if (overflow_flag && depth_mark == final_depth && stack_mark == final_stack && bits_mark == final_bits) {
      const uint32_t last = count - 1;
      for (uint32_t next = std::max(i, limit_y[7] + 1); next <= last; next = limit_y[7] + 1) db07_put(next, 0);
      if (last >= i) db07_put(last, 0);
      combination_count = count;
      return true;
    }
    d = stack[s];
    if (s != 0) --s;
    if (d >= 1) prefix |= uint32_t(1) << (d - 1);
    ++ones_at[d];
  } while (d != 0);
  combination_count = i;
  return true;
}

}  // namespace

void make_combinations(int32_t n, int32_t k) {
  if (!make_combinations_directly(n, k, true)) make_combinations_one_by_one(n, k);
}

void make_combinations_one_by_one(int32_t n, int32_t k) {
  int32_t d = 0;
  db23_put(0, 0);
  int32_t s = 0;
  db24_put(0, 0);
  uint32_t i = 0;
  do {
    while (int32_t(db23_get(d)) < k && d - int32_t(db23_get(d)) < n - k) {
      ++d;
      ++s;
      db25_put(d, 0);
      db23_put(d, db23_get(d - 1));
      db24_put(s, uint16_t(d));
    }
    uint16_t fill = int32_t(db23_get(d)) == k ? 0 : 1;
    for (int32_t j = d + 1; j <= n; ++j) db25_put(j, fill);
    uint32_t mask = 0;
    uint32_t weight = 1;
    for (int32_t j = 1; j <= n; ++j, weight <<= 1) mask += db25_get(j) * weight;
    db07_put(i++, mask);
    d = db24_get(s);
    if (s != 0) --s;
    db25_put(d, 1);
    db23_put(d, uint16_t(db23_get(d) + 1));
  } while (d != 0);
  combination_count = i;
}

int search_minimum_cover() {
  if (!pass_start("%u pass 9\n")) return 1;
  if (!build_reduced_chart()) return 1;
  if (columns > widest_mask) {
    search_exactly();
  } else if (!search_levels(columns, rows, essential)) {
    return 1;
  }
  if (uncovered) {
    mark_covered_minterms();
    if (option(opt_quine_list)) list_chart("saisyou    ");
  }
  return overflow_flag;
}
