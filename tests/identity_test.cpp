// The fast forms of the stages against the straightforward build: on thousands of seeded
// tables, with every option and with table limits small enough that tables overflow, grow
// and the analysis restarts in every stage, both builds must print the same bytes, exit
// with the same status and write the same standard error and output file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

struct generated_case {
  std::string table;
  std::vector<std::string> args;
  std::string keys;
};

std::string cell(std::mt19937& rng, int x_percent) {
  int r = int(rng() % 100);
  if (r < x_percent) return rng() % 5 ? "x" : "c";
  return rng() % 2 ? "1" : "0";
}

// A random table: a few inputs and outputs, rows with x and c cells, some repeated.
std::string random_table(std::mt19937& rng, int inputs, int outputs, int rows, int x_percent) {
  std::ostringstream t;
  t << "module r\ntest_vectors\n([";
  for (int i = 0; i < inputs; ++i) t << (i ? ", " : "") << "i" << i;
  t << "] -> [";
  for (int o = 0; o < outputs; ++o) t << (o ? ", " : "") << "o" << o;
  t << "])\n";
  std::vector<std::string> lines;
  for (int r = 0; r < rows; ++r) {
    std::string line = "[";
    for (int i = 0; i < inputs; ++i) line += (i ? ", " : "") + cell(rng, x_percent);
    line += "] -> [";
    for (int o = 0; o < outputs; ++o) {
      int v = int(rng() % 10);
      line += std::string(o ? ", " : "") + (v < 5 ? "1" : v < 9 ? "0" : "x");
    }
    line += "];\n";
    lines.push_back(line);
    if (rng() % 8 == 0) lines.push_back(line);
  }
  for (const auto& l : lines) t << l;
  t << "end\n";
  return t.str();
}

// Small limits for a few tables: each overflow grows them and the analysis restarts.
void add_limits(std::mt19937& rng, std::vector<std::string>& args) {
  static const char* const x_tables[] = {"00", "01", "02", "03", "04", "05", "06", "22", "26", "27"};
  int count = int(rng() % 5);
  for (int i = 0; i < count; ++i) {
    char text[16];
    if (rng() % 3 == 0)
      std::snprintf(text, sizeof text, "-X%s%u", x_tables[rng() % 10], unsigned(rng() % 6));
    else
      std::snprintf(text, sizeof text, "-Y%02u%u", unsigned(rng() % 28), unsigned(rng() % 12));
    args.push_back(text);
  }
}

generated_case make_case(unsigned seed) {
  std::mt19937 rng(seed);
  generated_case c;
  int inputs = 1 + int(rng() % 6);
  int outputs = 1 + int(rng() % 3);
  int rows = 1 + int(rng() % (inputs <= 3 ? 10 : 24));
  c.table = random_table(rng, inputs, outputs, rows, int(rng() % 40));
  c.args = {"t.tt"};
  static const char* const flags[] = {"-q", "-p", "-d", "-c", "-a"};
  for (const char* f : flags)
    if (rng() % 4 == 0) c.args.push_back(f);
  if (rng() % 3 == 0) c.args.push_back("-m" + std::to_string(rng() % 8));
  if (rng() % 4 == 0) c.args.push_back("-oout.txt");
  add_limits(rng, c.args);
  if (rng() % 10 == 0) c.args.push_back("-XMS" + std::to_string(100 + rng() % 200));
  // Now and then keys on standard input (-k): fast forms must then take them exactly as the
  // straightforward forms do.
  if (rng() % 12 == 0) {
    static const char* const key_sets[] = {"xq", "qn", "abcqNq", "Qy", "zzzzq"};
    c.keys = key_sets[rng() % 5];
    c.args.push_back("-k");
  }
  return c;
}

struct run_outcome {
  program_result result;
  std::string file;
};

run_outcome run_with(const char* binary, const generated_case& c, const std::string& dir, int timeout_seconds = 20) {
  write_file(dir + "/t.tt", c.table);
  std::remove((dir + "/out.txt").c_str());
  run_outcome o;
  o.result = run_program(binary, c.args, dir, c.keys, timeout_seconds);
  o.file = read_file(dir + "/out.txt");
  return o;
}

