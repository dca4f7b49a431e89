// The run driver.
//
// Start-up sizes the block and reads the command line; then attempts follow one another.
// An attempt lays the tables out from the current limits, reads the truth table and runs
// op 1 (prime implicants), op 2 (necessary terms) and op 3 (the equation) for every output.
// When any table access passes a limit the limits grow at once, and the driver abandons
// the attempt at the next stage boundary and starts another one with the grown limits,
// reading the file anew: the first attempt runs under open analysis, the later ones under
// cube analysis (unless -c asks for open analysis throughout). The run ends when an attempt
// completes or when the grown tables no longer fit the block.
#include "driver/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/console.h"
#include "common/end_run.h"
#include "common/freed_memory.h"
#include "common/keyboard.h"
#include "common/options.h"
#include "driver/command_line.h"
#include "exact/exact_options.h"
#include "exact/exact_run.h"
#include "input/reader.h"
#include "input/table_checks.h"
#include "input/table_text.h"
#include "minimise/chart.h"
#include "minimise/combine.h"
#include "minimise/initial_terms.h"
#include "minimise/necessary_terms.h"
#include "minimise/terms.h"
#include "output/abel_frame.h"
#include "output/equation.h"
#include "output/output_file.h"
#include "store/access.h"
#include "store/growth.h"
#include "store/kept_steps.h"
#include "store/layout.h"
#include "store/self_test.h"
#include "store/xms.h"

