// The program as scripts and shells use it: loops over files, redirections, standard error,
// refusals of bad tables and arguments, and an -o file that a failed or killed run leaves
// as it was. Runs whose set-up a case folder cannot give (standard output into a file, a
// pipe on standard input, a signal) or that are many of one kind are here.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

const std::string two_outputs =
    "module m\ntest_vectors\n([a, b] -> [y, z])\n[0, 0] -> [1, 0];\n[0, 1] -> [1, 1];\n[1, 1] -> [0, 1];\nend\n";

// Runs jol in dir with standard output into the file out_path (relative to dir) and
// standard error into err_path; returns the exit status.
int run_into_file(const std::vector<std::string>& args, const std::string& dir, const std::string& out_path,
                  const std::string& err_path = "/dev/null") {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(125);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(124);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    exec_in(JOL_BINARY, args, dir);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> files_of(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// ---------------------------------------------------------------------------------------
// Scripts.

// A loop that reads file names from its standard input runs jol once per name: jol reads no
// keys from it, so every file is converted, as each alone would be.
TEST(Scripts, ALoopOverFileNamesConvertsEveryFile) {
  const std::string work = make_temp_dir();
  std::string expected;
  for (const char* name : {"one.tt", "quit.tt", "yes.tt"}) {
    write_file(work + "/" + name, two_outputs);
    expected += run_jol_program({name}, work).out;
  }
  write_file(work + "/list", "one.tt\nquit.tt\nyes.tt\n");
  const std::string loop = std::string("while read f; do '") + JOL_BINARY + "' \"$f\"; done < list";
  program_result r = run_program("/bin/sh", {"-c", loop}, work);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);
  EXPECT_NE(expected.find("z      =  b"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Refusals before any work.

class BadNumber : public ::testing::TestWithParam<const char*> {};

TEST_P(BadNumber, IsRefusedBeforeAnyWork) {
  const std::string work = make_temp_dir();
  write_file(work + "/t.tt", two_outputs);
  program_result r = run_jol_program({"t.tt", "-d", "-a", GetParam(), "-q"}, work);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string("bad number in option ") + GetParam() + " !!\n");
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, BadNumber,
                         ::testing::Values("-XMSabc", "-XMS", "-XMS-1", "-XMS65536", "-Y01x", "-Y01", "-m", "-m-1",
                                           "-X26 12x", "-Y27 4294967296", "-Y27+-5"));

// ---------------------------------------------------------------------------------------
// Files that hold no truth table, and empty names: one line right after the reading, before
// any listing (-q), header (-a) or analysis.

struct refused_table {
  const char* label;
  std::string text;
  std::string out;
  std::string err;
};

void PrintTo(const refused_table& c, std::ostream* os) { *os << c.label; }

std::string random_bytes() {
  std::mt19937 rng(12);
  std::string s;
  for (int i = 0; i < 4000; ++i) s += char(rng() % 256);
  return s;
}

const std::string no_table = "no truth table found in t.tt !!\n";
const std::string capitals_hint = "jol: t.tt: the keyword that opens the table is test_vectors, in lower case\n";

class RefusedTable : public ::testing::TestWithParam<refused_table> {};

TEST_P(RefusedTable, EndsRightAfterTheReading) {
  const refused_table& c = GetParam();
  const std::string work = make_temp_dir();
  write_file(work + "/t.tt", c.text);
  program_result r = run_jol_program({"t.tt", "-q", "-a", "-p"}, work);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTable,
    ::testing::Values(
        refused_table{"empty", "", no_table, ""},
        refused_table{"keyword_only", "test_vectors\n", no_table, ""},
        refused_table{"random_bytes", random_bytes(), no_table, ""},
        refused_table{"capitals", "TEST_VECTORS\n([a] -> [y])\n[1] -> [1];\n", no_table, capitals_hint},
        refused_table{"mixed_case", "Test_Vectors ([a] -> [y])\n[1] -> [1];\n", no_table, capitals_hint},
        refused_table{"no_parenthesis", "test_vectors\n[a] -> [y]\n[1] -> [1];\n", no_table, ""},
        refused_table{"inputs_never_closed", "test_vectors\n([a, b -> y)\n", no_table, ""},
        refused_table{"outputs_never_closed", "test_vectors\n([a, b] -> [y)\n", no_table, ""},
        refused_table{"no_input_name", "test_vectors\n([] -> [y])\n[] -> [1];\n",
                      "empty signal name in the list of inputs !!\n", ""},
        refused_table{"two_commas", "test_vectors\n([a,,b] -> [y])\n[1,1] -> [1];\n",
                      "empty signal name in the list of inputs !!\n", ""},
        refused_table{"only_dropped_bytes", "test_vectors\n([a, \x93\xfc] -> [y])\n[1,1] -> [1];\n",
                      "empty signal name in the list of inputs !!\n", ""},
        refused_table{"comma_before_bracket", "test_vectors\n([a] -> [y,])\n[1] -> [1,1];\n",
                      "empty signal name in the list of outputs !!\n", ""},
        refused_table{"no_output_name", "test_vectors\n([a] -> [])\n[1] -> [];\n",
                      "empty signal name in the list of outputs !!\n", ""},
        refused_table{"inputs_first", "test_vectors\n([a,] -> [])\n", "empty signal name in the list of inputs !!\n",
                      ""}),
    [](const ::testing::TestParamInfo<refused_table>& info) { return std::string(info.param.label); });

// The size report of -d belongs to the attempt, before the reading: it comes first.
TEST(RefusedTable, TheSizeReportComesBefore) {
  const std::string work = make_temp_dir();
  write_file(work + "/t.tt", "");
  program_result r = run_jol_program({"t.tt", "-d"}, work);
  EXPECT_EQ(r.status, 1);
  ASSERT_GE(r.out.size(), no_table.size());
  EXPECT_EQ(r.out.substr(0, 5), "DB00 ");
  EXPECT_EQ(r.out.substr(r.out.size() - no_table.size()), no_table);
}

TEST(RefusedTable, StandardInputIsNamedAsGiven) {
  const std::string work = make_temp_dir();
  program_result r = run_jol_program({"-"}, work, "module x\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "no truth table found in - !!\n");
}

// ---------------------------------------------------------------------------------------
// The -o file.

// Two writers on one file lose text: -o may not name the file standard output writes to.
TEST(OutputFile, TheFileOfStandardOutputIsRefused) {
  const std::string work = make_temp_dir();
  write_file(work + "/t.tt", two_outputs);
  for (const char* o : {"-oboth.txt", "-o/dev/stdout", "-o./both.txt"}) {
    SCOPED_TRACE(o);
    for (bool abel : {false, true}) {
      std::vector<std::string> args = {"t.tt", o};
      if (abel) args.push_back("-a");
      EXPECT_EQ(run_into_file(args, work, "both.txt"), 1);
      EXPECT_EQ(read_file(work + "/both.txt"), "output file " + std::string(o + 2) + " is the standard output itself !!\n");
    }
  }
  // /dev/null takes everything from any number of writers.
  EXPECT_EQ(run_into_file({"t.tt", "-o/dev/null"}, work, "/dev/null"), 0);
}

// An -o path far longer than the design's 29 characters.
TEST(OutputFile, APathOfAnyLengthIsTaken) {
  const std::string work = make_temp_dir();
  write_file(work + "/t.tt", two_outputs);
  std::string path;
  for (int depth = 0; depth < 12; ++depth) {
    path += std::string(80, char('a' + depth)) + "/";
    ASSERT_EQ(mkdir((work + "/" + path).c_str(), 0755), 0);
  }
  path += "out.abl";
  program_result plain = run_jol_program({"t.tt", "-a"}, work);
  program_result r = run_jol_program({"t.tt", "-a", "-o" + path}, work);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string source = read_file(work + "/" + path);
  EXPECT_NE(source.find("z      =  b ; "), std::string::npos);
  EXPECT_NE(source.find("test_vectors\n\n([a, b]"), std::string::npos);
  EXPECT_EQ(files_of(work + "/" + path.substr(0, path.rfind('/'))), std::vector<std::string>{"out.abl"});
}

// The source that replaces a file keeps its permissions, and a link to it stays a link.
TEST(OutputFile, AReplacedSourceKeepsModeAndLinks) {
  const std::string work = make_temp_dir();
  write_file(work + "/t.tt", two_outputs);
  write_file(work + "/real.abl", "old\n");
  ASSERT_EQ(chmod((work + "/real.abl").c_str(), 0640), 0);
  ASSERT_EQ(symlink("real.abl", (work + "/link.abl").c_str()), 0);
  program_result r = run_jol_program({"t.tt", "-a", "-olink.abl"}, work);
  EXPECT_EQ(r.status, 0);
  struct stat st;
  ASSERT_EQ(lstat((work + "/link.abl").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat((work + "/real.abl").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read_file(work + "/real.abl").substr(0, 6), "module");
  EXPECT_EQ(files_of(work), (std::vector<std::string>{"link.abl", "real.abl", "t.tt"}));
}

// A run of jol with keys from a pipe (-k) that holds `keys` and stays open, killed by SIGTERM
// once it asks whether to stop. Returns false when it ended without asking.
bool kill_at_the_prompt(const std::vector<std::string>& args, const std::string& work, const std::string& keys,
                        const std::function<void()>& before_the_kill, int& status) {
  int key_pipe[2], out_pipe[2];
  if (pipe(key_pipe) != 0 || pipe(out_pipe) != 0) return false;
  // The keys are in the pipe before the run starts (they fit its buffer): it must find them
  // waiting at its first poll, whatever the machine's load.
  bool asked = write(key_pipe[1], keys.data(), keys.size()) == ssize_t(keys.size());
  pid_t pid = fork();
  if (pid == 0) {
    dup2(key_pipe[0], 0);
    dup2(out_pipe[1], 1);
    for (int fd : {key_pipe[0], key_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
    exec_in(JOL_BINARY, args, work);
  }
  close(key_pipe[0]);
  close(out_pipe[1]);
  std::string seen;
  char buffer[4096];
  for (ssize_t n; asked && seen.find("(y/n)") == std::string::npos;) {
    n = read(out_pipe[0], buffer, sizeof buffer);
    if (n <= 0) asked = false;
    else seen.append(buffer, size_t(n));
  }
  if (asked) before_the_kill();
  kill(pid, SIGTERM);
  int ws = 0;
  waitpid(pid, &ws, 0);
  close(key_pipe[1]);
  close(out_pipe[0]);
  status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  return asked;
}

// A run killed after it wrote the first output's equation leaves the -o file as it was: the
// temporary source is removed, appended equations are cut back, a file the run created is
// gone. Every key but q is dropped, one per poll: the q comes later and later until the
// prompt finds the first equation written.
TEST(OutputFile, AKilledRunLeavesTheFileAsItWas) {
  struct variant {
    bool abel;
    bool existed;
  };
  for (const variant& v : {variant{true, true}, variant{true, false}, variant{false, true}, variant{false, false}}) {
    SCOPED_TRACE(v.abel ? "-a" : "without -a");
    SCOPED_TRACE(v.existed ? "a file there before" : "no file before");
    const std::string work = make_temp_dir();
    write_file(work + "/t.tt", two_outputs);
    std::vector<std::string> args = {"t.tt", "-k", "-oout.txt"};
    if (v.abel) args.push_back("-a");
    bool written = false;
    for (int dropped = 0; dropped < 2000 && !written; ++dropped) {
      if (v.existed) write_file(work + "/out.txt", "before\n");
      int status = 0;
      // The first equation is in the file the run writes: out.txt, or the temporary one.
      auto look = [&] {
        for (const auto& name : files_of(work))
          if (read_file(work + "/" + name).find("y      = !a") != std::string::npos) written = true;
      };
      ASSERT_TRUE(kill_at_the_prompt(args, work, std::string(size_t(dropped), 'x') + "q", look, status))
          << "no prompt with " << dropped << " keys before the q";
      EXPECT_EQ(status, 128 + SIGTERM);
      if (v.existed)
        EXPECT_EQ(read_file(work + "/out.txt"), "before\n");
      else
        EXPECT_FALSE(file_exists(work + "/out.txt"));
      EXPECT_EQ(files_of(work), v.existed ? (std::vector<std::string>{"out.txt", "t.tt"}) : std::vector<std::string>{"t.tt"});
      if (HasFailure()) return;
    }
    EXPECT_TRUE(written);
  }
}

// A table that cannot be read says why on standard error.
TEST(ReadErrors, TheReasonComesOnStandardError) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string work = make_temp_dir();
  write_file(work + "/t.tt", two_outputs);
  ASSERT_EQ(chmod((work + "/t.tt").c_str(), 0), 0);
  program_result r = run_jol_program({"t.tt"}, work);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "read open err !!\n");
  EXPECT_EQ(r.err, "jol: cannot open t.tt: Permission denied\n");
}


// Contradicting vectors are told at the first point of the later vector's cube, in the order
// of its subsets, with the first vector that gave the other value there: alike on a few wide
// cubes and on a table that lists every point.
TEST(Warnings, AContradictionIsToldAtItsFirstPoint) {
  struct table_case {
    const char* what;
    std::string table;
    std::string warning;
  };
  // Every point of the first `listed` of the inputs a to g, the others given as `rest`, with
  // the parity of its ones.
  auto parity_table = [](int listed, const std::string& rest) {
    std::string table = "test_vectors\n([a, b, c, d, e, f, g] -> [y])\n";
    for (int p = 0; p < 1 << listed; ++p) {
      table += "[";
      for (int c = 0; c < listed; ++c) table += std::string(c ? ", " : "") + char('0' + (p >> c & 1));
      table += rest + "] -> [" + std::to_string(std::popcount(unsigned(p)) & 1) + "];\n";
    }
    return table;
  };
  // Point 37 (a, c and f are 1: three ones) again with the other value; the vectors start on line 3.
  const std::string every_point = parity_table(7, "") + "[1, 0, 1, 0, 0, 1, 0] -> [0];\n";
  // Every point of a to f with g free, then a cube of the other value with f and g free: the
  // points are numbered with g, the input most often free, lowest; the cube meets vector 37
  // at its second point (f set).
  const std::string g_free = parity_table(6, ", x") + "[1, 0, 1, 0, 0, x, x] -> [0];\n";
  const std::vector<table_case> cases = {
      {"wide cubes", "test_vectors\n([a, b, c] -> [y])\n[1, 1, 0] -> [0];\n[0, 1, 0] -> [0];\n[x, 1, 0] -> [1];\n",
       "jol: t.tt:5: vector 2 gives output y 1 on an input point where vector 1 (line 4) gives it 0; the equation "
       "takes the 1\n"},
      {"every point", every_point,
       "jol: t.tt:131: vector 128 gives output y 0 on an input point where vector 37 (line 40) gives it 1; the "
       "equation takes the 1\n"},
      {"cubes of free inputs", g_free,
       "jol: t.tt:67: vector 64 gives output y 0 on an input point where vector 37 (line 40) gives it 1; the "
       "equation takes the 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string work = make_temp_dir();
    write_file(work + "/t.tt", c.table);
    for (const char* mode : {"", "-e"}) {
      std::vector<std::string> args = {"t.tt"};
      if (*mode) args.push_back(mode);
      program_result r = run_jol_program(args, work);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, c.warning) << mode;
    }
  }
}

}  // namespace
