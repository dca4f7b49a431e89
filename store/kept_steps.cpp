#include "store/kept_steps.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/console.h"
#include "common/fast_paths.h"
#include "common/keyboard.h"
#include "store/access.h"
#include "store/layout.h"
#include "store/raw.h"
#include "store/region.h"

namespace {

// A part a step handed on. Its elements are copied out of the store only when they may be
// needed: those read after the step's output (eager_tables) when the step is kept, the
// others when the attempt is abandoned in the middle of the step's output, for the next
// attempt to resume there; a part of an output that went to its end is never needed.
struct kept_part {
  table_region region;  // its elements, once copied
  bool zero = false;     // all zero (where it is read): nothing to copy
  bool copied = false;
  bool in_place = false;  // left in the store, where it is (see leave_part_in_place)
  bool dropped = false;  // its output went to its end: it is never needed again
};

// The marks of every table at one moment. A step changes few marks, most steps none, and a
// step mostly begins with those the step before it left: steps share the sets that are equal.
struct mark_set {
  uint32_t x[table_count], y[table_count];
};
using shared_marks = std::shared_ptr<const mark_set>;

struct kept_step {
  size_t at = 0;  // its place in the attempt
  table_set live = 0;
  bool valid = false;
  bool result = false;
  std::string text;  // the console text of the step, in CP932
  shared_marks before, after;
  std::vector<kept_part> parts;
  // The values handed on, one after another: where (a pointer), the size (a size_t) and the
  // bytes of each.
  std::string values;
};

// Each value of a kept step: f(where, bytes, size).
template <class F>
void each_value(const kept_step& k, F f) {
  for (size_t at = 0; at < k.values.size();) {
    void* where;
    size_t size;
    std::memcpy(&where, k.values.data() + at, sizeof where);
    std::memcpy(&size, k.values.data() + at + sizeof where, sizeof size);
    at += sizeof where + sizeof size;
    f(where, k.values.data() + at, size);
    at += size;
  }
}

// The steps by their places in the attempt, made 8 at a time (one at a time, each would cost
// an allocation).
std::vector<std::unique_ptr<kept_step[]>> step_blocks;
std::vector<kept_step*> kept;
constexpr size_t steps_per_block = 8;

kept_step& step_at(size_t at) {
  while (kept.size() <= at) {
    if (kept.size() % steps_per_block == 0) step_blocks.push_back(std::make_unique<kept_step[]>(steps_per_block));
    kept.push_back(&step_blocks.back()[kept.size() % steps_per_block]);
  }
  return *kept[at];
}
bool kept_open_analysis = false;
size_t next_step = 0;  // the place of the next step in this attempt

// Read after the output whose steps hand them on: the primes and the term states. (So is the
// truth table, but nothing writes it after the reading: it is copied out, or left in place,
// only when an attempt is abandoned.)
constexpr table_set eager_tables = tables({2, 15});

// What replayed steps handed on and no step done since has needed: per table, the part to
// put back.
const kept_part* pending[table_count];

// The steps done in this attempt whose parts are not copied yet, with the tables every
// step done after them may have written.
struct awaiting {
  size_t at;
  table_set written_after;
};
std::vector<awaiting> awaiting_copy;

// The text and the parts kept over all steps are bounded; past that, steps are not kept.
constexpr size_t budget = size_t(512) << 20;
size_t bytes_kept = 0;

// The live tables of the steps of this attempt that were done and not kept.
table_set live_not_kept = 0;

kept_step* current = nullptr;

// The set of marks made last: the marks now, shared where they are the same.
shared_marks last_marks;
shared_marks marks_now() {
  if (last_marks == nullptr || !std::equal(x_used, x_used + table_count, last_marks->x) ||
      !std::equal(y_used, y_used + table_count, last_marks->y)) {
    auto made = std::make_shared<mark_set>();
    std::copy(x_used, x_used + table_count, made->x);
    std::copy(y_used, y_used + table_count, made->y);
    last_marks = std::move(made);
  }
  return last_marks;
}
uint32_t keys_at_begin = 0;
bool keeping = false;  // whether this attempt keeps its steps

// The steps of the output under way: the first of them, and whether they may be replayed.
bool in_unit = false;
size_t unit_first = 0;
bool unit_may_replay = false;
bool unit_keeps = true;  // whether the steps of the output under way are kept

// The memory of dropped parts, to hold the next ones: it is already the process's.
std::vector<std::vector<uint16_t>> spare;

// The smallest that holds the words; new memory for a large part is taken in a power of two,
// so that it can hold the larger parts of later attempts too (fresh memory costs a fault per
// page).
std::vector<uint16_t> storage_for(size_t words) {
  size_t best = spare.size();
  for (size_t i = 0; i < spare.size(); ++i)
    if (spare[i].capacity() >= words && (best == spare.size() || spare[i].capacity() < spare[best].capacity()))
      best = i;
  if (best == spare.size()) {
    std::vector<uint16_t> fresh;
    fresh.reserve(words >= 4096 ? std::bit_ceil(words) : words);
    return fresh;
  }
  std::vector<uint16_t> found = std::move(spare[best]);
  spare.erase(spare.begin() + ptrdiff_t(best));
  return found;
}

void forget_part_left_in_place(kept_part& p);

void drop_words(kept_part& p) {
  forget_part_left_in_place(p);
  if (p.copied) bytes_kept -= p.region.words.size() * 2;
  if (p.region.words.capacity() >= 4096) spare.push_back(std::move(p.region.words));
  p.region.words = {};
  p.copied = false;
}

void copy_part(kept_part& p) {
  const table_region& r = p.region;
  p.region = copy_region(r.table, r.rows, r.columns, storage_for(size_t(r.rows) * r.columns));
  p.copied = true;
  bytes_kept += p.region.words.size() * 2;
}

// The chart (DB05) of an output that an attempt gives up in the middle of is large and the
// next attempt needs it again: where its table stays where it is in the next layout (a
// window of its own, the column limit unchanged), the part is left in place instead of
// copied out, and reset_marks leaves it as it is (store/access.h). It stays there as long as
// nothing else writes its table: before anything does (a step that writes DB05, another
// part put back into it) it is copied out after all, and so it is before a layout that
// moves its rows. The chart's minterms (DB08), handed on beside it, are left in place the
// same way, and so is the truth table (DB26, DB27), which every output reads and only the
// reading writes. One part per table at most is left in place.
constexpr table_set tables_left_in_place = tables({5, 8, 26, 27});
kept_part* left_in_place[table_count];
uint16_t* left_base[table_count];

// Whether the next layout keeps the elements of table t where they are (its window staying
// where it is): the row limit of a table stored by columns, the column limit of one stored
// by rows, unchanged.
bool layout_keeps_elements(int t) {
  return stored_by_columns(t) ? limit_y[t] == layout_y[t] : limit_x[t] == layout_x[t];
}

bool may_stay_in_place(const kept_part& p) {
  const int t = p.region.table;
  return (tables_left_in_place >> t & 1) && left_in_place[t] == nullptr && !reference_build && in_own_window(t) &&
         layout_keeps_elements(t) && p.region.rows > 0 && p.region.columns > 0 &&
         within_limits(t, p.region.rows, p.region.columns);
}

void leave_part_in_place(kept_part& p) {
  const int t = p.region.table;
  p.in_place = true;
  left_in_place[t] = &p;
  left_base[t] = layout_base[t];
  leave_in_place(t, p.region.rows, p.region.columns);
}

// The part left in place in table t copied out of the store (where nothing has written over
// it), and zeroed there: the rest of the attempt finds the table as a layout starts, all zero
// but what it writes itself.
void copy_part_left_in_place(int t) {
  if (left_in_place[t] == nullptr) return;
  kept_part& p = *left_in_place[t];
  left_in_place[t] = nullptr;
  p.in_place = false;
  copy_part(p);
  zero_part_in_place(t);
}

// The part left in place is not needed any more: zeroed at once, for the same reason.
void forget_part_left_in_place(kept_part& p) {
  if (!p.in_place) return;
  p.in_place = false;
  left_in_place[p.region.table] = nullptr;
  zero_part_in_place(p.region.table);
}

size_t text_and_values(const kept_step& k) {
  size_t n = k.text.size();
  each_value(k, [&n](void*, const char*, size_t size) { n += size; });
  return n;
}

void forget(kept_step& k) {
  if (k.valid) bytes_kept -= text_and_values(k);
  k.valid = false;
  k.text.clear();
  k.text.shrink_to_fit();
  for (kept_part& p : k.parts) drop_words(p);
  k.parts.clear();
  k.values.clear();
  k.before = nullptr;
  k.after = nullptr;
}

bool marks_are(const mark_set& m) {
  return std::equal(m.x, m.x + table_count, x_used) && std::equal(m.y, m.y + table_count, y_used);
}

// Whether every part of the step can be put back when needed.
bool parts_available(const kept_step& k) {
  for (const kept_part& p : k.parts) {
    if (!within_limits(p.region.table, p.region.rows, p.region.columns)) return false;
    if (!p.zero && !p.copied && !p.in_place && !p.dropped) return false;
  }
  return true;
}

}  // namespace

