/*
 * Checks solve_min_cover against minima obtained without it: brute force for small random charts,
 * fixed numbers for charts read from the test data. A chart is built at random, by hand, from a
 * truth table's primes or from a chart file, then solved under a cover_budget. The returned
 * columns are tested for coverage first, since a size or bound means nothing for a set that leaves
 * rows open. Later tests cut the search short, repeat it on several threads and watch its progress
 * reports.
 */
#include "exact/cover_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <random>
#include <string>
#include <thread>

#include "exact/tools/truth_table_chart.h"

namespace {

// The fewest columns covering rows given as masks over at most 20 columns, by trying
// every set of columns, the smaller sets first.
uint32_t brute_force_minimum(const std::vector<uint32_t>& rows, uint32_t columns) {
  // Only sizes below columns are tried; the full set is the answer left over, which holds because
  // every row has at least one column. An empty row would fail every set, and an empty list of
  // rows would give 1 rather than 0.
  for (uint32_t k = 1; k < columns; ++k) {
    for (uint32_t set = (1u << k) - 1; set < (1u << columns);) {
      bool all = true;
      for (uint32_t r : rows) all = all && (r & set) != 0;
      if (all) return k;
      // Adding the lowest set bit carries through the lowest run of ones; the rest of that run
      // then moves to the bottom. For 0110: low is 2, ripple is 8, (8 ^ 6) >> 2 is 3, divided by 2
      // is 1, and the next set is 1001.
      const uint32_t low = set & (0u - set), ripple = set + low;  // the next set of k columns
      set = (((ripple ^ set) >> 2) / low) | ripple;
    }
  }
  return columns;
}

// A random block of rows over columns 0 .. columns-1, with repeated rows, rows holding
// other rows and columns lying inside other columns mixed in.
std::vector<uint32_t> random_block(std::mt19937& rng, uint32_t columns) {
  std::vector<uint32_t> rows;
  const int count = 1 + int(rng() % 40);
  const int density = 8 + int(rng() % 40);
  for (int i = 0; i < count; ++i) {
    // One column is set unconditionally, so that no row is empty however low the density; the
    // brute force relies on it.
    uint32_t r = 1u << (rng() % columns);
    for (uint32_t c = 0; c < columns; ++c)
      if (int(rng() % 100) < density) r |= 1u << c;
    rows.push_back(r);
  }
  // The four changes build on each other: a later one may pick a row added by an earlier one, or
  // remove a column from it.
  for (int i = 0; i < 4; ++i) {
    const uint32_t r = rows[rng() % rows.size()];
    switch (rng() % 3) {
      case 0: rows.push_back(r); break;                             // a repeat
      case 1: rows.push_back(r | 1u << (rng() % columns)); break;  // a row holding it
      default: {
        // Column b made to lie inside column a: b leaves every row a is not in.
        const uint32_t a = rng() % columns, b = rng() % columns;
        if (a == b) break;
        // A row holding b alone keeps it, as it would otherwise become empty and impossible to
        // cover. With a = 0 and b = 2, row 0110 becomes 0010 while 0100 stays.
        for (uint32_t& x : rows)
          if (!(x >> a & 1) && (x & ~(1u << b))) x &= ~(1u << b);
      }
    }
  }
  return rows;
}

// A chart of one to three blocks with their columns scattered over the chart's numbers,
// and its minimum.
struct random_chart {
  cover_chart chart;
  uint32_t minimum = 0;
};

random_chart make_random_chart(std::mt19937& rng) {
  random_chart out;
  const int blocks = 1 + int(rng() % 3);
  std::vector<uint32_t> widths;
  uint32_t total = 0;
  for (int b = 0; b < blocks; ++b) {
    // Widths run from 1 to 18, within the 20 columns the brute force can take.
    widths.push_back(1 + rng() % 18);
    total += widths.back();
  }
  total += rng() % 4;  // columns that cover nothing
  // A shuffled numbering: each block takes the next widths[b] entries, so blocks share no column.
  // The entries left at the end belong to no row.
  std::vector<uint32_t> numbers(total);
  for (uint32_t i = 0; i < total; ++i) numbers[i] = i;
  std::shuffle(numbers.begin(), numbers.end(), rng);
  out.chart.column_count = total;
  uint32_t first = 0;
  for (int b = 0; b < blocks; ++b) {
    std::vector<uint32_t> rows = random_block(rng, widths[size_t(b)]);
    // Blocks have no column in common, so a minimum cover of the chart is one of each block put
    // together and the sizes add up.
    out.minimum += brute_force_minimum(rows, widths[size_t(b)]);
    for (uint32_t r : rows) {
      std::vector<uint32_t> row;
      for (uint32_t c = 0; c < widths[size_t(b)]; ++c)
        if (r >> c & 1) row.push_back(numbers[first + c]);
      // The shuffled numbers come out in arbitrary order, so the row is sorted again.
      std::sort(row.begin(), row.end());
      out.chart.rows.push_back(row);
    }
    first += widths[size_t(b)];
  }
  std::shuffle(out.chart.rows.begin(), out.chart.rows.end(), rng);
  return out;
}

cover_chart table_chart(const std::string& name, int output) {
  tt_table table;
  std::string error;
  // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function returning
  // void.
  EXPECT_TRUE(read_tt_table(std::string(JOL_SOURCE_DIR) + "/exact/testdata/" + name, table, error)) << error;
  auto on = tt_on_sets(table);
  auto primes = tt_primes(table.inputs, on);
  return tt_chart(table.inputs, on[size_t(output)], primes[size_t(output)]);
}

cover_chart chart_file(const std::string& name) {
  cover_chart chart;
  EXPECT_TRUE(read_chart_file(std::string(JOL_SOURCE_DIR) + "/exact/testdata/" + name, chart)) << name;
  return chart;
}

TEST(CoverSearch, FindsTheMinimumOfSmallChartsWithRepeatsDominanceAndBlocks) {
  // One generator with a fixed seed runs through all trials, so a trial's chart depends on those
  // before it and cannot be rebuilt from its number alone.
  std::mt19937 rng(2024);
  int branched = 0;
  for (int trial = 0; trial < 400; ++trial) {
    random_chart c = make_random_chart(rng);
    cover_solution s = solve_min_cover(c.chart, {});
    ASSERT_TRUE(chart_covered(c.chart, s.columns)) << "trial " << trial;
    ASSERT_TRUE(std::is_sorted(s.columns.begin(), s.columns.end())) << "trial " << trial;
    ASSERT_EQ(s.columns.size(), c.minimum) << "trial " << trial;
    ASSERT_TRUE(s.proven) << "trial " << trial;
    // More than one node means the search had to branch. The count is checked after the loop, so
    // that the trials cannot pass while exercising reductions only.
    branched += s.nodes > 1;
    ASSERT_EQ(s.lower_bound, c.minimum) << "trial " << trial;
  }
  EXPECT_GT(branched, 40);  // the charts are not all solved by their reductions alone
}

TEST(CoverSearch, ReadsRowsAsSetsAndIgnoresRowsWithoutColumns) {
  cover_chart chart;
  chart.column_count = 4;
  // Column 9 lies beyond column_count, so {1, 9} can only be covered by column 1, which also
  // covers {3, 1, 3}. The rows {2, 0} and {0, 2, 2} are the same set and need one more column,
  // which makes two; {9} is left without columns, like {}.
  chart.rows = {{3, 1, 3}, {}, {1, 9}, {2, 0}, {0, 2, 2}, {9}};
  cover_solution s = solve_min_cover(chart, {});
  EXPECT_TRUE(chart_covered(chart, s.columns));  // the rows without a column count as covered
  EXPECT_EQ(s.columns.size(), 2u);
  EXPECT_TRUE(s.proven);
  EXPECT_TRUE(std::find(s.columns.begin(), s.columns.end(), 1u) != s.columns.end());
}

TEST(CoverSearch, ReadsTheRowsFromOneArrayAlike) {
  cover_chart chart = chart_file("prom1_o27.chart");
  cover_chart flat;
  flat.column_count = chart.column_count;
  // Row i is the stretch of flat_columns from flat_start[i] up to flat_start[i + 1], so there is
  // one more start than rows. Rows {1, 4} and {2} would give columns 1, 4, 2 and starts 0, 2, 3.
  flat.flat_start.push_back(0);
  for (const auto& row : chart.rows) {
    flat.flat_columns.insert(flat.flat_columns.end(), row.begin(), row.end());
    flat.flat_start.push_back(uint32_t(flat.flat_columns.size()));
  }
  const cover_solution a = solve_min_cover(chart, {}), b = solve_min_cover(flat, {});
  EXPECT_EQ(a.columns, b.columns);
  // Equal node counts show that both forms led to the same search, not merely to the same cover.
  EXPECT_EQ(a.nodes, b.nodes);
  EXPECT_TRUE(b.proven);
}

TEST(CoverSearch, AnEmptyChartNeedsNoColumn) {
  cover_chart chart;
  chart.column_count = 3;
  cover_solution s = solve_min_cover(chart, {});
  EXPECT_TRUE(s.columns.empty());
  EXPECT_TRUE(s.proven);
  EXPECT_EQ(s.lower_bound, 0u);
}

TEST(CoverSearch, ProvesTheMinimaOfARealDesign) {
  // Every output of a 14-input design; its minima come from an independent exact minimiser.
  tt_table table;
  std::string error;
  ASSERT_TRUE(read_tt_table(std::string(JOL_SOURCE_DIR) + "/exact/testdata/misex3.tt", table, error)) << error;
  const uint32_t minima[] = {87, 102, 120, 132, 111, 78, 111, 141, 70, 113, 13, 13, 24, 111};
  auto on = tt_on_sets(table);
  auto primes = tt_primes(table.inputs, on);
  // The loop indexes minima by output, so the table must have exactly as many outputs as the list
  // has entries.
  ASSERT_EQ(table.outputs, 14);
  for (int o = 0; o < table.outputs; ++o) {
    cover_chart chart = tt_chart(table.inputs, on[size_t(o)], primes[size_t(o)]);
    cover_solution s = solve_min_cover(chart, {});
    EXPECT_TRUE(chart_covered(chart, s.columns)) << "output " << o;
    EXPECT_EQ(s.columns.size(), minima[o]) << "output " << o;
    EXPECT_TRUE(s.proven) << "output " << o;
  }
}

TEST(CoverSearch, ProvesTheMinimumOfASymmetricCyclicChart) {
  // Every minterm of the 9-input function has 20 or 40 primes and none is essential.
  cover_chart chart = table_chart("sym9.tt", 0);
  // Pins the number of primes first: with other columns, the minimum expected below would belong
  // to a different chart.
  ASSERT_EQ(chart.column_count, 1680u);
  cover_solution s = solve_min_cover(chart, {});
  EXPECT_TRUE(chart_covered(chart, s.columns));
  EXPECT_EQ(s.columns.size(), 84u);
  EXPECT_TRUE(s.proven);
}

TEST(CoverSearch, ProvesTheMinimaOfCyclicChartsOfARealDesign) {
  // Two outputs' charts after no essential column is left; their minima were confirmed
  // by a different exact search.
  struct {
    const char* file;
    size_t minimum;
  } cases[] = {{"prom1_o27.chart", 44}, {"prom1_o29.chart", 49}};
  for (const auto& c : cases) {
    cover_chart chart = chart_file(c.file);
    cover_solution s = solve_min_cover(chart, {});
    EXPECT_TRUE(chart_covered(chart, s.columns)) << c.file;
    EXPECT_EQ(s.columns.size(), c.minimum) << c.file;
    EXPECT_TRUE(s.proven) << c.file;
  }
}

TEST(CoverSearch, ACutSearchGivesACompleteCoverAndAValidBound) {
  cover_chart chart = chart_file("prom1_o6.chart");
  const size_t minimum = 38;
  const auto now = std::chrono::steady_clock::now();
  // One deadline has passed before the search starts, the other falls during it or after it. The
  // checks hold wherever the cut lands, so a fast machine that finishes in time passes too.
  for (auto deadline : {now - std::chrono::seconds(1), now + std::chrono::milliseconds(150)}) {
    cover_budget budget;
    budget.deadline = deadline;
    cover_solution s = solve_min_cover(chart, budget);
    EXPECT_TRUE(chart_covered(chart, s.columns));
    EXPECT_TRUE(std::is_sorted(s.columns.begin(), s.columns.end()));
    EXPECT_GE(s.columns.size(), minimum);
    EXPECT_LE(s.lower_bound, minimum);
    // The size is at least 38 and the bound at most 38, so the two can only be equal when both are
    // 38.
    EXPECT_EQ(s.proven, s.lower_bound == s.columns.size());
  }
  // Stopped from another thread while it runs.
  std::atomic<bool> stop{false};
  cover_budget budget;
  budget.stop = &stop;
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
  });
  cover_solution s = solve_min_cover(chart, budget);
  // The thread refers to the local stop flag and must be joined before its object is destroyed,
  // even when the search ends before the flag is set.
  setter.join();
  EXPECT_TRUE(chart_covered(chart, s.columns));
  EXPECT_GE(s.columns.size(), minimum);
  EXPECT_LE(s.lower_bound, minimum);
  EXPECT_EQ(s.proven, s.lower_bound == s.columns.size());
  // Three copies side by side (three blocks): cut while the first is searched, the
  // others are covered greedily.
  cover_chart triple;
  // Each copy's columns are shifted past those of the copy before, so the copies share none and
  // the minimum is 3 * 38 = 114.
  triple.column_count = 3 * chart.column_count;
  for (uint32_t copy = 0; copy < 3; ++copy)
    for (const auto& row : chart.rows) {
      std::vector<uint32_t> shifted;
      for (uint32_t c : row) shifted.push_back(c + copy * chart.column_count);
      triple.rows.push_back(shifted);
    }
  cover_budget soon;
  // The deadline is taken after the chart is built, so building it uses up none of the 200 ms.
  soon.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  s = solve_min_cover(triple, soon);
  EXPECT_TRUE(chart_covered(triple, s.columns));
  EXPECT_GE(s.columns.size(), 3 * minimum);
  EXPECT_LE(s.lower_bound, 3 * minimum);
  EXPECT_GT(s.lower_bound, 0u);
  // Set before the start: the search does nothing but still covers, with a bound.
  budget.stop = &stop;
  // The flag is still true from the setter thread, as nothing clears it.
  s = solve_min_cover(chart, budget);
  EXPECT_TRUE(chart_covered(chart, s.columns));
  EXPECT_FALSE(s.proven);
  EXPECT_GT(s.lower_bound, 0u);
  EXPECT_LE(s.lower_bound, minimum);
}

