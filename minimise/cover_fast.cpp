// The fast twins of the minimum-cover search's steps (see cover.cpp for what each does).
//
// The reduced chart is written straight from the chart's words, and pass 10 runs over it
// as one bit row per row: whether a mask is a complete cover is then a few instructions per
// row, and only complete covers are examined further. Without -p and -m, the masks that
// are not complete covers show nothing, so a level is not even made: it is walked over its
// complete covers alone. Each twin first checks that every access of the straightforward
// form reads positions reached before or writes within its limit, and raises the marks as
// those accesses would.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/options.h"
#include "minimise/chart.h"
#include "minimise/combinations.h"
#include "minimise/cover_steps.h"
#include "minimise/exact_cover.h"
#include "minimise/pass_control.h"
#include "minimise/terms.h"
#include "store/raw.h"

int64_t level_walk_steps = 2000;

namespace {

// The primes that are not essential: per chart word their flags, and the column each takes
// in the reduced chart.
struct reduced_columns {
  std::vector<uint16_t> kept_flags;
  std::vector<int32_t> column_of;
  int32_t count = 0;
  reduced_columns() : kept_flags(chart_words(), 0), column_of(size_t(chart_words()) * 8, -1) {
    for (int32_t p = 0; p < prime_count; ++p)
      if (raw_word(15, uint32_t(p)) != term_in) {
        kept_flags[size_t(p) / 8] = uint16_t(kept_flags[size_t(p) / 8] | 1u << (p % 8));
        column_of[size_t(p)] = count++;
      }
  }
  // Calls one(c) for every column c that covers open minterm m, in rising order.
  template <class One>
  void each_cover(int32_t m, One one) const {
    const uint16_t* flags = raw_row(5, uint32_t(m));
    for (uint32_t w = 0; w < kept_flags.size(); ++w)
      for (uint32_t bits = flags[w] & kept_flags[w]; bits != 0; bits &= bits - 1)
        one(column_of[w * 8 + uint32_t(std::countr_zero(bits))]);
  }
};

// The columns covering each open minterm as bits, a chart word at a time: the flags of a
// word's kept primes, squeezed together, are the bits of consecutive columns.
struct reduced_row_bits {
  // Per word, for each half of its flags (the low four, then the high four) and each value of
  // them: the kept ones, squeezed.
  std::vector<uint8_t> squeezed;
  std::vector<int32_t> first_column;  // per word: the column of its first kept prime
  explicit reduced_row_bits(const reduced_columns& c)
      : squeezed(c.kept_flags.size() * 32), first_column(c.kept_flags.size()) {
    int32_t column = 0;
    for (size_t w = 0; w < c.kept_flags.size(); ++w) {
      first_column[w] = column;
      const uint32_t kept = c.kept_flags[w];
      column += std::popcount(kept);
      // The squeezed bit of each flag (none for a prime that is not kept); each set of flags
      // squeezes to that of the set without its lowest flag, and that flag's bit.
      uint8_t bit_of[8];
      for (uint32_t b = 0, at = 0; b < 8; ++b) bit_of[b] = kept >> b & 1 ? uint8_t(1u << at++) : 0;
      for (uint32_t half = 0; half < 2; ++half) {
        uint8_t* const table = &squeezed[w * 32 + half * 16];
        table[0] = 0;
        for (uint32_t flags = 1; flags < 16; ++flags)
          table[flags] = uint8_t(table[flags & (flags - 1)] | bit_of[half * 4 + uint32_t(std::countr_zero(flags))]);
      }
    }
  }
  // ORs the columns covering open minterm m into bits (bit c of word c / 64).
  void add(int32_t m, uint64_t* bits) const {
    const uint16_t* flags = raw_row(5, uint32_t(m));
    for (size_t w = 0; w < first_column.size(); ++w) {
      const uint8_t* const table = &squeezed[w * 32];
      const uint64_t out = uint32_t(table[flags[w] & 0xF] | table[16 + (flags[w] >> 4 & 0xF)]);
      if (out == 0) continue;
      const int32_t c = first_column[w];
      bits[c / 64] |= out << (c % 64);
      // Bits past the word's end belong to columns of the next word, which then exists.
      if (c % 64 > 56 && (out >> (64 - c % 64)) != 0) bits[c / 64 + 1] |= out >> (64 - c % 64);
    }
  }
};

// Minterms that the same primes cover have equal chart rows, and so equal rows in the
// reduced chart: the chart rows met before, each with what was made of it. Functions of many
// inputs have tens of thousands of minterms and a few dozen distinct chart rows.
class chart_row_memo {
 public:
  chart_row_memo() : words_(size_t(chart_words())), slots_(64, 0) {}
  /// The value noted for a minterm whose chart row equals that of minterm m, or nullptr;
  /// then note(v) gives m's row the value v.
  const uint32_t* find(int32_t m) {
    row_ = raw_row(5, uint32_t(m));
    // Neighbouring minterms mostly share their row: the row met last is tried first.
    if (!value_.empty() && equal_rows(row_, kept_row(last_))) return &value_[last_];
    hash_ = hash(row_);
    for (size_t i = slot_of(hash_); slots_[i] != 0; i = (i + 1) & (slots_.size() - 1)) {
      const uint32_t other = slots_[i] - 1;
      if (hashes_[other] == hash_ && equal_rows(row_, kept_row(other))) {
        last_ = other;
        return &value_[other];
      }
    }
    return nullptr;
  }
  void note(uint32_t v) {
    rows_.insert(rows_.end(), row_, row_ + words_);
    value_.push_back(v);
    hashes_.push_back(hash_);
    last_ = uint32_t(value_.size()) - 1;
    if (value_.size() * 2 > slots_.size()) {  // grown past half full: laid out again, twice as wide
      slots_.assign(slots_.size() * 2, 0);
      for (uint32_t d = 0; d < value_.size(); ++d) place(d);
    } else {
      place(last_);
    }
  }

