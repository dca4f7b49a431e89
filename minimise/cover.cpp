// The minimum-cover search (passes 9 and 10 of op 2).
//
// The minterms the essential primes leave open and the primes that are not essential form
// a reduced chart. The search tries, level by level, every way of dropping k of its
// columns (k = 1, 2, ...), and keeps the complete cover that drops the most; a level with no
// complete cover ends the search, for then no larger level can have one. Among the complete
// covers of one level, the first is taken and then replaced by every later one whose sum
// of kept column numbers exceeds that of the complete cover just before it. A chart too
// wide for a 32-bit mask is searched exactly by a branch and bound instead.
//
// This file holds the straightforward form of every step, each table access through its
// accessor; cover_fast.cpp holds the fast twins.
#include "minimise/cover.h"

#include <bit>
#include <utility>
#include <vector>

#include "common/keyboard.h"
#include "common/options.h"
#include "minimise/chart.h"
#include "minimise/combinations.h"
#include "minimise/cover_steps.h"
#include "minimise/exact_cover.h"
#include "minimise/pass_control.h"
#include "minimise/terms.h"
#include "store/access.h"
#include "store/kept_steps.h"

cover_search search;

void read_reduced_chart(reduced_chart& covering) {
  covering = reduced_chart(size_t(search.rows), covering.words);
  for (int32_t r = 0; r < search.rows; ++r)
    for (int32_t c = 0; c < search.columns; ++c)
      if (db06_get(c, r)) covering.row(size_t(r))[size_t(c) / 64] |= uint64_t(1) << (c % 64);
}

void choose(uint32_t mask, uint32_t dropped) {
  if (dropped > search.best_dropped) {
    search.best_mask = mask;
    search.best_dropped = dropped;
  } else if (dropped == search.best_dropped && search.kept_sum > search.previous_kept_sum) {
    search.best_mask = mask;
  }
}

void fill_reduced_row(int32_t m) {
  search.columns = 0;
  for (int32_t p = 0; p < prime_count; ++p) {
    db06_put(p, m, 0);
    if (db15_get(p) != term_in) {
      if (db05_test_bit(p, m)) db06_put(search.columns, search.rows, 1);
      ++search.columns;
    }
  }
  ++search.rows;
}

bool fill_reduced_chart() {
  for (int32_t m = 0; m < minterm_count; ++m) {
    if (db09_get(m) == 1) {
      if (!loop_head("9c", m, minterm_count)) return false;
      continue;
    }
    if (!loop_head("9b", m, minterm_count)) return false;
    fill_reduced_row(m);
  }
  return true;
}

namespace {

// Pass 9.
bool build_reduced_chart() {
  search.essential = search.others = search.columns = search.rows = 0;
  for (int32_t p = 0; p < prime_count; ++p) {
    if (!loop_head("9a", p, prime_count)) return false;
    if (db15_get(p) == term_in) {
      ++search.essential;
    } else {
      db20_put(search.others, uint16_t(p));
      ++search.others;
    }
  }
  db06_clear();
  reduced_chart_deferred = false;
  return fast_or_straightforward(fill_reduced_chart_fast, fill_reduced_chart);
}

// Evaluates the mask a second time when it is a complete cover: the -m listing and the
// rule of choice.
void examine_cover(uint32_t mask, uint32_t dropped, int32_t terms) {
  const bool listed = option(opt_mcclusky_list) && terms <= mcclusky_limit;
  if (listed) list_cover_rule();
  uint32_t redundancy = 0;
  for (int32_t r = 0; r < search.rows; ++r) {
    db21_put(r, 0);
    search.previous_kept_sum = search.kept_sum;
    search.kept_sum = 0;
    auto keep = [&](int32_t c) {
      uint16_t v = db06_get(c, r);
      db21_put(r, uint16_t(db21_get(r) + v));
      redundancy += v;
      search.kept_sum += uint32_t(c);
      return v;
    };
    if (listed) {
      list_cover_cells(mask, keep);
    } else {
      uint32_t bit = 1;
      for (int32_t c = 0; c < search.others; ++c, bit <<= 1)
        if (!(mask & bit)) keep(c);
    }
    choose(mask, dropped);
    uint16_t covering = db21_get(r);
    if (listed) list_cover_row_end(covering);
  }
  if (listed) list_cover_summary(redundancy, search.kept_sum, terms);
}

// A chart wider than a mask: an exact branch and bound over DB06.
void search_exactly() {
  reduced_chart covering(0, (size_t(search.columns) + 63) / 64);
  fast_or_straightforward([&] { return read_reduced_chart_fast(covering); },
                          [&] {
                            write_deferred_reduced_chart();
                            read_reduced_chart(covering);
                          });
  for (int chosen : minimum_cover(std::move(covering), search.columns, poll_quit_key)) db15_put(db20_get(chosen), term_in);
}

}  // namespace

