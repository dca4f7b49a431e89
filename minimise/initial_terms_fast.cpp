// The fast twins of op 1's set-up steps (see initial_terms.cpp for what each step does).
//
// Each one first checks that it applies: that no index it touches can pass its limit and
// that what it reads was written before in this attempt. It then reads and writes the
// storage directly and raises the marks as far as the accessors would have; otherwise it
// does nothing and says so, and the straightforward form does the step.
#include <algorithm>
#include <vector>

#include "minimise/initial_terms_steps.h"
#include "minimise/terms.h"
#include "store/raw.h"

namespace {

// A cell of a truth-table side (stored by columns) as its accessor reads it: the low byte,
// signed.
int table_cell(const uint16_t* column, int32_t r) { return int(int8_t(uint8_t(column[r]))); }

}  // namespace

// The selected vectors taken unchanged, up to the first one whose row could pass a limit of
// the working list or (under open analysis) that holds a dash cell and would be expanded:
// from that one on the straightforward form goes on, from the marks the accessors would have
// left before it, and overflows where it would have.
fast_outcome select_vectors_fast(int32_t o, bool listing, bool open_analysis, int32_t& t) {
  t = 0;
  if (overflow_flag) return fast_outcome::not_taken;
  if (count_logic <= 0) return fast_outcome::done;
  if (!within_limits(27, uint32_t(count_logic), uint32_t(o) + 1)) return fast_outcome::not_taken;
  const uint16_t* const output_column = raw_column(27, uint32_t(o));
  int32_t selected = 0, last = -1;
  for (int32_t r = 0; r < count_logic; ++r)
    if (table_cell(output_column, r) == 1) {
      ++selected;
      last = r;
    }
  const uint32_t inputs = uint32_t(count_in);
  // The rows of the list that pass no limit.
  uint32_t fit = uint32_t(selected);
  if (selected > 0) {
    if (!within_limits(26, uint32_t(last) + 1, inputs) || !within_limits(11, inputs)) return fast_outcome::not_taken;
    fit = std::min(rows_within_limits(1, fit, inputs), rows_within_limits(13, fit));
  }
  if (count_in > max_inputs) return fast_outcome::not_taken;
  note_list_rewritten();
  const uint16_t* input_column[max_inputs];
  for (int32_t c = 0; c < count_in; ++c) input_column[c] = raw_column(26, uint32_t(c));
  for (int32_t r = 0; r <= last; ++r) {
    if (table_cell(output_column, r) != 1) continue;
    auto cell = [r, &input_column](int32_t c) { return table_cell(input_column[c], r); };
    bool expanded = false;
    if (open_analysis)
      for (int32_t c = 0; c < count_in; ++c) expanded |= cell(c) == dash;
    if (uint32_t(t) == fit || expanded) {
      // The straightforward form reads this vector's cells first (past every mark of the
      // truth table and DB11 that the vectors before it raised), but an expansion can overflow
      // before it writes a row: the marks of the rows taken here are raised as their writes
      // would have.
      raise_marks(1, uint32_t(t), inputs);
      raise_marks(13, uint32_t(t));
      return select_vectors_from(o, r, t, listing, open_analysis, t) ? fast_outcome::done : fast_outcome::overflowed;
    }
    if (listing) {
      list_selected_vector(r, t, cell);
      list_taken_unchanged();
    }
    uint16_t* row = raw_row_for_write(1, uint32_t(t));
    uint16_t ones = 0;
    for (int32_t c = 0; c < count_in; ++c) {
      row[c] = uint16_t(cell(c));
      ones = uint16_t(ones + (row[c] == 1));
    }
    set_raw_word(13, uint32_t(t), ones);
    ++t;
  }
  raise_marks(27, uint32_t(count_logic), uint32_t(o) + 1);
  if (selected > 0) {
    raise_marks(26, uint32_t(last) + 1, inputs);
    raise_marks(11, inputs);
    raise_marks(1, uint32_t(selected), inputs);
    raise_marks(13, uint32_t(selected));
  }
  return fast_outcome::done;
}

