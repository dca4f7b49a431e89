// Runs the built jol as a user would: arguments, a working directory, bytes on standard
// input; returns standard output, standard error, the exit status, whether it ran out of
// time and its peak memory.
#pragma once
#include <string>
#include <vector>

struct program_result {
  std::string out;
  std::string err;
  int status = -1;      // exit status, or 128 + signal
  bool timed_out = false;
  long max_rss_kb = 0;  // the most memory it held at once
};

/// Runs binary with args in dir; its standard input is a file holding stdin_bytes
/// (/dev/null when empty).
program_result run_program(const char* binary, const std::vector<std::string>& args, const std::string& dir,
                           const std::string& stdin_bytes = "", int timeout_seconds = 60);

/// The same for the built jol.
inline program_result run_jol_program(const std::vector<std::string>& args, const std::string& dir,
                                      const std::string& stdin_bytes = "", int timeout_seconds = 60) {
  return run_program(JOL_BINARY, args, dir, stdin_bytes, timeout_seconds);
}

/// In a child process: runs binary with args in dir, or ends the child with 125 (no such
/// directory) or 126 (no such program).
[[noreturn]] void exec_in(const char* binary, const std::vector<std::string>& args, const std::string& dir);

/// A fresh empty directory under the system's temporary directory, removed with its
/// content when the test program ends.
std::string make_temp_dir();
/// Whole content of a file ("" when missing); write_file creates or replaces one.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
/// CP932 bytes of a UTF-8 text, as the program writes its messages.
std::string cp932(const std::string& utf8);
