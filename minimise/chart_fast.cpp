// The fast twins of the chart's passes (see chart.cpp for what each pass does).
//
// The chart is read and written a word (eight flags) at a time, built either from each
// prime's own minterms or, where the primes have many, row by row with eight primes tested
// against a minterm at once, instead of comparing every minterm with every one; the
// repeated minterms are found with a seen-set. Each twin first checks that every flag,
// minterm and state it reads or writes was reached by an accessor before in this attempt,
// or lies within the limits and has its marks raised as the accessors would; otherwise it
// does nothing and says so.
//
// The minterms of the primes (DB00), their list (DB17) and its repeat marks (DB18) are read
// only by passes 2 to 5 of the same output, and every word of them follows from the primes
// in DB02. The twins of passes 1 to 3 therefore leave them unwritten, raising their marks as
// the accessors would, and note it in deferred_tables; the twins of passes 4 and 5 work from
// the primes. A straightforward form that reads them has them written out first
// (write_deferred_tables), with the same words its own twin would have left.
#include <algorithm>
#include <cstring>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define JOL_CHART_AVX2 1
#include <immintrin.h>
// The C library's header is written for C (its _Bool is an extension that g++ takes).
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#define JOL_GLIBC_CPU_FEATURES 1
#include <sys/platform/x86.h>
#endif
#endif

#include "common/options.h"
#include "input/reader.h"
#include "minimise/chart.h"
#include "minimise/chart_steps.h"
#include "minimise/pass_control.h"
#include "minimise/terms.h"
#include "store/raw.h"

namespace {

// The minterm numbers of a prime: base plus every sum of its expanded weights, in the order
// of the straightforward form (bit b of the ordinal takes the b-th lowest expanded weight, the
// weights met from the last input towards the first).
struct prime_points {
  uint16_t base = 0;
  uint16_t weights = 0;  // the weights of the expanded cells, one bit each
  int expanded = 0;
  uint32_t count() const { return uint32_t(1) << expanded; }
};

prime_points points_of(uint32_t p) {
  prime_points points;
  uint16_t weight = 1;
  for (int32_t c = count_in - 1; c >= 0; --c) {
    uint16_t v = raw_row(2, p)[c];
    if (v == 1) points.base = uint16_t(points.base + weight);
    if ((v == dash || v == dont_care) && points.expanded < 16) {
      points.weights = uint16_t(points.weights | weight);
      ++points.expanded;
    }
    weight = uint16_t(weight * 2);
  }
  return points;
}

// Calls visit(number) for every minterm of a prime, in ordinal order (its rows of DB00).
template <class Visit>
void each_minterm(const prime_points& q, Visit visit) {
  const uint16_t weights = q.weights;
  // A prime's weights are distinct powers of two met from the lowest up and its base holds
  // none of them, so its minterm of ordinal t is the base with the bits of t spread over the
  // weights: the next one is the next subset of the weights in increasing order.
  uint16_t spread = 0;
  for (uint32_t t = 0, n = q.count(); t < n; ++t) {
    visit(uint16_t(q.base | spread));
    spread = uint16_t((spread - weights) & weights);
  }
}

// Calls visit(number) for every minterm of every prime, prime by prime: the order of DB17.
template <class Visit>
void each_occurrence(const std::vector<prime_points>& points, Visit visit) {
  for (const prime_points& q : points) each_minterm(q, visit);
}

std::vector<prime_points> all_points() {
  std::vector<prime_points> points(size_t(prime_count > 0 ? prime_count : 0));
  for (size_t p = 0; p < points.size(); ++p) points[p] = points_of(uint32_t(p));
  return points;
}

// What the straightforward form of pass 1 shows where its writes pass the limits: the marks
// and, at each access that overflows, the overflow (and its growth report). Nothing is
// written: the next pass start stops op 2, and nothing reads DB00 or DB19 before.
void show_overflowing_expansion(const std::vector<prime_points>& points) {
  for (uint32_t p = 0; p < points.size(); ++p) {
    // The minterms of prime p go to (p, 0), (p, 1), ...: once the first of them has passed
    // the column limit, which then grows past p, only the rows can overflow.
    raise_x_mark(0, p);
    raise_y_mark(0, 0);
    if (p > limit_x[0]) table_overflow();
    const uint32_t n = points[p].count();
    for (uint32_t t = limit_y[0] + 1; t != 0 && t < n; t = limit_y[0] + 1) {
      raise_y_mark(0, t);
      table_overflow();
    }
    raise_y_mark(0, n - 1);
    raise_y_mark(19, p);
    if (p > limit_y[19]) table_overflow();
  }
}

}  // namespace

