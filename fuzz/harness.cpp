/*
 * Lets one process run the program many times, with its files in a private temporary folder. The
 * first call of fuzz_work_dir does the set-up, and both fuzz_write_file and fuzz_run go through
 * it. A run ends by an exception that end_run_hook throws, and fuzz_run turns it back into a
 * status.
 */
#include "fuzz/harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/console.h"
#include "common/end_run.h"
#include "driver/run.h"

namespace {

// How a run leaves the program in this process: end_run throws it instead of exiting.
struct run_ended {
  int status;
};

[[noreturn]] void throw_run_ended(int status) { throw run_ended{status}; }

std::string work;

void remove_work_dir() {
  // work stays empty until the folder exists. The files go first, because rmdir takes only an
  // empty folder.
  if (work.empty()) return;
  fuzz_clear_work_dir("");
  rmdir(work.c_str());
}

void redirect(int fd, int flags) {
  int sink = open("/dev/null", flags);
  if (sink < 0 || dup2(sink, fd) < 0) {
    std::perror("jol fuzz: /dev/null");
    std::abort();
  }
  close(sink);
}

void set_up() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the X characters in place, hence the
  // writable, NUL-terminated copy below.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/jol_fuzz_XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr || chdir(name.data()) != 0) {
    std::perror("jol fuzz: working folder");
    std::abort();
  }
  work = name.data();
  std::atexit(remove_work_dir);
  // libFuzzer reports on standard error, which stays as it is.
  std::fflush(stdout);
  redirect(STDOUT_FILENO, O_WRONLY);
  redirect(STDIN_FILENO, O_RDONLY);
  // The program's own lines for standard error (warnings, and the messages under -s) go
  // nowhere either.
  diag_stream = std::fopen("/dev/null", "w");
  if (diag_stream == nullptr) {
    std::perror("jol fuzz: /dev/null");
    std::abort();
  }
  end_run_hook = throw_run_ended;
}

}  // namespace

const std::string& fuzz_work_dir() {
  // A static local is initialized once, so later calls only return the path.
  static bool ready = (set_up(), true);
  (void)ready;
  return work;
}

std::string fuzz_write_file(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = fuzz_work_dir() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // The size test lets an empty input make an empty file without a call to fwrite.
  if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::perror("jol fuzz: writing the input");
    std::abort();
  }
  return path;
}

int fuzz_run(const std::vector<std::string>& args) {
  fuzz_work_dir();
  std::vector<std::string> strings;
  strings.push_back("jol");
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Taken only after strings is complete, as its growth could move the characters these pointers
  // refer to.
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  try {
    run_jol(int(strings.size()), argv.data());
  } catch (const run_ended& e) {
    return e.status;
  }
}

void fuzz_clear_work_dir(const std::string& keep) {
  DIR* d = opendir(work.c_str());
  if (d == nullptr) return;
  // Names are gathered first so that nothing is deleted while the folder is being read.
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 && keep != e->d_name)
      names.push_back(e->d_name);
  closedir(d);
  for (const auto& n : names) unlink((work + "/" + n).c_str());
}