// The numbering group by group from buckets, where every new position fits DB16 and the
// groups and rows it reads were written before.
fast_outcome number_by_group_fast(bool listing) {
  const uint32_t total = uint32_t(term_count);
  if (overflow_flag || !within_limits(16, total) || !marked(13, total) || !marked(1, total, uint32_t(count_in)))
    return fast_outcome::not_taken;
  // The terms group by group, each group in list order (a counting sort): group g's from
  // first[g] to first[g + 1] in members.
  std::vector<int32_t> first(size_t(count_in) + 2, 0);
  for (int32_t u = 0; u < term_count; ++u)
    if (uint16_t g = raw_word(13, uint32_t(u)); g <= count_in) ++first[size_t(g) + 1];
  for (size_t g = 1; g < first.size(); ++g) first[g] += first[g - 1];
  std::vector<int32_t> members(size_t(first.back()));
  {
    std::vector<int32_t> next(first.begin(), first.end() - 1);
    for (int32_t u = 0; u < term_count; ++u)
      if (uint16_t g = raw_word(13, uint32_t(u)); g <= count_in) members[size_t(next[g]++)] = u;
  }
  int32_t pos = 0, highest = -1;
  for (int32_t g = 0; g <= count_in; ++g) {
    if (listing) list_group_header(g);
    for (int32_t at = first[size_t(g)]; at < first[size_t(g) + 1]; ++at) {
      const int32_t u = members[size_t(at)];
      if (listing) {
        const uint16_t* row = raw_row(1, uint32_t(u));
        list_numbered_cells([row](int32_t c) { return row[c]; });
      }
      set_raw_word(16, uint32_t(u), uint16_t(pos));
      highest = std::max(highest, u);
      if (listing) list_new_position(u, pos);
      ++pos;
    }
  }
  if (highest >= 0) raise_y_mark(16, uint32_t(highest));
  return fast_outcome::done;
}

// The same copies in the same order without the scans: a scan copies the next positions as
// long as their terms stand further down the list than the one copied before, and every
// scan begins with the overflow test. The reads of DB16 (written just before, for every
// term) change no mark.
fast_outcome copy_in_order_fast() {
  const uint32_t total = uint32_t(term_count);
  if (overflow_flag || term_count > 65536 || !marked(16, total)) return fast_outcome::not_taken;
  std::vector<int32_t> term_at(total, -1);
  for (uint32_t u = 0; u < total; ++u) {
    uint16_t pos = raw_word(16, u);
    if (pos >= total || term_at[pos] >= 0) return fast_outcome::not_taken;
    term_at[pos] = int32_t(u);
  }
  const uint32_t inputs = uint32_t(count_in);
  // The copies that pass no limit go straight in, the marks where the accessors leave them;
  // from the first that could on, each goes through the accessors, which overflow where the
  // scans would.
  uint32_t fit = 0;
  if (total > 0 && marked(1, total, inputs) && marked(13, total))
    fit = std::min(rows_within_limits(3, total, inputs), rows_within_limits(14, total));
  for (uint32_t pos = 0; pos < fit; ++pos) {
    uint32_t u = uint32_t(term_at[pos]);
    std::copy_n(raw_row(1, u), count_in, raw_row_for_write(3, pos));
    set_raw_word(14, pos, raw_word(13, u));
  }
  raise_marks(3, fit, inputs);
  raise_marks(14, fit);
  for (uint32_t pos = fit; pos < total; ++pos) {
    if (pos > 0 && term_at[pos] < term_at[pos - 1] && overflow_flag) return fast_outcome::overflowed;
    copy_term_in_order(uint32_t(term_at[pos]), pos);
  }
  // The next scan (or the copy back, after the last one) tests the flag first.
  return overflow_flag ? fast_outcome::overflowed : fast_outcome::done;
}

// The copy back reads what the ordered copy wrote and writes rows and groups the list had
// already, so no mark moves.
fast_outcome copy_back_fast(bool listing) {
  const uint32_t total = uint32_t(term_count), inputs = uint32_t(count_in);
  if (overflow_flag || !marked(3, total, inputs) || !marked(14, total) || !marked(1, total, inputs) ||
      !marked(13, total))
    return fast_outcome::not_taken;
  note_list_rewritten();
  for (uint32_t u = 0; u < total; ++u) {
    const uint16_t* from = raw_row(3, u);
    std::copy_n(from, count_in, raw_row_for_write(1, u));
    uint16_t group = raw_word(14, u);
    set_raw_word(13, u, group);
    if (listing) list_copied_back(int32_t(u), [from](int32_t c) { return from[c]; }, [group] { return group; });
  }
  return fast_outcome::done;
}
