// The exact mode (-e) as a user runs it: the minima of real designs, the refusals of its
// options, the options that change nothing in it, the same bytes whatever the number of
// threads, the time budget's gap line, and the reports on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "equation_check.h"
#include "program_runner.h"

namespace {

const std::string realworld = std::string(JOL_SOURCE_DIR) + "/tests/realworld";

// The products of each output's equation, counted from the console text.
std::vector<size_t> product_counts(const std::string& console, size_t outputs) {
  std::vector<size_t> counts;
  size_t at = 0;
  for (size_t o = 0; o < outputs; ++o) {
    const std::string n = std::to_string(o);
    at = console.find(cp932("@@ No." + n + " 論理式変換\n\n"), at);
    if (at == std::string::npos) break;
    const size_t next = console.find("@@ No.", at + 6);
    const std::string equation = console.substr(at, next == std::string::npos ? std::string::npos : next - at);
    size_t products = equation.find(" = ") == std::string::npos ? 0 : 1;
    for (size_t p = equation.find("\n       # "); p != std::string::npos; p = equation.find("\n       # ", p + 1))
      ++products;
    counts.push_back(products);
    at = next == std::string::npos ? console.size() : next;
  }
  return counts;
}

struct design {
  std::string file;
  std::vector<size_t> minima;
};

std::vector<design> real_designs() {
  std::vector<design> designs;
  std::ifstream in(realworld + "/minima.csv");
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, ',');) fields.push_back(f);
    if (fields.size() < 6) continue;
    design d{fields[0], {}};
    std::stringstream m(fields[5]);
    for (std::string k; std::getline(m, k, ';');) d.minima.push_back(std::stoul(k));
    designs.push_back(d);
  }
  return designs;
}

class RealDesign : public ::testing::TestWithParam<design> {};

TEST_P(RealDesign, EveryOutputHasTheFewestProducts) {
  const design& d = GetParam();
  const std::string path = realworld + "/" + d.file;
  truth_table table;
  std::string error;
  ASSERT_TRUE(read_table(read_file(path), table, error)) << error;
  program_result r = run_jol_program({path, "-e"}, make_temp_dir());
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(check_equations(r.out, table), "");
  EXPECT_EQ(product_counts(r.out, table.outputs.size()), d.minima);
}