 private:
  // Four chart words at a time, and the rest one by one.
  uint64_t hash(const uint16_t* row) const {
    uint64_t h = 0;
    size_t w = 0;
    for (; w + 4 <= words_; w += 4) {
      uint64_t four;
      std::memcpy(&four, row + w, 8);
      h = (h ^ four) * 0x9E3779B97F4A7C15ull;
    }
    for (; w < words_; ++w) h = (h ^ row[w]) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 31);
  }
  bool equal_rows(const uint16_t* a, const uint16_t* b) const {
    size_t w = 0;
    for (; w + 4 <= words_; w += 4) {
      uint64_t x, y;
      std::memcpy(&x, a + w, 8);
      std::memcpy(&y, b + w, 8);
      if (x != y) return false;
    }
    for (; w < words_; ++w)
      if (a[w] != b[w]) return false;
    return true;
  }
  const uint16_t* kept_row(uint32_t d) const { return rows_.data() + size_t(d) * words_; }
  size_t slot_of(uint64_t h) const { return size_t(h >> 20) & (slots_.size() - 1); }
  void place(uint32_t d) {
    size_t i = slot_of(hashes_[d]);
    while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = d + 1;
  }
  size_t words_;
  std::vector<uint32_t> slots_;  // per slot: 1 + the index of a distinct row, or 0
  std::vector<uint16_t> rows_;  // the distinct rows' chart words, one after another
  std::vector<uint32_t> value_;  // per distinct row: its value
  std::vector<uint64_t> hashes_;  // and the hash of its chart row
  const uint16_t* row_ = nullptr;  // the chart row looked up last
  uint64_t hash_ = 0;
  uint32_t last_ = 0;  // the distinct row met last
};

// Calls row(r, m) for every row r of the reduced chart, m being its open minterm.
template <class Row>
void each_reduced_row(Row row) {
  int32_t r = 0;
  for (int32_t m = 0; m < minterm_count && r < search.rows; ++m)
    if (raw_word(9, uint32_t(m)) != 1) row(r++, m);
}

}  // namespace

bool reduced_chart_deferred = false;

void write_deferred_reduced_chart() {
  // After an overflow nothing that is read counts any more: the attempt is given up.
  if (!reduced_chart_deferred || overflow_flag) return;
  // It was left unwritten only where every row lay within the limits, and limits only grow.
  if (!within_limits(6, uint32_t(search.rows), uint32_t(search.columns))) {
    std::fprintf(stderr, "jol: the reduced chart left unwritten outside its table\n");
    std::abort();
  }
  note_tables_written(tables({6}));
  const reduced_columns columns;
  each_reduced_row([&](int32_t r, int32_t m) {
    uint16_t* row = raw_row_for_write(6, uint32_t(r));
    columns.each_cover(m, [&](int32_t c) {
      row[c] = 1;
      note_nonzero(6, uint32_t(c), uint32_t(r));
    });
  });
}

