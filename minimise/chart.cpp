// The prime-implicant chart and the essential primes (passes 1 to 8 of op 2).
//
// Every prime is expanded into the minterm numbers it covers (the first input is the most
// significant bit; each dash or dont_care cell doubles the points), the distinct numbers
// are collected in order of first appearance, and the chart marks which prime covers which
// minterm. A prime that is the only cover of some minterm is essential and goes into the
// equation; the minterms the essential primes cover are marked, and whatever they leave
// open is handed to the minimum-cover search.
//
// This file holds the straightforward form of every pass, each table access through its
// accessor; chart_fast.cpp holds the fast twins.
#include "minimise/chart.h"

#include <algorithm>
#include <vector>

#include "common/console.h"
#include "common/options.h"
#include "input/reader.h"
#include "minimise/chart_steps.h"
#include "minimise/pass_control.h"
#include "minimise/terms.h"
#include "store/access.h"
#include "store/kept_steps.h"

int32_t minterm_count = 0;
uint32_t occurrence_count = 0;
bool uncovered = false;
bool output_refused = false;

void minterm_numbers(uint16_t base, const uint16_t* weights, int expanded, std::vector<uint16_t>& numbers) {
  // Each doubling of the list adds the next weight to the numbers made so far.
  numbers.assign(1, base);
  for (int b = 0; b < expanded; ++b)
    for (size_t j = 0, half = numbers.size(); j < half; ++j) numbers.push_back(uint16_t(numbers[j] + weights[b]));
}

bool expand_primes() {
  std::vector<uint16_t> numbers;
  for (int32_t p = 0; p < prime_count; ++p) {
    uint16_t base = 0;
    uint16_t weight = 1;
    uint16_t expanded_weights[16];
    int expanded = 0;
    for (int32_t c = count_in - 1; c >= 0; --c) {
      uint16_t v = db02_get(c, p);
      if (v == 1) base = uint16_t(base + weight);
      // A dont_care cell stands for both values, exactly like a dash: the equation leaves
      // it out, so the chart must see every point of it.
      if ((v == dash || v == dont_care) && expanded < 16) expanded_weights[expanded++] = weight;
      weight = uint16_t(weight * 2);
    }
    if (expanded == 16) {
      con_printf("output %s: a term covers all 65536 points, more than can be counted !!\n",
                 output_names[current_output]);
      output_refused = true;
      return false;
    }
    uint32_t n = 1u << expanded;
    if (n == 1) {
      db00_put(p, 0, base);
      db19_put(p, 1);
      continue;
    }
    minterm_numbers(base, expanded_weights, expanded, numbers);
    for (uint32_t t = 0; t < n; ++t) db00_put(p, t, numbers[t]);
    db19_put(p, uint16_t(n));
  }
  return true;
}

void list_occurrences(uint32_t& occurrences) {
  occurrences = 0;
  for (int32_t p = 0; p < prime_count; ++p) {
    uint32_t n = db19_get(p);
    for (uint32_t t = 0; t < n; ++t) db17_put(occurrences++, db00_get(p, t));
  }
}

void clear_repeat_marks(uint32_t occurrences) {
  for (uint32_t j = 0; j < occurrences; ++j) db18_put(j, 0);
}

void collect_distinct_minterms(uint32_t occurrences) {
  for (uint32_t i = 0; i < occurrences; ++i)
    if (db18_get(i) == 0) db08_put(minterm_count++, db17_get(i));
}

void reset_term_states() {
  for (int32_t p = 0; p < prime_count; ++p) db15_put(p, term_out);
}

void clear_covered_marks() {
  for (int32_t m = 0; m < minterm_count; ++m) db09_put(m, 0);
}

void list_chart(const char* label) {
  con_text("no  val    ");
  for (int32_t p = 0; p < prime_count; ++p) con_printf("%-4d", p);
  con_text("cover\n");
  for (int32_t m = 0; m < minterm_count; ++m) {
    con_printf("%2d (%4x) ", m, unsigned(db08_get(m)));
    for (int32_t p = 0; p < prime_count; ++p) con_printf("%2d  ", db05_test_bit(p, m));
    con_text(db09_get(m) == 1 ? "..O" : "..X");
    con_char('\n');
  }
  con_text(label);
  for (int32_t p = 0; p < prime_count; ++p) con_text(db15_get(p) == term_in ? "o   " : "x   ");
  con_text("\n\n");
}