void list_full() {
  std::fprintf(stderr, "jol: a step hands on more than its list holds\n");
  std::abort();
}

void forget_kept_steps() {
  if (current != nullptr) console_copy_to(nullptr);
  current = nullptr;
  for (int t = 0; t < table_count; ++t)
    if (left_in_place[t] != nullptr) {  // the layout in force holds it where it was left: zeroed now
      left_in_place[t] = nullptr;
      zero_part_in_place(t);
    }
  kept.clear();
  step_blocks.clear();
  last_marks = nullptr;
  spare.clear();
  awaiting_copy.clear();
  bytes_kept = 0;
  next_step = 0;
  std::fill(std::begin(pending), std::end(pending), nullptr);
}

void end_kept_attempt() {
  // The next attempt replays the steps this attempt kept and does again those it did not
  // keep (the one it stopped in among them); a step done again puts back the parts of its
  // live tables that the replayed steps before it handed on, and forgets the others. So
  // only parts of the live tables of those steps are ever needed; the others are dropped.
  // (When a key keeps an output's steps from being replayed, they are all done again, and
  // need none of the output's parts.) The store still holds what the steps of this attempt
  // left; the steps after each one may have written over some of its needed parts, and then
  // it is not kept, and is done again too.
  table_set needed = live_not_kept;
  for (bool more = true; more;) {
    more = false;
    for (const awaiting& a : awaiting_copy) {
      kept_step& k = *kept[a.at];
      if (!k.valid) continue;
      bool lost = !layout_in_force();
      for (const kept_part& p : k.parts)
        lost = lost || (!p.zero && !p.copied && (needed & a.written_after) >> p.region.table & 1);
      if (!lost) continue;
      forget(k);
      needed |= k.live;
      more = true;
    }
  }
  // Past the budget none of them is kept: the first of them is then done again, and needs
  // only parts that were copied when they were kept.
  size_t bytes = 0;
  for (const awaiting& a : awaiting_copy)
    if (kept[a.at]->valid)
      for (const kept_part& p : kept[a.at]->parts)
        if (!p.zero && !p.copied && (needed >> p.region.table & 1)) bytes += size_t(p.region.rows) * p.region.columns * 2;
  for (const awaiting& a : awaiting_copy) {
    kept_step& k = *kept[a.at];
    if (!k.valid) continue;
    if (bytes_kept + bytes > budget) {
      forget(k);
      continue;
    }
    for (kept_part& p : k.parts) {
      if (p.zero || p.copied || p.in_place) continue;
      if (!(needed >> p.region.table & 1))
        p.dropped = true;
      else if (may_stay_in_place(p))
        leave_part_in_place(p);
      else
        copy_part(p);
    }
  }
  awaiting_copy.clear();
  // The next layout (made from the limits as they are now) moves the rows of a table whose
  // column limit grew (the columns of one stored by columns whose row limit grew).
  for (int t = 0; t < table_count; ++t)
    if (left_in_place[t] != nullptr && !layout_keeps_elements(t)) copy_part_left_in_place(t);
}

