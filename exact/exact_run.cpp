// The exact mode's driver.
//
// The table is checked and read once into host memory by the same checks and reader as the
// default analysis (their messages, refusals, warnings and -q listing), with "x" cells
// standing for both values. No table store, limits or restarts: each output's working
// memory is its own, in proportion to its function. Outputs do not depend on one another, so they are handed out to the -j
// threads one at a time; each builds its texts apart, and the main thread writes them in
// output order as they complete, so that the console and the -o file are the same bytes
// whatever the number of threads. Meanwhile the main thread keeps polling the keyboard:
// "q" brings up the abort prompt as in the default analysis, and its "y" ends the run
// after the threads have stopped.
#include "exact/exact_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "common/console.h"
#include "common/end_run.h"
#include "common/keyboard.h"
#include "common/options.h"
#include "exact/exact_options.h"
#include "exact/on_set.h"
#include "exact/solve_output.h"
#include "input/reader.h"
#include "input/table_checks.h"
#include "output/abel_frame.h"
#include "output/equation.h"
#include "output/output_file.h"
#include "store/access.h"
#include "store/self_test.h"
#include "store/xms.h"

namespace {

struct output_slot {
  output_texts texts;
  bool ready = false;
};

// The threads of a run and what they share with the main thread.
struct worker_pool {
  std::atomic<bool> stop{false};
  std::atomic<int32_t> next{0};
  std::mutex lock;
  std::condition_variable done;
  std::vector<output_slot> slots;
  std::vector<std::thread> threads;

  void join() {
    for (auto& t : threads)
      if (t.joinable()) t.join();
  }
  ~worker_pool() {
    stop = true;
    join();
  }
};

worker_pool* active_pool = nullptr;

void solve_outputs(const exact_run_context& context, worker_pool& pool) {
  for (;;) {
    const int32_t o = pool.next.fetch_add(1);
    if (o >= int32_t(pool.slots.size()) || pool.stop.load()) return;
    output_texts texts;
    if (!solve_output(context, o, texts)) return;
    {
      std::lock_guard<std::mutex> hold(pool.lock);
      pool.slots[size_t(o)].texts = std::move(texts);
      pool.slots[size_t(o)].ready = true;
    }
    pool.done.notify_all();
  }
}

void write_bytes(const std::string& text, std::FILE* to) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), to);
}

// One output's text: its messages, its equation (the result, or appended to the -o file,
// opened for each output as the default analysis does), its report.
void write_output(const output_texts& texts) {
  write_bytes(texts.console, message_stream());
  if (option(opt_output_file))
    write_equation_text(texts.equation);
  else
    write_bytes(texts.equation, result_stream());
  if (!texts.diagnostics.empty()) {
    con_flush();
    write_bytes(texts.diagnostics, diag_stream);
  }
}

int thread_count(int32_t outputs) {
  int n = exact_threads > 0 ? exact_threads : int(std::thread::hardware_concurrency());
  return std::max(1, std::min(n, int(outputs)));
}

// The run ends while the threads work (the operator's "y", a failure): they stop first.
void stop_workers() {
  end_run_stop_threads = nullptr;
  if (active_pool == nullptr) return;
  active_pool->stop = true;
  active_pool->join();
  active_pool = nullptr;
}

}  // namespace

void run_exact_mode(char** argv) {
  output_write_failed = false;
  reset_marks();
  if (option_flags == opt_self_test) {
    // The store exists only for its self-test here.
    if (!(xms_allocate(xms_size_kb) & 1)) {
      con_printf_jp("XMSにﾒﾓﾘを確保出来ない [%x]\n", unsigned(xms_error & 0xFF));
      end_run(1);
    }
    keyboard_open();
    output_file_begin();
    for (int k = 0; k < 95; ++k) xms_self_test(10240 * k);
    xms_free();
  } else {
    keyboard_open();
    output_file_begin();
  }

  if (!check_truth_table(argv[1], option(opt_abel))) end_run(1);
  host_table table;
  if (read_truth_table_to_host(argv, table, /*open_analysis=*/true) == 1) end_run(1);
  if (count_in > max_inputs) {
    con_printf("too many inputs (%d > %d) !!\n", count_in, max_inputs);
    end_run(1);
  }
  if (option(opt_abel)) abel_header();

  const std::vector<cube> cubes = vector_cubes(table);
  worker_pool pool;
  exact_run_context context;
  context.table = &table;
  context.cubes = &cubes;
  context.listing = option(opt_quine_list);
  context.report = option(opt_memory_report);
  context.progress = option(opt_progress);
  context.time_budget = exact_time_budget;
  context.step_formats[0] = jp("@@ No.%d 主項を抽出\n");
  context.step_formats[1] = jp("@@ No.%d 主項から必要項を選択\n");
  context.step_formats[2] = jp("@@ No.%d 論理式変換\n\n");
  context.stop = &pool.stop;
  pool.slots.resize(size_t(count_out));
  // Threads come as the work asks for them: one at first, then, every half millisecond in
  // which outputs are still waiting for a thread, as many again (up to -j). A small table is
  // done before a second thread would have started; a large one has them all at once.
  const int most_threads = thread_count(count_out);
  auto add_threads = [&](size_t count) {
    for (size_t k = 0; k < count && pool.threads.size() < size_t(most_threads); ++k)
      pool.threads.emplace_back(solve_outputs, std::cref(context), std::ref(pool));
  };
  active_pool = &pool;
  end_run_stop_threads = stop_workers;
  add_threads(1);
  const auto growth_step = std::chrono::microseconds(500);
  auto next_growth = std::chrono::steady_clock::now() + growth_step;
  for (int32_t o = 0; o < count_out; ++o) {
    output_texts texts;
    for (;;) {
      poll_quit_key();
      {
        std::unique_lock<std::mutex> hold(pool.lock);
        if (pool.slots[size_t(o)].ready) {
          texts = std::move(pool.slots[size_t(o)].texts);
          pool.slots[size_t(o)].texts = output_texts{};
          break;
        }
        const auto poll_again = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
        pool.done.wait_until(hold, std::min(next_growth, poll_again));
      }
      const auto now = std::chrono::steady_clock::now();
      if (now >= next_growth) {
        if (pool.next.load() < count_out) add_threads(pool.threads.size());
        next_growth = now + growth_step;
      }
    }
    write_output(texts);
  }
  pool.join();
  active_pool = nullptr;
  end_run_stop_threads = nullptr;

  const int status = output_write_failed ? 1 : 0;
  if (option(opt_abel)) {
    const int failed = abel_test_vectors(argv);
    end_run(failed || status ? 1 : 0);
  }
  end_run(status);
}
