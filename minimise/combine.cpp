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

#include <algorithm>
#include <bit>
#include <vector>

#include "common/console.h"
#include "common/fast_paths.h"
#include "common/keyboard.h"
#include "common/options.h"
#include "input/reader.h"
#include "minimise/terms.h"
#include "store/access.h"
#include "store/raw.h"

namespace {

bool cells_differ(uint16_t a, uint16_t b) {
  if (a == b) return false;
  return !((a == dont_care && b == dash) || (a == dash && b == dont_care));
}

// The combination of terms k and l, which differ in input `at` only: marks both, makes the
// new term k with a dash at `at`, with the progress and listing lines. False when a table
// passed its limit (the pass then stops).
bool make_combination(int32_t k, int32_t l, int32_t at, uint16_t ones, int32_t& made, bool listing,
                      bool progress) {
  db12_put(k, 1);
  db12_put(l, 1);
  db10_put(made, ones);
  for (int32_t m = 0; m < count_in; ++m) db04_put(m, made, db01_get(m, k));
  db04_put(at, made, dash);
  if (progress) con_printf("%u pass 11\n", unsigned(current_output));
  if (overflow_flag) return false;
  if (listing) {
    con_printf("no.%2d  %2d -- %2d   ", made, k, l);
    for (int32_t m = 0; m < count_in; ++m) con_printf("%1x", unsigned(db04_get(m, made)));
    con_printf("(%2d) \n", db10_get(made));
  }
  ++made;
  return true;
}

// The same combination written directly, where every index it touches lies within its
// limit (and so no overflow can occur) and the row of k was reached before: the marks
// are raised as the accessors would raise them. False (having done nothing) otherwise.
bool make_combination_directly(int32_t k, int32_t l, int32_t at, uint16_t ones, int32_t& made, bool listing,
                               bool progress) {
  const uint32_t row = uint32_t(made);
  if (uint32_t(k) > limit_y[12] || uint32_t(l) > limit_y[12] || row > limit_y[10] || row > limit_y[4] ||
      uint32_t(count_in) - 1 > limit_x[4])
    return false;
  layout_base[12][k] = 1;
  layout_base[12][l] = 1;
  raise_y_mark(12, uint32_t(std::max(k, l)));
  layout_base[10][row] = ones;
  raise_y_mark(10, row);
  uint16_t* target = raw_row_for_write(4, row);
  std::copy_n(raw_row(1, uint32_t(k)), count_in, target);
  target[at] = dash;
  raise_x_mark(4, uint32_t(count_in) - 1);
  raise_y_mark(4, row);
  if (progress) con_printf("%u pass 11\n", unsigned(current_output));
  if (listing) {
    con_printf("no.%2d  %2d -- %2d   ", made, k, l);
    for (int32_t m = 0; m < count_in; ++m) con_printf("%1x", unsigned(target[m]));
    con_printf("(%2d) \n", ones);
  }
  ++made;
  return true;
}

// Every pair of terms of adjacent groups, in the order group, term, partner. False on
// overflow.
bool combine_one_by_one(int32_t& made, bool listing, bool progress) {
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

// The cells of a term as bit masks over the inputs.
struct packed_term {
  uint16_t ones = 0, zeros = 0, dashes = 0, dont_cares = 0;
  // Two terms differ in an input unless their cells there are equal or dash against
  // dont_care: the inputs where the classes 0, 1 and "either" differ.
  uint32_t class_key() const { return uint32_t(ones) << 16 | zeros; }
  uint64_t exact_key() const {
    return uint64_t(ones) << 48 | uint64_t(zeros) << 32 | uint64_t(dashes) << 16 | dont_cares;
  }
};

// Packs rows [0, rows) of a term table; false when a cell holds no term value.
bool pack_rows(int table, int32_t rows, std::vector<packed_term>& out) {
  out.resize(size_t(rows));
  uint32_t strange = 0;
  for (int32_t r = 0; r < rows; ++r) {
    const uint16_t* row = raw_row(table, uint32_t(r));
    uint32_t ones = 0, zeros = 0, dashes = 0, dont_cares = 0;
    for (int32_t m = 0; m < count_in; ++m) {
      uint32_t v = row[m];
      ones |= uint32_t(v == 1) << m;
      zeros |= uint32_t(v == 0) << m;
      dashes |= uint32_t(v == dash) << m;
      dont_cares |= uint32_t(v == dont_care) << m;
    }
    strange |= (ones | zeros | dashes | dont_cares) ^ ((1u << count_in) - 1);
    out[size_t(r)] = {uint16_t(ones), uint16_t(zeros), uint16_t(dashes), uint16_t(dont_cares)};
  }
  return strange == 0;
}

// A set of keys with a value each, open addressing with linear probing. The key with every
// bit set marks an empty slot: no term has it (its ones and zeros would overlap).
template <typename Key>
struct flat_table {
  static constexpr Key empty = Key(~Key(0));
  std::vector<Key> keys;
  std::vector<uint32_t> values;
  size_t mask = 0;
  explicit flat_table(size_t count) {
    size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    keys.assign(capacity, empty);
    values.resize(capacity);
    mask = capacity - 1;
  }
  static size_t hash(uint64_t k) { return size_t((k * 0x9E3779B97F4A7C15ull) >> 20); }
  // The slot of key: found (true) or where it would go (false).
  std::pair<size_t, bool> find(Key k) const {
    for (size_t i = hash(k) & mask;; i = (i + 1) & mask) {
      if (keys[i] == k) return {i, true};
      if (keys[i] == empty) return {i, false};
    }
  }
  // Inserts key with value unless present; true when it was new.
  bool insert(Key k, uint32_t v) {
    auto [i, found] = find(k);
    if (found) return false;
    keys[i] = k;
    values[i] = v;
    return true;
  }
};

// The same combinations in the same order, each term's partners found directly: a partner
// of term k in the next group has a 1 in the one input where they differ, where k has a 0
// or an "either" cell, and the same classes everywhere else.
fast_outcome combine_by_classes(int32_t& made, bool listing, bool progress) {
  if (term_count <= 0) return fast_outcome::done;
  // The one-by-one form reads every row and group of the list, all written before in this
  // attempt: those reads raise no mark. Take this form only where that holds.
  if (count_in > 16 || y_used[13] + 1 < uint32_t(term_count) || y_used[1] + 1 < uint32_t(term_count) ||
      x_used[1] + 1 < uint32_t(count_in))
    return fast_outcome::not_taken;
  std::vector<packed_term> terms;
  if (!pack_rows(1, term_count, terms)) return fast_outcome::not_taken;
  std::vector<std::vector<int32_t>> groups(size_t(count_in) + 1);
  for (int32_t k = 0; k < term_count; ++k) {
    uint16_t g = raw_word(13, uint32_t(k));
    if (g != std::popcount(terms[size_t(k)].ones)) return fast_outcome::not_taken;
    groups[g].push_back(k);
  }
  // Terms by class pattern, in index order within a pattern.
  std::vector<std::pair<uint32_t, int32_t>> by_class(static_cast<size_t>(term_count));
  for (int32_t k = 0; k < term_count; ++k) by_class[size_t(k)] = {terms[size_t(k)].class_key(), k};
  std::sort(by_class.begin(), by_class.end());
  // Each pattern's first place in by_class; its terms run to the next pattern.
  flat_table<uint32_t> first_of(by_class.size());
  for (size_t i = 0; i < by_class.size(); ++i) first_of.insert(by_class[i].first, uint32_t(i));
  occasional_poll poll;
  std::vector<std::pair<int32_t, int32_t>> partners;  // (partner, input)
  for (int32_t j = 0; j < count_in; ++j) {
    poll();
    for (int32_t k : groups[size_t(j)]) {
      poll();
      const packed_term& t = terms[size_t(k)];
      partners.clear();
      for (int32_t a = 0; a < count_in; ++a) {
        uint16_t bit = uint16_t(1u << a);
        if (t.ones & bit) continue;
        const uint32_t key = uint32_t(t.ones | bit) << 16 | uint16_t(t.zeros & ~bit);
        auto [slot, found] = first_of.find(key);
        if (!found) continue;
        for (size_t i = first_of.values[slot]; i < by_class.size() && by_class[i].first == key; ++i)
          partners.push_back({by_class[i].second, a});
      }
      std::sort(partners.begin(), partners.end());
      uint16_t ones = uint16_t(std::popcount(t.ones));
      for (auto [l, a] : partners)
        if (!make_combination_directly(k, l, a, ones, made, listing, progress) &&
            !make_combination(k, l, a, ones, made, listing, progress))
          return fast_outcome::overflowed;
    }
  }
  return fast_outcome::done;
}

// Marks every new term that repeats an earlier one. False on overflow.
bool mark_duplicates_one_by_one(int32_t made) {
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

// The same marks by hashing the new terms. Where the one-by-one form would pass the limit
// of DB12 (its first scan reads every mark), that form is left to do it.
fast_outcome mark_duplicates_by_hashing(int32_t made) {
  if (made < 2) return fast_outcome::done;
  if (uint32_t(made - 1) > limit_y[12] || count_in > 16) return fast_outcome::not_taken;
  std::vector<packed_term> terms;
  if (!pack_rows(4, made, terms)) return fast_outcome::not_taken;
  flat_table<uint64_t> seen(static_cast<size_t>(made));
  occasional_poll poll;
  for (int32_t d = 0; d < made; ++d) {
    poll();
    if (!seen.insert(terms[size_t(d)].exact_key(), 0)) db12_put(d, 1);
  }
  raise_y_mark(12, uint32_t(made - 1));  // the first scan reads every mark
  return fast_outcome::done;
}


// The direct forms of the linear steps below: each is taken only when every index its
// one-by-one form would touch lies within its limit (so that no overflow can occur), and
// raises the marks as far as those accesses would. What they read was written before in
// this attempt.
bool rows_marked(int table, int32_t rows) {
  return rows <= 0 || (y_used[table] + 1 >= uint32_t(rows) && x_used[table] + 1 >= uint32_t(count_in));
}

void copy_row(int from_table, uint32_t from, int to_table, uint32_t to) {
  std::copy_n(raw_row(from_table, from), count_in, raw_row_for_write(to_table, to));
}

// Carry-over step: the terms that merged with nothing become primes.
bool carry_over_directly() {
  if (!fast_path_allowed() || overflow_flag || term_count <= 0) return term_count <= 0 && !overflow_flag;
  if (!rows_marked(1, term_count) || uint32_t(term_count) - 1 > limit_y[12]) return false;
  int32_t kept = 0;
  for (int32_t u = 0; u < term_count; ++u) kept += raw_word(12, uint32_t(u)) == 0;
  if (kept > 0 && (uint32_t(prime_count + kept) - 1 > limit_y[2] || uint32_t(count_in) - 1 > limit_x[2])) return false;
  for (int32_t u = 0; u < term_count; ++u)
    if (raw_word(12, uint32_t(u)) == 0) copy_row(1, uint32_t(u), 2, uint32_t(prime_count++));
  raise_y_mark(12, uint32_t(term_count) - 1);
  if (kept > 0) {
    raise_y_mark(2, uint32_t(prime_count) - 1);
    raise_x_mark(2, uint32_t(count_in) - 1);
  }
  return true;
}

// Next-list step: the first copy of every new term becomes the working list.
bool next_list_directly(int32_t made, int32_t& t) {
  t = 0;
  if (!fast_path_allowed() || overflow_flag) return false;
  if (made <= 0) return true;
  if (uint32_t(made) - 1 > limit_y[12] || y_used[10] + 1 < uint32_t(made) || !rows_marked(4, made)) return false;
  int32_t unique = 0;
  for (int32_t d = 0; d < made; ++d) unique += raw_word(12, uint32_t(d)) == 0;
  if (unique > 0 && (uint32_t(unique) - 1 > limit_y[13] || uint32_t(unique) - 1 > limit_y[1] ||
                     uint32_t(count_in) - 1 > limit_x[1]))
    return false;
  for (int32_t d = 0; d < made; ++d) {
    if (raw_word(12, uint32_t(d)) != 0) continue;
    layout_base[13][t] = raw_word(10, uint32_t(d));
    copy_row(4, uint32_t(d), 1, uint32_t(t));
    ++t;
  }
  raise_y_mark(12, uint32_t(made) - 1);
  if (unique > 0) {
    raise_y_mark(13, uint32_t(unique) - 1);
    raise_y_mark(1, uint32_t(unique) - 1);
    raise_x_mark(1, uint32_t(count_in) - 1);
  }
  return true;
}

// Decision step: the count of terms outside the first one's group, with the list; when
// there are none, the list is appended to the primes. False when not taken.
bool decide_directly(bool listing, int32_t& b) {
  b = 0;
  if (!fast_path_allowed() || overflow_flag) return false;
  if (term_count > 0 && (y_used[13] + 1 < uint32_t(term_count) || !rows_marked(1, term_count))) return false;
  // Whether the list would be appended, and if so whether it fits.
  int32_t differing = 0;
  for (int32_t u = 0; u < term_count; ++u) differing += raw_word(13, uint32_t(u)) != raw_word(13, 0);
  if (differing == 0 && term_count > 0 &&
      (uint32_t(prime_count + term_count) - 1 > limit_y[2] || uint32_t(count_in) - 1 > limit_x[2]))
    return false;
  if (listing)
    for (int32_t u = 0; u < term_count; ++u) {
      con_printf("%2d ", u);
      const uint16_t* row = raw_row(1, uint32_t(u));
      for (int32_t m = 0; m < count_in; ++m) con_printf("%1x", unsigned(row[m]));
      con_printf("  (%2d) \n", raw_word(13, uint32_t(u)));
    }
  b = differing;
  if (b != 0) return true;
  for (int32_t u = 0; u < term_count; ++u) copy_row(1, uint32_t(u), 2, uint32_t(prime_count + u));
  prime_count += term_count;
  if (term_count > 0) {
    raise_y_mark(2, uint32_t(prime_count) - 1);
    raise_x_mark(2, uint32_t(count_in) - 1);
  }
  if (listing) {
    con_char('\n');
    for (int32_t p = 0; p < prime_count; ++p) {
      con_printf("** %2d **", p);
      const uint16_t* row = raw_row(2, uint32_t(p));
      for (int32_t m = 0; m < count_in; ++m) con_printf("%1x", unsigned(row[m]));
      con_text(" **\n");
    }
  }
  return true;
}

}  // namespace

int32_t combine_pass() {
  const bool listing = option(opt_quine_list);
  const bool progress = option(opt_progress);

  // Combining step.
  if (listing) con_char('\n');
  db12_clear();
  int32_t made = 0;
  fast_outcome combined = fast_path_allowed() ? combine_by_classes(made, listing, progress) : fast_outcome::not_taken;
  if (combined == fast_outcome::overflowed) return pass_overflowed;
  if (combined == fast_outcome::not_taken && !combine_one_by_one(made, listing, progress)) return pass_overflowed;

  // Carry-over step: the terms that merged with nothing are primes.
  for (int32_t u = carry_over_directly() ? term_count : 0; u < term_count; ++u) {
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
  fast_outcome marked = fast_path_allowed() ? mark_duplicates_by_hashing(made) : fast_outcome::not_taken;
  if (marked == fast_outcome::not_taken && !mark_duplicates_one_by_one(made)) return pass_overflowed;

  // Next-list step: the first copy of every new term, in the order made.
  int32_t t = 0;
  for (int32_t d = next_list_directly(made, t) ? made : 0; d < made; ++d) {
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
  if (decide_directly(listing, b)) return b;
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
