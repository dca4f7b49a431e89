/*
 * Gives unit tests a known program state and lets them observe a call through its console bytes or
 * end status. fresh_store installs the hook that turns the end of a run into a run_ended
 * exception, which ended_status catches, so it must run first. The state is global.
 */
#include "unit_support.h"

#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/console.h"
#include "common/end_run.h"
#include "common/options.h"
#include "input/reader.h"
#include "input/table_text.h"
#include "minimise/chart_steps.h"
#include "minimise/cover_steps.h"
#include "store/access.h"
#include "store/layout.h"
#include "store/xms.h"

namespace {
[[noreturn]] void throw_end(int status) { throw run_ended{status}; }
}  // namespace

void fresh_store(unsigned kb) {
  end_run_hook = throw_end;
  console_split_streams(false);
  keys_option = split_option = false;
  option_flags = 0;
  mcclusky_limit = 0;
  std::memset(output_file_name, 0, sizeof output_file_name);
  // The cast keeps 16 bits: 65535 is the largest size that fits, and 65536 would become 0.
  xms_size_kb = uint16_t(kb);
  set_default_limits();
  set_term_row_cells(0);
  xms_free();
  xms_allocate(uint16_t(kb));
  reset_marks();
  count_in = count_out = count_logic = 0;
  deferred_tables = 0;
  reduced_chart_deferred = false;
  forget_table_text();
  compute_layout();
}

std::string capture_stdout(const std::function<void()>& fn) {
  // Text buffered earlier must leave now, or it would land in the capture.
  std::fflush(stdout);
  int saved = dup(1);
  std::FILE* tmp = std::tmpfile();
  dup2(fileno(tmp), 1);
  try {
    fn();
  } catch (...) {
    // Flushed before descriptor 1 is restored; rethrowing lets an enclosing ended_status still get
    // the status.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(tmp);
    throw;
  }
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::rewind(tmp);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, tmp)) > 0) text.append(buffer, n);
  std::fclose(tmp);
  return text;
}

int ended_status(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const run_ended& e) {
    return e.status;
  }
  return -1;
}

std::string cp932_text(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string out(utf8.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* dst = out.data();
  size_t out_left = out.size();
  if (iconv(cd, &in, &in_left, &dst, &out_left) == size_t(-1)) throw std::runtime_error("iconv");
  iconv_close(cd);
  // One three-byte kanji gets 14 bytes, uses 2 and leaves 12, so 2 remain.
  out.resize(out.size() - out_left);
  return out;
}
