// The fast twins of the chart's passes (see chart.cpp for what each pass does).
//
// The chart is read and written a word (eight flags) at a time, built from each prime's own
// minterms instead of comparing every minterm with every one, and the repeated minterms are
// found with a seen-set. Each twin first checks that every flag, minterm and state it reads
// or writes was reached by an accessor before in this attempt, or lies within the limits
// and has its marks raised as the accessors would; otherwise it does nothing and says so.
#include <bit>
#include <vector>

#include "common/options.h"
#include "minimise/chart.h"
#include "minimise/chart_steps.h"
#include "minimise/pass_control.h"
#include "minimise/terms.h"
#include "store/raw.h"

bool chart_marked() {
  return !overflow_flag && prime_count > 0 && minterm_count > 0 && marked(5, uint32_t(minterm_count), chart_words());
}

fast_outcome find_covered_minterms_fast() {
  if (!chart_marked() || !marked(15, uint32_t(prime_count))) return fast_outcome::not_taken;
  std::vector<uint16_t> chosen(chart_words(), 0);
  for (int32_t p = 0; p < prime_count; ++p)
    if (raw_word(15, uint32_t(p)) == term_in) chosen[size_t(p) / 8] |= uint16_t(1u << (p % 8));
  for (int32_t m = 0; m < minterm_count; ++m) {
    const uint16_t* row = raw_row(5, uint32_t(m));
    for (size_t w = 0; w < chosen.size(); ++w)
      if (row[w] & chosen[w]) {
        set_raw_word(9, uint32_t(m), 1);
        break;
      }
  }
  return fast_outcome::done;
}

// Every entry was written just before: the scans of the straightforward form change no mark.
fast_outcome mark_repeated_minterms_fast(uint32_t occurrences) {
  if (overflow_flag || occurrences == 0 || !marked(17, occurrences) || !marked(18, occurrences))
    return fast_outcome::not_taken;
  std::vector<bool> seen(65536, false);
  for (uint32_t i = 0; i < occurrences; ++i) {
    uint16_t number = raw_word(17, i);
    if (seen[number])
      set_raw_word(18, i, 1);
    else
      seen[number] = true;
  }
  occasional_poll poll;
  if (option(opt_progress))
    for (uint32_t i = 0; i < occurrences; ++i) {
      poll();
      progress_step("3a", i, occurrences);
    }
  return fast_outcome::done;
}

fast_outcome clear_chart_fast() {
  const uint32_t words = chart_words();
  if (overflow_flag || !within_limits(5, uint32_t(minterm_count), words)) return fast_outcome::not_taken;
  const uint16_t keep = uint16_t(0xFF & ~last_word_flags());
  for (int32_t m = 0; m < minterm_count; ++m) {
    uint16_t* row = raw_row_for_write(5, uint32_t(m));
    for (uint32_t w = 0; w + 1 < words; ++w) row[w] = 0;
    row[words - 1] &= keep;
  }
  raise_marks(5, uint32_t(minterm_count), words);
  return fast_outcome::done;
}

// Pass 1 wrote every minterm of every prime, pass 4 every distinct one and every chart
// word: the straightforward form would change no mark here.
fast_outcome build_chart_fast() {
  if (!chart_marked() || !marked(8, uint32_t(minterm_count)) || !marked(19, uint32_t(prime_count)))
    return fast_outcome::not_taken;
  std::vector<int32_t> row_of(65536, -1);
  for (int32_t m = 0; m < minterm_count; ++m) row_of[raw_word(8, uint32_t(m))] = m;
  for (int32_t p = 0; p < prime_count; ++p) {
    uint32_t n = raw_word(19, uint32_t(p));
    for (uint32_t t = 0; t < n; ++t) {
      int32_t m = row_of[raw_row(0, t)[p]];
      if (m >= 0) raw_row_for_write(5, uint32_t(m))[p / 8] |= uint16_t(1u << (p % 8));
    }
  }
  occasional_poll poll;
  if (option(opt_progress))
    for (int32_t m = 0; m < minterm_count; ++m) {
      poll();
      progress_step("5a", uint32_t(m), uint32_t(minterm_count));
    }
  return fast_outcome::done;
}

fast_outcome mark_essential_primes_fast() {
  if (!chart_marked()) return fast_outcome::not_taken;
  const uint32_t words = chart_words();
  const uint16_t last = last_word_flags();
  for (int32_t m = 0; m < minterm_count; ++m) {
    const uint16_t* row = raw_row(5, uint32_t(m));
    int covers = 0;
    int32_t only = 0;
    for (uint32_t w = 0; w < words && covers < 2; ++w) {
      uint16_t flags = uint16_t(row[w] & (w + 1 == words ? last : 0xFF));
      covers += std::popcount(flags);
      if (flags) only = int32_t(w * 8) + std::countr_zero(flags);
    }
    if (covers == 1) set_raw_word(15, uint32_t(only), term_in);
  }
  return fast_outcome::done;
}
