// Initial terms of one output.
//
// The vectors in which the output is 1 become the terms that the combining passes start
// from. An output cell of "x" or "c" counts as 0: don't-cares exist only on the input side.
// Open analysis multiplies a vector with n dash cells into its 2^n points, which keeps the
// terms simple but soon fills the tables; cube analysis keeps each vector as one cube (its
// dash and dont_care cells included) and sorts the list by group instead.
#include "minimise/initial_terms.h"

#include <algorithm>
#include <vector>

#include "common/console.h"
#include "common/fast_paths.h"
#include "common/keyboard.h"
#include "common/options.h"
#include "input/reader.h"
#include "minimise/terms.h"
#include "store/access.h"
#include "store/raw.h"

int32_t term_count = 0;
int32_t prime_count = 0;
int32_t current_output = 0;

namespace {

const char* const rule_line = "-------------------------------------------\n";

void take_unchanged(int32_t t, bool listing) {
  if (listing) con_text("-----o-----o-----o-----o-----o-----o-----\n");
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

void copy_row_01_to_03(uint32_t from, uint32_t to) {
  for (int32_t c = 0; c < count_in; ++c) db03_put(c, to, db01_get(c, from));
}

void copy_term_to_position(uint32_t u, uint32_t pos) {
  copy_row_01_to_03(u, pos);
  db14_put(pos, db13_get(u));
}

// The ordered copy: as many scans of the list as it has terms, each copying the terms whose
// new position is the next one. False on overflow.
bool copy_in_order_by_scans() {
  int32_t pos = 0;
  for (int32_t repetition = 0; repetition < term_count; ++repetition) {
    if (overflow_flag) return false;
    for (int32_t u = 0; u < term_count; ++u) {
      if (db16_get(u) != uint16_t(pos)) continue;
      copy_term_to_position(u, pos);
      ++pos;
    }
  }
  return true;
}

// The same copies in the same order without the scans: a scan copies the next positions as
// long as their terms stand further down the list than the one copied before, and every
// scan begins with the overflow test. The reads of DB16 (written just before, for every
// term) change no mark.
fast_outcome copy_in_order_by_runs() {
  if (overflow_flag || term_count > 65536 || (term_count > 0 && y_used[16] + 1 < uint32_t(term_count)))
    return fast_outcome::not_taken;
  std::vector<int32_t> term_at(size_t(term_count), -1);
  for (int32_t u = 0; u < term_count; ++u) {
    uint16_t pos = raw_word(16, uint32_t(u));
    if (pos >= term_count || term_at[pos] >= 0) return fast_outcome::not_taken;
    term_at[pos] = u;
  }
  if (term_count > 0 && uint32_t(term_count) - 1 <= limit_y[3] && uint32_t(term_count) - 1 <= limit_y[14] &&
      uint32_t(count_in) - 1 <= limit_x[3] && y_used[1] + 1 >= uint32_t(term_count) && y_used[13] + 1 >= uint32_t(term_count)) {
    // Nothing can overflow: the copies go straight in, the marks where the accessors leave them.
    for (int32_t pos = 0; pos < term_count; ++pos) {
      uint32_t u = uint32_t(term_at[size_t(pos)]);
      std::copy_n(raw_row(1, u), count_in, raw_row_for_write(3, uint32_t(pos)));
      layout_base[14][pos] = raw_word(13, u);
    }
    raise_x_mark(3, uint32_t(count_in) - 1);
    raise_y_mark(3, uint32_t(term_count) - 1);
    raise_y_mark(14, uint32_t(term_count) - 1);
    return fast_outcome::done;
  }
  for (int32_t pos = 0; pos < term_count; ++pos) {
    if (pos > 0 && term_at[size_t(pos)] < term_at[size_t(pos) - 1] && overflow_flag) return fast_outcome::overflowed;
    copy_term_to_position(uint32_t(term_at[size_t(pos)]), uint32_t(pos));
  }
  // The next scan (or the copy back, after the last one) tests the flag first.
  return overflow_flag ? fast_outcome::overflowed : fast_outcome::done;
}

// Stable counting sort of the list by group. False on overflow.
// The numbering made directly, group by group from buckets, where every new position fits
// DB16 and the groups and rows it reads were written before. False when not taken.
bool number_directly(bool listing) {
  const int32_t total = term_count;
  if (!fast_path_allowed() || overflow_flag) return false;
  if (total > 0 && (uint32_t(total) - 1 > limit_y[16] || y_used[13] + 1 < uint32_t(total) ||
                    y_used[1] + 1 < uint32_t(total) || x_used[1] + 1 < uint32_t(count_in)))
    return false;
  std::vector<std::vector<int32_t>> members(size_t(count_in) + 1);
  for (int32_t u = 0; u < total; ++u)
    if (uint16_t g = raw_word(13, uint32_t(u)); g <= count_in) members[g].push_back(u);
  int32_t pos = 0, highest = -1;
  for (int32_t g = 0; g <= count_in; ++g) {
    if (listing) con_printf_jp("∞∞∞∞∞∞∞∞∞∞∞%2d \n", g);
    for (int32_t u : members[size_t(g)]) {
      if (listing) {
        const uint16_t* row = raw_row(1, uint32_t(u));
        for (int32_t c = 0; c < count_in; ++c) con_text(row[c] == 1 ? "1 " : "0 ");
      }
      layout_base[16][u] = uint16_t(pos);
      highest = std::max(highest, u);
      if (listing) con_printf("%2d -> %2d\n", u, pos);
      ++pos;
    }
  }
  if (highest >= 0) raise_y_mark(16, uint32_t(highest));
  return true;
}

// The copy back made directly: it reads what the ordered copy wrote and writes rows and
// groups the list had already, so no mark moves.
bool copy_back_directly(bool listing) {
  if (!fast_path_allowed() || overflow_flag) return false;
  for (int32_t u = 0; u < term_count; ++u) {
    const uint16_t* from = raw_row(3, uint32_t(u));
    std::copy_n(from, count_in, raw_row_for_write(1, uint32_t(u)));
    uint16_t group = raw_word(14, uint32_t(u));
    layout_base[13][u] = group;
    if (listing) {
      for (int32_t c = 0; c < count_in; ++c) con_printf("%1d ", from[c]);
      con_printf("- no%2d [%2d]\n", u, group);
    }
  }
  return true;
}

bool order_by_group(bool listing) {
  int32_t pos = 0;
  for (int32_t g = number_directly(listing) ? count_in + 1 : 0; g <= count_in; ++g) {
    if (overflow_flag) return false;
    if (listing) con_printf_jp("∞∞∞∞∞∞∞∞∞∞∞%2d \n", g);
    for (int32_t u = 0; u < term_count; ++u) {
      if (db13_get(u) != g) continue;
      if (listing)
        for (int32_t c = 0; c < count_in; ++c) con_text(db01_get(c, u) == 1 ? "1 " : "0 ");
      db16_put(u, uint16_t(pos));
      if (listing) con_printf("%2d -> %2d\n", u, pos);
      ++pos;
    }
  }
  fast_outcome copied = fast_path_allowed() ? copy_in_order_by_runs() : fast_outcome::not_taken;
  if (copied == fast_outcome::overflowed) return false;
  if (copied == fast_outcome::not_taken && !copy_in_order_by_scans()) return false;
  for (int32_t u = copy_back_directly(listing) ? term_count : 0; u < term_count; ++u) {
    if (overflow_flag) return false;
    for (int32_t c = 0; c < count_in; ++c) {
      uint16_t v = db03_get(c, u);
      db01_put(c, u, v);
      if (listing) con_printf("%1d ", v);
    }
    uint16_t group = db14_get(u);
    db13_put(u, group);
    if (listing) con_printf("- no%2d [%2d]\n", u, group);
  }
  return true;
}

// The selection of the vectors taken unchanged, made directly: only when no index of it can
// pass its limit, and no selected vector would be expanded. The marks end where the
// accessors would have taken them. False (having done nothing) otherwise.
bool select_directly(int32_t o, bool listing, bool open_analysis, int32_t& t) {
  t = 0;
  if (!fast_path_allowed() || overflow_flag) return false;
  if (count_logic <= 0) return true;
  if (uint32_t(o) > limit_x[27] || uint32_t(count_logic) - 1 > limit_y[27]) return false;
  auto cell = [](int table, uint32_t c, uint32_t r) { return int(int8_t(uint8_t(raw_row(table, r)[c]))); };
  int32_t selected = 0, last = -1;
  for (int32_t r = 0; r < count_logic; ++r)
    if (cell(27, uint32_t(o), uint32_t(r)) == 1) {
      ++selected;
      last = r;
    }
  const uint32_t last_input = uint32_t(count_in) - 1;
  if (selected > 0) {
    if (last_input > limit_x[26] || uint32_t(last) > limit_y[26] || last_input > limit_y[11] ||
        uint32_t(selected) - 1 > limit_y[1] || uint32_t(selected) - 1 > limit_y[13] || last_input > limit_x[1])
      return false;
    if (open_analysis)
      for (int32_t r = 0; r <= last; ++r)
        if (cell(27, uint32_t(o), uint32_t(r)) == 1)
          for (int32_t c = 0; c < count_in; ++c)
            if (cell(26, uint32_t(c), uint32_t(r)) == dash) return false;
  }
  for (int32_t r = 0; r <= last; ++r) {
    if (cell(27, uint32_t(o), uint32_t(r)) != 1) continue;
    uint16_t* row = raw_row_for_write(1, uint32_t(t));
    uint16_t ones = 0;
    for (int32_t c = 0; c < count_in; ++c) {
      int v = cell(26, uint32_t(c), uint32_t(r));
      if (listing) con_printf("%1x ", unsigned(v & 0xFF));
      row[c] = uint16_t(v);
      ones = uint16_t(ones + (v == 1));
    }
    if (listing) {
      con_printf("[%2d:%2d]\n", r, t);
      con_text("-----o-----o-----o-----o-----o-----o-----\n");
    }
    layout_base[13][t] = ones;
    ++t;
  }
  raise_x_mark(27, uint32_t(o));
  raise_y_mark(27, uint32_t(count_logic) - 1);
  if (selected > 0) {
    raise_x_mark(26, last_input);
    raise_y_mark(26, uint32_t(last));
    raise_y_mark(11, last_input);
    raise_x_mark(1, last_input);
    raise_y_mark(1, uint32_t(selected) - 1);
    raise_y_mark(13, uint32_t(selected) - 1);
  }
  return true;
}

}  // namespace

int build_initial_terms(int32_t o) {
  const bool listing = option(opt_quine_list);
  const bool open_analysis = option(opt_open);
  int32_t t = 0;
  int32_t selected = 0;
  const bool selected_directly = select_directly(o, listing, open_analysis, t);
  for (int32_t r = selected_directly ? count_logic : 0; r < count_logic; ++r) {
    if (overflow_flag) return 1;
    if (db27_get(o, r) != 1) continue;
    for (int32_t c = 0; c < count_in; ++c) {
      int v = db26_get(c, r);
      db11_put(c, uint16_t(v));
      if (listing) con_printf("%1x ", unsigned(v & 0xFF));
    }
    if (listing) con_printf("[%2d:%2d]\n", r, selected);
    int n = 0;
    if (open_analysis)
      for (int32_t c = 0; c < count_in; ++c)
        if (db11_get(c) == dash) ++n;
    if (n == 0) {
      take_unchanged(t, listing);
      t += 1;
    } else {
      uint32_t combos = 1u << n;
      if (!expand(t, combos, selected, listing)) return 1;
      t += int32_t(combos);
    }
    ++selected;
  }
  term_count = t;
  if (!open_analysis && !order_by_group(listing)) return 1;
  if (listing) {
    for (int32_t u = 0; u < term_count; ++u) {
      poll_quit_key();
      if (overflow_flag) return 1;
      con_printf("%2d ", u);
      for (int32_t c = 0; c < count_in; ++c) con_printf("%1x", unsigned(db01_get(c, u)));
      con_printf("  (%2d) \n", db13_get(u));
    }
    con_text("\n\n");
  }
  return overflow_flag;
}