class Identity : public ::testing::TestWithParam<int> {};

TEST_P(Identity, FastFormsPrintWhatTheStraightforwardBuildPrints) {
  const int block = GetParam();
  std::string dir = make_temp_dir();
  int compared = 0, timed_out = 0;
  for (int i = 0; i < 500; ++i) {
    unsigned seed = unsigned(block * 500 + i);
    generated_case c = make_case(seed);
    run_outcome fast = run_with(JOL_BINARY, c, dir);
    run_outcome reference = run_with(JOL_REFERENCE_BINARY, c, dir);
    if (fast.result.timed_out || reference.result.timed_out) {
      ++timed_out;
      continue;
    }
    ++compared;
    std::string args;
    for (const auto& a : c.args) args += a + " ";
    if (fast.result.out != reference.result.out || fast.result.err != reference.result.err ||
        fast.result.status != reference.result.status || fast.file != reference.file) {
      ADD_FAILURE() << "seed " << seed << ": jol " << args << (c.keys.empty() ? "" : "with keys " + c.keys)
                    << "\nstatus " << fast.result.status << " vs " << reference.result.status << ", output "
                    << fast.result.out.size() << " vs " << reference.result.out.size() << " bytes\n--- table ---\n"
                    << c.table;
      break;
    }
  }
  EXPECT_GT(compared, 450) << timed_out << " runs timed out";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Identity, ::testing::Range(0, 6));

// Restart-heavy runs: tables of several outputs with many limits far too small, so that an
// analysis restarts many times, in every stage and at every output, and the later attempts
// replay the stages the earlier ones finished. Listings, reports, an output file and keys
// on standard input (a "q" answered "n": the stage it interrupts must not be replayed with
// the prompt in it) must all come out as the straightforward build writes them.
TEST(IdentityOnRestartHeavyRuns, ReplayedStagesPrintWhatTheStraightforwardBuildPrints) {
  std::string dir = make_temp_dir();
  int compared = 0, heavy = 0;
  for (unsigned seed = 0; seed < 160; ++seed) {
    std::mt19937 rng(seed + 9000);
    generated_case c;
    const int inputs = 3 + int(rng() % 4), outputs = 2 + int(rng() % 5);
    c.table = random_table(rng, inputs, outputs, 4 + int(rng() % 30), int(rng() % 30));
    c.args = {"t.tt"};
    for (int t = 0; t < 28; ++t)
      if (rng() % 3 != 0) c.args.push_back("-Y" + std::string(t < 10 ? "0" : "") + std::to_string(t) + std::to_string(rng() % 4));
    static const char* const x_tables[] = {"00", "01", "02", "03", "04", "05", "06", "22", "26", "27"};
    for (const char* t : x_tables)
      if (rng() % 4 == 0) c.args.push_back(std::string("-X") + t + std::to_string(1 + rng() % 3));
    static const char* const flags[] = {"-d", "-q", "-c", "-a", "-s"};
    for (const char* f : flags)
      if (rng() % 3 == 0) c.args.push_back(f);
    if (inputs <= 4 && rng() % 4 == 0) c.args.push_back("-p");  // a line per mask: kept small
    if (rng() % 3 == 0) c.args.push_back("-m" + std::to_string(rng() % 10));
    if (rng() % 3 == 0) c.args.push_back("-oout.txt");
    if (rng() % 5 == 0) {
      static const char* const key_sets[] = {"qn", "xxqnq", "zQn", "q"};
      c.keys = key_sets[rng() % 4];
      c.args.push_back("-k");
    }
    run_outcome fast = run_with(JOL_BINARY, c, dir, 5);
    run_outcome reference = run_with(JOL_REFERENCE_BINARY, c, dir, 5);
    if (fast.result.timed_out || reference.result.timed_out) continue;
    ++compared;
    std::string args;
    for (const auto& a : c.args) args += a + " ";
    // Every attempt after an overflow begins with a growth dot.
    const std::string& messages = std::count(c.args.begin(), c.args.end(), "-s") ? fast.result.err : fast.result.out;
    if (std::count(messages.begin(), messages.end(), '.') >= 12) ++heavy;
    EXPECT_EQ(fast.result.status, reference.result.status) << "seed " << seed << ": " << args;
    EXPECT_TRUE(fast.file == reference.file) << "seed " << seed << ": " << args;
    EXPECT_TRUE(fast.result.err == reference.result.err) << "seed " << seed << ": " << args;
    ASSERT_TRUE(fast.result.out == reference.result.out)
        << "seed " << seed << ": jol " << args << (c.keys.empty() ? "" : "with keys " + c.keys) << "\n" << c.table;
  }
  EXPECT_GT(compared, 140);
  EXPECT_GT(heavy, 100);
}