bool try_levels(int32_t& terms) {
  const int32_t last_level = search.columns > 1 ? search.columns : 1;
  for (int32_t k = 1; k <= last_level; ++k) {
    fast_or_straightforward([k] { return make_combinations_fast(search.columns, k); },
                            [k] { make_combinations(search.columns, k); });
    bool any_complete = false;
    for (uint32_t f = 0; f < combination_count; ++f) {
      if (!loop_head("10", f, combination_count)) return false;
      uint32_t mask = db07_get(f);
      bool complete = true;
      for (int32_t r = 0; r < search.rows; ++r) {
        db21_put(r, 0);
        uint32_t bit = 1;
        for (int32_t c = 0; c < search.others; ++c, bit <<= 1)
          if (!(mask & bit)) db21_put(r, uint16_t(db21_get(r) + db06_get(c, r)));
        if (db21_get(r) == 0) complete = false;
      }
      uint32_t dropped = uint32_t(std::popcount(mask));
      terms = search.columns + search.essential - int32_t(dropped);
      if (complete) {
        any_complete = true;
        examine_cover(mask, dropped, terms);
      }
    }
    if (!any_complete) break;
  }
  return true;
}

bool search_levels(int32_t w, int32_t u, int32_t e) {
  search.columns = search.others = w;
  search.rows = u;
  search.essential = e;
  search.best_mask = 0;
  search.best_dropped = 0;
  search.kept_sum = search.previous_kept_sum = 0;
  int32_t terms = 0;
  if (!fast_or_straightforward([&] { return try_levels_fast(terms); },
                               [&] {
                                 write_deferred_reduced_chart();
                                 return try_levels(terms);
                               }))
    return false;
  if (option(opt_mcclusky_list) && terms <= mcclusky_limit) con_char('\n');
  for (int32_t c = 0; c < search.columns; ++c)
    if (!(search.best_mask >> c & 1)) db15_put(db20_get(c), term_in);
  return true;
}

uint32_t chosen_drop_mask() { return search.best_mask; }

namespace {

bool pass_9() { return pass_start("%u pass 9\n") && build_reduced_chart(); }

bool pass_10() {
  if (search.columns > widest_mask) {
    search_exactly();
  } else if (!search_levels(search.columns, search.rows, search.essential)) {
    return false;
  }
  if (uncovered) {
    mark_covered_minterms();
    if (option(opt_quine_list)) list_chart("saisyou    ");
  }
  return true;
}

}  // namespace

// Passes 9 and 10 are steps of the attempt (kept_steps.h), as the chart's passes are.
int search_minimum_cover() {
  const bool done =
      run_step({read_by_cover, tables({6, 20})}, pass_9,
               [] {
                 hand_on h{{{20, uint32_t(search.others), 1}}, {value_of(search), value_of(reduced_chart_deferred)}};
                 if (!reduced_chart_deferred) h.parts.push_back({6, uint32_t(search.rows), uint32_t(search.columns)});
                 return h;
               }) &&
      run_step({read_by_cover | tables({6, 20}), tables({7, 9, 15, 21, 23, 24, 25})}, pass_10, [] {
        return hand_on{{{15, uint32_t(prime_count), 1}, {9, uint32_t(minterm_count), 1}}, {value_of(search)}};
      });
  return done ? overflow_flag : 1;
}
