// The terminal: jol run on a pseudo-terminal, as from an interactive shell (the run leads its
// own session, the terminal is its controlling terminal and the run is its foreground group).
// The run puts the terminal in a no-echo, non-canonical mode; whatever way it ends, the
// terminal's mode must be the one it had before.
//
// The pty is opened and the child made its session leader by hand (openpty, fork,
// login_tty: what forkpty does), so that keys can be queued on the terminal before the
// program starts: a "q" typed ahead is read at the first poll of the analysis, however fast
// the analysis is, and the prompt then waits for the next key. The interrupt is sent while
// the run is blocked writing a long -q listing that this test stops reading, so it lands
// in the middle of the analysis however fast that is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

constexpr int wait_seconds = 60;

// Seven inputs, every combination listed, about 30 % of them 1: many combining passes, whose
// -q -p listing runs to megabytes.
std::string listing_table() {
  std::mt19937 rng(7);
  std::string t = "module busy\ntest_vectors\n([a, b, c, d, e, f, g] -> [y])\n";
  for (int p = 0; p < 128; ++p) {
    t += "[";
    for (int v = 6; v >= 0; --v) t += std::string(v < 6 ? ", " : "") + char('0' + (p >> v & 1));
    t += std::string("] -> [") + (rng() % 10 < 3 ? "1" : "0") + "];\n";
  }
  return t + "end\n";
}

class terminal_run {
 public:
  // Starts jol in a new folder holding the table as t.tt (when one is given), on a new pty
  // with the given terminal mode; the keys are queued on the terminal before it starts.
  terminal_run(const std::vector<std::string>& args, const std::string& table, const struct termios& mode,
               const std::string& keys) {
    work_ = make_temp_dir();
    write_file(work_ + "/t.tt", table);
    struct termios m = mode;
    if (openpty(&master_, &slave_, nullptr, &m, nullptr) != 0) throw std::runtime_error("openpty");
    if (!keys.empty() && write(master_, keys.data(), keys.size()) != ssize_t(keys.size()))
      throw std::runtime_error("write keys");
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      if (login_tty(slave_) != 0) _exit(124);
      exec_in(JOL_BINARY, args, work_);
    }
    // The parent keeps its end of the slave open, to read the terminal's mode at any time.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }

  ~terminal_run() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
    unlink((work_ + "/t.tt").c_str());
    rmdir(work_.c_str());
  }

  const std::string& screen() const { return screen_; }

  // Reads what the program wrote until text appears; false when it does not in time.
  bool read_until(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
    while (screen_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      struct pollfd pfd = {master_, POLLIN, 0};
      if (poll(&pfd, 1, 100) > 0 && !drain()) return screen_.find(text) != std::string::npos;
    }
    return true;
  }

  void type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }

  // Waits for the end, reading the screen meanwhile; returns the wait status, or -1 on time-out.
  int wait_for_end() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
    for (;;) {
      int status = 0;
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        ended_ = true;
        drain();
        return status;
      }
      if (std::chrono::steady_clock::now() > deadline) return -1;
      struct pollfd pfd = {master_, POLLIN, 0};
      if (poll(&pfd, 1, 50) > 0) drain();
    }
  }

  struct termios mode() const {
    struct termios t;
    if (tcgetattr(slave_, &t) != 0) throw std::runtime_error("tcgetattr");
    return t;
  }

 private:
  // Reads what is there now; false at the end of the output.
  bool drain() {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        screen_.append(buffer, size_t(n));
        continue;
      }
      return n < 0 && (errno == EAGAIN || errno == EINTR);
    }
  }

  std::string work_;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string screen_;
};

// The mode of a new pty, echoing and canonical, as a shell leaves a terminal for a program.
struct termios cooked_mode() {
  int m, s;
  if (openpty(&m, &s, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
  struct termios t;
  tcgetattr(s, &t);
  close(m);
  close(s);
  t.c_lflag |= ICANON | ECHO | ISIG;
  return t;
}

void expect_same_mode(const struct termios& want, const struct termios& got) {
  EXPECT_EQ(got.c_iflag, want.c_iflag);
  EXPECT_EQ(got.c_oflag, want.c_oflag);
  EXPECT_EQ(got.c_cflag, want.c_cflag);
  EXPECT_EQ(got.c_lflag, want.c_lflag) << "ECHO " << !!(got.c_lflag & ECHO) << ", ICANON " << !!(got.c_lflag & ICANON);
  EXPECT_EQ(0, std::memcmp(got.c_cc, want.c_cc, sizeof want.c_cc)) << "control characters (VMIN, VTIME, ...)";
}

void expect_key_mode(const struct termios& got) {
  EXPECT_EQ(got.c_lflag & (ICANON | ECHO), 0u) << "the run should read keys one by one, without echo";
}

const std::string prompt = cp932("処理を中止しますか　(y/n) ");

TEST(Terminal, ModeRestoredAfterNormalEnd) {
  const struct termios before = cooked_mode();
  terminal_run run({std::string(JOL_SOURCE_DIR) + "/examples/adder2.tt"}, "", before, "");
  int status = run.wait_for_end();
  ASSERT_NE(status, -1) << "no end within " << wait_seconds << " s; screen:\n" << run.screen();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(run.screen().find("s0     = !a0 &  b0"), std::string::npos) << run.screen();
  expect_same_mode(before, run.mode());
}

// "q" typed ahead: the report and the prompt appear on the terminal and the run waits in its
// key mode; "y" ends it with status 1 and the terminal as it was.
TEST(Terminal, ModeRestoredAfterQuitAndYes) {
  const struct termios before = cooked_mode();
  terminal_run run({"t.tt"}, listing_table(), before, "q");
  ASSERT_TRUE(run.read_until(prompt)) << "no prompt; screen:\n" << run.screen();
  EXPECT_NE(run.screen().find("TOTAL["), std::string::npos) << "the usage report comes before the prompt";
  expect_key_mode(run.mode());
  run.type("y");
  int status = run.wait_for_end();
  ASSERT_NE(status, -1) << "no end after y; screen:\n" << run.screen();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(run.screen().find("y      ="), std::string::npos) << "no equation after y";
  expect_same_mode(before, run.mode());
}

// Ctrl-C in the middle of the analysis: the run dies by SIGINT, the terminal as it was.
TEST(Terminal, ModeRestoredAfterInterrupt) {
  const struct termios before = cooked_mode();
  terminal_run run({"t.tt", "-q", "-p"}, listing_table(), before, "");
  ASSERT_TRUE(run.read_until(cp932("@@ No.0 主項を抽出"))) << "screen:\n" << run.screen();
  // From here the test reads no more: the listing fills the terminal's buffer and the run
  // waits to write, in its key mode.
  expect_key_mode(run.mode());
  run.type(std::string(1, char(before.c_cc[VINTR])));
  int status = run.wait_for_end();
  ASSERT_NE(status, -1) << "no end after Ctrl-C";
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  expect_same_mode(before, run.mode());
}

}  // namespace
