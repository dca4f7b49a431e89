// jol on every file of the corpus and of examples/: it must end by itself, in bounded time,
// with no crash and no sanitizer report (the sanitizer build ends a reported run with a
// status of its own, 86 or 87, which no run here may give).
//
//   tests/corpus/made   hand-made truth tables (copied from the shared corpus, so that they
//                       are there without it)
//   examples/           the shipped designs
//   the shared corpus   every file of every folder of it, where it lies beside the work tree
//                       (../shared/corpus, or /work/shared/corpus): the real ABEL sources of
//                       abel/, and any hand-made table not copied yet; skipped when neither
//                       is there
//
// Every file must complete (status 0), or, for a file of the shared corpus that holds no
// truth table (a source without a test-vector section, a notes file), be refused with the
// one line that says so (status 1). The hand-made tables and the examples must also give
// equations that are 1 exactly on each output's on-set: once as a plain run (open analysis)
// and once with -Y260, which makes the tables grow while they are read, so that the attempt
// that completes runs under cube analysis.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "equation_check.h"
#include "program_runner.h"

namespace {

constexpr int time_limit_seconds = 60;

struct corpus_file {
  std::string label;  // shown in the test's name
  std::string path;
  bool check_equations;
};

std::vector<std::string> files_in(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      struct stat st;
      if (n[0] == '.' || stat((dir + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string shared_corpus_dir() {
  for (std::string dir : {std::string(JOL_SOURCE_DIR) + "/../shared/corpus", std::string("/work/shared/corpus")})
    if (is_dir(dir)) return dir;
  return "";
}

std::vector<std::string> folders_in(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' && is_dir(dir + "/" + e->d_name)) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string made_dir() { return std::string(JOL_SOURCE_DIR) + "/tests/corpus/made"; }

std::vector<corpus_file> all_files() {
  std::vector<corpus_file> files;
  const std::string made = made_dir();
  for (const auto& n : files_in(made, ".tt")) files.push_back({"made_" + n, made + "/" + n, true});
  const std::string examples = std::string(JOL_SOURCE_DIR) + "/examples";
  for (const auto& n : files_in(examples, ".tt")) files.push_back({"examples_" + n, examples + "/" + n, true});
  const std::string shared = shared_corpus_dir();
  if (shared.empty()) files.push_back({"shared", "", false});  // skipped: the corpus is not there
  for (const auto& folder : shared.empty() ? std::vector<std::string>{} : folders_in(shared))
    for (const auto& n : files_in(shared + "/" + folder, "")) {
      const bool made = folder == "made";
      if (made && (n.size() < 3 || n.compare(n.size() - 3, 3, ".tt") != 0)) continue;  // its README
      if (made && !read_file(made_dir() + "/" + n).empty()) continue;                   // copied above
      files.push_back({"shared_" + folder + "_" + n, shared + "/" + folder + "/" + n, made});
    }
  return files;
}

class Corpus : public ::testing::TestWithParam<corpus_file> {};

TEST_P(Corpus, RunsCleanlyAndEquationsAreExact) {
  const corpus_file& f = GetParam();
  if (f.path.empty()) GTEST_SKIP() << "no shared corpus beside the work tree";
  truth_table table;
  std::string error;
  if (f.check_equations) {
    ASSERT_TRUE(read_table(read_file(f.path), table, error)) << f.path << ": " << error;
  }
  const std::vector<std::vector<std::string>> runs = f.check_equations
                                                         ? std::vector<std::vector<std::string>>{{f.path}, {f.path, "-Y260"}}
                                                         : std::vector<std::vector<std::string>>{{f.path}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args.size() == 1 ? f.path : f.path + " " + args[1]);
    std::string work = make_temp_dir();
    program_result r = run_jol_program(args, work, "", time_limit_seconds);
    ASSERT_FALSE(r.timed_out) << "no end within " << time_limit_seconds << " s";
    EXPECT_NE(r.status, 86) << "AddressSanitizer report";
    EXPECT_NE(r.status, 87) << "UndefinedBehaviorSanitizer report";
    EXPECT_LT(r.status, 128) << "killed by signal " << r.status - 128;
    const bool refused_as_no_table = !f.check_equations && r.out == "no truth table found in " + f.path + " !!\n";
    EXPECT_EQ(r.status, refused_as_no_table ? 1 : 0);
    if (f.check_equations) {
      std::string problem = check_equations(r.out, table);
      EXPECT_EQ(problem, "");
    }
    rmdir(work.c_str());
  }
}

std::string file_label(const ::testing::TestParamInfo<corpus_file>& info) {
  std::string n = info.param.label;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(all_files()), file_label);

}  // namespace