namespace {

int32_t series_start_count = 0;
int32_t series_end_count = 0;
int32_t pass_result = 0;

// The -o file must be neither the truth table itself nor the file standard output writes
// to (two writers on one file lose text; a terminal or /dev/null loses nothing).
void refuse_output_onto_input(char** argv) {
  if (!option(opt_output_file)) return;
  struct stat in, out, console;
  if (stat(output_file_name, &out) != 0) return;
  const bool table_is_stdin = std::strcmp(argv[1], "-") == 0;
  if ((table_is_stdin ? fstat(STDIN_FILENO, &in) : stat(argv[1], &in)) == 0 && in.st_dev == out.st_dev &&
      in.st_ino == out.st_ino) {
    con_printf("output file %s is the truth table itself !!\n", output_file_name);
    end_run(1);
  }
  if (fstat(STDOUT_FILENO, &console) == 0 && console.st_dev == out.st_dev && console.st_ino == out.st_ino &&
      !S_ISCHR(out.st_mode)) {
    con_printf("output file %s is the standard output itself !!\n", output_file_name);
    end_run(1);
  }
}

// Where the series of combining passes stand: a series starts with prime_count 0 and its
// start count, and ends with a pass that returns 0, the reload of its primes and the test
// whether it found as many primes as it began with terms.
bool series_begins = true;
bool primes_found = false;

// The tables op 1's steps write, and those live from them on: the truth table for the
// outputs after this one, and the working list DB01/DB13 and the primes DB02 for the passes
// after (op 2 reads the primes).
constexpr table_set op1_writes = tables({1, 2, 3, 4, 10, 11, 12, 13, 14, 16, 22});
constexpr table_set op1_live = tables({1, 2, 13, 26, 27});

hand_on handed_on_by_op1() {
  // The next pass writes over the working list at once.
  return hand_on{{{1, uint32_t(term_count), uint32_t(count_in), false, true},
                  {13, uint32_t(term_count), 1, false, true},
                  {2, uint32_t(prime_count), uint32_t(count_in)}},
                 {value_of(term_count), value_of(prime_count), value_of(series_start_count),
                  value_of(series_end_count), value_of(pass_result), value_of(series_begins),
                  value_of(primes_found)}};
}

// One combining pass, and when it ends its series, the reload. False when the attempt must
// restart.
bool combining_step() {
  if (series_begins) {
    prime_count = 0;
    series_start_count = term_count;
    series_begins = false;
  }
  pass_result = combine_pass();
  if (pass_result != 0) return !overflow_flag;
  term_count = prime_count;
  series_end_count = prime_count;
  reload_primes();
  if (overflow_flag) return false;
  series_begins = true;
  primes_found = series_end_count == series_start_count;
  return true;
}

// Op 1 for output i, each pass a step of the attempt (store/kept_steps.h): false when the
// attempt must restart.
bool extract_primes(int32_t i, bool listing) {
  series_begins = true;
  primes_found = false;
  const bool initial_terms_made = run_step(
      {tables({26, 27}), op1_writes},
      [i, listing] {
        if (listing) con_printf("\n========== op 1     %2d ========================\n\n", i);
        build_initial_terms(i);
        if (overflow_flag) return false;
        con_printf_jp("@@ No.%d 主項を抽出\n", i);
        return true;
      },
      handed_on_by_op1);
  if (!initial_terms_made) return false;
  while (!primes_found)
    if (!run_step({op1_live, op1_writes}, combining_step, handed_on_by_op1)) return false;
  return true;
}

// The reading of the table, a step of the attempt (store/kept_steps.h); a failure ends the
// run.
void read_table(char** argv) {
  run_step(
      {0, tables({26, 27})},
      [argv] {
        if (read_truth_table(argv) == 1) end_run(1);
        if (count_in > max_inputs) {
          con_printf("too many inputs (%d > %d) !!\n", count_in, max_inputs);
          end_run(1);
        }
        return true;
      },
      [] {
        // Every cell the reading wrote lies within the marks; beyond them the tables hold 0.
        // So do the name lists beyond what it wrote of them: every reading clears them first.
        return hand_on{{{26, y_used[26] + 1, x_used[26] + 1}, {27, y_used[27] + 1, x_used[27] + 1}},
                       {{input_names, name_bytes_written(input_names)},
                        {output_names, name_bytes_written(output_names)}, value_of(count_in), value_of(count_out),
                        value_of(count_logic), value_of(reader_end_state)}};
      });
}

// Which outputs' steps an attempt keeps. An attempt is mostly abandoned in the output the
// one before it was abandoned in (the same output outgrows one limit after another), or in
// the next, and steps kept past those outputs are then mostly replayed by no attempt: only the
// last goes past them, and keeping a step costs a good part of doing it. So an attempt keeps
// the steps of the outputs up to the one after that, and of every output once an attempt has
// been abandoned in a later output than the one before it (those after the next are then done
// once more). The first attempt that keeps steps keeps them all, unless the first attempt
// (under the other analysis mode, which keeps none) was abandoned in an output: it then keeps
// those up to the one after that. An attempt abandoned while reading tells nothing of the
// outputs. After many abandoned attempts, though, an attempt keeps the steps of every output:
// a run restarted that often mostly has outputs that outgrow the limits one after another,
// and an attempt that gets past the output the one before it was abandoned in is then mostly
// abandoned again further on.
struct output_keeping {
  static constexpr int32_t many_attempts = 10;
  int32_t reached = -1;  // the output this attempt is in (-1: still reading)
  int32_t abandoned_in = -1;  // the output the attempt before was abandoned in
  int32_t attempts_abandoned = 0;
  bool all = true;
  bool abandoned_before = false;
  /// The start of an attempt after one abandoned; same_mode: whether that one ran under the
  /// analysis mode of this one.
  void attempt_abandoned(bool same_mode) {
    ++attempts_abandoned;
    if (reached >= 0) {
      all = same_mode && abandoned_before && (all || reached > abandoned_in);
      abandoned_in = reached;
      abandoned_before = true;
    }
    reached = -1;
  }
  bool keeps(int32_t output) const {
    return all || output <= abandoned_in + 1 || attempts_abandoned >= many_attempts;
  }
};
output_keeping keeping_of_outputs;

// Every output of this attempt: false when the attempt must restart.
bool analyse_outputs(bool& refused) {
  const bool listing = option(opt_quine_list);
  for (int32_t i = 0; i < count_out; ++i) {
    current_output = i;
    keeping_of_outputs.reached = i;
    // Op 1 and op 2 are steps of the attempt, replayed all or done all.
    begin_kept_unit(keeping_of_outputs.keeps(i));
    if (!extract_primes(i, listing)) return false;
    if (listing) con_printf("\n========== op 2     %2d =========================\n\n", i);
    con_printf_jp("@@ No.%d 主項から必要項を選択\n", i);
    select_necessary_terms();
    if (overflow_flag) return false;
    end_kept_unit(tables({2, 15}));  // what op 3 reads
    put_back_kept(tables({2, 15}));
    if (listing) con_printf("\n========== op 3     %2d =========================\n\n", i);
    con_printf_jp("@@ No.%d 論理式変換\n\n", i);
    if (output_refused) {
      refused = true;
      continue;
    }
    if (option(opt_output_file))
      write_equation(i);
    else
      print_equation(i);
  }
  return true;
}

}  // namespace