uint8_t deferred_tables = 0;

void write_deferred_tables() {
  // After an overflow nothing that is read counts any more: the attempt is given up.
  if (deferred_tables == 0 || overflow_flag) return;
  const std::vector<prime_points> points = all_points();
  uint32_t most = 0, total = 0;
  for (const prime_points& q : points) {
    most = std::max(most, q.count());
    total += q.count();
  }
  // They were left unwritten only where every word of them lay within the limits, in this
  // attempt or an earlier one, and limits only grow.
  if ((deferred_tables & deferred_minterms && !within_limits(0, most, uint32_t(points.size()))) ||
      (deferred_tables & deferred_occurrences && !within_limits(17, total)) ||
      (deferred_tables & (deferred_repeats_cleared | deferred_repeats_marked) && !within_limits(18, total))) {
    std::fprintf(stderr, "jol: the chart's minterms left unwritten outside the tables\n");
    std::abort();
  }
  if (deferred_tables & deferred_minterms) {
    note_tables_written(tables({0}));
    for (uint32_t p = 0; p < points.size(); ++p) {
      uint32_t t = 0;
      each_minterm(points[p], [&](uint16_t number) {
        raw_row_for_write(0, t++)[p] = number;
        if (number != 0) note_nonzero(0, p, t - 1);
      });
    }
  }
  if (deferred_tables & deferred_occurrences) {
    note_tables_written(tables({17}));
    uint32_t j = 0;
    each_occurrence(points, [&](uint16_t number) {
      set_raw_word(17, j, number);
      if (number != 0) note_nonzero(17, 0, j);
      ++j;
    });
  }
  if (deferred_tables & (deferred_repeats_cleared | deferred_repeats_marked)) {
    note_tables_written(tables({18}));
    const bool marked_repeats = deferred_tables & deferred_repeats_marked;
    std::vector<bool> seen(size_t(1) << 16, false);
    uint32_t j = 0;
    each_occurrence(points, [&](uint16_t number) {
      const bool repeat = marked_repeats && seen[number];
      seen[number] = true;
      set_raw_word(18, j, repeat);
      if (repeat) note_nonzero(18, 0, j);
      ++j;
    });
  }
}

fast_outcome expand_primes_fast() {
  const uint32_t primes = uint32_t(prime_count);
  if (overflow_flag || !marked(2, primes, uint32_t(count_in))) return fast_outcome::not_taken;
  std::vector<prime_points> points(primes);
  uint32_t most = 1;
  for (uint32_t p = 0; p < primes; ++p) {
    points[p] = points_of(p);
    if (points[p].expanded == 16) return fast_outcome::not_taken;  // the output is refused
    most = std::max(most, points[p].count());
  }
  if (!within_limits(0, most, primes) || !within_limits(19, primes)) {
    show_overflowing_expansion(points);
    return fast_outcome::done;
  }
  for (uint32_t p = 0; p < primes; ++p) set_raw_word(19, p, uint16_t(points[p].count()));
  raise_marks(0, most, primes);
  raise_marks(19, primes);
  deferred_tables |= deferred_minterms;
  return fast_outcome::done;
}

fast_outcome list_occurrences_fast(uint32_t& occurrences) {
  const uint32_t primes = uint32_t(prime_count);
  if (overflow_flag || !marked(19, primes)) return fast_outcome::not_taken;
  uint64_t total = 0;
  uint32_t most = 0;
  for (uint32_t p = 0; p < primes; ++p) {
    total += raw_word(19, p);
    most = std::max(most, uint32_t(raw_word(19, p)));
  }
  if (total > UINT32_MAX || !marked(0, most, primes)) return fast_outcome::not_taken;
  if (!within_limits(17, uint32_t(total))) {
    // DB17 overflows: the next pass start stops op 2, and nothing reads DB17 before.
    show_overflowing_writes_1d(17, uint32_t(total));
    occurrences = uint32_t(total);
    return fast_outcome::done;
  }
  occurrences = uint32_t(total);
  raise_marks(17, occurrences);
  deferred_tables |= deferred_occurrences;
  return fast_outcome::done;
}

