// Hostile limits, sizes and files, where the expected text is built here rather than kept in
// a case folder (the files are large, or the cases many); the cases with short fixed text
// are folders under tests/cases (h_*).
//
// Every run has a time limit. A run of the program must end by itself with a clear outcome:
// a result, or a message and status 1; never a crash, a hang or memory beyond the block.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "equation_check.h"
#include "program_runner.h"

namespace {

constexpr int time_limit_seconds = 60;
// The 16-input tables that expand into tens of thousands of terms.
constexpr int long_time_limit_seconds = 300;

const std::string budget_message = "not enough XMS memory !!\n";

std::string progress_lines(int output) {
  const std::string n = std::to_string(output);
  return cp932("@@ No." + n + " 主項を抽出\n@@ No." + n + " 主項から必要項を選択\n@@ No." + n + " 論理式変換\n\n");
}

// Runs jol on a table text (as t.tt) with these options after the file name.
program_result run_on(const std::string& table_text, std::vector<std::string> options,
                      int limit = time_limit_seconds) {
  std::string work = make_temp_dir();
  write_file(work + "/t.tt", table_text);
  options.insert(options.begin(), "t.tt");
  program_result r = run_jol_program(options, work, "", limit);
  unlink((work + "/t.tt").c_str());
  rmdir(work.c_str());
  return r;
}

// Equal texts; else where they first differ (the texts here run to megabytes).
void expect_same_text(const std::string& want, const std::string& got) {
  if (want == got) return;
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  size_t from = i < 40 ? 0 : i - 40;
  ADD_FAILURE() << "output differs at byte " << i << " of " << got.size() << " (want " << want.size() << ")\n  want: "
                << ::testing::PrintToString(want.substr(from, 120)) << "\n  got:  "
                << ::testing::PrintToString(got.substr(from, 120));
}

// The store is the one large allocation: a run may hold the block and working memory beside
// it, but not without bound. (Under AddressSanitizer the shadow and the quarantine of freed
// memory count too, so the bound is not checked there.)
void expect_memory_bounded_by_store(const program_result& r, long store_kb = 65535) {
#if defined(__SANITIZE_ADDRESS__)
  (void)r;
  (void)store_kb;
#else
  EXPECT_LE(r.max_rss_kb, 2 * store_kb + 32 * 1024) << "peak memory in KB, store " << store_kb << " KB";
#endif
}

void expect_exact_equations(const program_result& r, const std::string& table_text) {
  truth_table t;
  std::string error;
  ASSERT_TRUE(read_table(table_text, t, error)) << error;
  EXPECT_EQ(check_equations(r.out, t), "");
}

// What the tables below with the vectors [0, 1] and [1, 1] for y give: y = b.
const std::string small_table_result = progress_lines(0) + "y      =  b ; \n\n";

// Dots that the doubling rule prints while indices 0 to count - 1 of one dimension are used in
// order, from a limit of 100: an index past the limit makes the limit twice that index.
std::string growth_dots(uint32_t count, uint32_t& limit) {
  std::string dots;
  limit = 100;
  for (uint32_t c = 0; c < count; ++c)
    if (c > limit) {
      dots += '.';
      limit = 2 * c;
    }
  return dots;
}

// ---------------------------------------------------------------------------------------
// Every limit of the command line at 0, 1 and 4294967295.

struct limit_case {
  std::string option;  // "-X05", "-Y27"
  uint32_t value;
};

std::vector<limit_case> limit_cases() {
  std::vector<limit_case> cases;
  std::vector<std::string> options;
  for (int t : {0, 1, 2, 3, 4, 5, 6, 22, 26, 27}) options.push_back((t < 10 ? "-X0" : "-X") + std::to_string(t));
  for (int t = 0; t < 28; ++t) options.push_back((t < 10 ? "-Y0" : "-Y") + std::to_string(t));
  for (const auto& o : options)
    for (uint32_t v : {0u, 1u, 4294967295u}) cases.push_back({o, v});
  return cases;
}

// Four inputs with x cells (expanded under open analysis), two outputs; y's chart is cyclic,
// so that the cover search runs.
const std::string limits_table =
    "module limits\ntest_vectors\n([a, b, c, d] -> [y, z])\n"
    "[0, 0, 0, x] -> [1, 0];\n"
    "[0, 0, 1, x] -> [1, 1];\n"
    "[0, 1, 0, 0] -> [1, 0];\n"
    "[0, 1, 0, 1] -> [1, 1];\n"
    "[0, 1, 1, x] -> [0, 1];\n"
    "[1, 0, 0, x] -> [0, 0];\n"
    "[1, 0, 1, x] -> [1, 1];\n"
    "[1, 1, 0, 0] -> [1, 0];\n"
    "[1, 1, 0, 1] -> [1, 0];\n"
    "[1, 1, 1, x] -> [1, x];\n"
    "end\n";

void PrintTo(const limit_case& c, std::ostream* os) { *os << c.option << c.value; }

class Limit : public ::testing::TestWithParam<limit_case> {};

// 0 and 1: the tables grow and the run completes with the table's function. 4294967295: no
// table can be that large in a store of at most 65535 KB, so the first layout fails. Each
// limit is tried alone and with -Y260, which restarts the run while the file is read, so that
// the tables of cube analysis (DB03, DB14, DB16) are used too.
TEST_P(Limit, HasAClearOutcome) {
  const limit_case& c = GetParam();
  std::vector<std::vector<std::string>> runs = {{c.option + std::to_string(c.value)}};
  if (c.option != "-Y26") runs.push_back({c.option + std::to_string(c.value), "-Y260"});
  for (const auto& options : runs) {
    SCOPED_TRACE(options.size() == 1 ? "alone" : "with -Y260");
    program_result r = run_on(limits_table, options);
    ASSERT_FALSE(r.timed_out);
    if (c.value == 4294967295u) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, budget_message);
    } else {
      EXPECT_EQ(r.status, 0);
      expect_exact_equations(r, limits_table);
    }
  }
}