// Row by row: a row that lies within the limits of DB06 only raises the marks (its 1s are
// left unwritten), one that does not goes through the accessors (it overflows, and the next
// loop head stops the pass).
fast_outcome fill_reduced_chart_fast() {
  if (!chart_marked() || !marked(9, uint32_t(minterm_count)) || !marked(15, uint32_t(prime_count)))
    return fast_outcome::not_taken;
  const reduced_columns columns;
  const int32_t kept_columns = columns.count;
  bool all_deferred = true;
  const bool progress = option(opt_progress);
  occasional_poll poll;
  if (!progress) {
    // Row m lies within the limits of DB06 below a bound (rows are reached in order): the
    // open minterms below it are counted, and their marks raised at once as far as the last
    // of them (the marks are maxima) before anything else goes through the accessors; one
    // past the bound does, and the pass stops at the next minterm.
    const uint32_t bound = within_limits(6, 1, uint32_t(prime_count)) ? std::min(limit_y[6], layout_y[6]) + 1 : 0;
    int32_t last_deferred = -1;
    auto raise_deferred_marks = [&] {
      if (last_deferred >= 0) raise_marks(6, uint32_t(last_deferred) + 1, uint32_t(prime_count));
      last_deferred = -1;
    };
    for (int32_t m = 0; m < minterm_count; ++m) {
      poll();
      if (overflow_flag) return fast_outcome::overflowed;
      if (raw_word(9, uint32_t(m)) == 1) continue;
      if (uint32_t(m) >= bound) {
        raise_deferred_marks();
        fill_reduced_row(m);
        all_deferred = false;
        continue;
      }
      last_deferred = m;
      search.columns = kept_columns;
      ++search.rows;
    }
    raise_deferred_marks();
    reduced_chart_deferred = all_deferred;
    return fast_outcome::done;
  }
  for (int32_t m = 0; m < minterm_count; ++m) {
    poll();
    bool open = raw_word(9, uint32_t(m)) != 1;
    progress_step(open ? "9b" : "9c", uint32_t(m), uint32_t(minterm_count));
    if (overflow_flag) return fast_outcome::overflowed;
    if (!open) continue;
    if (!within_limits(6, uint32_t(m) + 1, uint32_t(prime_count))) {
      fill_reduced_row(m);
      all_deferred = false;
      continue;
    }
    // The straightforward form writes a 0 at every prime of the row first (DB06 holds 0
    // there already), then the 1s of the reduced row, which lies at or above this one.
    raise_marks(6, uint32_t(m) + 1, uint32_t(prime_count));
    search.columns = kept_columns;
    ++search.rows;
  }
  reduced_chart_deferred = all_deferred;
  return fast_outcome::done;
}

// Every position was written by pass 9: the straightforward reads raise no mark.
fast_outcome read_reduced_chart_fast(reduced_chart& covering) {
  if (overflow_flag || !marked(6, uint32_t(search.rows), uint32_t(search.columns))) return fast_outcome::not_taken;
  if (reduced_chart_deferred) {
    // A row that repeats an earlier one is left out (the cover is the same without it).
    const reduced_columns columns;
    const reduced_row_bits rows(columns);
    chart_row_memo met;
    covering = reduced_chart(0, covering.words);
    each_reduced_row([&](int32_t, int32_t m) {
      if (met.find(m) != nullptr) return;
      met.note(0);
      covering.bits.resize(covering.bits.size() + covering.words, 0);
      rows.add(m, covering.row(covering.rows++));
    });
    return fast_outcome::done;
  }
  covering = reduced_chart(size_t(search.rows), covering.words);
  for (int32_t r = 0; r < search.rows; ++r) {
    const uint16_t* row = raw_row(6, uint32_t(r));
    for (int32_t c = 0; c < search.columns; ++c)
      if (row[c]) covering.row(size_t(r))[size_t(c) / 64] |= uint64_t(1) << (c % 64);
  }
  return fast_outcome::done;
}

