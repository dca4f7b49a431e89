#include "minimise/chart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "input/reader.h"
#include "minimise/chart_steps.h"
#include "minimise/terms.h"
#include "store/access.h"
#include "tests/unit_support.h"

namespace {

// Five primes of five inputs, with dashes, a dont_care and minterms shared between them.
const std::vector<std::vector<uint16_t>> primes = {
    {1, dash, 0, dash, 1},   {dash, dash, 0, 1, 1}, {0, 0, 0, 0, 0},
    {dash, 1, dont_care, 0, dash}, {1, dash, 0, 1, dash},
};

void load_primes() {
  fresh_store();
  count_in = 5;
  prime_count = int32_t(primes.size());
  for (size_t p = 0; p < primes.size(); ++p)
    for (size_t c = 0; c < primes[p].size(); ++c) db02_put(uint32_t(c), uint32_t(p), primes[p][c]);
}

// What passes 1 to 3 leave in DB00, DB17, DB18 and the marks.
struct chart_words {
  std::vector<uint16_t> minterms, occurrences, repeats;
  std::vector<uint32_t> x, y;
  bool operator==(const chart_words&) const = default;
};

chart_words read_chart_words() {
  chart_words w;
  for (int32_t p = 0; p < prime_count; ++p)
    for (uint32_t t = 0; t < 32; ++t) w.minterms.push_back(db00_get(uint32_t(p), t));
  for (uint32_t j = 0; j < occurrence_count; ++j) {
    w.occurrences.push_back(db17_get(j));
    w.repeats.push_back(db18_get(j));
  }
  w.x.assign(x_used, x_used + table_count);
  w.y.assign(y_used, y_used + table_count);
  return w;
}

chart_words straightforward_passes(int passes) {
  load_primes();
  occurrence_count = 0;
  expand_primes();
  if (passes >= 2) list_occurrences(occurrence_count);
  if (passes >= 3) {
    clear_repeat_marks(occurrence_count);
    mark_repeated_minterms(occurrence_count);
  }
  if (passes < 2) occurrence_count = 0;
  // The reads below raise marks alike in both forms.
  return read_chart_words();
}

TEST(DeferredChartTables, WrittenOutAsTheStraightforwardPassesLeaveThem) {
  for (int passes = 1; passes <= 3; ++passes) {
    const chart_words want = straightforward_passes(passes);
    load_primes();
    occurrence_count = 0;
    deferred_tables = 0;
    ASSERT_EQ(expand_primes_fast(), fast_outcome::done);
    if (passes >= 2) {
      ASSERT_EQ(list_occurrences_fast(occurrence_count), fast_outcome::done);
    }
    if (passes >= 3) {
      ASSERT_EQ(clear_repeat_marks_fast(occurrence_count), fast_outcome::done);
      ASSERT_EQ(mark_repeated_minterms_fast(occurrence_count), fast_outcome::done);
    }
    // Nothing of them is in the store yet.
    EXPECT_EQ(db00_get(0, 1), 0) << passes;
    const uint8_t expected_bits = passes == 1   ? deferred_minterms
                                  : passes == 2 ? deferred_minterms | deferred_occurrences
                                                : deferred_minterms | deferred_occurrences | deferred_repeats_marked;
    EXPECT_EQ(deferred_tables, expected_bits);
    write_deferred_tables();
    if (passes < 2) occurrence_count = 0;
    EXPECT_EQ(read_chart_words(), want) << passes;
  }
}

TEST(DeferredChartTables, StraightforwardPassesAfterFastOnesBuildTheSameChart) {
  // The straightforward chart, then the fast pass 1 followed by the straightforward rest.
  std::vector<int> flags[2];
  int32_t minterms[2];
  for (int fast_first = 0; fast_first < 2; ++fast_first) {
    load_primes();
    occurrence_count = 0;
    minterm_count = 0;
    deferred_tables = 0;
    if (fast_first) {
      ASSERT_EQ(expand_primes_fast(), fast_outcome::done);
      write_deferred_tables();
    } else {
      expand_primes();
    }
    list_occurrences(occurrence_count);
    clear_repeat_marks(occurrence_count);
    mark_repeated_minterms(occurrence_count);
    collect_distinct_minterms(occurrence_count);
    clear_chart();
    build_chart();
    minterms[fast_first] = minterm_count;
    for (int32_t m = 0; m < minterm_count; ++m)
      for (int32_t p = 0; p < prime_count; ++p) flags[fast_first].push_back(db05_test_bit(uint32_t(p), uint32_t(m)));
  }
  EXPECT_EQ(minterms[0], minterms[1]);
  EXPECT_EQ(flags[0], flags[1]);
  EXPECT_GT(minterms[0], 10);
}

TEST(DeferredChartTables, ClearedRepeatMarksWrittenOutAsZeros) {
  load_primes();
  occurrence_count = 0;
  deferred_tables = 0;
  ASSERT_EQ(expand_primes_fast(), fast_outcome::done);
  ASSERT_EQ(list_occurrences_fast(occurrence_count), fast_outcome::done);
  // A repeat mark left in DB18 from an earlier output must not survive the clear.
  for (uint32_t j = 0; j < occurrence_count; ++j) db18_put(j, 1);
  ASSERT_EQ(clear_repeat_marks_fast(occurrence_count), fast_outcome::done);
  write_deferred_tables();
  for (uint32_t j = 0; j < occurrence_count; ++j) EXPECT_EQ(db18_get(j), 0) << j;
}

TEST(DeferredChartTables, DistinctMintermsChartAndEssentialPrimesAsTheStraightforwardPassesMakeThem) {
  // Primes of 9 inputs, so that expanded cells weigh 64 and more, in seeded random shapes:
  // few primes with many points each (the chart built row by row), many primes with few
  // points each (built prime by prime) and many with many (rows of more than four words
  // built row by row); then the essential primes and the minterms they cover, and those
  // other choices of primes cover. The chart's rows are tested four words at a time where
  // the processor can, and two.
  const bool wide_vectors = chart_uses_avx2;
  for (const bool wide : {false, wide_vectors}) {
  chart_uses_avx2 = wide;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (int round = 0; round < 60; ++round) {
    const int shape = round % 3;
    std::vector<std::vector<uint16_t>> rows(shape == 0 ? 1 + next() % 12 : shape == 1 ? 1 + next() % 60 : 33 + next() % 12,
                                            std::vector<uint16_t>(9));
    for (auto& row : rows)
      for (auto& cell : row)
        cell = shape == 1   ? std::vector<uint16_t>{0, 1, 0, 1, dash}[next() % 5]
               : shape == 0 ? std::vector<uint16_t>{0, 1, dash, dash, dash, dont_care}[next() % 6]
                            : std::vector<uint16_t>{0, 1, dash, dash, dash, dash}[next() % 6];
    std::vector<uint16_t> listed[2];
    std::vector<int> flags[2];
    std::vector<uint16_t> essential[2], covered[2];
    for (int fast = 0; fast < 2; ++fast) {
      fresh_store();
      for (int t : {0, 2, 17, 18, 8, 5, 19, 9, 15}) limit_y[t] = 9000;
      limit_x[0] = limit_x[2] = 80;
      // Rows of the chart wider than the flags, or (every other shape) just as wide, so that
      // the scans four words at a time meet a row's end.
      limit_x[5] = round % 4 < 2 ? 10 : uint32_t((rows.size() + 7) / 8 - 1);
      if (shape == 2 && round % 4 < 2) limit_x[5] = 12;
      compute_layout();
      count_in = 9;
      prime_count = int32_t(rows.size());
      for (size_t p = 0; p < rows.size(); ++p)
        for (size_t c = 0; c < 9; ++c) db02_put(uint32_t(c), uint32_t(p), rows[p][c]);
      occurrence_count = 0;
      minterm_count = 0;
      expand_primes();
      list_occurrences(occurrence_count);
      clear_repeat_marks(occurrence_count);
      mark_repeated_minterms(occurrence_count);
      if (fast)
        ASSERT_EQ(collect_distinct_minterms_fast(occurrence_count), fast_outcome::done);
      else
        collect_distinct_minterms(occurrence_count);
      for (int32_t m = 0; m < minterm_count; ++m) listed[fast].push_back(db08_get(uint32_t(m)));
      // The flags a wider chart of an earlier output left, past this one's primes.
      for (int32_t m = 0; m < minterm_count; ++m)
        for (uint32_t f = uint32_t(prime_count); f < (uint32_t(prime_count) + 7) / 8 * 8; ++f) db05_set_bit(f, uint32_t(m));
      clear_chart();
      if (fast)
        ASSERT_EQ(build_chart_fast(), fast_outcome::done);
      else
        build_chart();
      for (int32_t m = 0; m < minterm_count; ++m)
        for (int32_t p = 0; p < prime_count; ++p) flags[fast].push_back(db05_test_bit(uint32_t(p), uint32_t(m)));
      // Passes 6 and 7 over it: the essential primes, and the minterms they cover.
      reset_term_states();
      if (fast)
        ASSERT_EQ(mark_essential_primes_fast(), fast_outcome::done);
      else
        mark_essential_primes();
      // The minterms that the primes in the term states cover, marked and kept.
      auto mark_covered = [&] {
        clear_covered_marks();
        if (fast)
          ASSERT_EQ(find_covered_minterms_fast(), fast_outcome::done);
        else
          find_covered_minterms();
        for (int32_t m = 0; m < minterm_count; ++m) covered[fast].push_back(db09_get(uint32_t(m)));
      };
      mark_covered();
      for (int32_t p = 0; p < prime_count; ++p) essential[fast].push_back(db15_get(uint32_t(p)));
      // The minterms that other choices cover, as after the cover search: one prime (its
      // minterms looked up where they are fewer than the chart's words), and every third.
      for (int choice = 0; choice < 2; ++choice) {
        for (int32_t p = 0; p < prime_count; ++p)
          db15_put(uint32_t(p), (choice == 0 ? p == round % prime_count : p % 3 == 0) ? term_in : term_out);
        mark_covered();
      }
    }
    EXPECT_EQ(listed[1], listed[0]) << round;
    EXPECT_EQ(flags[1], flags[0]) << round << (wide ? " (four words at a time)" : "");
    EXPECT_EQ(essential[1], essential[0]) << round;
    EXPECT_EQ(covered[1], covered[0]) << round;
  }
  }
  chart_uses_avx2 = wide_vectors;
}

}  // namespace