std::string limit_name(const ::testing::TestParamInfo<limit_case>& info) {
  return info.param.option.substr(1) + "_" + std::to_string(info.param.value);
}

INSTANTIATE_TEST_SUITE_P(EveryLimit, Limit, ::testing::ValuesIn(limit_cases()), limit_name);

// All limits 0 in a 1 KB store: the first layout fits (TOTAL 448), the tables grow on every
// access past index 0, and the growth ends at the budget.
TEST(Hostile, ZeroLimitsGrowUntilATinyStoreIsFull) {
  std::vector<std::string> options = {"-XMS1"};
  for (int t : {0, 1, 2, 3, 4, 5, 6, 22, 26, 27}) options.push_back((t < 10 ? "-X0" : "-X") + std::to_string(t) + "0");
  for (int t = 0; t < 28; ++t) options.push_back((t < 10 ? "-Y0" : "-Y") + std::to_string(t) + "0");
  program_result r = run_on(read_file(std::string(JOL_SOURCE_DIR) + "/examples/adder2.tt"), options);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  ASSERT_GE(r.out.size(), budget_message.size() + 1);
  EXPECT_EQ(r.out.substr(r.out.size() - budget_message.size()), budget_message);
  EXPECT_EQ(r.out[0], '.') << "the first access past index 0 grows a table";
  expect_memory_bounded_by_store(r, 1);
}

// ---------------------------------------------------------------------------------------
// Long lines and long names.

// The whole file on one line without any line end: a megabyte before the keyword, long runs of
// blanks inside the name lists and the vectors.
TEST(Hostile, LongLineWithoutLineEnds) {
  const std::string blanks(100000, ' ');
  std::string text = std::string(1000000, 'Z') + "test_vectors (" + blanks + "[a," + blanks + "b]" + blanks +
                     "-> [y])" + blanks + "[0," + blanks + blanks + "1] -> [1];" + blanks + "[1, 1]" + blanks +
                     "-> [" + blanks + "1" + blanks + "];";
  program_result r = run_on(text, {});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  expect_same_text(small_table_result, r.out);
}

