// The combining passes of the Quine-McCluskey tabulation.
//
// A pass compares every term of group j with every term of group j + 1. A pair that differs
// in exactly one input makes a new term with a dash there (a dont_care against a dash counts
// as no difference, so cubes of the cube analysis still merge). Terms that merged with
// nothing are primes and go to DB02. Repeated new terms are dropped (here a dash and a
// dont_care differ), and the new terms become the working list of the next pass. A series
// of passes ends when the new list holds a single group; the driver then reloads all the
// primes of the series and runs another series, until the number of primes stops changing.
//
// This file holds the straightforward form of every step, each table access made through
// its accessor; combine_fast.cpp holds the fast twins.
#include "minimise/combine.h"

#include "common/keyboard.h"
#include "common/options.h"
#include "minimise/combine_steps.h"
#include "store/access.h"

namespace {

bool cells_differ(uint16_t a, uint16_t b) {
  if (a == b) return false;
  return !((a == dont_care && b == dash) || (a == dash && b == dont_care));
}

}  // namespace

bool make_combination(int32_t k, int32_t l, int32_t at, uint16_t ones, int32_t& made, bool listing,
                      bool progress) {
  db12_put(k, 1);
  db12_put(l, 1);
  db10_put(made, ones);
  for (int32_t m = 0; m < count_in; ++m) db04_put(m, made, db01_get(m, k));
  db04_put(at, made, dash);
  if (progress) progress_combination();
  if (overflow_flag) return false;
  if (listing)
    list_combination(made, k, l, [made](int32_t m) { return db04_get(m, made); }, [made] { return db10_get(made); });
  ++made;
  return true;
}

// Every pair of terms of adjacent groups, in the order group, term, partner.
bool combine_pairs(int32_t& made, bool listing, bool progress) {
  for (int32_t j = 0; j < count_in; ++j) {
    poll_quit_key();
    for (int32_t k = 0; k < term_count; ++k) {
      poll_quit_key();
      if (db13_get(k) != j) continue;
      for (int32_t l = 0; l < term_count; ++l) {
        if (db13_get(l) != j + 1) continue;
        uint16_t ones = 0;
        int differences = 0;
        int32_t at = 0;
        for (int32_t m = 0; m < count_in; ++m) {
          uint16_t a = db01_get(m, k);
          uint16_t b = db01_get(m, l);
          if (a == 1) ++ones;
          if (cells_differ(a, b)) {
            ++differences;
            at = m;
          }
        }
        if (differences == 1 && !make_combination(k, l, at, ones, made, listing, progress)) return false;
      }
    }
  }
  return true;
}

bool carry_over() {
  for (int32_t u = 0; u < term_count; ++u) {
    poll_quit_key();
    if (db12_get(u) == 0) {
      for (int32_t m = 0; m < count_in; ++m) db02_put(m, prime_count, db01_get(m, u));
      ++prime_count;
    }
    if (overflow_flag) return false;
  }
  return true;
}

bool mark_duplicates(int32_t made) {
  for (int32_t d = 0; d < made; ++d) {
    poll_quit_key();
    for (int32_t e = d + 1; e < made; ++e) {
      if (db12_get(e) == 0) {
        bool same = true;
        for (int32_t m = 0; m < count_in && same; ++m) same = db04_get(m, d) == db04_get(m, e);
        if (same) db12_put(e, 1);
      }
      if (overflow_flag) return false;
    }
  }
  return true;
}

bool make_next_list(int32_t made) {
  int32_t t = 0;
  for (int32_t d = 0; d < made; ++d) {
    poll_quit_key();
    if (db12_get(d) == 0) {
      db13_put(t, db10_get(d));
      for (int32_t m = 0; m < count_in; ++m) db01_put(m, t, db04_get(m, d));
      ++t;
    }
    if (overflow_flag) return false;
  }
  term_count = t;
  return true;
}

void decide(bool listing, int32_t& b) {
  b = 0;
  for (int32_t u = 0; u < term_count; ++u) {
    poll_quit_key();
    uint16_t group = db13_get(u);
    if (listing) list_term(u, group, [u](int32_t m) { return db01_get(m, u); });
    if (group != db13_get(0)) ++b;
  }
  if (b != 0) return;
  for (int32_t u = 0; u < term_count; ++u) {
    poll_quit_key();
    for (int32_t m = 0; m < count_in; ++m) db02_put(m, prime_count + u, db01_get(m, u));
  }
  prime_count += term_count;
  if (listing) {
    con_char('\n');
    for (int32_t p = 0; p < prime_count; ++p) list_prime(p, [p](int32_t m) { return db02_get(m, p); });
  }
}

int32_t combine_pass() {
  const bool listing = option(opt_quine_list);
  const bool progress = option(opt_progress);

  if (listing) con_char('\n');
  begin_new_terms_of_pass();
  db12_clear();
  int32_t made = 0;
  if (!fast_or_straightforward([&] { return combine_pairs_fast(made, listing, progress); },
                               [&] { return combine_pairs(made, listing, progress); }))
    return pass_overflowed;

  if (!fast_or_straightforward(carry_over_fast, carry_over)) return pass_overflowed;

  if (listing) con_char('\n');
  db12_clear();
  if (!fast_or_straightforward([made] { return mark_duplicates_fast(made); },
                               [made] {
                                 write_deferred_new_terms();
                                 return mark_duplicates(made);
                               }))
    return pass_overflowed;

  if (!fast_or_straightforward([made] { return make_next_list_fast(made); },
                               [made] {
                                 write_deferred_new_terms();
                                 return make_next_list(made);
                               }))
    return pass_overflowed;
  stop_deferring_new_terms();

  int32_t b = 0;
  fast_or_straightforward([&] { return decide_fast(listing, b); }, [&] { decide(listing, b); });
  if (overflow_flag) return pass_overflowed;
  return b;
}

void reload_primes_straightforwardly() {
  for (int32_t u = 0; u < term_count; ++u) {
    uint16_t ones = 0;
    for (int32_t m = 0; m < count_in; ++m) {
      uint16_t v = db02_get(m, u);
      db01_put(m, u, v);
      if (v == 1) ++ones;
    }
    db13_put(u, ones);
  }
}

void reload_primes() { fast_or_straightforward(reload_primes_fast, reload_primes_straightforwardly); }