INSTANTIATE_TEST_SUITE_P(Minima, RealDesign, ::testing::ValuesIn(real_designs()),
                         [](const ::testing::TestParamInfo<design>& info) {
                           std::string n = info.param.file.substr(0, info.param.file.size() - 3);
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// The default analysis restarts on this table (a growth dot, then cube analysis); the
// exact mode does not.
const std::string small_table =
    "test_vectors\n([a, b, c, d] -> [y, z])\n[0, 0, 0, 0] -> [1, 0];\n[0, 0, 1, 1] -> [1, x];\n"
    "[0, 1, 0, 0] -> [1, 0];\n[0, 1, 0, 1] -> [H, 0];\n[0, 1, 1, 0] -> [1, 0];\n[1, 0, 0, 0] -> [1, 0];\n"
    "[1, x, x, 1] -> [1, 1];\n[1, 1, 1, 0] -> [h, c];\n[0, 0, 1, 0] -> [0, 1];\n";

struct refusal {
  std::vector<std::string> options;
  std::string stdout_text;  // the whole of it
};

// Every refusal ends the run with status 1 before anything else is printed.
TEST(ExactMode, BadNumbersAreRefusedBeforeAnyWork) {
  const std::string long_budget = "-t1234567890.1234567";  // 20 characters
  const refusal cases[] = {
      {{"-e", "-tabc"}, "bad number in option -tabc !!\n"},
      {{"-e", "-t"}, "bad number in option -t !!\n"},
      {{"-e", "-t0"}, "bad number in option -t0 !!\n"},
      {{"-e", "-t0.000"}, "bad number in option -t0.000 !!\n"},
      {{"-e", "-t-1"}, "bad number in option -t-1 !!\n"},
      {{"-e", "-t1e3"}, "bad number in option -t1e3 !!\n"},
      {{"-e", "-t."}, "bad number in option -t. !!\n"},
      {{"-e", "-t 5"}, "bad number in option -t 5 !!\n"},
      {{"-j", "-e"}, "bad number in option -j !!\n"},
      {{"-e", "-j0"}, "bad number in option -j0 !!\n"},
      {{"-e", "-j-2"}, "bad number in option -j-2 !!\n"},
      {{"-e", "-j1x"}, "bad number in option -j1x !!\n"},
      {{"-e", "-j2.5"}, "bad number in option -j2.5 !!\n"},
      {{"-e", "-j+3"}, "bad number in option -j+3 !!\n"},
      {{"-j4", "x -j", "-e"}, "bad number in option x -j !!\n"},
      {{"-e", "-tabc", "-j0"}, "bad number in option -tabc !!\n"},
      {{"-e", long_budget}, "argument too long: " + long_budget + " (a numeric option has at most 19 characters) !!\n"},
  };
  const std::string work = make_temp_dir();
  write_file(work + "/t.tt", small_table);
  for (const refusal& c : cases) {
    for (const std::string file : {"t.tt", "missing.tt"}) {
      std::vector<std::string> args = {file};
      args.insert(args.end(), c.options.begin(), c.options.end());
      SCOPED_TRACE(file + " " + c.options[0] + " " + c.options[1]);
      program_result r = run_jol_program(args, work);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, c.stdout_text);
    }
  }
}

// The table's refusals are those of the default analysis.
TEST(ExactMode, RefusesWhatTheDefaultAnalysisRefuses) {
  const std::string work = make_temp_dir();
  std::string wide = "test_vectors ([";
  for (int i = 0; i < 17; ++i) wide += std::string(i ? ",i" : "i") + std::to_string(i);
  write_file(work + "/wide.tt", wide + "] -> [y])\n[" + std::string(17, '1') + "] -> [1];\n");
  std::string names = "test_vectors ([a] -> [";
  for (int i = 0; i < 201; ++i) names += std::string(i ? ",o" : "o") + std::to_string(i);
  write_file(work + "/names.tt", names + "])\n[1] -> [1];\n");
  const std::pair<std::string, std::string> cases[] = {
      {"wide.tt", "too many inputs (17 > 16) !!\n"},
      {"names.tt", "too many names in a list (more than 200) !!\n"},
      {"missing.tt", "read open err !!\n"},
      {".", "read open err !!\n"},
  };
  for (const auto& [file, text] : cases) {
    program_result r = run_jol_program({file, "-e", "-j3"}, work);
    EXPECT_EQ(r.status, 1) << file;
    EXPECT_EQ(r.out, text) << file;
  }
}

// Without -e, -t and -j change nothing (they are not even read); under -e the default
// analysis's -c, -m, -p, -XMS, -Xnn and -Ynn change nothing, and numbers given right are
// taken.
TEST(ExactMode, OptionsThatChangeNothing) {
  const std::string work = make_temp_dir();
  write_file(work + "/t.tt", small_table);
  const program_result plain = run_jol_program({"t.tt"}, work);
  for (const auto& options : {std::vector<std::string>{"-tabc", "-j0"}, {"-t5", "-j2"}}) {
    std::vector<std::string> args = {"t.tt"};
    args.insert(args.end(), options.begin(), options.end());
    program_result r = run_jol_program(args, work);
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.status, plain.status);
  }
  const program_result exact = run_jol_program({"t.tt", "-e"}, work);
  EXPECT_EQ(exact.status, 0);
  EXPECT_NE(exact.out, plain.out);  // the default analysis restarts on this table: a growth dot
  const std::vector<std::string> same[] = {
      {"-e", "-c", "-m5", "-p", "-XMS0", "-Y010", "-X011", "-Y261"},
      {"-exact", "-t0.5", "-j1"},
      {"-q -e", "x -t.5 -j3", "-t2.", "-j64"},
      {"-j1000000000000", "-e", "-t100000000000"},
  };
  for (const auto& options : same) {
    std::vector<std::string> args = {"t.tt"};
    args.insert(args.end(), options.begin(), options.end());
    program_result r = run_jol_program(args, work);
    EXPECT_EQ(r.status, 0) << options[0];
    EXPECT_EQ(r.out, exact.out) << options[0];
  }
}