void run_jol(int argc, char** argv) {
  console_open();
  keep_freed_memory();
  end_run_finish = output_file_end;
  // The start state of a run (a harness may run the program more than once in a process).
  option_flags = 0;
  mcclusky_limit = 0;
  if (output_file_name_written) std::memset(output_file_name, 0, sizeof output_file_name);
  output_file_name_written = false;
  forget_table_text();
  forget_kept_steps();
  keeping_of_outputs = {};
  xms_free();
  xms_size_kb = uint16_t(xms_query_free());
  set_default_limits();
  parse_command_line(argc, argv);
  refuse_output_onto_input(argv);
  // A table on standard input is read whole before the keyboard is set up, and gives no
  // keys.
  if (std::strcmp(argv[1], "-") == 0) {
    load_table_text(argv[1]);
    keys_option = false;
  }
  if (exact_mode) run_exact_mode(argv);

  if (!(xms_allocate(xms_size_kb) & 1)) {
    con_printf_jp("XMSにﾒﾓﾘを確保出来ない [%x]\n", unsigned(xms_error & 0xFF));
    end_run(1);
  }
  keyboard_open();
  output_file_begin();
  if (option_flags == opt_self_test)
    for (int k = 0; k < 95; ++k) xms_self_test(10240 * k);

  const bool open_requested = option(opt_open);
  bool first_attempt = true;
  // The inputs of the table as the last reading that went to its end found them (0: none did
  // yet in this run); every attempt reads the same table.
  uint32_t inputs_read = 0;
  for (;;) {
    if (!first_attempt) {
      output_file_new_attempt();
      // The first attempt without -c runs under the other analysis mode than those after it
      // (the flag still holds the mode of the one abandoned).
      keeping_of_outputs.attempt_abandoned(option(opt_open) == open_requested);
    }
    if (!open_requested) {
      if (first_attempt)
        option_flags |= opt_open;
      else
        option_flags &= uint16_t(~opt_open);
    }
    console_new_attempt();

    set_term_row_cells(inputs_read);
    count_logic = count_out = count_in = 0;
    pass_result = 0;
    end_kept_attempt();
    reset_marks();
    output_write_failed = false;
    compute_layout();
    if (!layout_fits_budget()) {
      con_text("not enough XMS memory !!\n");
      end_run(1);
    }
    if (first_attempt && !check_truth_table(argv[1], option(opt_abel))) end_run(1);
    first_attempt = false;
    begin_kept_attempt(option(opt_open), open_requested || !option(opt_open));
    read_table(argv);
    if (!overflow_flag) {
      if (inputs_read != 0 && inputs_read != uint32_t(count_in)) {
        std::fprintf(stderr, "jol: the table read again has %d inputs, not %u\n", count_in, inputs_read);
        std::abort();
      }
      inputs_read = uint32_t(count_in);
    }
    if (option(opt_abel)) abel_header();
    bool refused = false;
    if (!analyse_outputs(refused)) continue;
    if (overflow_flag) continue;

    int status = refused || output_write_failed ? 1 : 0;
    if (option(opt_abel)) {
      int failed = abel_test_vectors(argv);
      end_run(failed || status ? 1 : 0);
    }
    if (option(opt_memory_report)) limit_report();
    end_run(status);
  }
}
