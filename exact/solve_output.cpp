// The per-output driver of the exact mode.
//
// For one output: its function off the table, every prime implicant, the essential primes
// and the chart they leave open, an exact minimum cover of that chart (cut by the time
// budget when one is given), and the products of the essential and the chosen primes in
// the order of the prime list. Everything it prints is built into the output's own texts,
// so that outputs can be solved on any thread and written in order later; its working
// memory is gone when it returns.
#include "exact/solve_output.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "common/console.h"
#include "exact/chart.h"
#include "exact/cover_search.h"
#include "exact/on_set.h"
#include "exact/primes.h"
#include "output/equation.h"

namespace {

using clock_type = std::chrono::steady_clock;

void appendf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& text, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  if (size_t(n) < sizeof buffer) {
    text.append(buffer, size_t(n));
    return;
  }
  std::string big(size_t(n) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  text.append(big.data(), size_t(n));
}

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// "%4d  " and the cells of the prime, "%1x" each: 0, 1, d for a dash.
void list_primes(std::string& text, const char* title, const char* name, const std::vector<cube>& primes,
                 const std::vector<uint32_t>& which, int n, const char* tail) {
  appendf(text, "%s %s: %zu%s\n", title, name, which.size(), tail);
  for (uint32_t p : which) {
    appendf(text, "%4u  ", p);
    for (int i = 0; i < n; ++i) text += "0123456789abcdef"[cube_cell(primes[p], n, i) & 15];  // "%1x"
    text += '\n';
  }
}

// The search's cover covers every point; should a point be left open all the same, the
// first prime that holds it joins the cover, so that the equation is always the table's
// function.
void cover_every_point(const std::vector<uint64_t>& on, int n, const std::vector<cube>& primes,
                       std::vector<uint32_t>& chosen) {
  std::vector<uint64_t> open = on;
  for (uint32_t p : chosen) {
    const uint64_t pattern = cube_word_pattern(primes[p], n);
    for_each_cube_word(primes[p], n, [&](size_t w) { open[w] &= ~pattern; });
  }
  bool added = false;
  for (size_t w = 0; w < open.size(); ++w)
    while (open[w] != 0) {
      const uint32_t point = uint32_t(w * 64 + size_t(std::countr_zero(open[w])));
      uint32_t p = 0;
      while (p < primes.size() && (point & ~uint32_t(primes[p].dash)) != primes[p].value) ++p;
      if (p == primes.size()) {  // not a point of the function: cannot be
        open[w] &= open[w] - 1;
        continue;
      }
      chosen.push_back(p);
      added = true;
      const uint64_t pattern = cube_word_pattern(primes[p], n);
      for_each_cube_word(primes[p], n, [&](size_t v) { open[v] &= ~pattern; });
    }
  if (added) std::sort(chosen.begin(), chosen.end());
}

}  // namespace