// Tables of several hundred kilobytes: vectors, names and the keyword fall across the
// blocks the reader takes in, and the tables grow while it reads.
TEST(IdentityOnLargeTables, ReadingAcrossBlocksGivesTheSameRun) {
  std::string dir = make_temp_dir();
  for (unsigned seed = 0; seed < 4; ++seed) {
    std::mt19937 rng(seed);
    std::ostringstream t;
    t << "module big\n\" a comment [with brackets] and ( parentheses\n";
    t << "t e s t _ v e c t o r s\n([";
    for (int i = 0; i < 11; ++i) t << (i ? " , " : "") << "input_number_" << i;
    t << "] -> [y, z])\n";
    for (uint32_t p = 0; p < 2048; ++p) {
      t << (seed % 2 ? "[" : " [ ");
      for (int i = 0; i < 11; ++i) t << (i ? (seed % 2 ? "," : ", ") : "") << (rng() % 9 == 0 ? 'x' : char('0' + (p >> i & 1)));
      t << "] -> [" << (rng() % 3 ? '1' : '0') << ", " << (rng() % 2) << "];" << (rng() % 50 == 0 ? " \" [note]\n" : "\n");
    }
    t << "end\n";
    generated_case c;
    c.table = t.str();
    c.args = {"t.tt", "-d"};
    if (seed >= 2) c.args.push_back("-X263");
    if (seed == 3) c.args.push_back("-Y27700");
    run_outcome fast = run_with(JOL_BINARY, c, dir);
    run_outcome reference = run_with(JOL_REFERENCE_BINARY, c, dir);
    ASSERT_FALSE(fast.result.timed_out || reference.result.timed_out);
    EXPECT_GT(c.table.size(), size_t(1) << 16);  // more than one block
    EXPECT_EQ(fast.result.status, reference.result.status) << "seed " << seed;
    EXPECT_TRUE(fast.result.out == reference.result.out) << "seed " << seed;
  }
}

// Dense functions of 5 and 6 inputs: reduced charts of up to about 20 columns whose covers
// reach several levels, so the search's choice among complete covers and its last level
// show in the -q chart and the equation. Without -p and -m the fast form walks only the
// complete covers; with a small Y07 the levels overflow and restart.
TEST(IdentityOnCyclicCharts, TheCoverSearchChoosesAsTheStraightforwardBuild) {
  std::string dir = make_temp_dir();
  int compared = 0, levels_overflowed = 0;
  for (unsigned seed = 0; seed < 60; ++seed) {
    std::mt19937 rng(seed + 7000);
    const int inputs = 5 + int(seed % 2);
    std::ostringstream t;
    t << "module c\ntest_vectors\n([";
    for (int i = 0; i < inputs; ++i) t << (i ? ", " : "") << "i" << i;
    t << "] -> [y])\n";
    const unsigned density = 30 + rng() % 26;
    for (uint32_t p = 0; p < (uint32_t(1) << inputs); ++p) {
      if (rng() % 8 == 0) continue;  // left out: 0
      t << "[";
      for (int i = 0; i < inputs; ++i) t << (i ? ", " : "") << (p >> (inputs - 1 - i) & 1);
      t << "] -> [" << (rng() % 100 < density ? 1 : 0) << "];\n";
    }
    t << "end\n";
    generated_case c;
    c.table = t.str();
    c.args = {"t.tt", "-q", "-d"};
    if (seed % 3 == 1) c.args.push_back("-c");
    if (seed % 3 == 2) c.args.push_back("-Y07" + std::to_string(20 + rng() % 200));
    run_outcome fast = run_with(JOL_BINARY, c, dir);
    // The straightforward search takes minutes on the few charts of 25 to 32 columns.
    run_outcome reference = run_with(JOL_REFERENCE_BINARY, c, dir, 3);
    if (fast.result.timed_out || reference.result.timed_out) continue;
    ++compared;
    // A growth report whose DB07 mark ("Y07[limit] = mark") stands above its limit: a level
    // outgrew the table.
    const std::string& out = fast.result.out;
    for (size_t at = out.find("Y07["); at != std::string::npos; at = out.find("Y07[", at + 1)) {
      unsigned long limit = 0, mark = 0;
      if (std::sscanf(out.c_str() + at, "Y07[%lu ] = %lu", &limit, &mark) == 2 && mark > limit) {
        ++levels_overflowed;
        break;
      }
    }
    EXPECT_EQ(fast.result.status, reference.result.status) << "seed " << seed;
    ASSERT_TRUE(fast.result.out == reference.result.out) << "seed " << seed << "\n" << c.table;
  }
  EXPECT_GT(compared, 40);
  EXPECT_GT(levels_overflowed, 0);
}