uint32_t chart_words() { return prime_count > 0 ? uint32_t(prime_count - 1) / 8 + 1 : 0; }
uint16_t last_word_flags() { return uint16_t((1u << ((prime_count - 1) % 8 + 1)) - 1); }

void mark_covered_minterms() {
  fast_or_straightforward(clear_covered_marks_fast, clear_covered_marks);
  if (overflow_flag) return;  // the next pass start stops; nothing here would show
  fast_or_straightforward(find_covered_minterms_fast, find_covered_minterms);
}

void find_covered_minterms() {
  for (int32_t m = 0; m < minterm_count; ++m)
    for (int32_t p = 0; p < prime_count; ++p)
      if (db15_get(p) == term_in && db05_test_bit(p, m)) {
        db09_put(m, 1);
        break;
      }
}

void find_uncovered_minterms() {
  for (int32_t m = 0; m < minterm_count; ++m)
    if (db09_get(m) != 1) uncovered = true;
}

bool mark_repeated_minterms(uint32_t occurrences) {
  for (uint32_t i = 0; i < occurrences; ++i) {
    if (!loop_head("3a", i, occurrences)) return false;
    uint16_t number = db17_get(i);
    for (uint32_t k = i + 1; k < occurrences; ++k)
      if (db17_get(k) == number) db18_put(k, 1);
  }
  return true;
}

void clear_chart() {
  for (int32_t p = 0; p < prime_count; ++p)
    for (int32_t m = 0; m < minterm_count; ++m) db05_clear_bit(p, m);
}

bool build_chart() {
  for (int32_t m = 0; m < minterm_count; ++m) {
    if (!loop_head("5a", m, minterm_count)) return false;
    uint16_t number = db08_get(m);
    for (int32_t p = 0; p < prime_count; ++p) {
      uint32_t n = db19_get(p);
      for (uint32_t t = 0; t < n; ++t)
        if (db00_get(p, t) == number) db05_set_bit(p, m);
    }
  }
  return true;
}

void mark_essential_primes() {
  for (int32_t m = 0; m < minterm_count; ++m) {
    int covers = 0;
    int32_t only = 0;
    for (int32_t p = 0; p < prime_count; ++p)
      if (db05_test_bit(p, m)) {
        ++covers;
        only = p;
      }
    if (covers == 1) db15_put(only, term_in);
  }
}