fast_outcome clear_repeat_marks_fast(uint32_t occurrences) {
  if (overflow_flag) return fast_outcome::not_taken;
  if (!within_limits(18, occurrences)) {
    // DB18 overflows: the first loop head of pass 3 stops op 2 before anything reads it.
    show_overflowing_writes_1d(18, occurrences);
    return fast_outcome::done;
  }
  raise_marks(18, occurrences);
  deferred_tables = uint8_t((deferred_tables & ~deferred_repeats_marked) | deferred_repeats_cleared);
  return fast_outcome::done;
}

namespace {

// The distinct minterms of the last primes they were collected for: an attempt that
// restarts in op 2 meets the same primes again in the next one.
struct distinct_minterms {
  std::vector<uint32_t> primes;  // count_in, then per prime its 1 cells and expanded cells
  std::vector<uint16_t> numbers;
};
distinct_minterms last_collected;

std::vector<uint32_t> signature_of(const std::vector<prime_points>& points) {
  std::vector<uint32_t> signature{uint32_t(count_in)};
  signature.reserve(points.size() + 1);
  for (const prime_points& q : points) signature.push_back(uint32_t(q.base) << 16 | q.weights);
  return signature;
}

// The minterms of the primes in order of first appearance, prime by prime.
const std::vector<uint16_t>& distinct_minterms_of(const std::vector<prime_points>& points) {
  std::vector<uint32_t> signature = signature_of(points);
  if (signature == last_collected.primes) return last_collected.numbers;
  // Every minterm number lies below 2^count_in.
  const size_t numbers = size_t(1) << count_in;
  // Written in place of the last list (its memory, and the seen-set's, serve every call: fresh
  // memory costs a fault per page).
  std::vector<uint16_t>& distinct = last_collected.numbers;
  distinct.resize(numbers);
  static std::vector<uint64_t> seen;
  seen.assign((numbers + 63) / 64, 0);
  size_t found = 0;
  // A prime's minterms in ordinal order run through its expanded cells of weight below 64
  // fastest: for each choice of the higher ones they fill one 64-bit word of the seen-set
  // with the same pattern, and the new ones among them come in rising order.
  for (const prime_points& q : points) {
    const uint16_t low = q.weights & 63, high = uint16_t(q.weights & ~63);
    uint64_t pattern = 0;
    for (uint16_t s = 0;; s = uint16_t((s - low) & low)) {
      pattern |= uint64_t(1) << ((q.base & 63) | s);
      if (s == low) break;
    }
    const uint16_t base_high = uint16_t(q.base & ~63);
    for (uint16_t h = 0;; h = uint16_t((h - high) & high)) {
      const size_t w = size_t(base_high | h) >> 6;
      if (uint64_t fresh = pattern & ~seen[w]) {
        seen[w] |= fresh;
        for (; fresh != 0; fresh &= fresh - 1) distinct[found++] = uint16_t(w << 6 | size_t(std::countr_zero(fresh)));
      }
      if (h == high) break;
    }
  }
  distinct.resize(found);
  last_collected.primes = std::move(signature);
  return last_collected.numbers;
}

}  // namespace

fast_outcome collect_distinct_minterms_fast(uint32_t occurrences) {
  if (overflow_flag || !marked(18, occurrences) || !marked(17, occurrences)) return fast_outcome::not_taken;
  // DB18 marks every repeat of DB17 (pass 3 went to its end), so the distinct minterms are
  // those met first, prime by prime.
  const std::vector<uint16_t>& distinct = distinct_minterms_of(all_points());
  const uint32_t found = uint32_t(distinct.size());
  if (!within_limits(8, found)) {
    // DB08 overflows: the next pass start stops op 2, and the chart's clear reads none of it.
    show_overflowing_writes_1d(8, found);
    minterm_count = int32_t(found);
    return fast_outcome::done;
  }
  std::copy(distinct.begin(), distinct.end(), layout_base[8]);
  note_rows_written(8, found);
  minterm_count = int32_t(found);
  raise_marks(8, found);
  return fast_outcome::done;
}

