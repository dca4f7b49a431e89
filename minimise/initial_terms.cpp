// Initial terms of one output.
//
// The vectors in which the output is 1 become the terms that the combining passes start
// from. An output cell of "x" or "c" counts as 0: don't-cares exist only on the input side.
// Open analysis multiplies a vector with n dash cells into its 2^n points, which keeps the
// terms simple but soon fills the tables; cube analysis keeps each vector as one cube (its
// dash and dont_care cells included) and sorts the list by group instead.
//
// This file holds the straightforward form of every step, each table access made through
// its accessor; initial_terms_fast.cpp holds the fast twins.
#include "minimise/initial_terms.h"

#include "common/keyboard.h"
#include "common/options.h"
#include "minimise/initial_terms_steps.h"
#include "minimise/terms.h"
#include "store/access.h"

int32_t term_count = 0;
int32_t prime_count = 0;
int32_t current_output = 0;

namespace {

const char* const rule_line = "-------------------------------------------\n";

void take_unchanged(int32_t t, bool listing) {
  if (listing) list_taken_unchanged();
  uint16_t ones = 0;
  for (int32_t c = 0; c < count_in; ++c) {
    uint16_t v = db11_get(c);
    db01_put(c, t, v);
    if (v == 1) ++ones;
  }
  db13_put(t, ones);
}

// Expands the dash cells of DB11 into combos terms from row t on. False on overflow.
bool expand(int32_t t, uint32_t combos, int32_t selected, bool listing) {
  for (uint32_t l = 0; l < combos; ++l) {
    poll_quit_key();
    if (overflow_flag) return false;
    for (int32_t m = 0; m < count_in; ++m) {
      uint32_t bit = (l >> m) & 1;
      db22_put(m, l, bit);
      if (listing) con_text(bit ? "1 " : "0 ");
    }
    if (listing) con_printf("[%2d] \n", selected);
  }
  if (listing) con_text(rule_line);
  for (uint32_t l = 0; l < combos; ++l) {
    poll_quit_key();
    if (overflow_flag) return false;
    uint32_t k = 0;
    uint16_t ones = 0;
    for (int32_t c = 0; c < count_in; ++c) {
      uint16_t v = db11_get(c);
      if (v == dash) v = uint16_t(db22_get(k++, l));
      db01_put(c, uint32_t(t) + l, v);
      if (listing) con_printf("%1d ", v);
      if (v == 1) ++ones;
    }
    if (listing) con_printf("<%2d> \n", int(uint32_t(t) + l));
    db13_put(uint32_t(t) + l, ones);
  }
  if (listing) con_text(rule_line);
  return true;
}

// The listing of the working list that ends op 1's set-up. False on overflow.
bool list_terms() {
  for (int32_t u = 0; u < term_count; ++u) {
    poll_quit_key();
    if (overflow_flag) return false;
    con_printf("%2d ", u);
    for (int32_t c = 0; c < count_in; ++c) con_printf("%1x", unsigned(db01_get(c, u)));
    con_printf("  (%2d) \n", db13_get(u));
  }
  con_text("\n\n");
  return true;
}

bool order_by_group(bool listing) {
  return fast_or_straightforward([&] { return number_by_group_fast(listing); },
                                 [&] { return number_by_group(listing); }) &&
         fast_or_straightforward(copy_in_order_fast, copy_in_order) &&
         fast_or_straightforward([&] { return copy_back_fast(listing); }, [&] { return copy_back(listing); });
}

}  // namespace

bool select_vectors(int32_t o, bool listing, bool open_analysis, int32_t& t) {
  t = 0;
  return select_vectors_from(o, 0, 0, listing, open_analysis, t);
}

bool select_vectors_from(int32_t o, int32_t first_row, int32_t selected, bool listing, bool open_analysis,
                         int32_t& t) {
  for (int32_t r = first_row; r < count_logic; ++r) {
    if (overflow_flag) return false;
    if (db27_get(o, r) != 1) continue;
    auto copy_cell = [r](int32_t c) {
      int v = db26_get(c, r);
      db11_put(c, uint16_t(v));
      return v;
    };
    if (listing)
      list_selected_vector(r, selected, copy_cell);
    else
      for (int32_t c = 0; c < count_in; ++c) copy_cell(c);
    int n = 0;
    if (open_analysis)
      for (int32_t c = 0; c < count_in; ++c)
        if (db11_get(c) == dash) ++n;
    if (n == 0) {
      take_unchanged(t, listing);
      t += 1;
    } else {
      uint32_t combos = 1u << n;
      if (!expand(t, combos, selected, listing)) return false;
      t += int32_t(combos);
    }
    ++selected;
  }
  return true;
}

bool number_by_group(bool listing) {
  int32_t pos = 0;
  for (int32_t g = 0; g <= count_in; ++g) {
    if (overflow_flag) return false;
    if (listing) list_group_header(g);
    for (int32_t u = 0; u < term_count; ++u) {
      if (db13_get(u) != g) continue;
      if (listing) list_numbered_cells([u](int32_t c) { return db01_get(c, u); });
      db16_put(u, uint16_t(pos));
      if (listing) list_new_position(u, pos);
      ++pos;
    }
  }
  return true;
}

// As many scans of the list as it has terms, each copying the terms whose new position is
// the next one.
bool copy_in_order() {
  int32_t pos = 0;
  for (int32_t repetition = 0; repetition < term_count; ++repetition) {
    if (overflow_flag) return false;
    for (int32_t u = 0; u < term_count; ++u) {
      if (db16_get(u) != uint16_t(pos)) continue;
      copy_term_in_order(uint32_t(u), uint32_t(pos));
      ++pos;
    }
  }
  return true;
}

void copy_term_in_order(uint32_t u, uint32_t pos) {
  for (int32_t c = 0; c < count_in; ++c) db03_put(c, pos, db01_get(c, u));
  db14_put(pos, db13_get(u));
}

bool copy_back(bool listing) {
  for (int32_t u = 0; u < term_count; ++u) {
    if (overflow_flag) return false;
    auto copy_cell = [u](int32_t c) {
      uint16_t v = db03_get(c, u);
      db01_put(c, u, v);
      return v;
    };
    auto copy_group = [u] {
      uint16_t group = db14_get(u);
      db13_put(u, group);
      return group;
    };
    if (listing) {
      list_copied_back(u, copy_cell, copy_group);
    } else {
      for (int32_t c = 0; c < count_in; ++c) copy_cell(c);
      copy_group();
    }
  }
  return true;
}

int build_initial_terms(int32_t o) {
  const bool listing = option(opt_quine_list);
  const bool open_analysis = option(opt_open);
  int32_t t = 0;
  if (!fast_or_straightforward([&] { return select_vectors_fast(o, listing, open_analysis, t); },
                               [&] { return select_vectors(o, listing, open_analysis, t); }))
    return 1;
  term_count = t;
  if (!open_analysis && !order_by_group(listing)) return 1;
  if (listing && !list_terms()) return 1;
  return overflow_flag;
}
