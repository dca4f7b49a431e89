// The prime-implicant chart and the essential primes (passes 1 to 8 of op 2).
//
// Every prime is expanded into the minterm numbers it covers (the first input is the most
// significant bit; each dash or dont_care cell doubles the points), the distinct numbers
// are collected in order of first appearance, and the chart marks which prime covers which
// minterm. A prime that is the only cover of some minterm is essential and goes into the
// equation; the minterms the essential primes cover are marked, and whatever they leave
// open is handed to the minimum-cover search.
#include "minimise/chart.h"

#include <bit>
#include <vector>

#include "common/console.h"
#include "common/fast_paths.h"
#include "common/keyboard.h"
#include "common/options.h"
#include "input/reader.h"
#include "minimise/cover.h"
#include "minimise/terms.h"
#include "store/access.h"
#include "store/raw.h"

int32_t minterm_count = 0;
bool uncovered = false;
bool output_refused = false;

namespace {

constexpr uint16_t term_in = 1;
constexpr uint16_t term_out = 0xFFFF;

// Pass 1: the minterm numbers of every prime into DB00, their count into DB19. False when
// the output had to be refused.
bool expand_primes() {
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
    for (uint32_t t = 0; t < n; ++t) {
      uint16_t number = base;
      for (int b = 0; b < expanded; ++b)
        if (t >> b & 1) number = uint16_t(number + expanded_weights[b]);
      db00_put(p, t, number);
    }
    db19_put(p, uint16_t(n));
  }
  return true;
}

}  // namespace

bool pass_start(const char* line) {
  if (option(opt_progress)) con_printf(line, unsigned(current_output));
  return !overflow_flag;
}

