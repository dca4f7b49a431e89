#include "common/end_run.h"

#include <cstdio>
#include <cstdlib>

#include "common/console.h"
#include "common/keyboard.h"
#include "store/xms.h"

void (*end_run_hook)(int status) = nullptr;
void (*end_run_stop_threads)() = nullptr;
int (*end_run_finish)(int status) = nullptr;

void end_run(int status) {
  if (end_run_stop_threads != nullptr) end_run_stop_threads();
  xms_free();
  keyboard_close();
  console_release_result();
  con_flush();
  // Text that could not reach the console (a full disk, a closed output) is a failed run.
  if (console_failed() && status == 0) {
    diag_printf("standard output could not be written");
    status = 1;
  }
  if (end_run_finish != nullptr) status = end_run_finish(status);
  con_flush();
  if (end_run_hook != nullptr) end_run_hook(status);
  // Every stream flushed, the process ends without running the destructors of its statics:
  // its memory (the kept work of a long run among it) goes back to the system as it ends,
  // and freeing it first, part by part, would only be work.
  std::fflush(nullptr);
  std::_Exit(status);
}
