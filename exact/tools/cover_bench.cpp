// cover_bench: the cover search on the charts of truth-table files, timed.
//
//   cover_bench [options] FILE...
//
// FILE is a table (.tt: each output's whole chart is built from its primes) or a chart
// (.chart: "columns rows" then one line of columns per row). Per output it prints the
// chart's size, the cover found, its bound, whether it is proven, the nodes and the time;
// with --minima it checks the size against the file's row of a minima.csv.
//   --minima CSV      expected minima (file,inputs,outputs,status,seconds,min;min;...)
//   --output K        only output K
//   --deadline S      a deadline of S seconds per output
//   --jobs N          solve N outputs at once (default 1)
//   --dump DIR        write each chart to DIR/NAME.oK.chart
//   --quiet           one line per file only
//   --progress        the search's progress reports on standard error
//   --repeat N        solve each chart N times (for profiles; the time printed is per solve)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "exact/cover_search.h"
#include "exact/tools/truth_table_chart.h"

namespace {

struct job {
  std::string file;
  int output;
  cover_chart chart;
  int expected = -1;
  cover_solution solution;
  double seconds = 0;
  bool valid = false;
};

std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::map<std::string, std::vector<int>> read_minima(const std::string& path) {
  std::map<std::string, std::vector<int>> minima;
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  while (std::getline(f, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    if (fields.size() < 6 || fields[5].empty()) continue;
    std::vector<int> values;
    std::stringstream list(fields[5]);
    while (std::getline(list, field, ';')) values.push_back(std::atoi(field.c_str()));
    minima[fields[0]] = values;
  }
  return minima;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  std::string minima_path, dump_dir;
  int only = -1, jobs = 1, repeat = 1;
  double deadline = 0;
  bool quiet = false, progress = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--minima") minima_path = value();
    else if (a == "--output") only = std::atoi(value().c_str());
    else if (a == "--deadline") deadline = std::atof(value().c_str());
    else if (a == "--jobs") jobs = std::max(1, std::atoi(value().c_str()));
    else if (a == "--dump") dump_dir = value();
    else if (a == "--quiet") quiet = true;
    else if (a == "--repeat") repeat = std::max(1, std::atoi(value().c_str()));
    else if (a == "--progress") progress = true;
    else files.push_back(a);
  }
  auto minima = minima_path.empty() ? std::map<std::string, std::vector<int>>() : read_minima(minima_path);
  int failures = 0;
  for (const std::string& file : files) {
    std::vector<job> work;
    const std::string name = base_name(file);
    const auto p0 = std::chrono::steady_clock::now();
    if (file.size() > 6 && file.substr(file.size() - 6) == ".chart") {
      job j;
      j.file = name;
      j.output = 0;
      if (!read_chart_file(file, j.chart)) {
        std::fprintf(stderr, "%s: cannot read\n", file.c_str());
        return 2;
      }
      work.push_back(std::move(j));
    } else {
      tt_table table;
      std::string error;
      if (!read_tt_table(file, table, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
      }
      auto on = tt_on_sets(table);
      auto primes = tt_primes(table.inputs, on);
      for (int o = 0; o < table.outputs; ++o) {
        if (only >= 0 && o != only) continue;
        job j;
        j.file = name;
        j.output = o;
        j.chart = tt_chart(table.inputs, on[size_t(o)], primes[size_t(o)]);
        auto it = minima.find(name);
        if (it != minima.end() && size_t(o) < it->second.size()) j.expected = it->second[size_t(o)];
        if (!dump_dir.empty()) write_chart_file(dump_dir + "/" + name + ".o" + std::to_string(o) + ".chart", j.chart);
        work.push_back(std::move(j));
      }
    }
    const double prime_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - p0).count();
    std::atomic<size_t> next{0};
    auto worker = [&]() {
      for (size_t k; (k = next++) < work.size();) {
        job& j = work[k];
        cover_budget budget;
        if (deadline > 0)
          budget.deadline = std::chrono::steady_clock::now() +
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(deadline));
        if (progress)
          budget.progress = [&j](const cover_progress& p) {
            std::fprintf(stderr, "  %s o%d: bound %u best %u nodes %llu %.1f s\n", j.file.c_str(), j.output,
                         p.lower_bound, p.best, (unsigned long long)p.nodes, p.seconds);
          };
        auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < repeat; ++k) j.solution = solve_min_cover(j.chart, budget);
        j.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / repeat;
        j.valid = chart_covered(j.chart, j.solution.columns) &&
                  std::is_sorted(j.solution.columns.begin(), j.solution.columns.end());
      }
    };
    const auto w0 = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 1; t < jobs; ++t) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    double total = 0, longest = 0;
    uint64_t nodes = 0;
    size_t peak = 0;
    int wrong = 0, unproven = 0;
    for (const job& j : work) {
      total += j.seconds;
      longest = std::max(longest, j.seconds);
      nodes += j.solution.nodes;
      peak = std::max(peak, j.solution.peak_bytes);
      bool bad = !j.valid || (j.expected >= 0 && j.solution.proven && int(j.solution.columns.size()) != j.expected) ||
                 (j.expected >= 0 && int(j.solution.columns.size()) < j.expected);
      if (bad) ++wrong;
      if (!j.solution.proven) ++unproven;
      if (!quiet || bad)
        std::printf("%-22s o%-3d rows %6zu cols %6u  cover %4zu lb %4u %s nodes %8llu  %9.3f ms  %7zu KB%s%s\n",
                    j.file.c_str(), j.output, j.chart.rows.size(), j.chart.column_count, j.solution.columns.size(),
                    j.solution.lower_bound, j.solution.proven ? "proven" : "OPEN  ",
                    (unsigned long long)j.solution.nodes, j.seconds * 1e3, j.solution.peak_bytes / 1024,
                    j.expected >= 0 ? (" expected " + std::to_string(j.expected)).c_str() : "",
                    bad ? "  WRONG" : "");
    }
    failures += wrong;
    std::printf("FILE %-22s outputs %3zu primes %8.3f ms  cover sum %9.3f ms max %9.3f ms wall %9.3f ms  nodes %9llu "
                "peak %6zu KB  open %d wrong %d\n",
                name.c_str(), work.size(), prime_seconds * 1e3, total * 1e3, longest * 1e3, wall * 1e3,
                (unsigned long long)nodes, peak / 1024, unproven, wrong);
    std::fflush(stdout);
  }
  return failures ? 1 : 0;
}