// A table of 16 outputs of 9 inputs, the first much harder than the others (so that it is
// done last), gives the same console text and the same -o file on 1 thread as on 8, and as
// on as many threads as there are outputs.
TEST(ExactMode, TheSameBytesWhateverTheNumberOfThreads) {
  std::mt19937 rng(16);
  std::string table = "test_vectors\n([a, b, c, d, e, f, g, h, i] -> [o0";
  for (int o = 1; o < 16; ++o) table += ", o" + std::to_string(o);
  table += "])\n";
  for (uint32_t p = 0; p < 512; ++p) {
    table += "[";
    for (int v = 0; v < 9; ++v) table += std::string(v ? ", " : "") + char('0' + (p >> (8 - v) & 1));
    table += "] -> [";
    for (int o = 0; o < 16; ++o) table += std::string(o ? ", " : "") + (rng() % 100 < (o == 0 ? 25u : 4u) ? "1" : "0");
    table += "];\n";
  }
  const std::string work = make_temp_dir();
  write_file(work + "/t.tt", table);
  for (const auto& extra :
       {std::vector<std::string>{"-p"}, {"-q"}, {"-a", "-oout.abl"}, {"-oout.txt"}, {"-s", "-a"}}) {
    std::string first_out, first_file;
    for (const std::string threads : {"-j1", "-j8", "-j16", "-j100"}) {
      std::vector<std::string> args = {"t.tt", "-e", threads};
      args.insert(args.end(), extra.begin(), extra.end());
      unlink((work + "/out.abl").c_str());
      unlink((work + "/out.txt").c_str());
      program_result r = run_jol_program(args, work);
      EXPECT_EQ(r.status, 0);
      const std::string file = read_file(work + (extra[0] == "-a" ? "/out.abl" : "/out.txt"));
      if (threads == "-j1") {
        first_out = r.out;
        first_file = file;
        continue;
      }
      EXPECT_EQ(r.out, first_out) << threads << " " << extra[0];
      EXPECT_EQ(file, first_file) << threads << " " << extra[0];
    }
    truth_table t;
    std::string error;
    ASSERT_TRUE(read_table(table, t, error));
    if (extra[0] == "-p") {
      EXPECT_EQ(check_equations(first_out, t), "");
    } else if (extra[0] == "-s") {
      EXPECT_EQ(first_out.rfind("module     noname", 0), 0u);  // the whole source, nothing else
      EXPECT_EQ(first_out.find("@@ No."), std::string::npos);
    } else if (extra[0] != "-q") {
      EXPECT_EQ(product_counts(first_file, 16).size(), 0u);  // no "@@ No." lines in the file
      EXPECT_NE(first_file.find("o15    = "), std::string::npos);
    }
  }
}

// A function of n inputs, one vector per point.
template <class Pred>
std::string table_of(int n, Pred one) {
  std::string t = "test_vectors\n([";
  for (int i = 0; i < n; ++i) t += std::string(i ? ", i" : "i") + std::to_string(i);
  t += "] -> [y])\n";
  for (uint32_t p = 0; p < (1u << n); ++p) {
    t += "[";
    for (int i = 0; i < n; ++i) t += std::string(i ? ", " : "") + std::to_string(p >> (n - 1 - i) & 1);
    t += std::string("] -> [") + (one(p) ? "1" : "0") + "];\n";
  }
  return t;
}

// 1 when 3 to 6 of its 9 inputs are 1: 1680 primes, none essential, 84 products at least.
std::string symmetric9() {
  return table_of(9, [](uint32_t p) { return __builtin_popcount(p) >= 3 && __builtin_popcount(p) <= 6; });
}

// Half of the points of 12 inputs, drawn: thousands of primes.
std::string random12() {
  std::mt19937 rng(12);
  return table_of(12, [&](uint32_t) { return rng() % 2 == 0; });
}

// The gap line: `" NAME: not proven minimal: K products, at least L` right after the
// equation of K products, followed by an empty line.
struct gap {
  size_t products = 0, at_least = 0;
};

bool find_gap(const std::string& out, const std::string& name, gap& g) {
  const std::string start = "\" " + name + ": not proven minimal: ";
  const size_t at = out.rfind(start);
  if (at == std::string::npos) return false;
  if (std::sscanf(out.c_str() + at + start.size(), "%zu products, at least %zu", &g.products, &g.at_least) != 2)
    return false;
  const std::string line =
      start + std::to_string(g.products) + " products, at least " + std::to_string(g.at_least) + "\n\n";
  return out.compare(at, std::string::npos, line) == 0;
}

