// Helpers for the unit tests: a fresh program state and the console text of a call.
#pragma once
#include <functional>
#include <string>

/// Default limits, no options, a block of kb KB, the tables laid out and the marks cleared.
void fresh_store(unsigned kb = 65535);

/// What fn writes to standard output.
std::string capture_stdout(const std::function<void()>& fn);

/// The status a call to end_run ended with.
struct run_ended {
  int status;
};

/// Runs fn; returns -1 when it returns normally, else the status it ended the run with.
int ended_status(const std::function<void()>& fn);

/// UTF-8 text in the program's CP932.
std::string cp932_text(const std::string& utf8);