namespace {

// The lists of a search, kept from search to search (a run makes many, and each list made
// anew costs an allocation, fresh memory a fault per page). One search runs at a time.
struct search_lists {
  std::vector<uint32_t> row_bits, narrow_rows_first, distinct;
  std::vector<uint64_t> seen;
  std::vector<std::vector<uint32_t>> rows_ending_at;
  std::vector<int8_t> level_has_cover;
};
search_lists& kept_lists() {
  static search_lists lists;
  return lists;
}

// Pass 10 over the reduced chart as bit rows: bit c of a row is set when column c covers it.
struct bit_row_search {
  const bool progress = option(opt_progress);
  const bool listing = option(opt_mcclusky_list);
  const int32_t columns = search.columns, rows = search.rows;
  const uint32_t all_columns = search.others >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << search.others) - 1;
  search_lists& lists = kept_lists();
  std::vector<uint32_t>& row_bits = lists.row_bits;  // per row, in row order
  std::vector<uint32_t>& narrow_rows_first = lists.narrow_rows_first;  // the rows that decide, the fewest columns first
  // The rows by their highest column: a walk that drops that column has decided them.
  std::vector<std::vector<uint32_t>>& rows_ending_at = lists.rows_ending_at;
  bool bare_row = false;  // a row that no column covers: no level has a complete cover
  bool rows_counted = false;  // the mark of DB21, which the first evaluation raises
  occasional_poll poll;
  // The walk of a level: stop at the first complete cover, and whether one was found.
  bool first_only = false;
  bool found = false;
  std::vector<int8_t>& level_has_cover = lists.level_has_cover;  // -1: not known yet
  // A walk for whether a level has a cover gives up after so many steps.
  int64_t steps_left = 0;
  bool given_up = false;
  int32_t fewest_kept = -1;  // the fewest columns of a complete cover, once known

  // Whether the straightforward form's accesses of DB06, DB07 and DB21 are all to positions
  // reached before or within their limits.
  static bool applies() {
    return !overflow_flag && search.others <= widest_mask && within_limits(21, uint32_t(search.rows)) &&
           marked(6, uint32_t(search.rows), uint32_t(search.others));
  }