fast_outcome reset_term_states_fast() {
  if (overflow_flag) return fast_outcome::not_taken;
  if (!within_limits(15, uint32_t(prime_count))) {
    // DB15 overflows: pass 6 ends at once and the next pass start stops op 2.
    show_overflowing_writes_1d(15, uint32_t(prime_count));
    return fast_outcome::done;
  }
  for (int32_t p = 0; p < prime_count; ++p) set_raw_word(15, uint32_t(p), term_out);
  raise_marks(15, uint32_t(prime_count));
  return fast_outcome::done;
}

fast_outcome clear_covered_marks_fast() {
  if (overflow_flag || !within_limits(9, uint32_t(minterm_count))) return fast_outcome::not_taken;
  for (int32_t m = 0; m < minterm_count; ++m) set_raw_word(9, uint32_t(m), 0);
  raise_marks(9, uint32_t(minterm_count));
  return fast_outcome::done;
}

namespace {

// A chart row read four words at a time, as 64-bit groups whose masks keep the flags of the
// primes (the low byte of every word before the last, the last word's own flags) and
// nothing of the words past them; the last group too where the row's storage holds it
// whole, else the words from `tail` on one by one.
struct chart_groups {
  uint32_t count = 0;
  uint32_t tail = 0;
  std::vector<uint64_t> masks;

  chart_groups() {
    const uint32_t words = chart_words();
    count = (words + 3) / 4 * 4 <= layout_row_words[5] ? (words + 3) / 4 : (words - 1) / 4;
    tail = std::min(4 * count, words);
    masks.assign(count, 0);
    for (uint32_t w = 0; w < tail; ++w)
      masks[w / 4] |= uint64_t(w + 1 == words ? last_word_flags() : 0xFF) << (16 * (w % 4));
  }
  static uint64_t read(const uint16_t* row, uint32_t g) {
    uint64_t v;
    std::memcpy(&v, row + 4 * g, sizeof v);
    return v;
  }
};

}  // namespace

bool chart_marked() {
  return !overflow_flag && prime_count > 0 && minterm_count > 0 && marked(5, uint32_t(minterm_count), chart_words());
}

namespace {

// The rows of the minterm numbers of the chart (DB08), looked up by number: -1 for a number
// that is no minterm. Kept from call to call for the same list (the chart's passes of one
// output meet it again and again), made again when the list differs.
struct minterm_rows {
  std::vector<int32_t> row_of;
  std::vector<uint16_t> numbers;  // the list mapped
  bool distinct = false;          // every number of it below 2^inputs and met once
  int32_t inputs = -1;

  // The map of the list of count numbers; false where a number is out of range or repeated.
  bool map(const uint16_t* list, int32_t count) {
    if (inputs == count_in && numbers.size() == size_t(count) &&
        std::equal(numbers.begin(), numbers.end(), list))
      return distinct;
    for (const uint16_t n : numbers)
      if (n < row_of.size()) row_of[n] = -1;
    const size_t range = size_t(1) << count_in;
    if (row_of.size() < range) row_of.resize(range, -1);
    numbers.assign(list, list + count);
    inputs = count_in;
    distinct = true;
    for (int32_t m = 0; m < count; ++m) {
      const uint16_t n = list[m];
      if (n >= range || row_of[n] >= 0) distinct = false;
      if (n < range) row_of[n] = m;
    }
    return distinct;
  }
};
minterm_rows chart_rows;

// The minterms the chosen primes cover marked through the primes' own minterms, as the chart
// has a flag of a prime in a minterm's row exactly where the minterm number is one of the
// prime's (pass 5 made it so from the same primes and minterms); false, having done nothing,
// where a minterm number is out of range or repeated.
bool mark_covered_through_primes(const std::vector<prime_points>& chosen) {
  if (!chart_rows.map(raw_row(8, 0), minterm_count)) return false;
  const int32_t* const row_of = chart_rows.row_of.data();
  for (const prime_points& q : chosen)
    each_minterm(q, [&](uint16_t number) {
      if (const int32_t at = row_of[number]; at >= 0) set_raw_word(9, uint32_t(at), 1);
    });
  note_rows_written(9, uint32_t(minterm_count));
  return true;
}

}  // namespace

