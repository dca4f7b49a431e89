#include "common/end_run.h"

#include <cstdio>
#include <cstdlib>

#include "common/console.h"
#include "common/keyboard.h"
#include "store/xms.h"

void (*end_run_hook)(int status) = nullptr;
void (*end_run_stop_threads)() = nullptr;

void end_run(int status) {
  if (end_run_stop_threads != nullptr) end_run_stop_threads();
  xms_free();
  keyboard_close();
  con_flush();
  // Text that could not reach the console (a full disk, a closed output) is a failed run.
  if (std::ferror(stdout) && status == 0) {
    std::fputs("jol: standard output could not be written\n", stderr);
    status = 1;
  }
  if (end_run_hook != nullptr) end_run_hook(status);
  std::exit(status);
}
