#include "common/end_run.h"

#include <cstdio>
#include <cstdlib>

#include "common/console.h"
#include "common/keyboard.h"
#include "store/xms.h"

void (*end_run_hook)(int status) = nullptr;
int (*end_run_finish)(int status) = nullptr;

void end_run(int status) {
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
  std::exit(status);
}