fast_outcome find_covered_minterms_fast() {
  if (!chart_marked() || !marked(15, uint32_t(prime_count))) return fast_outcome::not_taken;
  // In storage kept from output to output.
  static std::vector<uint16_t> chosen;
  static std::vector<prime_points> chosen_points;
  static std::vector<uint64_t> chosen_groups;
  chosen.assign(chart_words(), 0);
  chosen_points.clear();
  uint64_t points = 0;
  const bool primes_readable = count_in <= 16 && within_limits(2, uint32_t(prime_count), uint32_t(count_in)) &&
                               within_limits(8, uint32_t(minterm_count));
  for (int32_t p = 0; p < prime_count; ++p)
    if (raw_word(15, uint32_t(p)) == term_in) {
      chosen[size_t(p) / 8] |= uint16_t(1u << (p % 8));
      if (primes_readable) {
        chosen_points.push_back(points_of(uint32_t(p)));
        points += chosen_points.back().count();
      }
    }
  const chart_groups groups;
  // Where the chosen primes have fewer minterms than the chart has words to read, through
  // them.
  const uint64_t row_reads = uint64_t(minterm_count) * (groups.count + (chosen.size() - groups.tail));
  if (primes_readable && points + uint64_t(minterm_count) / 4 < row_reads && mark_covered_through_primes(chosen_points))
    return fast_outcome::done;
  chosen_groups.assign(groups.count, 0);
  for (uint32_t w = 0; w < groups.tail; ++w) chosen_groups[w / 4] |= uint64_t(chosen[w]) << (16 * (w % 4));
  for (int32_t m = 0; m < minterm_count; ++m) {
    const uint16_t* row = raw_row(5, uint32_t(m));
    bool covered = false;
    for (uint32_t g = 0; g < groups.count && !covered; ++g) covered = (chart_groups::read(row, g) & chosen_groups[g]) != 0;
    for (size_t w = groups.tail; w < chosen.size() && !covered; ++w) covered = (row[w] & chosen[w]) != 0;
    if (covered) set_raw_word(9, uint32_t(m), 1);
  }
  note_rows_written(9, uint32_t(minterm_count));
  return fast_outcome::done;
}

// Every mark was reached by pass 7: the reads of the straightforward form change none.
fast_outcome find_uncovered_minterms_fast() {
  const uint32_t minterms = uint32_t(std::max(minterm_count, 0));
  if (!within_limits(9, minterms) || !marked(9, minterms)) return fast_outcome::not_taken;
  for (uint32_t m = 0; m < minterms && !uncovered; ++m) uncovered = raw_word(9, m) != 1;
  return fast_outcome::done;
}

// Every entry was reached just before: the scans of the straightforward form change no mark.
fast_outcome mark_repeated_minterms_fast(uint32_t occurrences) {
  if (overflow_flag || occurrences == 0 || !marked(17, occurrences) || !marked(18, occurrences) ||
      !(deferred_tables & deferred_repeats_cleared))
    return fast_outcome::not_taken;
  deferred_tables = uint8_t((deferred_tables & ~deferred_repeats_cleared) | deferred_repeats_marked);
  occasional_poll poll;
  if (option(opt_progress))
    for (uint32_t i = 0; i < occurrences; ++i) {
      poll();
      progress_step("3a", i, occurrences);
    }
  return fast_outcome::done;
}

