#include "common/keyboard.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "common/console.h"
#include "common/end_run.h"
#include "common/options.h"
#include "store/growth.h"

namespace {

enum class source { none, terminal, stream };

source keys = source::none;
uint32_t taken = 0;
bool input_ended = false;

// Whether the last look found keys: then the next one is made as soon as they are taken,
// so that keys that are all there at once are taken one per poll, without gaps.
bool keys_were_waiting = false;

// Keys already read from standard input but not yet taken.
unsigned char pending[512];
int pending_head = 0;
int pending_tail = 0;

// Terminal state.
struct termios saved_mode;
volatile sig_atomic_t mode_changed = 0;

// Looking for new keys costs a system call, so it is done at most every few milliseconds;
// the clock itself is read only every 64 polls.
int polls_until_clock = 0;
long long last_look_ns = -1'000'000'000;
constexpr long long look_interval_ns = 10'000'000;
constexpr int polls_per_clock = 64;

bool owns_terminal() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

void set_key_mode() {
  if (mode_changed || !owns_terminal()) return;
  struct termios mode;
  if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
  saved_mode = mode;
  mode.c_lflag &= tcflag_t(~(ICANON | ECHO));
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0) mode_changed = 1;
}

void restore_mode() {
  if (mode_changed) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    mode_changed = 0;
  }
}

// A signal that ends or stops the run: the terminal's mode back, then the signal's own
// action (death, or a stop until SIGCONT).
void on_leaving_signal(int sig) {
  restore_mode();
  signal(sig, SIG_DFL);
  raise(sig);
}

void on_continue(int) {
  signal(SIGTSTP, on_leaving_signal);
  set_key_mode();
}

long long now_ns() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

// Reads what standard input holds now, without waiting.
void look_for_keys() {
  if (keys == source::terminal && !owns_terminal()) return;
  struct pollfd pfd = {STDIN_FILENO, POLLIN, 0};
  if (poll(&pfd, 1, 0) <= 0 || !(pfd.revents & (POLLIN | POLLHUP | POLLERR))) return;
  ssize_t n = read(STDIN_FILENO, pending, sizeof pending);
  keys_were_waiting = n > 0;
  if (n > 0) {
    pending_head = 0;
    pending_tail = int(n);
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    if (keys == source::stream) input_ended = true;
  }
}

// One key, waiting for it; -1 at the end of input.
int wait_for_key() {
  if (pending_head < pending_tail) {
    ++taken;
    return pending[pending_head++];
  }
  if (input_ended || keys == source::none) return -1;
  for (;;) {
    unsigned char c;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) {
      ++taken;
      return c;
    }
    if (n < 0 && errno == EINTR) continue;
    input_ended = true;
    return -1;
  }
}

}  // namespace

void keyboard_open() {
  keyboard_silent = false;
  pending_head = pending_tail = 0;
  keys_were_waiting = false;
  input_ended = false;
  polls_until_clock = 0;
  last_look_ns = -1'000'000'000;
  if (isatty(STDIN_FILENO)) {
    keys = source::terminal;
    set_key_mode();
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) signal(sig, on_leaving_signal);
    signal(SIGCONT, on_continue);
  } else if (keys_option) {
    struct pollfd pfd = {STDIN_FILENO, POLLIN, 0};
    keys = poll(&pfd, 1, 0) >= 0 && !(pfd.revents & POLLNVAL) ? source::stream : source::none;
  } else {
    keys = source::none;
  }
  keyboard_silent = keys == source::none;
}

void keyboard_close() { restore_mode(); }

uint32_t keys_taken() { return taken; }

bool keyboard_silent = false;

void poll_quit_key_now() {
  if (pending_head >= pending_tail) {
    if (input_ended || keys == source::none) return;
    if (!keys_were_waiting) {
      if (--polls_until_clock > 0) return;
      polls_until_clock = polls_per_clock;
      long long now = now_ns();
      if (now - last_look_ns < look_interval_ns) return;
      last_look_ns = now;
    }
    keys_were_waiting = false;
    look_for_keys();
    if (pending_head >= pending_tail) {
      keyboard_silent = input_ended;
      return;
    }
  }
  int key = pending[pending_head++];
  ++taken;
  if (key == 'q' || key == 'Q') confirm_abort();
  keyboard_silent = pending_head >= pending_tail && (input_ended || keys == source::none);
}

bool keyboard_quiet() {
  if (pending_head < pending_tail) return false;
  if (input_ended || keys == source::none) return true;
  look_for_keys();
  return pending_head >= pending_tail;
}

void confirm_abort() {
  usage_report();
  con_text_jp("処理を中止しますか　(y/n) \n");
  con_flush();
  for (;;) {
    int key = wait_for_key();
    if (key < 0 || key == 'n' || key == 'N') {
      con_text_jp("処理を継続します\n");
      return;
    }
    if (key == 'y' || key == 'Y') end_run(1);  // which releases the block
  }
}
