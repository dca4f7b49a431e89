#include "minimise/combine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <vector>

#include "input/reader.h"
#include "minimise/combine_steps.h"
#include "minimise/terms.h"
#include "store/access.h"
#include "store/region.h"
#include "tests/unit_support.h"

namespace {

// The minterms of a 4-input function with a dont_care cell and a dash among them.
const std::vector<std::vector<uint16_t>> terms = {
    {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 1},
    {0, 1, 1, 0}, {1, 0, 1, 0}, {0, 1, 1, 1}, {1, 1, 1, 0}, {1, 1, dont_care, 1}, {dash, 1, 1, 1},
};

// A list of terms of `inputs` inputs into DB01, their groups into DB13.
void load_list(const std::vector<std::vector<uint16_t>>& list, int32_t inputs) {
  count_in = inputs;
  term_count = int32_t(list.size());
  prime_count = 0;
  for (size_t k = 0; k < list.size(); ++k) {
    uint16_t ones = 0;
    for (size_t m = 0; m < list[k].size(); ++m) {
      db01_put(uint32_t(m), uint32_t(k), list[k][m]);
      ones = uint16_t(ones + (list[k][m] == 1));
    }
    db13_put(uint32_t(k), ones);
  }
}

void load_terms() {
  fresh_store();
  load_list(terms, 4);
}

// A fresh store with room for lists of up to `room` terms of 16 inputs, their primes and
// their new terms, holding this list as the working list of a pass about to begin.
void start_with_list(const std::vector<std::vector<uint16_t>>& list, int32_t inputs, uint32_t room = 200) {
  fresh_store();
  limit_x[1] = limit_x[2] = limit_x[4] = 16;
  limit_y[1] = limit_y[2] = limit_y[13] = room;
  limit_y[4] = limit_y[10] = limit_y[12] = 20000;
  compute_layout();
  load_list(list, inputs);
  stop_deferring_new_terms();
}

struct new_terms {
  std::vector<uint16_t> cells, groups, marks;
  bool operator==(const new_terms&) const = default;
};

new_terms read_new_terms(int32_t made) {
  new_terms n;
  for (int32_t d = 0; d < made; ++d) {
    for (int32_t m = 0; m < count_in; ++m) n.cells.push_back(db04_get(uint32_t(m), uint32_t(d)));
    n.groups.push_back(db10_get(uint32_t(d)));
  }
  for (size_t k = 0; k < terms.size(); ++k) n.marks.push_back(db12_get(uint32_t(k)));
  return n;
}

TEST(DeferredNewTerms, WrittenOutAsTheStraightforwardStepMakesThem) {
  load_terms();
  int32_t want_made = 0;
  ASSERT_TRUE(combine_pairs(want_made, false, false));
  const std::vector<uint32_t> want_y(y_used, y_used + table_count);
  const new_terms want = read_new_terms(want_made);

  load_terms();
  int32_t made = 0;
  stop_deferring_new_terms();
  ASSERT_EQ(combine_pairs_fast(made, false, false), fast_outcome::done);
  EXPECT_EQ(made, want_made);
  EXPECT_EQ(db04_get(0, 0), 0);  // kept in memory, not written
  EXPECT_EQ(std::vector<uint32_t>(y_used, y_used + table_count), want_y);
  write_deferred_new_terms();
  EXPECT_EQ(read_new_terms(made), want);
  EXPECT_GT(want_made, 10);
}

// Lists of 110 random terms of 3 to 16 inputs (partners found by pattern number up to 8
// inputs, whose 3^8 patterns are not much more than the list, by hashing past them): the
// same combinations in the same order as the straightforward pass.
TEST(DeferredNewTerms, CombinationsOfAnyWidthInTheStraightforwardOrder) {
  std::mt19937 rng(77);
  for (int32_t inputs : {3, 8, 9, 12, 13, 16}) {
    std::vector<std::vector<uint16_t>> list(110, std::vector<uint16_t>(size_t(inputs)));
    for (auto& term : list)
      for (auto& cell : term) {
        const uint32_t r = rng() % 16;
        cell = r < 7 ? 0 : r < 14 ? 1 : r == 14 ? dash : dont_care;
      }
    // Partners of the first terms: each with one cell made a 1, a dash or dont_care where
    // it has one (every other term), else a 0.
    for (size_t k = 0; k < 30; ++k) {
      std::vector<uint16_t> partner = list[k];
      auto either = std::find_if(partner.begin(), partner.end(), [](uint16_t c) { return c == dash || c == dont_care; });
      if (k % 2 == 0 && either != partner.end()) {
        *either = 1;
      } else {
        for (auto& cell : partner)
          if (cell != 1) {
            cell = 1;
            break;
          }
      }
      list[80 + k] = partner;
    }
    new_terms got[2];
    int32_t made[2] = {0, 0};
    for (int fast = 0; fast < 2; ++fast) {
      start_with_list(list, inputs);
      if (fast) {
        ASSERT_EQ(combine_pairs_fast(made[fast], false, false), fast_outcome::done) << inputs;
        write_deferred_new_terms();
      } else {
        ASSERT_TRUE(combine_pairs(made[fast], false, false)) << inputs;
      }
      for (int32_t d = 0; d < made[fast]; ++d) {
        for (int32_t m = 0; m < count_in; ++m) got[fast].cells.push_back(db04_get(uint32_t(m), uint32_t(d)));
        got[fast].groups.push_back(db10_get(uint32_t(d)));
      }
      for (size_t k = 0; k < list.size(); ++k) got[fast].marks.push_back(db12_get(uint32_t(k)));
    }
    EXPECT_EQ(made[1], made[0]) << inputs;
    EXPECT_EQ(got[1], got[0]) << inputs;
    EXPECT_GE(made[0], 30) << inputs;
  }
}

// A term with more partners than inputs (a dash against a dont_care is no difference, as the
// cube analysis makes them): 0, 0 and five dashes, against 20 terms with a 1 in the second
// input and 20 with it in the first (listed in that order), each with a mix of dashes and
// dont_cares after, and two unrelated terms. Seven inputs: found by pattern number.
TEST(DeferredNewTerms, ATermWithManyPartnersTakesThemInTheStraightforwardOrder) {
  std::mt19937 rng(3);
  std::vector<std::vector<uint16_t>> list;
  list.push_back({0, 0, dash, dash, dash, dash, dash});
  for (const std::vector<uint16_t>& head : {std::vector<uint16_t>{0, 1}, std::vector<uint16_t>{1, 0}}) {
    std::vector<uint32_t> mixes(32);
    for (uint32_t i = 0; i < 32; ++i) mixes[i] = i;
    std::shuffle(mixes.begin(), mixes.end(), rng);
    for (size_t p = 0; p < 20; ++p) {
      std::vector<uint16_t> t = head;
      for (int m = 0; m < 5; ++m) t.push_back(mixes[p] >> m & 1 ? dont_care : dash);
      list.push_back(t);
    }
  }
  list.push_back({0, 0, 1, 0, dash, 1, 0});
  list.push_back({0, 1, 1, 0, dash, 1, 0});
  std::stable_sort(list.begin(), list.end(), [](const auto& x, const auto& y) {
    return std::count(x.begin(), x.end(), uint16_t(1)) < std::count(y.begin(), y.end(), uint16_t(1));
  });
  new_terms got[2];
  int32_t made[2] = {0, 0};
  for (int fast = 0; fast < 2; ++fast) {
    start_with_list(list, 7);
    if (fast) {
      ASSERT_EQ(combine_pairs_fast(made[fast], false, false), fast_outcome::done);
      write_deferred_new_terms();
    } else {
      ASSERT_TRUE(combine_pairs(made[fast], false, false));
    }
    for (int32_t d = 0; d < made[fast]; ++d) {
      for (int32_t m = 0; m < count_in; ++m) got[fast].cells.push_back(db04_get(uint32_t(m), uint32_t(d)));
      got[fast].groups.push_back(db10_get(uint32_t(d)));
    }
  }
  EXPECT_EQ(made[0], 41);
  EXPECT_EQ(made[1], made[0]);
  EXPECT_EQ(got[1], got[0]);
}

// What a whole pass leaves: the repeat marks of its new terms, the next list and the primes
// (with the number of new terms and of repeats), and the marks of every table.
struct whole_pass {
  int32_t made = 0, repeats = 0;
  std::vector<uint16_t> got;
  std::vector<uint32_t> marks;
};

// The pass of the working list in the store, in its fast steps or its straightforward ones.
whole_pass whole_pass_in_store(bool fast) {
  whole_pass p;
  if (fast) {
    EXPECT_EQ(combine_pairs_fast(p.made, false, false), fast_outcome::done);
    EXPECT_EQ(carry_over_fast(), fast_outcome::done);
    db12_clear();
    EXPECT_EQ(mark_duplicates_fast(p.made), fast_outcome::done);
  } else {
    EXPECT_TRUE(combine_pairs(p.made, false, false));
    EXPECT_TRUE(carry_over());
    db12_clear();
    EXPECT_TRUE(mark_duplicates(p.made));
  }
  for (int32_t d = 0; d < p.made; ++d) {
    p.got.push_back(db12_get(uint32_t(d)));
    p.repeats += db12_get(uint32_t(d));
  }
  if (fast)
    EXPECT_EQ(make_next_list_fast(p.made), fast_outcome::done);
  else
    EXPECT_TRUE(make_next_list(p.made));
  for (int32_t t = 0; t < term_count; ++t) {
    for (int32_t m = 0; m < count_in; ++m) p.got.push_back(db01_get(uint32_t(m), uint32_t(t)));
    p.got.push_back(db13_get(uint32_t(t)));
  }
  for (int32_t q = 0; q < prime_count; ++q)
    for (int32_t m = 0; m < count_in; ++m) p.got.push_back(db02_get(uint32_t(m), uint32_t(q)));
  p.marks.assign(y_used, y_used + table_count);
  stop_deferring_new_terms();
  return p;
}

whole_pass pass_from(const std::vector<std::vector<uint16_t>>& list, int32_t inputs, bool fast, uint32_t room = 200) {
  start_with_list(list, inputs, room);
  return whole_pass_in_store(fast);
}

// The terms of `inputs` inputs with one dash, in groups: each cube of two dashes is made
// twice from them, once from each pair of its halves.
std::vector<std::vector<uint16_t>> one_dash_terms(int32_t inputs) {
  std::vector<std::vector<uint16_t>> list;
  for (int32_t ones = 0; ones < inputs; ++ones)
    for (uint32_t point = 0; point < (1u << inputs); ++point)
      for (int32_t at = 0; at < inputs; ++at) {
        if (point >> at & 1 || std::popcount(point) != ones) continue;
        std::vector<uint16_t> t(static_cast<size_t>(inputs));
        for (int32_t m = 0; m < inputs; ++m) t[size_t(m)] = uint16_t(point >> m & 1);
        t[size_t(at)] = dash;
        list.push_back(t);
      }
  return list;
}

TEST(DeferredNewTerms, NextListFromMemoryEqualsTheStraightforwardOne) {
  std::vector<uint16_t> lists[2];
  for (int fast = 0; fast < 2; ++fast) {
    load_terms();
    int32_t made = 0;
    stop_deferring_new_terms();
    ASSERT_EQ(combine_pairs_fast(made, false, false), fast_outcome::done);
    db12_clear();
    if (fast) {
      ASSERT_EQ(mark_duplicates_fast(made), fast_outcome::done);
      ASSERT_EQ(make_next_list_fast(made), fast_outcome::done);
    } else {
      write_deferred_new_terms();
      ASSERT_TRUE(mark_duplicates(made));
      ASSERT_TRUE(make_next_list(made));
    }
    for (int32_t t = 0; t < term_count; ++t) {
      for (int32_t m = 0; m < count_in; ++m) lists[fast].push_back(db01_get(uint32_t(m), uint32_t(t)));
      lists[fast].push_back(db13_get(uint32_t(t)));
    }
  }
  EXPECT_EQ(lists[0], lists[1]);
  EXPECT_GT(lists[0].size(), 20u);
}

// Lists of one-dash terms of 4 to 16 inputs, with squares among them (four terms that make
// the same two-dash cube twice) and terms without partners: the whole pass in the fast steps,
// rows read and written as vectors at every width, against the straightforward steps.
TEST(DeferredNewTerms, PassOfAnyWidthEqualsTheStraightforwardOne) {
  std::mt19937 rng(5);
  for (int32_t inputs : {4, 7, 8, 11, 15, 16}) {
    auto random_term = [&] {
      std::vector<uint16_t> t(static_cast<size_t>(inputs));
      for (auto& cell : t) cell = uint16_t(rng() % 2);
      return t;
    };
    std::vector<std::vector<uint16_t>> list;
    for (int square = 0; square < 12; ++square) {
      std::vector<uint16_t> base = random_term();
      const size_t a = rng() % size_t(inputs), b = (a + 1 + rng() % size_t(inputs - 1)) % size_t(inputs);
      base[a] = base[b] = 0;
      auto with = [&](size_t one, size_t dash_at) {
        std::vector<uint16_t> t = base;
        if (one < t.size()) t[one] = 1;
        t[dash_at] = dash;
        return t;
      };
      const size_t none = size_t(inputs);
      for (const auto& t : {with(none, a), with(b, a), with(none, b), with(a, b)}) list.push_back(t);
    }
    for (int lone = 0; lone < 10; ++lone) {
      std::vector<uint16_t> t = random_term();
      t[rng() % size_t(inputs)] = dash;
      list.push_back(t);
    }
    std::sort(list.begin(), list.end(), [](const auto& x, const auto& y) {
      return std::count(x.begin(), x.end(), uint16_t(1)) < std::count(y.begin(), y.end(), uint16_t(1));
    });
    const whole_pass slow = pass_from(list, inputs, false), quick = pass_from(list, inputs, true);
    EXPECT_EQ(quick.made, slow.made) << inputs;
    EXPECT_EQ(quick.got, slow.got) << inputs;
    EXPECT_EQ(quick.marks, slow.marks) << inputs;
    // Each square makes its cube twice (and the lone terms may meet some too).
    EXPECT_GE(slow.made, 24) << inputs;
    EXPECT_GE(slow.repeats, 12) << inputs;
  }
}

// Passes of many repeats one after another, each list a part of the one before: each finds
// its own repeats, none of those of the pass before (whose storage it takes over).
TEST(DeferredNewTerms, EachPassFindsOnlyItsOwnRepeats) {
  std::mt19937 rng(3);
  std::vector<std::vector<uint16_t>> list = one_dash_terms(7);
  ASSERT_EQ(list.size(), 448u);
  int32_t largest = 0;
  while (list.size() > 40) {
    const whole_pass slow = pass_from(list, 7, false, 2000), quick = pass_from(list, 7, true, 2000);
    EXPECT_EQ(quick.made, slow.made) << list.size();
    EXPECT_EQ(quick.got, slow.got) << list.size();
    EXPECT_EQ(quick.marks, slow.marks) << list.size();
    largest = std::max(largest, slow.repeats);
    // A part of the list, in the same order.
    std::vector<std::vector<uint16_t>> part;
    for (const auto& t : list)
      if (rng() % 5 != 0) part.push_back(t);
    list = part;
  }
  EXPECT_EQ(largest, 672);  // all 448: every cube of two dashes made twice
}

// A pass given up after its combining is done again from the same list after the restart:
// it takes back what the first time made, and leaves what the straightforward pass leaves.
TEST(DeferredNewTerms, PassDoneAgainFromItsListEqualsTheStraightforwardOne) {
  std::mt19937 rng(8);
  std::vector<std::vector<uint16_t>> list;
  for (const auto& t : one_dash_terms(6))
    if (rng() % 3 != 0) list.push_back(t);
  const whole_pass slow = pass_from(list, 6, false, 2000);
  start_with_list(list, 6, 2000);
  int32_t made = 0;
  ASSERT_EQ(combine_pairs_fast(made, false, false), fast_outcome::done);
  ASSERT_EQ(made, slow.made);
  // The restart: the attempt starts again, the list put back.
  begin_new_terms_of_pass();
  start_with_list(list, 6, 2000);
  const whole_pass again = whole_pass_in_store(true);
  EXPECT_EQ(again.got, slow.got);
  EXPECT_EQ(again.marks, slow.marks);
  EXPECT_GT(slow.repeats, 20);

  // Another list combined after it (one with a dont_care cell), and its pass done again: it
  // takes nothing kept for the first list.
  std::vector<std::vector<uint16_t>> other = list;
  other.back()[0] = dont_care;
  const whole_pass slow_other = pass_from(other, 6, false, 2000);
  start_with_list(other, 6, 2000);
  made = 0;
  ASSERT_EQ(combine_pairs_fast(made, false, false), fast_outcome::done);
  begin_new_terms_of_pass();
  start_with_list(other, 6, 2000);
  const whole_pass other_again = whole_pass_in_store(true);
  EXPECT_EQ(other_again.got, slow_other.got);
  EXPECT_EQ(other_again.marks, slow_other.marks);
}

// The fast next-list step keeps the list it writes for the next pass; a write to the list
// in between (by an accessor, or a kept copy put back) must reach that pass. Two terms of
// the same group trade places, which changes the order of the combinations.
TEST(DeferredNewTerms, NextPassSeesTheListAsWrittenSince) {
  const std::vector<std::vector<uint16_t>> list = {
      {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 0}, {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 1},
      {0, 0, 0, 1, 0, 1}, {0, 0, 0, 1, 1, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 0, 1},
  };
  // The second term of the first group of two cells (one 1 each) traded with the first.
  auto trade_by_accessors = [] {
    for (uint32_t m = 0; m < uint32_t(count_in); ++m) {
      const uint16_t a = db01_get(m, 0), b = db01_get(m, 1);
      db01_put(m, 0, b);
      db01_put(m, 1, a);
    }
  };
  auto trade_by_put_back = [] {
    table_region r = copy_region(1, uint32_t(term_count), uint32_t(count_in));
    const size_t row_words = r.as_bits ? 2 : size_t(count_in);  // a list of terms is kept as bits
    for (size_t w = 0; w < row_words; ++w) std::swap(r.words[w], r.words[row_words + w]);
    ASSERT_TRUE(put_back(r));
  };
  for (int way = 0; way < 2; ++way) {
    std::vector<uint16_t> got[2];
    for (int fast = 0; fast < 2; ++fast) {
      start_with_list(list, 6);
      int32_t made = 0;
      ASSERT_EQ(combine_pairs_fast(made, false, false), fast_outcome::done);
      ASSERT_EQ(carry_over_fast(), fast_outcome::done);
      db12_clear();
      ASSERT_EQ(mark_duplicates_fast(made), fast_outcome::done);
      ASSERT_EQ(make_next_list_fast(made), fast_outcome::done);
      stop_deferring_new_terms();
      ASSERT_GE(term_count, 4);
      ASSERT_EQ(db13_get(0), db13_get(1));
      const std::vector<uint16_t> before = {db01_get(0, 0), db01_get(1, 0), db01_get(2, 0), db01_get(3, 0),
                                            db01_get(4, 0), db01_get(5, 0)};
      if (way == 0)
        trade_by_accessors();
      else
        trade_by_put_back();
      ASSERT_NE(before, (std::vector<uint16_t>{db01_get(0, 0), db01_get(1, 0), db01_get(2, 0), db01_get(3, 0),
                                              db01_get(4, 0), db01_get(5, 0)}));
      db12_clear();
      made = 0;
      if (fast) {
        ASSERT_EQ(combine_pairs_fast(made, false, false), fast_outcome::done);
        write_deferred_new_terms();
      } else {
        ASSERT_TRUE(combine_pairs(made, false, false));
      }
      for (int32_t d = 0; d < made; ++d) {
        for (int32_t m = 0; m < count_in; ++m) got[fast].push_back(db04_get(uint32_t(m), uint32_t(d)));
        got[fast].push_back(db10_get(uint32_t(d)));
      }
    }
    EXPECT_EQ(got[1], got[0]) << way;
    EXPECT_GT(got[0].size(), 14u) << way;
  }
}

// A pass given up after its new terms (made at once) keeps them for the pass done again
// from the same list; a pass from another list, even one with as many combinations (the
// first list with input 0 turned over), makes its own.
TEST(DeferredNewTerms, TermsKeptForAPassDoneAgainServeOnlyItsList) {
  std::mt19937 rng(11);
  std::vector<uint32_t> points(64);
  for (uint32_t i = 0; i < 64; ++i) points[i] = i;
  std::shuffle(points.begin(), points.end(), rng);
  std::vector<std::vector<uint16_t>> first, turned;
  for (size_t i = 0; i < 30; ++i) {
    std::vector<uint16_t> t(6), u(6);
    for (uint32_t m = 0; m < 6; ++m) t[m] = u[m] = uint16_t(points[i] >> m & 1);
    u[0] = uint16_t(1 - u[0]);
    first.push_back(t);
    turned.push_back(u);
  }
  auto new_terms_of = [](int32_t made) {
    std::vector<uint16_t> cells;
    for (int32_t d = 0; d < made; ++d)
      for (int32_t m = 0; m < count_in; ++m) cells.push_back(db04_get(uint32_t(m), uint32_t(d)));
    return cells;
  };
  start_with_list(turned, 6);
  int32_t want_made = 0;
  ASSERT_TRUE(combine_pairs(want_made, false, false));
  const std::vector<uint16_t> want = new_terms_of(want_made);

  start_with_list(first, 6);
  int32_t made = 0;
  ASSERT_EQ(combine_pairs_fast(made, false, false), fast_outcome::done);
  ASSERT_EQ(made, want_made);
  begin_new_terms_of_pass();  // the pass given up: its new terms kept
  load_list(turned, 6);
  db12_clear();
  made = 0;
  ASSERT_EQ(combine_pairs_fast(made, false, false), fast_outcome::done);
  write_deferred_new_terms();
  EXPECT_EQ(made, want_made);
  EXPECT_EQ(new_terms_of(made), want);
  EXPECT_GT(want_made, 10);
}

}  // namespace