fast_outcome clear_chart_fast() {
  const uint32_t words = chart_words(), minterms = uint32_t(minterm_count);
  const bool fits = minterms - 1 <= limit_y[5] && words - 1 <= limit_x[5];
  if (fits && overflow_flag) {
    // After an overflow (the distinct minterms passed DB08's limit) the next pass start
    // stops op 2: the clears only raise the marks.
    raise_marks(5, minterms, words);
    return fast_outcome::done;
  }
  if (fits && !table_may_hold_data(5)) {  // all zero already: only the marks
    raise_marks(5, minterms, words);
    return fast_outcome::done;
  }
  if (fits) {  // no overflow yet: the layout holds what the limits allow
    const uint16_t keep = uint16_t(0xFF & ~last_word_flags());
    const size_t row_words = layout_row_words[5];
    uint16_t* row = raw_row_for_write(5, 0);
    constexpr uint64_t zeros = 0;
    for (uint32_t m = 0; m < minterms; ++m, row += row_words) {
      // The words before the last, four or two at a time (a row holds a few of them).
      uint32_t w = 0;
      for (; w + 4 < words; w += 4) std::memcpy(row + w, &zeros, 8);
      if (w + 2 < words) {
        std::memcpy(row + w, &zeros, 4);
        w += 2;
      }
      if (w + 1 < words) row[w] = 0;
      row[words - 1] &= keep;
    }
    raise_marks(5, minterms, words);
    return fast_outcome::done;
  }
  // The chart outgrows DB05, so the attempt restarts at the next pass start, and nothing
  // reads a flag before it: only the marks and the overflows of the clears remain to be
  // shown. Word w is first reached by prime 8w at minterm 0, then at every minterm in turn
  // (the later primes of the word reach nothing new), and a clear that overflows does so on
  // its read; those clears are made, the others only marked.
  for (uint32_t w = 0; w < words; ++w) {
    db05_clear_bit(8 * w, 0);
    for (uint32_t m = limit_y[5] + 1; m < minterms; m = limit_y[5] + 1) db05_clear_bit(8 * w, m);
    raise_marks(5, minterms, w + 1);
  }
  return fast_outcome::done;
}

// Pass 1 wrote every minterm of every prime, pass 4 every distinct one and every chart
// word: the straightforward form would change no mark here.
namespace {

// The chart's flags set prime by prime, through each prime's minterms: cheaper where the
// primes have few minterms each.
// False, having done nothing, where the minterm numbers are not all distinct and in range.
bool set_flags_by_primes(const std::vector<prime_points>& points) {
  if (!chart_rows.map(raw_row(8, 0), minterm_count)) return false;
  const int32_t* const row_of = chart_rows.row_of.data();
  uint16_t* const chart = raw_row_for_write(5, 0);
  const size_t row_words = layout_row_words[5];
  for (uint32_t p = 0; p < points.size(); ++p) {
    const uint16_t flag = uint16_t(1u << (p % 8));
    uint16_t* const column = chart + p / 8;
    each_minterm(points[p], [&](uint16_t number) {
      if (const int32_t m = row_of[number]; m >= 0) column[size_t(m) * row_words] |= flag;
    });
  }
  return true;
}

#if defined(JOL_CHART_AVX2)
// The chart's flags set row by row as set_flags_by_rows below sets them, with 256-bit
// vectors: four words at a time (their 32 tests, packed within the halves and put back in
// word order), then two, then one; rows of one word two at a time.
[[gnu::target("avx2")]] void set_flags_by_rows_avx2(const uint16_t* care, const uint16_t* ones, uint32_t words) {
  int32_t m = 0;
  if (words == 1) {  // the eight primes of two rows at a time
    const __m256i c = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(care)));
    const __m256i o = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ones)));
    for (; m + 1 < minterm_count; m += 2) {
      const __m256i numbers = _mm256_inserti128_si256(_mm256_set1_epi16(short(raw_word(8, uint32_t(m)))),
                                                      _mm_set1_epi16(short(raw_word(8, uint32_t(m + 1)))), 1);
      const __m256i agree = _mm256_cmpeq_epi16(_mm256_and_si256(numbers, c), o);
      // Bytes 0 to 7 of the pack are row m's tests, bytes 16 to 23 row m + 1's.
      const uint32_t flags = uint32_t(_mm256_movemask_epi8(_mm256_packs_epi16(agree, _mm256_setzero_si256())));
      uint16_t* const first = raw_row_for_write(5, uint32_t(m));
      uint16_t* const second = raw_row_for_write(5, uint32_t(m + 1));
      first[0] = uint16_t(first[0] | (flags & 0xFF));
      second[0] = uint16_t(second[0] | (flags >> 16 & 0xFF));
    }
  }
  for (; m < minterm_count; ++m) {
    const uint16_t number = raw_word(8, uint32_t(m));
    uint16_t* const row = raw_row_for_write(5, uint32_t(m));
    const __m256i wide = _mm256_set1_epi16(short(number));
    uint32_t w = 0;
    for (; w + 3 < words; w += 4) {
      const __m256i a = _mm256_cmpeq_epi16(
          _mm256_and_si256(wide, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(care + 8 * w))),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ones + 8 * w)));
      const __m256i b = _mm256_cmpeq_epi16(
          _mm256_and_si256(wide, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(care + 8 * w + 16))),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ones + 8 * w + 16)));
      // The bytes of the pack are words w, w + 2, w + 1, w + 3: quarters 0, 2, 1, 3.
      const uint32_t flags = uint32_t(_mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(a, b), 0xD8)));
      row[w] = uint16_t(row[w] | (flags & 0xFF));
      row[w + 1] = uint16_t(row[w + 1] | (flags >> 8 & 0xFF));
      row[w + 2] = uint16_t(row[w + 2] | (flags >> 16 & 0xFF));
      row[w + 3] = uint16_t(row[w + 3] | flags >> 24);
    }
    if (w + 1 < words) {  // two words: their tests in bytes 0 to 7 and 16 to 23 of the pack
      const __m256i agree = _mm256_cmpeq_epi16(
          _mm256_and_si256(wide, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(care + 8 * w))),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ones + 8 * w)));
      const uint32_t flags = uint32_t(_mm256_movemask_epi8(_mm256_packs_epi16(agree, _mm256_setzero_si256())));
      row[w] = uint16_t(row[w] | (flags & 0xFF));
      row[w + 1] = uint16_t(row[w + 1] | (flags >> 16 & 0xFF));
      w += 2;
    }
    if (w < words) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(care + 8 * w));
      const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ones + 8 * w));
      const __m128i agree = _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16(short(number)), c), o);
      row[w] = uint16_t(row[w] | uint32_t(_mm_movemask_epi8(_mm_packs_epi16(agree, _mm_setzero_si128()))));
    }
  }
}
#endif

}  // namespace