void begin_kept_attempt(bool open_analysis, bool keep_for_later) {
  for (int t = 0; t < table_count; ++t)
    if (left_in_place[t] != nullptr &&
        (!in_own_window(t) || layout_base[t] != left_base[t] || !layout_keeps_elements(t))) {
      std::fprintf(stderr, "jol: kept work of DB%02d moved by the layout\n", t);
      std::abort();
    }
  awaiting_copy.clear();
  live_not_kept = 0;
  keeping = keep_for_later && !reference_build;
  if (open_analysis != kept_open_analysis) forget_kept_steps();
  kept_open_analysis = open_analysis;
  next_step = 0;
  in_unit = false;
  std::fill(std::begin(pending), std::end(pending), nullptr);
}

bool replay_next_step(bool& result) {
  const size_t at = next_step++;
  if (reference_build || at >= kept.size()) return false;
  const kept_step& k = *kept[at];
  const bool keys_allow = in_unit ? unit_may_replay : fast_path_allowed();
  if (!k.valid || overflow_flag || !marks_are(*k.before) || !keys_allow || !parts_available(k))
    return false;
  con_write(k.text.data(), k.text.size());
  std::copy(k.after->x, k.after->x + table_count, x_used);
  std::copy(k.after->y, k.after->y + table_count, y_used);
  each_value(k, [](void* where, const char* bytes, size_t size) { std::memcpy(where, bytes, size); });
  for (const kept_part& p : k.parts) pending[p.region.table] = &p;
  note_marks_replayed();
  result = k.result;
  return true;
}

