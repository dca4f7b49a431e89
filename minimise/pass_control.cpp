/*
 * Both checks print their progress line before they test overflow_flag, so the pass or step that
 * finds the flag set still appears; loop_head polls the keyboard before either.
 */
#include "minimise/pass_control.h"

#include "common/console.h"
#include "common/keyboard.h"
#include "common/options.h"
#include "minimise/terms.h"
#include "store/access.h"

bool pass_start(const char* line) {
  if (option(opt_progress)) con_printf(line, unsigned(current_output));
  return !overflow_flag;
}

void progress_step(const char* name, uint32_t i, uint32_t total) {
  con_printf("%u pass %s %u/%u\n", unsigned(current_output), name, i, total);
}

bool loop_head(const char* name, uint32_t i, uint32_t total) {
  poll_quit_key();
  if (option(opt_progress)) progress_step(name, i, total);
  return !overflow_flag;
}