// Untidy vectors: too few or too many cells, several on a line or one over several lines,
// CR LF ends, text and brackets between them, a last vector without its ";". The warnings
// name each vector's line, and the exact mode reads the same cells: both builds must write
// the same bytes on both streams, with and without -e.
TEST(IdentityOnUntidyTables, WarningsAndCellsAreThoseOfTheStraightforwardBuild) {
  std::string dir = make_temp_dir();
  static const char* const breaks[] = {"\n", "\r\n", " ", "\n\n", " \" note [1,0]\n"};
  int warned = 0;
  for (unsigned seed = 0; seed < 80; ++seed) {
    std::mt19937 rng(seed + 5000);
    const int inputs = 2 + int(rng() % 5), outputs = 1 + int(rng() % 3);
    std::ostringstream t;
    t << "module u\ntest_vectors\n([";
    for (int i = 0; i < inputs; ++i) t << (i ? ", " : "") << "i" << i;
    t << "] -> [";
    for (int o = 0; o < outputs; ++o) t << (o ? ",\n" : "") << "o" << o;
    t << "])";
    const int rows = 1 + int(rng() % 30);
    for (int r = 0; r < rows; ++r) {
      t << breaks[rng() % 5] << "[";
      const int in_cells = inputs + (rng() % 6 == 0 ? int(rng() % 3) - 1 : 0);
      for (int i = 0; i < in_cells; ++i) t << (i ? (rng() % 9 ? ", " : ",\n") : "") << cell(rng, 25);
      t << "]" << (rng() % 7 ? " -> " : "\n->\n") << "[";
      const int out_cells = outputs + (rng() % 8 == 0 ? int(rng() % 3) - 1 : 0);
      for (int o = 0; o < out_cells; ++o) t << (o ? "," : "") << "01xH"[rng() % 4];
      t << "]";
      if (r + 1 < rows || rng() % 3) t << ";";
    }
    if (rng() % 2) t << "\nend\n";
    generated_case c;
    c.table = t.str();
    c.args = {"t.tt"};
    if (seed % 2) c.args.push_back("-e");
    run_outcome fast = run_with(JOL_BINARY, c, dir);
    run_outcome reference = run_with(JOL_REFERENCE_BINARY, c, dir);
    ASSERT_FALSE(fast.result.timed_out || reference.result.timed_out);
    warned += fast.result.err.find(":") != std::string::npos;
    EXPECT_EQ(fast.result.status, reference.result.status) << "seed " << seed;
    EXPECT_TRUE(fast.result.err == reference.result.err) << "seed " << seed << "\n" << fast.result.err << "\n---\n"
                                                         << reference.result.err;
    ASSERT_TRUE(fast.result.out == reference.result.out) << "seed " << seed << "\n" << c.table;
  }
  EXPECT_GT(warned, 40);
}

}  // namespace
