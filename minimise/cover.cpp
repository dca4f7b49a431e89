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

#include <bit>
#include <vector>

#include "driver/console.h"
#include "driver/keyboard.h"
#include "driver/options.h"
#include "minimise/chart.h"
#include "minimise/exact_cover.h"
#include "minimise/terms.h"
#include "store/access.h"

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
    if (dropped > best_dropped) {
      best_mask = mask;
      best_dropped = dropped;
    } else if (dropped == best_dropped && kept_sum > previous_kept_sum) {
      best_mask = mask;
    }
    uint16_t covering = db21_get(r);
    if (listed) con_printf("( %2d )\n", covering);
  }
  if (listed) con_printf_jp("\n冗長度[%3d] LEVEL %2d 項数 %2d\n\n", redundancy, kept_sum, terms);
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

}  // namespace

void make_combinations(int32_t n, int32_t k) {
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
