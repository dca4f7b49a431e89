// The combining passes of the Quine-McCluskey tabulation.
//
// A pass compares every term of group j with every term of group j + 1. A pair that differs
// in exactly one input makes a new term with a dash there (a dont_care against a dash counts
// as no difference, so cubes of the cube analysis still merge). Terms that merged with
// nothing are primes and go to DB02. Repeated new terms are dropped (here a dash and a
// dont_care differ), and the new terms become the working list of the next pass. A series
// of passes ends when the new list holds a single group; the driver then reloads all the
// primes of the series and runs another series, until the number of primes stops changing.
#include "minimise/combine.h"

#include "driver/console.h"
#include "driver/keyboard.h"
#include "driver/options.h"
#include "input/reader.h"
#include "minimise/terms.h"
#include "store/access.h"

namespace {

bool cells_differ(uint16_t a, uint16_t b) {
  if (a == b) return false;
  return !((a == dont_care && b == dash) || (a == dash && b == dont_care));
}

void print_cells_04(uint32_t row) {
  for (int32_t m = 0; m < count_in; ++m) con_printf("%1x", unsigned(db04_get(m, row)));
}

}  // namespace

int32_t combine_pass() {
  const bool listing = option(opt_quine_list);
  const bool progress = option(opt_progress);

  // Combining step.
  if (listing) con_char('\n');
  db12_clear();
  int32_t made = 0;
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
        if (differences != 1) continue;
        db12_put(k, 1);
        db12_put(l, 1);
        db10_put(made, ones);
        for (int32_t m = 0; m < count_in; ++m) db04_put(m, made, db01_get(m, k));
        db04_put(at, made, dash);
        if (progress) con_printf("%u pass 11\n", unsigned(current_output));
        if (overflow_flag) return pass_overflowed;
        if (listing) {
          con_printf("no.%2d  %2d -- %2d   ", made, k, l);
          print_cells_04(made);
          con_printf("(%2d) \n", db10_get(made));
        }
        ++made;
      }
    }
  }

  // Carry-over step: the terms that merged with nothing are primes.
  for (int32_t u = 0; u < term_count; ++u) {
    poll_quit_key();
    if (db12_get(u) == 0) {
      for (int32_t m = 0; m < count_in; ++m) db02_put(m, prime_count, db01_get(m, u));
      ++prime_count;
    }
    if (overflow_flag) return pass_overflowed;
  }

  // Duplicate step: mark every new term that repeats an earlier one.
  if (listing) con_char('\n');
  db12_clear();
  for (int32_t d = 0; d < made; ++d) {
    poll_quit_key();
    for (int32_t e = d + 1; e < made; ++e) {
      if (db12_get(e) == 0) {
        bool same = true;
        for (int32_t m = 0; m < count_in && same; ++m) same = db04_get(m, d) == db04_get(m, e);
        if (same) db12_put(e, 1);
      }
      if (overflow_flag) return pass_overflowed;
    }
  }

  // Next-list step: the first copy of every new term, in the order made.
  int32_t t = 0;
  for (int32_t d = 0; d < made; ++d) {
    poll_quit_key();
    if (db12_get(d) == 0) {
      db13_put(t, db10_get(d));
      for (int32_t m = 0; m < count_in; ++m) db01_put(m, t, db04_get(m, d));
      ++t;
    }
    if (overflow_flag) return pass_overflowed;
  }
  term_count = t;

  // Decision step: one group left (or none) ends the series.
  int32_t b = 0;
  for (int32_t u = 0; u < term_count; ++u) {
    poll_quit_key();
    uint16_t group = db13_get(u);
    if (listing) {
      con_printf("%2d ", u);
      for (int32_t m = 0; m < count_in; ++m) con_printf("%1x", unsigned(db01_get(m, u)));
      con_printf("  (%2d) \n", group);
    }
    if (group != db13_get(0)) ++b;
  }
  if (b == 0) {
    for (int32_t u = 0; u < term_count; ++u) {
      poll_quit_key();
      for (int32_t m = 0; m < count_in; ++m) db02_put(m, prime_count + u, db01_get(m, u));
    }
    prime_count += term_count;
    if (listing) {
      con_char('\n');
      for (int32_t p = 0; p < prime_count; ++p) {
        con_printf("** %2d **", p);
        for (int32_t m = 0; m < count_in; ++m) con_printf("%1x", unsigned(db02_get(m, p)));
        con_text(" **\n");
      }
    }
  }
  if (overflow_flag) return pass_overflowed;
  return b;
}

void reload_primes() {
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