bool loop_head(const char* name, uint32_t i, uint32_t total) {
  poll_quit_key();
  if (option(opt_progress)) con_printf("%u pass %s %u/%u\n", unsigned(current_output), name, i, total);
  return !overflow_flag;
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

// The words of the chart that hold flags of primes: row width in words, and the flags of
// the last word that belong to primes.
uint32_t chart_words() { return prime_count > 0 ? uint32_t(prime_count - 1) / 8 + 1 : 0; }
uint16_t last_word_flags() { return uint16_t((1u << ((prime_count - 1) % 8 + 1)) - 1); }

// Whether the chart of prime_count primes and minterm_count minterms has been reached by
// accessors in full already (then reading and writing its flags directly changes no mark).
bool chart_marked() {
  return !overflow_flag && prime_count > 0 && minterm_count > 0 && x_used[5] + 1 >= chart_words() &&
         y_used[5] + 1 >= uint32_t(minterm_count);
}

void mark_covered_minterms() {
  for (int32_t m = 0; m < minterm_count; ++m) db09_put(m, 0);
  if (overflow_flag) return;  // the next pass start stops; nothing here would show
  if (fast_path_allowed() && chart_marked() && y_used[15] + 1 >= uint32_t(prime_count)) {
    std::vector<uint16_t> chosen(chart_words(), 0);
    for (int32_t p = 0; p < prime_count; ++p)
      if (raw_word(15, uint32_t(p)) == term_in) chosen[size_t(p) / 8] |= uint16_t(1u << (p % 8));
    for (int32_t m = 0; m < minterm_count; ++m) {
      const uint16_t* row = raw_row(5, uint32_t(m));
      for (size_t w = 0; w < chosen.size(); ++w)
        if (row[w] & chosen[w]) {
          layout_base[9][m] = 1;
          break;
        }
    }
    return;
  }
  for (int32_t m = 0; m < minterm_count; ++m)
    for (int32_t p = 0; p < prime_count; ++p)
      if (db15_get(p) == term_in && db05_test_bit(p, m)) {
        db09_put(m, 1);
        break;
      }
}

namespace {

// Pass 3: DB18[k] := 1 where DB17[k] repeats an earlier entry. False on overflow.
bool mark_repeated_minterms(uint32_t occurrences) {
  for (uint32_t j = 0; j < occurrences; ++j) db18_put(j, 0);
  if (fast_path_allowed() && !overflow_flag && occurrences > 0 && y_used[17] + 1 >= occurrences &&
      y_used[18] + 1 >= occurrences) {
    // Every entry was written just before: the scans of the one-by-one form change no mark.
    std::vector<bool> seen(65536, false);
    for (uint32_t i = 0; i < occurrences; ++i) {
      uint16_t number = raw_word(17, i);
      if (seen[number])
        layout_base[18][i] = 1;
      else
        seen[number] = true;
    }
    occasional_poll poll;
    if (option(opt_progress))
      for (uint32_t i = 0; i < occurrences; ++i) {
        poll();
        con_printf("%u pass 3a %u/%u\n", unsigned(current_output), i, occurrences);
      }
    return true;
  }
  for (uint32_t i = 0; i < occurrences; ++i) {
    if (!loop_head("3a", i, occurrences)) return false;
    uint16_t number = db17_get(i);
    for (uint32_t k = i + 1; k < occurrences; ++k)
      if (db17_get(k) == number) db18_put(k, 1);
  }
  return true;
}

// Pass 4, second half: every flag of the chart area cleared.
void clear_chart() {
  if (prime_count <= 0 || minterm_count <= 0) return;
  const uint32_t words = chart_words();
  if (fast_path_allowed() && !overflow_flag && words - 1 <= limit_x[5] && uint32_t(minterm_count) - 1 <= limit_y[5]) {
    const uint16_t keep = uint16_t(0xFF & ~last_word_flags());
    for (int32_t m = 0; m < minterm_count; ++m) {
      uint16_t* row = raw_row_for_write(5, uint32_t(m));
      for (uint32_t w = 0; w + 1 < words; ++w) row[w] = 0;
      row[words - 1] &= keep;
    }
    raise_x_mark(5, words - 1);
    raise_y_mark(5, uint32_t(minterm_count) - 1);
    return;
  }
  for (int32_t p = 0; p < prime_count; ++p)
    for (int32_t m = 0; m < minterm_count; ++m) db05_clear_bit(p, m);
}

// Pass 5: chart flag (p, m) set where prime p covers minterm m. False on overflow.
bool build_chart() {
  bool marked = chart_marked() && y_used[8] + 1 >= uint32_t(minterm_count) && y_used[19] + 1 >= uint32_t(prime_count);
  if (fast_path_allowed() && marked) {
    // Pass 1 wrote every minterm of every prime, pass 4 every distinct one and every chart
    // word: the one-by-one form would change no mark here.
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
        con_printf("%u pass 5a %u/%u\n", unsigned(current_output), unsigned(m), unsigned(minterm_count));
      }
    return true;
  }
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

// Pass 6: a prime that is the only cover of some minterm is essential.
void mark_essential_primes() {
  for (int32_t p = 0; p < prime_count; ++p) db15_put(p, term_out);
  if (overflow_flag) return;  // the next pass start stops; nothing here would show
  if (fast_path_allowed() && chart_marked()) {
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
      if (covers == 1) layout_base[15][only] = term_in;
    }
    return;
  }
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

}  // namespace

int select_necessary_terms() {
  output_refused = false;
  uncovered = false;
  minterm_count = 0;

  if (!pass_start("%u pass 1 \n")) return 1;
  if (!expand_primes()) return overflow_flag;

  if (!pass_start("%u pass 2\n")) return 1;
  uint32_t occurrences = 0;
  for (int32_t p = 0; p < prime_count; ++p) {
    uint32_t n = db19_get(p);
    for (uint32_t t = 0; t < n; ++t) db17_put(occurrences++, db00_get(p, t));
  }

  if (!pass_start("%u pass 3\n")) return 1;
  if (!mark_repeated_minterms(occurrences)) return 1;

  if (!pass_start("%u pass 4\n")) return 1;
  for (uint32_t i = 0; i < occurrences; ++i)
    if (db18_get(i) == 0) db08_put(minterm_count++, db17_get(i));
  clear_chart();

  if (!pass_start("%u pass 5\n")) return 1;
  if (!build_chart()) return 1;

  if (!pass_start("%u pass 6\n")) return 1;
  mark_essential_primes();

  if (!pass_start("%u pass 7\n")) return 1;
  mark_covered_minterms();

  if (!pass_start("%u pass 8\n")) return 1;
  for (int32_t m = 0; m < minterm_count; ++m)
    if (db09_get(m) != 1) uncovered = true;
  if (option(opt_quine_list)) list_chart("hitsuyou   ");

  return search_minimum_cover();
}
