#include "output/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/console.h"
#include "common/large_data.h"
#include "common/options.h"

namespace {

enum class file_kind { none, appended, replaced, direct };

// All of it plain data, so that a signal handler may use it.
file_kind kind = file_kind::none;
bool existed = false;   // the file was there at the start of the run
off_t start_length = 0;
LARGE_ZEROED_DATA char temporary[output_file_name_size + 16];  // -a: the file being written
LARGE_ZEROED_DATA char final_path[output_file_name_size];      // -a: the file it replaces (links resolved)
bool reported_open = false;
bool reported_write = false;

constexpr int guarded_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previous_actions[sizeof guarded_signals / sizeof guarded_signals[0]];
bool signals_guarded = false;

bool is_regular(const char* path, off_t* size = nullptr) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size != nullptr) *size = st.st_size;
  return true;
}

void cut_back() {
  off_t size = 0;
  if (is_regular(output_file_name, &size) && size > start_length) {
    if (truncate(output_file_name, start_length) != 0) output_file_failed("write", errno);
  }
}

// Undoes the run's writing; only calls that a signal handler may make.
void undo() {
  switch (kind) {
    case file_kind::appended: {
      struct stat st;
      if (stat(output_file_name, &st) != 0 || !S_ISREG(st.st_mode)) break;
      if (!existed) {
        unlink(output_file_name);
      } else if (st.st_size > start_length) {
        const bool cut = truncate(output_file_name, start_length) == 0;
        (void)cut;  // nothing more can be done about it here
      }
      break;
    }
    case file_kind::replaced:
      unlink(temporary);
      break;
    default:
      break;
  }
  kind = file_kind::none;
}

void on_signal(int sig) {
  undo();
  for (size_t i = 0; i < sizeof guarded_signals / sizeof guarded_signals[0]; ++i) {
    if (guarded_signals[i] != sig) continue;
    void (*handler)(int) = previous_actions[i].sa_handler;
    if (!(previous_actions[i].sa_flags & SA_SIGINFO) && handler != SIG_DFL && handler != SIG_IGN) {
      handler(sig);  // the keyboard's handler: restores the terminal, dies by the signal
      return;
    }
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void guard_signals() {
  for (size_t i = 0; i < sizeof guarded_signals / sizeof guarded_signals[0]; ++i) {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(guarded_signals[i], &action, &previous_actions[i]);
    // A signal the run was told to ignore (nohup) stays ignored.
    if (!(previous_actions[i].sa_flags & SA_SIGINFO) && previous_actions[i].sa_handler == SIG_IGN)
      sigaction(guarded_signals[i], &previous_actions[i], nullptr);
  }
  signals_guarded = true;
}

void release_signals() {
  if (!signals_guarded) return;
  for (size_t i = 0; i < sizeof guarded_signals / sizeof guarded_signals[0]; ++i)
    sigaction(guarded_signals[i], &previous_actions[i], nullptr);
  signals_guarded = false;
}

// -a: a temporary file in the folder of the file (of the file a link points to), with the
// permissions (and, where the system lets, the owner) the file has or would be created
// with. False when none can be made, and for a file the run may not write: that one is
// opened as it is, and refused so.
bool make_temporary() {
  std::string target = output_file_name;
  struct stat st;
  const bool exists = stat(output_file_name, &st) == 0;
  if (exists && access(output_file_name, W_OK) != 0) return false;
  if (exists) {
    char resolved[PATH_MAX];
    if (realpath(output_file_name, resolved) == nullptr) return false;
    target = resolved;
  }
  if (target.size() >= sizeof final_path) return false;
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string pattern = folder + "/.jol-XXXXXX";
  if (pattern.size() >= sizeof temporary) return false;
  std::strcpy(temporary, pattern.c_str());
  int fd = mkstemp(temporary);
  if (fd < 0) return false;
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
    const bool same_owner = fchown(fd, st.st_uid, st.st_gid) == 0 || fchown(fd, uid_t(-1), st.st_gid) == 0;
    (void)same_owner;  // a file of another owner becomes the runner's
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  close(fd);
  std::strcpy(final_path, target.c_str());
  return true;
}

}  // namespace

void output_file_begin() {
  kind = file_kind::none;
  reported_open = reported_write = false;
  if (!option(opt_output_file)) return;
  struct stat st;
  existed = stat(output_file_name, &st) == 0;
  start_length = 0;
  if (existed && !S_ISREG(st.st_mode)) {
    kind = file_kind::direct;
    return;
  }
  if (option(opt_abel)) {
    kind = make_temporary() ? file_kind::replaced : file_kind::direct;
  } else {
    kind = file_kind::appended;
    if (existed) start_length = st.st_size;
  }
  if (kind != file_kind::direct) guard_signals();
}

const char* output_file_path() { return kind == file_kind::replaced ? temporary : output_file_name; }

void output_file_new_attempt() {
  if (kind == file_kind::appended) cut_back();
}

int output_file_end(int status) {
  if (status == 0 && kind == file_kind::replaced) {
    if (std::rename(temporary, final_path) != 0) {
      diag_printf("cannot put the ABEL source in place as %s: %s", output_file_name, std::strerror(errno));
      status = 1;
    } else {
      kind = file_kind::none;
    }
  }
  if (status != 0) undo();
  kind = file_kind::none;
  release_signals();
  return status;
}

void output_file_failed(const char* what, int error_number) {
  bool& reported = std::strcmp(what, "open") == 0 ? reported_open : reported_write;
  if (reported) return;
  reported = true;
  if (output_file_name[0] == '\0')
    diag_printf("-o names no file");
  else if (std::strcmp(what, "open") == 0)
    diag_printf("cannot open %s for writing: %s", output_file_name, std::strerror(error_number));
  else
    diag_printf("cannot write %s: %s", output_file_name, std::strerror(error_number));
}
