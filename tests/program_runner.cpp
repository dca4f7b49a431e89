/*
 * Starts a program as a child process, feeds it a prepared standard input, collects both output
 * streams under a time limit and reports how it ended. The parent drains the two pipes in one poll
 * loop and only then reaps the child, so a child with much to write is not stuck on a full pipe.
 * Temporary directories go into one shared list, which an exit handler empties from disk.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

program_result run_program(const char* binary, const std::vector<std::string>& args, const std::string& dir,
                           const std::string& stdin_bytes, int timeout_seconds) {
  // The keys are a file, so that all of them are there before the program looks for them.
  std::string keys_path = make_temp_dir() + "/keys";
  write_file(keys_path, stdin_bytes);
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    int keys = open(stdin_bytes.empty() ? "/dev/null" : keys_path.c_str(), O_RDONLY);
    dup2(keys, 0);
    close(keys);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    exec_in(binary, args, dir);
  }
  // The parent gives up its write ends, since a read reports end of file only once no process
  // holds one; otherwise the loop below would run to the deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);
  program_result result;
  // One deadline covers the whole run, and each poll waits only for what is left of it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  char buffer[65536];
  struct pollfd pfd[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  while (pfd[0].fd >= 0 || pfd[1].fd >= 0) {
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    int ready = poll(pfd, 2, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    for (int k = 0; k < 2; ++k) {
      // Hang-ups count as well as data, so the read gets to see the end of file.
      if (pfd[k].fd < 0 || pfd[k].revents == 0) continue;
      ssize_t n = read(pfd[k].fd, buffer, sizeof buffer);
      if (n <= 0) {
        pfd[k].fd = -1;  // poll skips it from now on
        continue;
      }
      sinks[k]->append(buffer, size_t(n));
    }
  }
  close(out_pipe[0]);
  close(err_pipe[0]);
  int wstatus = 0;
  struct rusage usage {};
  // Also reached after a kill: it reaps the child and yields the resource usage of that child
  // alone.
  wait4(pid, &wstatus, 0, &usage);
  result.max_rss_kb = usage.ru_maxrss;
  unlink(keys_path.c_str());
  rmdir(keys_path.substr(0, keys_path.rfind('/')).c_str());
  // A run killed at the deadline gives 128 + 9 = 137.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  // A sanitizer's report (the sanitizer build ends such a run with 86 or 87) is shown.
  if (result.status == 86 || result.status == 87) std::fwrite(result.err.data(), 1, result.err.size(), stderr);
  return result;
}

namespace {
// Every directory a test made, removed with its content when the test program ends.
std::vector<std::string>& temp_dirs_made() {
  static std::vector<std::string> dirs;
  return dirs;
}

void remove_temp_dirs() {
  for (const std::string& dir : temp_dirs_made()) {
    std::error_code ignored;
    // Lets a directory that a test made read-only be emptied.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir, ignored);
  }
}
}  // namespace

std::string make_temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/jol_test_XXXXXX";
  // mkdtemp writes the final name over the X places, so it needs a writable, terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp");
  // The call in the condition constructs the list before the handler is registered, so at exit the
  // handler runs before the list is destroyed.
  if (temp_dirs_made().empty()) std::atexit(remove_temp_dirs);
  temp_dirs_made().push_back(name.data());
  return name.data();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string cp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  // A character takes at most two bytes in CP932 and at least one in UTF-8, so this is enough: a
  // three-byte kanji gets 14 places, uses 2, and the resize cuts the 12 left.
  std::string out(utf8.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* dst = out.data();
  size_t out_left = out.size();
  if (iconv(cd, &in, &in_left, &dst, &out_left) == size_t(-1)) throw std::runtime_error("iconv");
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

void exec_in(const char* binary, const std::vector<std::string>& args, const std::string& dir) {
  // The directory changes first, so a relative binary path is resolved from dir. Failures leave
  // through _exit, which skips the exit handlers inherited from the parent; remove_temp_dirs would
  // delete directories still in use.
  if (chdir(dir.c_str()) != 0) _exit(125);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(binary, argv.data());
  _exit(126);
}