// Names of 100000 characters are cut to 19; blanks, control characters and bytes from 0x80 up
// are dropped before the count.
TEST(Hostile, LongNamesAreCutTo19Characters) {
  std::string input_name = "\t b\x80\xff" + std::string(100000, 'q');
  std::string output_name = "out\r\n_" + std::string(50000, 'Z');
  std::string text = "test_vectors\n([a, " + input_name + "] -> [" + output_name + "])\n[0, 1] -> [1];\n[1, 1] -> [1];\n";
  program_result r = run_on(text, {});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  const std::string in19 = "b" + std::string(18, 'q');
  const std::string out19 = "out_" + std::string(15, 'Z');
  expect_same_text(progress_lines(0) + out19 + " =  " + in19 + " ; \n\n", r.out);
}

// One vector of 5000 cells for 2 inputs: the cells past the inputs are stored, so DB26's
// columns grow while the file is read (a dot per growth); the second attempt fits and gives
// the equation of the two inputs.
TEST(Hostile, WideVectorGrowsTheColumns) {
  std::string cells = "0, 1";
  for (int k = 2; k < 5000; ++k) cells += k % 2 ? ", 1" : ", 0";
  program_result r = run_on("test_vectors\n([a, b] -> [y])\n[" + cells + "] -> [1];\n[1, 1] -> [1];\n", {});
  ASSERT_FALSE(r.timed_out);
  uint32_t limit = 0;
  const std::string dots = growth_dots(5000, limit);
  EXPECT_EQ(r.status, 0);
  expect_same_text(dots + small_table_result, r.out);
}

// A vector of a million cells: DB26 would need 200 bytes per column, far past the store.
TEST(Hostile, WideVectorPastTheStore) {
  std::string cells(2000000, ',');
  for (size_t k = 0; k < cells.size(); k += 2) cells[k] = '1';
  program_result r = run_on("test_vectors\n([a, b] -> [y])\n[" + cells + "] -> [1];\n", {});
  ASSERT_FALSE(r.timed_out);
  uint32_t limit = 0;
  const std::string dots = growth_dots(1000000, limit);
  ASSERT_GT(uint64_t(limit) * 100 * 2, 65535ull * 1000) << "the case no longer passes the store";
  EXPECT_EQ(r.status, 1);
  expect_same_text(dots + budget_message, r.out);
  expect_memory_bounded_by_store(r);
}

// 200 names in a list are taken (the output columns past 100 grow DB27 once); 201 are refused
// with one line and status 1.
TEST(Hostile, TwoHundredOutputs) {
  std::string names, ones, want;
  for (int o = 0; o < 200; ++o) {
    names.append(o ? ", o" : "o").append(std::to_string(o));
    ones.append(o ? ", 1" : "1");
    std::string head = std::to_string(o);
    head.insert(0, 1, 'o');
    head.resize(6, ' ');
    want += progress_lines(o) + head + " =  a ; \n\n";
  }
  program_result r = run_on("test_vectors\n([a] -> [" + names + "])\n[1] -> [" + ones + "];\n", {});
  ASSERT_FALSE(r.timed_out);
  uint32_t limit = 0;
  want = growth_dots(200, limit) + want;
  EXPECT_EQ(r.status, 0);
  expect_same_text(want, r.out);
}

TEST(Hostile, TwoHundredAndOneNamesAreRefused) {
  std::string names;
  for (int o = 0; o < 201; ++o) names.append(o ? ", o" : "o").append(std::to_string(o));
  program_result r = run_on("test_vectors\n([a] -> [" + names + "])\n[1] -> [1];\n", {"-q"});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
}