  void load_rows() {
    row_bits.assign(size_t(rows), 0);
    if (reduced_chart_deferred) {
      const reduced_columns columns;
      const reduced_row_bits reduced(columns);
      chart_row_memo met;
      each_reduced_row([&](int32_t r, int32_t m) {
        if (const uint32_t* known = met.find(m)) {
          row_bits[size_t(r)] = *known;
          return;
        }
        uint64_t bits[2] = {0, 0};  // at most 32 columns, and the spill of the last word
        reduced.add(m, bits);
        row_bits[size_t(r)] = uint32_t(bits[0]);
        met.note(uint32_t(bits[0]));
      });
    } else {
      for (int32_t r = 0; r < rows; ++r) {
        const uint16_t* row = raw_row(6, uint32_t(r));
        for (int32_t c = 0; c < search.others; ++c)
          if (row[c]) row_bits[size_t(r)] |= uint32_t(1) << c;
      }
    }
    // Whether a mask keeps a column of every row turns on the rows that hold all the columns
    // of no other row (a mask that keeps a column of such a row keeps one of every row that
    // holds all of its columns): the tests read those alone, each once, the fewest columns
    // first. A walk also drops a column of a row holding another row's columns only where it
    // has dropped all of that row's columns, at that row's highest column or before, where
    // the branch ends: it ends at the same places.
    std::vector<uint32_t>& distinct = lists.distinct;
    distinct.clear();
    {
      // The distinct rows are few next to the rows: the set of them grows with them, kept at
      // most half full.
      constexpr uint64_t empty = ~uint64_t(0);  // no row's bits (they fit 32 bits)
      std::vector<uint64_t>& seen = lists.seen;
      seen.assign(64, empty);
      auto slot = [&seen](uint32_t bits) {
        const size_t mask = seen.size() - 1;
        size_t i = size_t((uint64_t(bits) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (seen[i] != empty && seen[i] != bits) i = (i + 1) & mask;
        return i;
      };
      for (const uint32_t bits : row_bits) {
        const size_t i = slot(bits);
        if (seen[i] == bits) continue;
        seen[i] = bits;
        distinct.push_back(bits);
        if (distinct.size() * 2 > seen.size()) {
          seen.assign(seen.size() * 2, empty);
          for (const uint32_t d : distinct) seen[slot(d)] = d;
        }
      }
    }
    // By the count of columns (a counting sort).
    size_t starts[34] = {};
    for (uint32_t bits : distinct) ++starts[std::popcount(bits) + 1];
    for (size_t k = 1; k < 34; ++k) starts[k] += starts[k - 1];
    narrow_rows_first.resize(distinct.size());
    for (uint32_t bits : distinct) narrow_rows_first[starts[std::popcount(bits)]++] = bits;
    if (narrow_rows_first.size() <= 1024) {  // else only the repeats are left out
      size_t kept = 0;
      for (const uint32_t bits : narrow_rows_first) {
        bool holds_another = false;
        for (size_t i = 0; i < kept && !holds_another; ++i) holds_another = (narrow_rows_first[i] & ~bits) == 0;
        if (!holds_another) narrow_rows_first[kept++] = bits;
      }
      narrow_rows_first.resize(kept);
    }
    rows_ending_at.resize(size_t(std::max(search.others, 1)));
    for (std::vector<uint32_t>& ending : rows_ending_at) ending.clear();
    for (uint32_t bits : narrow_rows_first) {
      if (bits == 0)
        bare_row = true;
      else
        rows_ending_at[size_t(31 - std::countl_zero(bits))].push_back(bits);
    }
    rows_counted = rows == 0;
  }

  void count_rows() {
    if (rows_counted) return;
    raise_y_mark(21, uint32_t(rows) - 1);
    rows_counted = true;
  }

  static uint32_t kept_sum_of(uint32_t kept) {
    uint32_t sum = 0;
    for (uint32_t b = kept; b; b &= b - 1) sum += uint32_t(std::countr_zero(b));
    return sum;
  }

  // A complete cover without a listing: every row sets the kept sums to the same value, so
  // only the first row can change the choice.
  void take_complete(uint32_t mask, uint32_t dropped) {
    if (rows == 0) return;
    const uint32_t sum = kept_sum_of(~mask & all_columns);
    search.previous_kept_sum = search.kept_sum;
    search.kept_sum = sum;
    choose(mask, dropped);
    if (rows > 1) search.previous_kept_sum = sum;
  }

  // A complete cover with the -m listing, row by row as the straightforward form lists it.
  void list_cover(uint32_t mask, uint32_t dropped, int32_t terms) {
    const uint32_t kept = ~mask & all_columns;
    const uint32_t sum = kept_sum_of(kept);
    list_cover_rule();
    uint32_t redundancy = 0;
    for (int32_t r = 0; r < rows; ++r) {
      const uint32_t bits = row_bits[size_t(r)];
      search.previous_kept_sum = search.kept_sum;
      search.kept_sum = sum;
      const uint32_t covering = uint32_t(std::popcount(bits & kept));
      redundancy += covering;
      list_cover_cells(mask, [bits](int32_t c) { return bits >> c & 1; });
      choose(mask, dropped);
      list_cover_row_end(covering);
    }
    list_cover_summary(redundancy, search.kept_sum, terms);
  }

  // Every mask of the level as the generator stored it, with the progress lines: the
  // complete covers through the rule of choice and the listing. Whether any was complete.
  bool evaluate_stored_masks(int32_t& terms) {
    bool any_complete = false;
    for (uint32_t f = 0; f < combination_count; ++f) {
      poll();
      if (progress) progress_step("10", f, combination_count);
      const uint32_t mask = raw_long(7, f);
      count_rows();
      const uint32_t kept = ~mask & all_columns;
      bool complete = true;
      for (uint32_t bits : narrow_rows_first)
        if (!(bits & kept)) {
          complete = false;
          break;
        }
      const uint32_t dropped = uint32_t(std::popcount(mask));
      terms = columns + search.essential - int32_t(dropped);
      if (!complete) continue;
      any_complete = true;
      if (listing && terms <= mcclusky_limit)
        list_cover(mask, dropped, terms);
      else
        take_complete(mask, dropped);
    }
    return any_complete;
  }

  // The masks of a level in the generator's order (the masks' bits read from bit 0 as the
  // highest digit, 0 before 1), from column c on with to_drop columns left to drop; a
  // branch ends as soon as it drops every column of a row.
  void walk(int32_t c, int32_t to_drop, uint32_t mask) {
    poll();
    if (first_only && (given_up || --steps_left < 0)) {
      given_up = true;
      return;
    }
    if (c == search.others) {
      found = true;
      if (!first_only) take_complete(mask, uint32_t(std::popcount(mask)));
      return;
    }
    if (to_drop < search.others - c) {
      walk(c + 1, to_drop, mask);
      if ((found || given_up) && first_only) return;
    }
    if (to_drop > 0) {
      const uint32_t dropped = mask | uint32_t(1) << c;
      if (leaves_a_row_bare(c, dropped)) return;
      walk(c + 1, to_drop - 1, dropped);
    }
  }

  // Whether dropping column c (with those of dropped before it) drops every column of a row.
  bool leaves_a_row_bare(int32_t c, uint32_t dropped) const {
    for (uint32_t bits : rows_ending_at[size_t(c)])
      if (!(bits & ~dropped)) return true;
    return false;
  }

  // The last complete covers of a level, from its last one backwards (the walk's branches
  // taken the other way round), until one has a larger kept sum than the one before it:
  // the rule of choice takes that one and no later one (see choose_in_level).
  struct backward_walk {
    int32_t seen = 0;
    uint32_t last_sum = 0, second_last_sum = 0;  // of the level's last two covers
    uint32_t later_mask = 0, later_sum = 0;      // of the cover met just before (the next in order)
    bool decided = false;
  };
  void walk_backward(int32_t c, int32_t to_drop, uint32_t mask, backward_walk& b) {
    poll();
    if (c == search.others) {
      const uint32_t sum = kept_sum_of(~mask & all_columns);
      if (b.seen == 0) b.last_sum = sum;
      if (b.seen == 1) b.second_last_sum = sum;
      ++b.seen;
      if (b.seen > 1 && b.later_sum > sum) {
        b.decided = true;
        return;
      }
      b.later_mask = mask;
      b.later_sum = sum;
      return;
    }
    if (to_drop > 0) {
      const uint32_t dropped = mask | uint32_t(1) << c;
      if (!leaves_a_row_bare(c, dropped)) walk_backward(c + 1, to_drop - 1, dropped, b);
      if (b.decided) return;
    }
    if (to_drop < search.others - c) walk_backward(c + 1, to_drop, mask, b);
  }

  // What taking every complete cover of level k in order (take_complete) leaves, found from
  // its last covers: every cover drops k columns, so after the first (which the rule takes
  // when it drops more than the choice so far, or as many with a larger kept sum than the
  // one evaluated before), a cover is taken exactly when its kept sum exceeds that of the
  // cover before it; the choice is the last cover so taken. The kept sums end as the last
  // cover (and, for a single row, the one before it) left them.
  void choose_in_level(int32_t k) {
    backward_walk b;
    walk_backward(0, k, 0, b);
    if (b.seen == 0) return;
    found = true;
    const uint32_t dropped = uint32_t(k);
    const uint32_t kept_sum_before = search.kept_sum;
    if (dropped >= search.best_dropped) {
      // Undecided, the walk ended on the level's first cover (later_mask).
      if (b.decided || dropped > search.best_dropped || b.later_sum > kept_sum_before) search.best_mask = b.later_mask;
      search.best_dropped = dropped;
    }
    search.kept_sum = b.last_sum;
    search.previous_kept_sum = rows > 1 ? b.last_sum : b.seen > 1 ? b.second_last_sum : kept_sum_before;
  }

  // Walks level k: every complete cover in order, or only whether there is one.
  bool walk_level(int32_t k, bool just_whether) {
    first_only = just_whether;
    found = false;
    if (k < search.others && !just_whether && rows > 0) {
      if (!bare_row) choose_in_level(k);
    } else if (k < search.others) {
      if (!bare_row) walk(0, k, 0);
    } else {  // the level's one mask: every column dropped
      bool complete = true;
      for (uint32_t bits : row_bits) complete = complete && (bits & ~all_columns) != 0;
      if (complete) {
        found = true;
        if (!just_whether) take_complete(all_columns, uint32_t(std::popcount(all_columns)));
      }
    }
    return found;
  }

  // Whether level k has a complete cover: a walk that stops at the first one, or, where
  // that walk would be long (a level without one is walked whole), the exact minimum cover
  // of the rows: a level has one when it keeps at least that many columns.
  bool has_cover(int32_t k) {
    int8_t& known = level_has_cover[size_t(k)];
    if (known >= 0) return known == 1;
    steps_left = level_walk_steps;
    given_up = false;
    const bool walked = walk_level(k, true);
    if (!given_up) {
      known = walked ? 1 : 0;
    } else {
      if (fewest_kept < 0) {
        // The rows that decide have the covers of all the rows.
        bit_matrix covering(narrow_rows_first.size(), 1);
        for (size_t r = 0; r < narrow_rows_first.size(); ++r) covering.row(r)[0] = narrow_rows_first[r];
        fewest_kept = int32_t(minimum_cover(std::move(covering), search.others, poll_quit_key).size());
      }
      known = k <= search.others - fewest_kept ? 1 : 0;
    }
    given_up = false;
    return known == 1;
  }

  // Only the last level with a complete cover decides the choice (its first complete cover
  // drops more than any before it, and the rule compares each with the one just before it
  // in the same level), and a level below a level with a complete cover has one too: the
  // lower levels need only be known to have one.
  fast_outcome run(int32_t& terms) {
    const int32_t last_level = columns > 1 ? columns : 1;
    level_has_cover.assign(size_t(last_level) + 2, -1);
    for (int32_t k = 1; k <= last_level; ++k) {
      const bool walked = !progress && !listing && fast_path_allowed() &&
                          account_combinations_fast(columns, k) == fast_outcome::done;
      if (!walked)
        fast_or_straightforward([this, k] { return make_combinations_fast(columns, k); },
                                [this, k] { make_combinations(columns, k); });
      if (overflow_flag) {
        loop_head("10", 0, combination_count);
        return fast_outcome::overflowed;
      }
      if (!walked) {
        if (!evaluate_stored_masks(terms)) break;
        continue;
      }
      if (combination_count > 0) count_rows();
      terms = columns + search.essential - (k < search.others ? k : search.others);
      if (!has_cover(k)) break;
      if (k == last_level || !has_cover(k + 1)) walk_level(k, false);
    }
    return fast_outcome::done;
  }
};

}  // namespace

namespace {

// The reduced chart has more rows than DB21 holds, and nothing has overflowed yet. The
// straightforward level search makes the combinations of level 1 and, for the first, sums
// every row into DB21: those sums overflow at each row past the limit in force (the limit
// then grows to twice the row), and the last rows, past the layout, read back 0, so that
// the combination is no cover and nothing is examined; the next combination's loop head
// stops the pass (or, with a single combination, the level search ends there). Its other
// reads (DB06, DB07) are of marked positions within the limits.
fast_outcome show_overflowing_row_sums(int32_t& terms) {
  if (overflow_flag || search.rows < 1 || search.columns < 1 || search.others > widest_mask) return fast_outcome::not_taken;
  const uint32_t rows = uint32_t(search.rows);
  if (rows - 1 <= limit_y[21] || limit_y[21] != layout_y[21] || !marked(6, rows, uint32_t(search.others)))
    return fast_outcome::not_taken;
  fast_or_straightforward([] { return make_combinations_fast(search.columns, 1); },
                          [] { make_combinations(search.columns, 1); });
  if (combination_count == 0) return fast_outcome::done;  // no combination: the search ends
  if (!loop_head("10", 0, combination_count)) return fast_outcome::overflowed;
  const uint32_t mask = db07_get(0);
  show_overflowing_writes_1d(21, rows);
  terms = search.columns + search.essential - int32_t(std::popcount(mask));
  if (combination_count > 1) {
    loop_head("10", 1, combination_count);
    return fast_outcome::overflowed;
  }
  return fast_outcome::done;
}

}  // namespace

fast_outcome try_levels_fast(int32_t& terms) {
  if (!bit_row_search::applies()) return show_overflowing_row_sums(terms);
  bit_row_search s;
  s.load_rows();
  return s.run(terms);
}