#if defined(JOL_CHART_AVX2) && defined(JOL_GLIBC_CPU_FEATURES)
// The C library has asked the processor at start-up; asking it again costs some twenty
// microseconds in a virtual machine, where each question traps.
bool chart_uses_avx2 = CPU_FEATURE_ACTIVE(AVX2);
#elif defined(JOL_CHART_AVX2)
bool chart_uses_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#else
bool chart_uses_avx2 = false;
#endif

namespace {

// The chart's flags set row by row: a prime covers a minterm when the number agrees with the
// prime's 1 and 0 cells, which eight primes of a word test at once. Cheaper where the primes
// have many minterms each.
void set_flags_by_rows(const std::vector<prime_points>& points) {
  const uint32_t words = chart_words();
  // Per prime of each word: the cells that are not expanded, and the 1s among them; past
  // the last prime, a test that no number passes.
  std::vector<uint16_t> care(size_t(words) * 8, 0), ones(size_t(words) * 8, 1);
  for (size_t p = 0; p < points.size(); ++p) {
    care[p] = uint16_t(~points[p].weights);
    ones[p] = points[p].base;
  }
#if defined(JOL_CHART_AVX2)
  if (chart_uses_avx2) {
    set_flags_by_rows_avx2(care.data(), ones.data(), words);
    return;
  }
#endif
  for (int32_t m = 0; m < minterm_count; ++m) {
    const uint16_t number = raw_word(8, uint32_t(m));
    uint16_t* const row = raw_row_for_write(5, uint32_t(m));
#if defined(__SSE2__)
    const __m128i value = _mm_set1_epi16(short(number));
    auto agree = [&](uint32_t w) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(care.data() + 8 * w));
      const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ones.data() + 8 * w));
      return _mm_cmpeq_epi16(_mm_and_si128(value, c), o);
    };
    uint32_t w = 0;
    // Two words at a time: their sixteen tests packed into one mask, a byte each.
    for (; w + 1 < words; w += 2) {
      const uint32_t flags = uint32_t(_mm_movemask_epi8(_mm_packs_epi16(agree(w), agree(w + 1))));
      row[w] = uint16_t(row[w] | (flags & 0xFF));
      row[w + 1] = uint16_t(row[w + 1] | flags >> 8);
    }
    if (w < words) row[w] = uint16_t(row[w] | uint32_t(_mm_movemask_epi8(_mm_packs_epi16(agree(w), _mm_setzero_si128()))));