void put_back_kept(table_set needed) {
  for (table_set left = needed & table_set((uint64_t(1) << table_count) - 1); left != 0; left &= left - 1) {
    const int t = std::countr_zero(left);
    const kept_part* p = pending[t];
    if (p == nullptr) continue;
    pending[t] = nullptr;
    if (p->in_place) continue;  // it is where it was left: nothing is written
    note_tables_written(table_set(1) << t);
    const table_region& r = p->region;
    // Any other part written into the table of the part left in place writes over it.
    copy_part_left_in_place(t);
    if (r.rows == 0 || r.columns == 0) continue;
    if (p->zero) {
      zero_region(t, r.rows, r.columns);
      continue;
    }
    // A dropped part is never needed: its output's steps are replayed all or done all.
    if (!p->copied) {
      std::fprintf(stderr, "jol: kept work of DB%02d needed after it was dropped\n", t);
      std::abort();
    }
    put_back(r);
    if (tracks_nonzero(t)) note_rows_written(t, r.rows, r.columns);
  }
}

void begin_kept_unit(bool keep_steps) {
  in_unit = true;
  unit_keeps = keep_steps;
  unit_first = next_step;
  unit_may_replay = !reference_build && fast_path_allowed();
}

void end_kept_unit(table_set read_after) {
  in_unit = false;
  if (kept.size() < next_step) return;
  for (size_t at = unit_first; at < next_step; ++at)
    if (!kept[at] || !kept[at]->valid) return;
  // Its parts are never needed again, but the last of each table read after it: a replay of
  // all its steps leaves that one pending, each later part of a table in place of the ones
  // before it, and nothing is put back between its steps.
  table_set last_found = 0;
  for (size_t at = next_step; at-- > unit_first;) {
    std::vector<kept_part>& parts = kept[at]->parts;
    for (auto p = parts.rbegin(); p != parts.rend(); ++p) {
      const table_set table = table_set(1) << p->region.table;
      if ((read_after & table) && !(last_found & table)) {
        last_found |= table;
        continue;
      }
      drop_words(*p);
      p->zero = false;
      p->dropped = true;
    }
  }
  std::erase_if(awaiting_copy, [](const awaiting& a) { return a.at >= unit_first; });
}

void begin_step(step_tables tables) {
  // What replayed steps handed on and no step from here on reads is never needed.
  for (table_set written = tables.writes & tables_left_in_place; written != 0; written &= written - 1)
    copy_part_left_in_place(std::countr_zero(written));
  put_back_kept(tables.live);
  note_step_begins();
  note_tables_written(tables.writes);
  std::fill(std::begin(pending), std::end(pending), nullptr);
  for (awaiting& a : awaiting_copy) a.written_after |= tables.writes;
  if (!keeping) return;
  if (in_unit && !unit_keeps) {
    live_not_kept |= tables.live;
    return;
  }
  const size_t at = next_step - 1;
  kept_step& k = step_at(at);
  forget(k);
  k.at = at;
  k.live = tables.live;
  k.before = marks_now();
  keys_at_begin = keys_taken();
  current = &k;
  console_copy_to(&k.text);
}

bool step_may_be_kept() {
  note_step_ends();
  if (current == nullptr) return false;
  return !overflow_flag && keys_taken() == keys_at_begin && bytes_kept + current->text.size() <= budget;
}

void drop_step() {
  if (current == nullptr) return;
  console_copy_to(nullptr);
  live_not_kept |= current->live;
  forget(*current);
  current = nullptr;
}

void keep_step(bool result, const hand_on& handed) {
  console_copy_to(nullptr);
  kept_step& k = *current;
  current = nullptr;
  k.result = result;
  k.after = marks_now();
  bool lazy = false;
  k.parts.reserve(handed.parts.size());
  for (const hand_on::part& p : handed.parts) {
    if (!within_limits(p.table, p.rows, p.columns)) {  // cannot happen: the step passed every limit
      live_not_kept |= k.live;
      forget(k);
      return;
    }
    kept_part part;
    part.region = table_region{p.table, p.rows, p.columns, {}};
    part.zero = p.zero;
    if (!p.zero && (p.at_once || (eager_tables >> p.table & 1))) copy_part(part);
    lazy = lazy || (!part.zero && !part.copied);
    k.parts.push_back(std::move(part));
  }
  size_t value_bytes = 0, payload = 0;
  for (const hand_on_value& v : handed.values) {
    value_bytes += sizeof v.where + sizeof v.size + v.size;
    payload += v.size;
  }
  k.values.resize(value_bytes);
  char* to = k.values.data();
  for (const hand_on_value& v : handed.values) {
    std::memcpy(to, &v.where, sizeof v.where);
    std::memcpy(to + sizeof v.where, &v.size, sizeof v.size);
    std::memcpy(to + sizeof v.where + sizeof v.size, v.where, v.size);
    to += sizeof v.where + sizeof v.size + v.size;
  }
  bytes_kept += k.text.size() + payload;
  k.valid = true;
  if (bytes_kept > budget) {
    live_not_kept |= k.live;
    forget(k);
    return;
  }
  if (lazy) awaiting_copy.push_back({k.at, 0});
}
