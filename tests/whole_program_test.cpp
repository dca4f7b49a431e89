// Whole-program cases: every folder under tests/cases is one run of jol.
//
//   args              the arguments, one per line (the truth-table file first, usually)
//   stdin             optional: the bytes on standard input (the operator's keys)
//   expected_stdout   the console text, written in UTF-8 here; the program writes CP932
//   expected_stderr   standard error, the same way (when missing, it must be empty)
//   expected_status   the exit status (0 when missing)
//   expected_files/F  file F of the working folder after the run, byte for byte
//   absent_files      optional: names, one per line, that must not exist after the run
// Every other file of the folder is copied into the working folder before the run. No
// temporary file (.jol-*) may stay in it after the run.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "program_runner.h"

namespace {

std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Where two outputs first differ, shown readably.
std::string first_difference(const std::string& want, const std::string& got) {
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  size_t line_start = want.rfind('\n', i == 0 ? 0 : i - 1);
  line_start = line_start == std::string::npos ? 0 : line_start + 1;
  auto show = [&](const std::string& s) {
    std::string part = s.substr(line_start, std::min<size_t>(160, s.size() > line_start ? s.size() - line_start : 0));
    std::string shown;
    for (unsigned char c : part) {
      if (c == '\n') shown += "\\n";
      else if (c < 0x20 || c >= 0x7f) { char b[8]; snprintf(b, sizeof b, "\\x%02x", c); shown += b; }
      else shown += char(c);
    }
    return shown;
  };
  return "at byte " + std::to_string(i) + "\n  want: " + show(want) + "\n  got:  " + show(got);
}

class WholeProgram : public ::testing::TestWithParam<std::string> {};

TEST_P(WholeProgram, MatchesExpectedOutput) {
  const std::string case_dir = std::string(JOL_CASES_DIR) + "/" + GetParam();
  const std::set<std::string> reserved = {"args",           "stdin",        "expected_stdout", "expected_stderr",
                                          "expected_status", "expected_files", "absent_files",   "README"};
  std::string work = make_temp_dir();
  for (const auto& name : list_dir(case_dir))
    if (!reserved.count(name)) write_file(work + "/" + name, read_file(case_dir + "/" + name));
  // "@SOURCE@" stands for the project's folder, for cases that run a shipped file.
  auto with_source = [](std::string text) {
    for (size_t at; (at = text.find("@SOURCE@")) != std::string::npos;) text.replace(at, 8, JOL_SOURCE_DIR);
    return text;
  };
  std::vector<std::string> args = lines_of(read_file(case_dir + "/args"));
  for (auto& a : args) a = with_source(a);
  program_result r = run_jol_program(args, work, read_file(case_dir + "/stdin"));
  ASSERT_FALSE(r.timed_out);
  std::string status_text = read_file(case_dir + "/expected_status");
  int want_status = status_text.empty() ? 0 : std::stoi(status_text);
  EXPECT_EQ(r.status, want_status);
  std::string want = cp932(read_file(case_dir + "/expected_stdout"));
  if (want != r.out) {
    write_file(work + "/actual_stdout", r.out);
    ADD_FAILURE() << "stdout differs " << first_difference(want, r.out) << "\n  (whole output in " << work
                  << "/actual_stdout)";
  }
  std::string want_err = cp932(with_source(read_file(case_dir + "/expected_stderr")));
  if (want_err != r.err) {
    write_file(work + "/actual_stderr", r.err);
    ADD_FAILURE() << "stderr differs " << first_difference(want_err, r.err) << "\n  (whole of it in " << work
                  << "/actual_stderr)";
  }
  for (const auto& name : list_dir(case_dir + "/expected_files")) {
    std::string want_file = read_file(case_dir + "/expected_files/" + name);
    std::string got_file = read_file(work + "/" + name);
    EXPECT_TRUE(file_exists(work + "/" + name)) << name << " was not written";
    if (want_file != got_file) ADD_FAILURE() << name << " differs " << first_difference(want_file, got_file);
  }
  for (const auto& name : lines_of(read_file(case_dir + "/absent_files")))
    EXPECT_FALSE(file_exists(work + "/" + name)) << name << " should not exist";
  // No temporary file of an -o source stays behind, whatever the run did.
  if (DIR* d = opendir(work.c_str())) {
    while (dirent* e = readdir(d)) EXPECT_NE(std::string(e->d_name).rfind(".jol-", 0), 0u) << e->d_name << " left behind";
    closedir(d);
  }
}

std::string case_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string n = info.param;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeProgram, ::testing::ValuesIn(list_dir(JOL_CASES_DIR)), case_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WholeProgram);

}  // namespace

// A FIFO can be read only once: a run that restarts, and copies the test vectors after its
// last output, works on the bytes read the first time.
TEST(TableText, AFifoServesEveryAttemptAndTheTestVectors) {
  const std::string work = make_temp_dir();
  const std::string table =
      "test_vectors\n([a, b] -> [y])\n[0, 0] -> [1];\n[0, 1] -> [1];\n[1, 1] -> [1];\nend\n";
  write_file(work + "/t.tt", table);
  const std::string fifo = work + "/fifo.tt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  pid_t writer = fork();
  if (writer == 0) {
    int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0 || write(fd, table.data(), table.size()) != ssize_t(table.size())) _exit(1);
    close(fd);
    _exit(0);
  }
  // -Y010 makes the first output overflow DB01, so the run restarts and reads the table again.
  program_result through_fifo = run_jol_program({"fifo.tt", "-a", "-Y010"}, work, "", 20);
  int ws = 0;
  waitpid(writer, &ws, 0);
  program_result from_file = run_jol_program({"t.tt", "-a", "-Y010"}, work);
  ASSERT_FALSE(through_fifo.timed_out);
  EXPECT_EQ(through_fifo.status, from_file.status);
  EXPECT_EQ(through_fifo.out, from_file.out);
  EXPECT_NE(from_file.out.find("."), std::string::npos);
  EXPECT_NE(from_file.out.find("test_vectors\n\n([a, b] -> [y])"), std::string::npos);
}