bool solve_output(const exact_run_context& context, int32_t o, output_texts& texts) {
  const host_table& table = *context.table;
  const int n = table.inputs;
  const char* name = output_names[o];
  const auto started = clock_type::now();

  appendf(texts.console, context.step_formats[0], o);
  const std::vector<uint64_t> on = output_on_set(table, *context.cubes, o);
  const size_t function_bytes = on.size() * 8;
  std::vector<cube> primes;
  size_t prime_bytes = 0;
  {
    std::vector<uint32_t> keys;
    if (!find_primes(on, n, keys, context.stop)) return false;
    prime_bytes = keys.capacity() * 4;
    primes.reserve(keys.size());
    for (uint32_t key : keys) primes.push_back(key_cube(key));
  }
  const double prime_seconds = seconds_since(started);
  if (context.listing) {
    std::vector<uint32_t> all(primes.size());
    for (uint32_t p = 0; p < all.size(); ++p) all[p] = p;
    list_primes(texts.console, "primes of", name, primes, all, n, "");
  }

  appendf(texts.console, context.step_formats[1], o);
  reduced_chart reduced = build_reduced_chart(on, n, primes);
  const size_t chart_rows = reduced.chart.rows.size();
  const uint32_t chart_columns = reduced.chart.column_count;
  cover_solution solution;
  solution.proven = true;
  const auto search_started = clock_type::now();
  if (!reduced.chart.rows.empty()) {
    cover_budget budget;
    budget.stop = context.stop;
    if (context.time_budget > 0 && context.time_budget < 1e9)
      budget.deadline = search_started + std::chrono::duration_cast<clock_type::duration>(
                                             std::chrono::duration<double>(context.time_budget));
    if (context.progress)
      budget.progress = [o, name](const cover_progress& p) {
        std::fprintf(diag_stream, "exact No.%d %s: bound %u, best %u, %llu nodes, %.0f s\n", int(o), name,
                     unsigned(p.lower_bound), unsigned(p.best), (unsigned long long)p.nodes, p.seconds);
      };
    // Only a deadline can cut the search short (a stop ends the output): then a bound of
    // its own is wanted beside the search's, taken before the search is given the chart.
    const bool may_be_cut = budget.deadline != clock_type::time_point::max();
    const uint32_t disjoint = may_be_cut ? disjoint_rows_bound(reduced.chart) : 0;
    solution = solve_min_cover(std::move(reduced.chart), budget);
    if (context.stop != nullptr && context.stop->load()) return false;
    if (!solution.proven) solution.lower_bound = std::max(solution.lower_bound, disjoint);
  }
  const double search_seconds = seconds_since(search_started);

  std::vector<uint32_t> chosen = reduced.essential;
  for (uint32_t col : solution.columns) chosen.push_back(reduced.column_prime[col]);
  std::sort(chosen.begin(), chosen.end());
  const size_t searched = chosen.size();
  cover_every_point(on, n, primes, chosen);
  const size_t essential_count = reduced.essential.size();
  const size_t at_least = essential_count + solution.lower_bound;
  const bool repaired = chosen.size() != searched;
  const bool minimal = (solution.proven && !repaired) || at_least >= chosen.size();
  if (context.listing) {
    list_primes(texts.console, "essential primes of", name, primes, reduced.essential, n, "");
    char tail[80];
    if (minimal)
      std::snprintf(tail, sizeof tail, " products, minimal");
    else
      std::snprintf(tail, sizeof tail, " products, not proven minimal: at least %zu", at_least);
    list_primes(texts.console, "cover of", name, primes, chosen, n, tail);
  }

  appendf(texts.console, context.step_formats[2], o);
  std::vector<uint16_t> cells;
  cells.reserve(chosen.size() * size_t(n));
  for (uint32_t p : chosen)
    for (int i = 0; i < n; ++i) cells.push_back(cube_cell(primes[p], n, i));
  append_equation(texts.equation, name, cells.data(), chosen.size());
  if (!minimal)
    appendf(texts.equation, "\" %s: not proven minimal: %zu products, at least %zu\n\n", name, chosen.size(),
            at_least);

  if (context.report) {
    // The chart's rows are given back once the search holds its own copy of them.
    const size_t peak = function_bytes * 2 + prime_bytes + primes.size() * 4 +
                        std::max(reduced.bytes, reduced.row_bytes + solution.peak_bytes);
    appendf(texts.diagnostics,
            "exact No.%d %s: %zu primes in %.1f ms; %zu essential; chart of %zu rows x %u columns (%u open "
            "points); search %llu nodes in %.1f ms, %s; %zu products in %.1f ms; peak %.1f KB\n",
            int(o), name, primes.size(), prime_seconds * 1e3, essential_count, chart_rows,
            unsigned(chart_columns), unsigned(reduced.open_points), (unsigned long long)solution.nodes,
            search_seconds * 1e3, minimal ? "minimal" : "not proven minimal", chosen.size(),
            seconds_since(started) * 1e3, double(peak) / 1024);
  }
  return true;
}