// ---------------------------------------------------------------------------------------
// Sixteen inputs.

const std::string sixteen_names = "i0, i1, i2, i3, i4, i5, i6, i7, i8, i9, i10, i11, i12, i13, i14, i15";

// A vector of 16 x cells is the constant 1 over 65536 points. Open analysis expands it into
// 65536 combinations, past DB22 (a dot); cube analysis keeps it one term, whose 65536 points
// do not fit a prime's 16-bit point count: the output is refused with one line and has no
// equation, and the run ends with status 1.
TEST(Hostile, SixteenDontCares) {
  const std::string text = "test_vectors\n([" + sixteen_names + "] -> [y])\n[x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x] -> [1];\n";
  program_result r = run_on(text, {});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  const std::string first = cp932("@@ No.0 主項を抽出\n@@ No.0 主項から必要項を選択\n");
  const std::string last = cp932("@@ No.0 論理式変換\n\n");
  ASSERT_EQ(r.out.substr(0, 1 + first.size()), "." + first);
  const size_t message_end = r.out.find('\n', 1 + first.size());
  ASSERT_NE(message_end, std::string::npos);
  EXPECT_EQ(r.out.substr(message_end + 1), last) << "one line of refusal, then no equation: " << r.out;
}

// The same under open analysis throughout: 65536 points, then 16 x 32768 terms of one dash
// after the first combining pass and twice C(16, 2) x 16384 new terms in the second, 40 bytes
// each in DB04: the tables outgrow the 64 MB store long before the one prime is found.
TEST(Hostile, SixteenDontCaresOpenAnalysis) {
  const std::string text = "test_vectors\n([" + sixteen_names + "] -> [y])\n[x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x] -> [1];\n";
  program_result r = run_on(text, {"-c"}, long_time_limit_seconds);
  ASSERT_FALSE(r.timed_out) << "no end within " << long_time_limit_seconds << " s";
  EXPECT_EQ(r.status, 1);
  ASSERT_GE(r.out.size(), budget_message.size());
  EXPECT_EQ(r.out.substr(r.out.size() - budget_message.size()), budget_message);
  EXPECT_EQ(r.out.find("y      ="), std::string::npos);
  expect_memory_bounded_by_store(r);
}

// Two cubes of 15 x cells each: y = i0 # i1. Open analysis would expand them into 65536
// terms; the run restarts under cube analysis and grows its tables for a chart of 49152
// points, 32768 per prime.
TEST(Hostile, SixteenInputsTwoWideCubes) {
  const std::string text = "test_vectors\n([" + sixteen_names +
                           "] -> [y])\n[1,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x] -> [1];\n[x,1,x,x,x,x,x,x,x,x,x,x,x,x,x,x] -> [1];\n";
  program_result r = run_on(text, {}, long_time_limit_seconds);
  ASSERT_FALSE(r.timed_out) << "no end within " << long_time_limit_seconds << " s";
  EXPECT_EQ(r.status, 0);
  expect_exact_equations(r, text);
  expect_memory_bounded_by_store(r);
}

// A console that takes nothing (a full disk, a closed output) loses the equations: the
// run must not end as a success.
int status_with_console(const char* console) {
  pid_t pid = fork();
  if (pid == 0) {
    if (console == nullptr) {
      close(1);
    } else {
      int fd = open(console, O_WRONLY);
      dup2(fd, 1);
      close(fd);
    }
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    std::string table = std::string(JOL_SOURCE_DIR) + "/examples/adder2.tt";
    execl(JOL_BINARY, JOL_BINARY, table.c_str(), static_cast<char*>(nullptr));
    _exit(126);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

TEST(Hostile, UnwritableConsoleIsAFailedRun) {
  EXPECT_EQ(status_with_console("/dev/full"), 1);
  EXPECT_EQ(status_with_console(nullptr), 1);
  EXPECT_EQ(status_with_console("/dev/null"), 0);
}

}  // namespace