TEST(CoverSearch, TheSameChartGivesTheSameColumnsOnAnyThread) {
  cover_chart chart = chart_file("prom1_o27.chart");
  const cover_solution first = solve_min_cover(chart, {});
  const cover_solution second = solve_min_cover(chart, {});
  EXPECT_EQ(first.columns, second.columns);
  EXPECT_EQ(first.nodes, second.nodes);
  // Sized before the threads start, so that the references they hold stay valid; each thread
  // writes its own element, and the results are read only after the joins.
  std::vector<cover_solution> parallel(4);
  std::vector<std::thread> threads;
  for (auto& p : parallel) threads.emplace_back([&chart, &p] { p = solve_min_cover(chart, {}); });
  for (auto& t : threads) t.join();
  for (const auto& p : parallel) {
    EXPECT_EQ(p.columns, first.columns);
    EXPECT_EQ(p.nodes, first.nodes);
  }
}

TEST(CoverSearch, ReportsProgressAtMostOnceASecondAfterTheFirst) {
  cover_chart chart = chart_file("prom1_o6.chart");
  std::vector<cover_progress> reports;
  cover_budget budget;
  // With the first report no earlier than 1 s and the next about a second later, 1.3 s leaves room
  // for one at most. None at all is accepted as well, should the search end sooner.
  budget.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1300);
  budget.progress = [&](const cover_progress& p) { reports.push_back(p); };
  cover_solution s = solve_min_cover(chart, budget);
  for (size_t i = 0; i < reports.size(); ++i) {
    EXPECT_GE(reports[i].seconds, 1.0);
    EXPECT_LE(reports[i].lower_bound, reports[i].best);
    EXPECT_LE(reports[i].nodes, s.nodes);
    if (i > 0) {
      EXPECT_GE(reports[i].seconds - reports[i - 1].seconds, 0.99);
      EXPECT_GE(reports[i].nodes, reports[i - 1].nodes);
    }
  }
  EXPECT_LE(reports.size(), 1u);
}

}  // namespace