#else
    for (uint32_t w = 0; w < words; ++w) {
      uint32_t flags = 0;
      for (uint32_t i = 0; i < 8; ++i) flags |= uint32_t((number & care[8 * w + i]) == ones[8 * w + i]) << i;
      row[w] = uint16_t(row[w] | flags);
    }
#endif
  }
}

}  // namespace

fast_outcome build_chart_fast() {
  if (!chart_marked() || !marked(8, uint32_t(minterm_count)) || !marked(19, uint32_t(prime_count)))
    return fast_outcome::not_taken;
  const std::vector<prime_points> points = all_points();
  uint32_t most = 0;
  for (const prime_points& q : points) most = std::max(most, q.count());
  if (!marked(0, most, uint32_t(points.size()))) return fast_outcome::not_taken;
  const size_t numbers = size_t(1) << count_in;  // every minterm number lies below
  uint32_t any_bits = 0;  // of every minterm number
  const uint16_t* const minterm_numbers = raw_row(8, 0);
  for (int32_t m = 0; m < minterm_count; ++m) any_bits |= minterm_numbers[m];
  if (any_bits >= numbers) return fast_outcome::not_taken;
  uint64_t occurrences = 0;
  for (const prime_points& q : points) occurrences += q.count();
  const uint32_t words = chart_words();
  // Row by row a minterm costs about 10 + 4 * words steps and prime by prime an occurrence
  // about 8, reading and writing the chart out of order.
  if (4 * occurrences > uint64_t(minterm_count) * (5 + 2 * uint64_t(words)) || !set_flags_by_primes(points))
    set_flags_by_rows(points);
  note_rows_written(5, uint32_t(minterm_count), words);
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
  const chart_groups groups;
  if (groups.tail == words && groups.count <= 2) {
    // At most eight words of flags, read whole: one or two groups a row.
    const size_t row_words = layout_row_words[5];
    const uint64_t first_mask = groups.masks[0], second_mask = groups.count == 2 ? groups.masks[1] : 0;
    const uint16_t* row = raw_row(5, 0);
    for (int32_t m = 0; m < minterm_count; ++m, row += row_words) {
      const uint64_t first = chart_groups::read(row, 0) & first_mask;
      const uint64_t second = groups.count == 2 ? chart_groups::read(row, 1) & second_mask : 0;
      if (std::popcount(first) + std::popcount(second) != 1) continue;
      const uint32_t bit = uint32_t(std::countr_zero(first != 0 ? first : second));
      const uint32_t g = first != 0 ? 0 : 1;
      set_raw_word(15, (4 * g + bit / 16) * 8 + bit % 16, term_in);
    }
    return fast_outcome::done;
  }
  const uint16_t last = last_word_flags();
  for (int32_t m = 0; m < minterm_count; ++m) {
    const uint16_t* row = raw_row(5, uint32_t(m));
    int covers = 0;
    int32_t only = 0;
    for (uint32_t g = 0; g < groups.count && covers < 2; ++g)
      if (const uint64_t flags = chart_groups::read(row, g) & groups.masks[g]) {
        covers += std::popcount(flags);
        const uint32_t bit = uint32_t(std::countr_zero(flags));
        only = int32_t((4 * g + bit / 16) * 8 + bit % 16);
      }
    for (uint32_t w = groups.tail; w < words && covers < 2; ++w) {
      uint16_t flags = uint16_t(row[w] & (w + 1 == words ? last : 0xFF));
      covers += std::popcount(flags);
      if (flags) only = int32_t(w * 8) + std::countr_zero(flags);
    }
    if (covers == 1) set_raw_word(15, uint32_t(only), term_in);
  }
  return fast_outcome::done;
}