namespace {

bool pass_1() {
  output_refused = false;
  uncovered = false;
  minterm_count = 0;
  occurrence_count = 0;
  deferred_tables = 0;
  return pass_start("%u pass 1 \n") && fast_or_straightforward(expand_primes_fast, expand_primes);
}

hand_on handed_on_by_pass_1() {
  hand_on h{{},
            {value_of(output_refused), value_of(uncovered), value_of(minterm_count), value_of(occurrence_count),
             value_of(deferred_tables)}};
  if (output_refused) return h;  // op 2 stops here
  uint32_t most = 0;
  for (int32_t p = 0; p < prime_count; ++p) most = std::max(most, uint32_t(db19_get(p)));
  h.parts = {{19, uint32_t(prime_count), 1}};
  if (!(deferred_tables & deferred_minterms)) h.parts.push_back({0, most, uint32_t(prime_count)});
  return h;
}

bool pass_2() {
  if (!pass_start("%u pass 2\n")) return false;
  fast_or_straightforward([] { return list_occurrences_fast(occurrence_count); },
                          [] {
                            write_deferred_tables();
                            list_occurrences(occurrence_count);
                            deferred_tables &= uint8_t(~deferred_occurrences);
                          });
  return true;
}

bool pass_3() {
  if (!pass_start("%u pass 3\n")) return false;
  const uint32_t occurrences = occurrence_count;
  constexpr uint8_t repeats = deferred_repeats_cleared | deferred_repeats_marked;
  fast_or_straightforward([=] { return clear_repeat_marks_fast(occurrences); },
                          [=] {
                            clear_repeat_marks(occurrences);
                            deferred_tables &= uint8_t(~repeats);
                          });
  return fast_or_straightforward([=] { return mark_repeated_minterms_fast(occurrences); },
                                 [=] {
                                   write_deferred_tables();
                                   deferred_tables &= uint8_t(~repeats);
                                   return mark_repeated_minterms(occurrences);
                                 });
}

bool pass_4() {
  if (!pass_start("%u pass 4\n")) return false;
  const uint32_t occurrences = occurrence_count;
  fast_or_straightforward([=] { return collect_distinct_minterms_fast(occurrences); },
                          [=] {
                            write_deferred_tables();
                            collect_distinct_minterms(occurrences);
                          });
  if (prime_count > 0 && minterm_count > 0) fast_or_straightforward(clear_chart_fast, clear_chart);
  return true;
}

// The chart's part: its minterms and the words holding flags of the primes.
hand_on::part chart_part() { return {5, uint32_t(minterm_count), chart_words()}; }

bool pass_5() {
  return pass_start("%u pass 5\n") && fast_or_straightforward(build_chart_fast, [] {
           write_deferred_tables();
           return build_chart();
         });
}

bool pass_6() {
  if (!pass_start("%u pass 6\n")) return false;
  fast_or_straightforward(reset_term_states_fast, reset_term_states);
  // After an overflow the next pass start stops; nothing here would show.
  if (!overflow_flag) fast_or_straightforward(mark_essential_primes_fast, mark_essential_primes);
  return true;
}

bool pass_7() {
  if (!pass_start("%u pass 7\n")) return false;
  mark_covered_minterms();
  return true;
}

bool pass_8() {
  if (!pass_start("%u pass 8\n")) return false;
  fast_or_straightforward(find_uncovered_minterms_fast, find_uncovered_minterms);
  if (option(opt_quine_list)) list_chart("hitsuyou   ");
  return true;
}

}  // namespace

// Each pass is a step of the attempt (kept_steps.h): its live tables are those it and the
// passes after it read, it writes its own, and it hands on what it wrote of them.
bool chart_and_essential_primes() {
  const uint32_t primes = uint32_t(prime_count);
  return run_step({read_after_op2, tables({0, 19})}, pass_1, handed_on_by_pass_1) &&
         run_step({read_after_op2 | tables({0, 19}), tables({17})}, pass_2,
                  [] {
                    hand_on h{{}, {value_of(occurrence_count), value_of(deferred_tables)}};
                    if (!(deferred_tables & deferred_occurrences)) h.parts.push_back({17, occurrence_count, 1});
                    return h;
                  }) &&
         run_step({read_after_op2 | tables({0, 19, 17}), tables({18})}, pass_3,
                  [] {
                    hand_on h{{}, {value_of(deferred_tables)}};
                    if (!(deferred_tables & (deferred_repeats_cleared | deferred_repeats_marked)))
                      h.parts.push_back({18, occurrence_count, 1});
                    return h;
                  }) &&
         run_step({read_after_op2 | tables({0, 19, 17, 18}), tables({5, 8})}, pass_4,
                  [] {
                    hand_on::part cleared = chart_part();
                    cleared.zero = true;  // the flags of the primes cleared: all that is read of them
                    return hand_on{{{8, uint32_t(minterm_count), 1}, cleared}, {value_of(minterm_count)}};
                  }) &&
         run_step({read_after_op2 | tables({0, 19, 8, 5}), tables({5})}, pass_5, [] { return hand_on{{chart_part()}, {}}; }) &&
         run_step({read_after_op2 | tables({8, 5}), tables({15})}, pass_6, [=] { return hand_on{{{15, primes, 1}}, {}}; }) &&
         // Pass 10 marks the covered minterms again: kept at once, so that an attempt given
         // up in pass 10 can still replay this pass.
         run_step({read_after_op2 | tables({8, 5, 15}), tables({9})}, pass_7,
                  [] { return hand_on{{{9, uint32_t(minterm_count), 1, false, true}}, {}}; }) &&
         run_step({read_by_cover, 0}, pass_8, [] { return hand_on{{}, {value_of(uncovered)}}; });
}