// A budget far too small for the chart's search: the best cover found is still a whole
// cover of the function, and the comment line after it gives a bound that the minimum
// keeps to.
TEST(ExactMode, TheTimeBudgetWritesTheBestCoverAndItsGap) {
  const std::string work = make_temp_dir();
  write_file(work + "/sym.tt", symmetric9());
  write_file(work + "/rand.tt", random12());
  const std::pair<std::string, size_t> cases[] = {{"sym.tt", 84}, {"rand.tt", 0}};
  for (const auto& [file, minimum] : cases) {
    SCOPED_TRACE(file);
    truth_table table;
    std::string error;
    ASSERT_TRUE(read_table(read_file(work + "/" + file), table, error));
    program_result r = run_jol_program({file, "-e", "-t0.000001"}, work);
    EXPECT_EQ(r.status, 0);
    gap g;
    if (!find_gap(r.out, "y", g)) {
      // Solved to the end within the budget: then it is the minimum.
      EXPECT_EQ(minimum == 0 ? size_t(0) : product_counts(r.out, 1).at(0), minimum);
      EXPECT_NE(minimum, 0u) << "a chart of thousands of primes solved in a microsecond";
      continue;
    }
    const size_t end = r.out.rfind("\" y: not proven");
    EXPECT_EQ(check_equations(r.out.substr(0, end), table), "");
    EXPECT_EQ(product_counts(r.out, 1).at(0), g.products);
    EXPECT_LE(g.at_least, g.products);
    EXPECT_GT(g.at_least, 0u);
    if (minimum != 0) {
      EXPECT_LE(g.at_least, minimum);
      EXPECT_GE(g.products, minimum);
    }
    // The same in the -o file, and the console shows only the "@@ No." lines.
    program_result to_file = run_jol_program({file, "-e", "-t0.000001", "-oout.txt"}, work);
    const std::string written = read_file(work + "/out.txt");
    EXPECT_TRUE(find_gap(written, "y", g)) << written;
    EXPECT_EQ(to_file.out, cp932("@@ No.0 主項を抽出\n@@ No.0 主項から必要項を選択\n@@ No.0 論理式変換\n\n"));
    unlink((work + "/out.txt").c_str());
  }
}

// -d: one report line per output on standard error, in output order; -p: progress lines,
// if any, on standard error. Standard output is that of a run without them.
TEST(ExactMode, ReportsGoToStandardError) {
  const std::string work = make_temp_dir();
  write_file(work + "/t.tt", read_file(realworld + "/mcnc_newcpla2.tt"));
  const program_result plain = run_jol_program({"t.tt", "-e"}, work);
  const program_result reported = run_jol_program({"t.tt", "-e", "-d", "-p", "-j4"}, work);
  EXPECT_EQ(reported.out, plain.out);
  EXPECT_EQ(reported.status, 0);
  // Standard error holds the table's warnings (this table has some) as without -d, and
  // the reports.
  std::istringstream lines(reported.err);
  std::string warnings;
  const std::vector<size_t> counts = product_counts(plain.out, 10);
  size_t o = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("exact No.", 0) != 0) {
      warnings += line + "\n";
      continue;
    }
    // The numbers read back and written again in the report's format give the same line.
    unsigned number = 0, primes = 0, essential = 0, rows = 0, columns = 0, open = 0, products = 0;
    unsigned long long nodes = 0;
    char name[32] = "";
    double prime_ms = 0, search_ms = 0, all_ms = 0, peak = 0;
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "exact No.%u %31[^:]: %u primes in %lf ms; %u essential; chart of %u rows x %u columns (%u "
                          "open points); search %llu nodes in %lf ms, minimal; %u products in %lf ms; peak %lf KB",
                          &number, name, &primes, &prime_ms, &essential, &rows, &columns, &open, &nodes, &search_ms,
                          &products, &all_ms, &peak),
              13)
        << line;
    char again[512];
    std::snprintf(again, sizeof again,
                  "exact No.%u %s: %u primes in %.1f ms; %u essential; chart of %u rows x %u columns (%u open points); "
                  "search %llu nodes in %.1f ms, minimal; %u products in %.1f ms; peak %.1f KB",
                  number, name, primes, prime_ms, essential, rows, columns, open, nodes, search_ms, products, all_ms,
                  peak);
    EXPECT_EQ(line, again);
    EXPECT_EQ(number, o);
    EXPECT_EQ(std::string(name), std::string(1, 'o').append(std::to_string(o)));
    EXPECT_LE(essential, primes);
    EXPECT_EQ(products, counts.at(o));
    EXPECT_EQ(rows == 0, open == 0);
    ++o;
  }
  EXPECT_EQ(o, 10u);
  EXPECT_EQ(warnings, plain.err);

  // A search cut by its budget after a second and a half shows its progress, at most once a
  // second.
  write_file(work + "/sym.tt", symmetric9());
  const program_result progress = run_jol_program({"sym.tt", "-e", "-p", "-t1.5"}, work);
  std::istringstream progress_lines(progress.err);
  for (std::string line; std::getline(progress_lines, line);) {
    unsigned bound = 0, best = 0, seconds = 0;
    unsigned long long nodes = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "exact No.0 y: bound %u, best %u, %llu nodes, %u s", &bound, &best, &nodes,
                          &seconds),
              4)
        << line;
    EXPECT_EQ(line, "exact No.0 y: bound " + std::to_string(bound) + ", best " + std::to_string(best) + ", " +
                        std::to_string(nodes) + " nodes, " + std::to_string(seconds) + " s");
    EXPECT_LE(bound, best);
  }
}

}  // namespace
