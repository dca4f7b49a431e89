// The fast twins of the combining pass's steps (see combine.cpp for what each step does).
//
// The terms are packed into bit masks over the inputs: the partners of a term are then
// found by looking up the class pattern they must have, and repeated terms by hashing,
// instead of comparing every pair. Each twin first checks that it applies: that no index
// it touches can pass its limit (or, for the combining step, it makes each combination
// through the accessors when that one could) and that what it reads was written before in
// this attempt. It then reads and writes the storage directly and raises the marks as far
// as the accessors would have; otherwise it does nothing and says so.
//
// The new terms of a pass (DB04, their groups in DB10) are read only by the later steps of
// the same pass. The fast combining step keeps them in memory as packed terms instead of
// writing them (made all at once, not even that: each follows from its combination),
// raising their marks as the accessors would; the fast duplicate and next-list steps read
// them there, and a straightforward step has them written out first
// (write_deferred_new_terms). The next list the fast next-list step makes is kept packed for
// the next pass, and its rows are held as bits in place of being written to DB01 (the store
// writes them when anything else reads or writes the table: store/held_rows.h).
//
// The combinations of a list follow from the list alone; only where the pass overflows, and
// the marks it leaves, depend on the limits. A pass that outgrows a table is done again after
// the restart from the same list, so the combinations of the last list combined are kept:
// the pass done again takes them instead of searching for partners, and, where nothing is
// listed, makes them all at once or shows at once where the first one passes a limit.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/keyboard.h"
#include "minimise/combine_steps.h"
#include "store/cell_bits.h"
#include "store/raw.h"
#include "store/region.h"

namespace {

// Cells [0, n) of from copied to to, as vectors (store/cell_bits.h): a call of memcpy for each
// row of some ten cells costs more than the row.
JOL_KEEP_LOOPS inline void copy_cells(uint16_t* to, const uint16_t* from, int32_t n) {
#if defined(__SSE2__)
  using namespace cell_bits;
  if (n >= 8 && n <= 16) {
    const __m128i head = load_eight(from), tail = load_eight(from + n - 8);
    store_eight(to, head);
    store_eight(to + n - 8, tail);
    return;
  }
  if (n >= 4 && n < 8) {
    const __m128i head = load_four(from), tail = load_four(from + n - 4);
    store_four(to, head);
    store_four(to + n - 4, tail);
    return;
  }
#endif
  for (int32_t m = 0; m < n; ++m) to[m] = from[m];
}

// The cells of a term as bit masks over the inputs.
struct packed_term {
  uint16_t ones = 0, zeros = 0, dashes = 0, dont_cares = 0;
  // Two terms differ in an input unless their cells there are equal or dash against
  // dont_care: the inputs where the classes 0, 1 and "either" differ.
  uint32_t class_key() const { return uint32_t(ones) << 16 | zeros; }
  uint64_t exact_key() const {
    return uint64_t(ones) << 48 | uint64_t(zeros) << 32 | uint64_t(dashes) << 16 | dont_cares;
  }
  // The term with a dash at input a, where it combines with a partner.
  packed_term with_dash_at(int32_t a) const {
    const uint16_t bit = uint16_t(1u << a);
    return {ones, uint16_t(zeros & ~bit), uint16_t(dashes | bit), uint16_t(dont_cares & ~bit)};
  }
  // The cells' two bits (store/cell_bits.h): "high" (1 or dont_care), "either" (dash or
  // dont_care).
  uint16_t high() const { return uint16_t(ones | dont_cares); }
  uint16_t either() const { return uint16_t(dashes | dont_cares); }
  // The same in one word, as the cells' two bits each (cell() reads them): every input
  // holds exactly one of the four values, so equal keys are equal terms.
  uint32_t cell_key() const { return uint32_t(high()) << 16 | either(); }
  // The cell of input m (every input holds one of the four values).
  uint16_t cell(int32_t m) const { return cell_bits::value(high(), either(), m); }
  // Writes the cells of the term's count_in inputs (at most 16) to row.
  void unpack(uint16_t* row) const { cell_bits::write_row(row, count_in, high(), either()); }
};

// The new terms of the pass under way that are not written to DB04 and DB10 (in the order
// made), while new_terms_deferred holds.
struct new_term {
  packed_term cells;
  // Its group, its number of 1s: a new term keeps the 1s of the term it was made from.
  uint16_t group() const { return uint16_t(std::popcount(cells.ones)); }
};
std::vector<new_term> deferred_new_terms;
bool new_terms_deferred = false;
// The new terms made at once, from row 0, are not stored: new term d is the term of
// combination d of the last list combined with a dash at the combination's input
// (deferred_term below). Their number, or 0 where the deferred new terms are those stored.
size_t terms_made_at_once = 0;
// Whether the deferred new terms are all those of the last list combined (last_combined
// below), made at once from row 0; with the repeats among them, once the duplicate step has
// found them (a bit a row, with the first and the last: most new terms of a large pass are
// repeats, and a word each would take pages).
bool deferred_made_at_once = false;
bool deferred_repeats_known = false;
struct repeat_rows {
  std::vector<uint64_t> bits;
  int32_t first = -1, last = -1;
  void clear() {
    bits.clear();
    first = last = -1;
  }
  void begin(int32_t rows) {
    bits.assign(size_t(rows) / 64 + 1, 0);
    first = last = -1;
  }
  void add(int32_t d) {
    bits[size_t(d) / 64] |= uint64_t(1) << (d % 64);
    if (first < 0) first = d;
    last = d;
  }
  // first and last found from the bits.
  void find_ends() {
    first = last = -1;
    for (size_t w = 0; w < bits.size(); ++w)
      if (bits[w] != 0) {
        first = int32_t(w * 64) + std::countr_zero(bits[w]);
        break;
      }
    for (size_t w = bits.size(); w-- > 0;)
      if (bits[w] != 0) {
        last = int32_t(w * 64) + 63 - std::countl_zero(bits[w]);
        break;
      }
  }
  // Each row, ascending, to f.
  template <typename F>
  void each(F f) const {
    for (size_t w = 0; w < bits.size(); ++w)
      for (uint64_t b = bits[w]; b != 0; b &= b - 1) f(int32_t(w * 64) + std::countr_zero(b));
  }
};
repeat_rows deferred_repeats;

// The new terms made at once follow from the list alone. A pass given up after them (a later
// step of it outgrew a table) is done again from the same list after the restart: the new
// terms it made (its combinations) and the repeats found among them stay where they are, held
// for it from the start of the next pass, and are taken back instead of made again. Anything
// else that makes new terms forgets them first.
bool new_terms_held = false;

void forget_deferred_new_terms() {
  new_terms_held = false;
  deferred_new_terms.clear();
  terms_made_at_once = 0;
  deferred_made_at_once = deferred_repeats_known = false;
  deferred_repeats.clear();
}

// The number of deferred new terms, and new term d (below, with the combinations of the last
// list combined).
size_t deferred_count();
struct packed_term deferred_term(size_t d);
// Whether the last list combined has that many terms (of count_in inputs); whether its terms'
// cells are those of the rows given as bits (two words a row), and its terms' numbers of 1s
// the groups given.
bool last_combined_holds(int32_t rows);
uint32_t last_combined_generation();
uint32_t last_combined_serial();
bool last_combined_cells_are(uint32_t rows, const uint16_t* bits);
bool last_combined_groups_are(uint32_t rows, const uint16_t* groups);

// Whether rows 0 .. rows - 1 of the working list (DB01) are held as bits, of the list's
// columns (store/held_rows.h): then they are read from there, and stay held.
bool list_rows_held_as_bits(uint32_t rows) {
  return held_list_rows() >= rows && held_list_columns() == uint32_t(count_in);
}

// Packs rows [0, rows) of a term table; false when a cell holds no term value. Rows of DB01
// held as bits are packed from there.
bool pack_rows(int table, int32_t rows, std::vector<packed_term>& out) {
  if (count_in > 16) return false;
  out.resize(size_t(rows));
  const bool held = table == 1 && list_rows_held_as_bits(uint32_t(rows));
  uint32_t strange = 0;
  const uint32_t inputs = (1u << count_in) - 1;
  for (int32_t r = 0; r < rows; ++r) {
    const uint16_t* bits = held ? held_list_row_bits(uint32_t(r)) : nullptr;
    const cell_bits::masks k = held ? cell_bits::of_bits(bits[0], bits[1], count_in)
                                    : cell_bits::of_row(raw_row(table, uint32_t(r)), count_in);
    strange |= (k.ones | k.zeros | k.dashes | k.dont_cares) ^ inputs;
    out[size_t(r)] = {uint16_t(k.ones), uint16_t(k.zeros), uint16_t(k.dashes), uint16_t(k.dont_cares)};
  }
  return strange == 0;
}

// A set of keys with a value each, open addressing with linear probing. The key with every
// bit set marks an empty slot: no term has it (its ones and zeros would overlap).
template <typename Key>
struct flat_table {
  static constexpr Key empty = Key(~Key(0));
  std::vector<Key> keys;
  std::vector<uint32_t> values;
  size_t mask = 0;
  int shift = 60;
  // A table of count keys; with_values false: a set, whose values are not kept.
  explicit flat_table(size_t count, bool with_values = true) { reset(count, with_values); }
  // Emptied for count keys, in the memory it holds where that is enough.
  void reset(size_t count, bool with_values = true) {
    size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    keys.assign(capacity, empty);
    if (with_values)
      values.resize(capacity);
    else
      values.clear();
    mask = capacity - 1;
    shift = 64 - std::countr_zero(capacity);
  }
  // Multiplicative hashing: every bit of the key reaches the high bits of the product, from
  // which the slot is taken.
  static uint64_t hash(uint64_t k) { return k * 0x9E3779B97F4A7C15ull; }
  // The slot of key: found (true) or where it would go (false).
  std::pair<size_t, bool> find(Key k) const {
    for (size_t i = size_t(hash(k) >> shift);; i = (i + 1) & mask) {
      if (keys[i] == k) return {i, true};
      if (keys[i] == empty) return {i, false};
    }
  }
  // Inserts key with value unless present; true when it was new.
  bool insert(Key k, uint32_t v) {
    auto [i, found] = find(k);
    if (found) return false;
    keys[i] = k;
    if (!values.empty()) values[i] = v;
    return true;
  }
};

void copy_row(int from_table, uint32_t from, int to_table, uint32_t to) {
  copy_cells(raw_row_for_write(to_table, to), raw_row(from_table, from), count_in);
}

// One combination made directly, where every index it touches lies within its limit and
// the row of k was reached before: kept in memory while the new terms are deferred, else
// written. not_taken (having done nothing) otherwise: then make_combination makes it.
fast_outcome make_combination_fast(const packed_term& k_cells, int32_t k, int32_t l, int32_t at, uint16_t ones,
                                   int32_t& made, bool listing, bool progress) {
  const uint32_t row = uint32_t(made), inputs = uint32_t(count_in);
  if (!within_limits(12, uint32_t(std::max(k, l)) + 1) || !within_limits(10, row + 1) ||
      !within_limits(4, row + 1, inputs))
    return fast_outcome::not_taken;
  set_raw_word(12, uint32_t(k), 1);
  set_raw_word(12, uint32_t(l), 1);
  note_nonzero(12, 0, uint32_t(k));
  note_nonzero(12, 0, uint32_t(l));
  raise_y_mark(12, uint32_t(std::max(k, l)));
  raise_y_mark(10, row);
  raise_marks(4, row + 1, inputs);
  const packed_term cells = k_cells.with_dash_at(at);
  if (new_terms_deferred) {
    deferred_new_terms.push_back({cells});
  } else {
    set_raw_word(10, row, ones);
    cells.unpack(raw_row_for_write(4, row));
    note_nonzero(4, inputs - 1, row);
    note_nonzero(10, 0, row);
  }
  if (progress) progress_combination();
  if (listing) list_combination(made, k, l, [&cells](int32_t m) { return cells.cell(m); }, [ones] { return ones; });
  ++made;
  return fast_outcome::done;
}

}  // namespace

void stop_deferring_new_terms() {
  forget_deferred_new_terms();
  new_terms_deferred = false;
}

void begin_new_terms_of_pass() {
  // Still there at the start of a pass, all the new terms of the last list: its pass was
  // given up after making them.
  if (deferred_made_at_once) {
    new_terms_held = true;
    deferred_made_at_once = false;
    new_terms_deferred = false;
    return;
  }
  stop_deferring_new_terms();
}

void write_deferred_new_terms() {
  if (!new_terms_deferred) return;
  const uint32_t rows = uint32_t(deferred_count()), inputs = uint32_t(count_in);
  // Each was kept only where its row lay within the limits, and limits only grow.
  if (!within_limits(4, rows, inputs) || !within_limits(10, rows)) {
    std::fprintf(stderr, "jol: new terms kept outside their tables\n");
    std::abort();
  }
  note_tables_written(tables({4, 10}));
  for (uint32_t d = 0; d < rows; ++d) {
    const packed_term cells = deferred_term(d);
    set_raw_word(10, d, uint16_t(std::popcount(cells.ones)));
    cells.unpack(raw_row_for_write(4, d));
  }
  if (rows > 0) {
    note_nonzero(4, inputs - 1, rows - 1);
    note_nonzero(10, 0, rows - 1);
  }
  stop_deferring_new_terms();
}

namespace {

// The working list as the last pass's next-list step wrote it from the new terms it kept in
// memory, packed: the next pass takes it instead of packing DB01 again, as long as nothing
// else has written the list since (list_rewrites). Its groups, written to DB13, are the
// terms' numbers of 1s.
struct written_list {
  std::vector<packed_term> terms;
  uint32_t serial = 0;  // numbers the lists written, from 1
  uint32_t rewrites = 0;
  const uint16_t* base = nullptr;
  int32_t inputs = -1;
  bool held = false;
  bool holds(int32_t rows) const {
    return held && rewrites == list_rewrites && base == layout_base[1] && inputs == count_in &&
           terms.size() == size_t(rows);
  }
};
written_list next_list;

// A copy of the working list kept for a later attempt (store/region.h) is made from the
// packed list, where it holds what DB01 holds, instead of reading the rows again; the copy
// bears the list's serial number, and so does a copy of its groups (DB13).
uint32_t list_as_bits(int t, uint32_t rows, uint32_t columns, uint16_t* words) {
  if (!next_list.holds(int32_t(rows))) return 0;
  if (t == 13) return words == nullptr ? next_list.serial : 0;  // its groups, written with it
  if (t == 1 && columns == uint32_t(count_in)) {
    if (words == nullptr) return next_list.serial;
    for (const packed_term& p : next_list.terms) {
      *words++ = p.high();
      *words++ = p.either();
    }
    return next_list.serial;
  }
  return 0;
}
const bool list_source_set = (set_row_bits_source(list_as_bits), true);

// After a restart, the pass done again finds its list put back into DB01 and DB13 from the
// copies kept of them. Where the two copies hold the list last combined (its cells, and
// each term's number of 1s as its group), that is noted as they are put back, one after the
// other with no other rewrite of the list between them; the pass then takes the list from
// there instead of packing DB01 again.
struct list_put_back {
  uint32_t rewrites = 0;  // list_rewrites after the later of the two
  const uint16_t* base = nullptr;
  uint32_t generation = 0;  // of the list last combined they hold
  bool cells = false, groups = false;
  bool holds(int32_t rows) const {
    return cells && groups && rewrites == list_rewrites && base == layout_base[1] &&
           generation == last_combined_generation() && last_combined_holds(rows);
  }
};
list_put_back put_back_list;

void note_put_back(const table_region& r) {
  if (r.table != 1 && r.table != 13) return;
  // A rewrite since the part before (or a layout since) starts afresh.
  if (put_back_list.rewrites + 1 != list_rewrites || put_back_list.base != layout_base[1] ||
      put_back_list.generation != last_combined_generation())
    put_back_list = {};
  put_back_list.rewrites = list_rewrites;
  put_back_list.base = layout_base[1];
  put_back_list.generation = last_combined_generation();
  // A copy made from the list last combined (its serial) holds it: only the others are read.
  const bool from_it = r.source != 0 && r.source == last_combined_serial() && last_combined_holds(int32_t(r.rows));
  if (r.table == 1)
    put_back_list.cells = r.as_bits && r.columns == uint32_t(count_in) &&
                          (from_it || last_combined_cells_are(r.rows, r.words.data()));
  else
    put_back_list.groups = from_it || last_combined_groups_are(r.rows, r.words.data());
}
const bool put_back_watcher_set = (set_put_back_watcher(note_put_back), true);

// One combination of a pass: term k with its partner l, which has a 1 at input a.
struct combination {
  int32_t k, l;
  int32_t a;
};

// A term's partners in ascending order: mostly a handful (one per input at most, for a
// list without repeated classes), sorted by insertion with a loop of its own (the library's
// sort shifts them by calls of memmove, which cost more than so few words).
JOL_KEEP_LOOPS inline void sort_partners(uint64_t* p, size_t n) {
  if (n > 32) {
    std::sort(p, p + n);
    return;
  }
  for (size_t i = 1; i < n; ++i) {
    const uint64_t v = p[i];
    size_t j = i;
    for (; j > 0 && p[j - 1] > v; --j) p[j] = p[j - 1];
    p[j] = v;
  }
}

// Calls f(k, partners) for every term k of the list in the order of the straightforward
// pass (group after group, each in index order), partners holding its partners (in the
// high half, in the low half the input where it has the 1) in the order the pass takes
// them; false when f does (the walk stops there).
template <typename Partners, typename F>
bool each_term_with_partners(const std::vector<std::vector<int32_t>>& groups, Partners partners_of, F f) {
  occasional_poll poll;
  static std::vector<uint64_t> partners;
  for (int32_t j = 0; j < count_in; ++j) {
    poll();
    for (int32_t k : groups[size_t(j)]) {
      poll();
      partners.clear();
      partners_of(k, partners);
      sort_partners(partners.data(), partners.size());
      if (!f(k, partners)) return false;
    }
  }
  return true;
}

// The combinations of term k with its partners (as each_term_with_partners gives them) to f;
// false when f stops.
template <typename F>
bool each_of(int32_t k, const std::vector<uint64_t>& partners, F& f) {
  for (const uint64_t partner : partners)
    if (!f(combination{k, int32_t(partner >> 32), int32_t(uint32_t(partner))})) return false;
  return true;
}

// Whether every term of the list has as many "either" cells (dash or dont_care), as in every
// list of a first series from a table of points: a partner then has as many too, and so a 0
// where the term has its 1, never an "either" cell.
bool same_number_of_either_cells(const std::vector<packed_term>& terms) {
  if (terms.empty()) return true;
  const int either = std::popcount(uint32_t(terms[0].either()));
  for (const packed_term& t : terms)
    if (std::popcount(uint32_t(t.either())) != either) return false;
  return true;
}

// The inputs where term t may meet a partner (one with a 1 there): where t has a 0 or, unless
// the list is uniform in its "either" cells, an "either" cell.
inline uint32_t inputs_to_try(const packed_term& t, bool uniform, uint32_t inputs) {
  return uniform ? uint32_t(t.zeros) : ~uint32_t(t.ones) & inputs;
}

// The classes of up to 12 inputs as a number: digit i (base 3) is 0 for a 0, 1 for a 1 and 2
// for an "either" cell.
constexpr int32_t most_pattern_inputs = 12;
constexpr uint32_t power_of_3(int32_t i) {
  uint32_t p = 1;
  while (i-- > 0) p *= 3;
  return p;
}
// The number of a set of the first six inputs, as 1s.
constexpr std::array<uint32_t, 64> six_digits = [] {
  std::array<uint32_t, 64> d{};
  for (uint32_t m = 0; m < 64; ++m)
    for (int32_t i = 0; i < 6; ++i) d[m] += (m >> i & 1) * power_of_3(i);
  return d;
}();
constexpr std::array<uint32_t, most_pattern_inputs> powers_of_3 = [] {
  std::array<uint32_t, most_pattern_inputs> p{};
  for (int32_t i = 0; i < most_pattern_inputs; ++i) p[size_t(i)] = power_of_3(i);
  return p;
}();
inline uint32_t class_pattern(const packed_term& t) {
  const uint32_t ones = t.ones, either = t.either();
  auto number = [](uint32_t set) { return six_digits[set & 63] + 729 * six_digits[set >> 6 & 63]; };
  return number(ones) + 2 * number(either);
}

// Whether a table of every pattern number is worth it for a list of `terms` terms: it is
// made once (a run makes many passes) and is then as fast as it gets, but a table much
// larger than the list would cost more to make than the list takes to combine by hashing.
// Its entries are term numbers below no_term.
constexpr uint16_t no_term = 0xFFFF;
size_t pattern_table_size = 0;
bool pattern_table_fits(size_t terms) {
  const size_t patterns = power_of_3(count_in);
  return terms < no_term && (patterns <= pattern_table_size || patterns <= std::max<size_t>(4096, 64 * terms));
}
// The class pattern numbers of the list the partners were last found for by them, and
// whether they were (each_combination clears it).
std::vector<uint32_t> list_patterns;
bool list_patterns_made = false;
// Whether every term of that list had as many "either" cells (same_number_of_either_cells).
bool list_patterns_uniform = false;

// Words kept one after another, where a writer may first take room for some past the last
// and then count those it wrote: it stores every word it might keep and counts only those it
// keeps, without a branch on which (whether an input finds a partner follows no pattern a
// predictor learns). Room is taken as a vector takes it (doubling), and not written before it
// is used: fresh memory costs a fault per page.
class word_list {
 public:
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  uint64_t operator[](size_t i) const { return words_[i]; }
  uint64_t front() const { return words_[0]; }
  const uint64_t* begin() const { return words_.get(); }
  const uint64_t* end() const { return words_.get() + count_; }
  uint64_t* data() { return words_.get(); }
  void clear() { count_ = 0; }
  /// Empty, its memory handed back.
  void release() {
    words_.reset();
    count_ = room_ = 0;
  }
  void push_back(uint64_t w) {
    if (count_ == room_) grow(count_ + 1);
    words_[count_++] = w;
  }
  /// Where the next n words go (room made for them); count them with add.
  uint64_t* room_for(size_t n) {
    if (room_ - count_ < n) grow(count_ + n);
    return words_.get() + count_;
  }
  void add(size_t n) { count_ += n; }

 private:
  void grow(size_t least) {
    const size_t room = std::max({least, 2 * room_, size_t(256)});
    std::unique_ptr<uint64_t[]> words(new uint64_t[room]);
    if (count_ > 0) std::memcpy(words.get(), words_.get(), count_ * sizeof(uint64_t));
    words_ = std::move(words);
    room_ = room;
  }
  std::unique_ptr<uint64_t[]> words_;
  size_t count_ = 0, room_ = 0;
};

// The combinations of a list kept as words (k, l and a packed: in the order of the pass,
// they are in ascending order for each k), with the highest term of any of them, up to a
// number of them: as the walks' f, false (stop) once there are more.
struct collect_into {
  word_list& out;
  int32_t& highest;
  size_t most;
  uint16_t* used;  // per term of the list, set to 1 where a combination uses it
  static uint64_t word(int32_t k, int32_t l, int32_t a) { return uint64_t(k) << 34 | uint64_t(l) << 4 | uint64_t(a); }
  bool operator()(const combination& c) {
    used[c.k] = used[c.l] = 1;
    out.push_back(word(c.k, c.l, c.a));
    highest = std::max({highest, c.k, c.l});
    return out.size() <= most;
  }
};

// The partners by pattern number: each pattern's terms in a list, in index order, and the
// partner of k at input a has k's number with digit a made 1 (k has 0 or 2 there). Kept
// combinations (collect_into) are written where they are kept, each term's sorted there.
template <typename F>
bool each_combination_by_pattern(const std::vector<packed_term>& terms, const std::vector<std::vector<int32_t>>& groups,
                                 F f) {
  // Per pattern number: its first term, no_term where none. Left all no_term between calls:
  // only the entries of the list's patterns are set, and set back. In half-words (the list
  // is shorter than no_term): the table of 3^10 patterns then takes 118 KB, not 236.
  static std::vector<uint16_t> first_of;
  const size_t patterns = power_of_3(count_in);
  if (first_of.size() < patterns) first_of.resize(patterns, no_term);
  pattern_table_size = first_of.size();
  std::vector<uint32_t>& pattern = list_patterns;
  list_patterns_made = true;
  static std::vector<uint16_t> next;
  pattern.resize(terms.size());
  next.resize(terms.size());
  // Whether some pattern belongs to more than one term (mostly none does: the lists of a
  // series hold no term twice); where none does, a partner is the one term of its pattern.
  uint16_t shared = 0;
  for (size_t k = terms.size(); k-- > 0;) {
    pattern[k] = class_pattern(terms[k]);
    next[k] = first_of[pattern[k]];
    shared |= uint16_t(~next[k]);  // not no_term
    first_of[pattern[k]] = uint16_t(k);
  }
  const std::array<uint32_t, most_pattern_inputs>& power = powers_of_3;
  const uint32_t inputs = (1u << count_in) - 1;
  const bool uniform = same_number_of_either_cells(terms);
  list_patterns_uniform = uniform;
  // Calls take(l, a) for every partner l of term k, a the input where l has the 1. The
  // inputs are tried from the highest down: a list's terms mostly stand in the order of their
  // numbers, so that the partners then come in the ascending order they are kept in.
  auto each_partner = [&](int32_t k, auto take) {
    const packed_term& t = terms[size_t(k)];
    const uint32_t own = pattern[size_t(k)];
    if (uniform && shared == 0) {  // only its 0s are tried (digit a goes from 0 to 1), one term each
      for (uint32_t free = t.zeros; free != 0;) {
        const int32_t a = 31 - std::countl_zero(free);
        free ^= 1u << a;
        if (const uint32_t l = first_of[own + power[a]]; l != no_term) take(int32_t(l), a);
      }
      return;
    }
    if (uniform) {
      for (uint32_t free = t.zeros; free != 0;) {
        const int32_t a = 31 - std::countl_zero(free);
        free ^= 1u << a;
        for (uint32_t l = first_of[own + power[a]]; l != no_term; l = next[l]) take(int32_t(l), a);
      }
      return;
    }
    for (uint32_t free = inputs_to_try(t, uniform, inputs); free != 0;) {
      const int32_t a = 31 - std::countl_zero(free);
      free ^= 1u << a;
      const uint32_t key = t.zeros >> a & 1 ? own + power[a] : own - power[a];
      for (uint32_t l = first_of[key]; l != no_term; l = next[l]) take(int32_t(l), a);
    }
  };
  bool all = true;
  if constexpr (std::is_same_v<F, collect_into>) {
    occasional_poll poll;
    word_list& out = f.out;
    if (uniform && shared == 0) {
      // Each input at a 0 of the term has one term or none: the word of every one tried is
      // stored, and counted where it found a term (the marks of the others go to unused).
      uint16_t* const used = f.used;
      uint16_t unused = 0;
      // Through pointers of their own: the call the poll makes now and then would otherwise have
      // the compiler fetch their places again for every term.
      const uint16_t* const term_of = first_of.data();
      const uint32_t* const number_of = pattern.data();
      const packed_term* const list = terms.data();
      for (int32_t j = 0; j < count_in && all; ++j) {
        poll();
        for (int32_t k : groups[size_t(j)]) {
          poll();
          uint64_t* const first = out.room_for(16);
          uint64_t* next = first;
          uint64_t before = 0;  // the word found last
          bool in_order = true;
          const uint32_t own = number_of[k];
          for (uint32_t free = list[k].zeros; free != 0;) {
            const int32_t a = 31 - std::countl_zero(free);
            free ^= 1u << a;
            const uint32_t l = term_of[own + power[a]];
            const bool found = l != no_term;
            const uint64_t w = collect_into::word(k, int32_t(l), a);
            *next = w;
            next += found;
            in_order &= !found || w > before;
            before = found ? w : before;
            *(found ? used + l : &unused) = 1;
          }
          const size_t count = size_t(next - first);
          if (count == 0) continue;
          used[k] = 1;
          if (!in_order) sort_partners(first, count);
          out.add(count);
          if (out.size() > f.most) {
            all = false;
            break;
          }
        }
      }
    }
    for (int32_t j = 0; j < count_in && all && !(uniform && shared == 0); ++j) {
      poll();
      for (int32_t k : groups[size_t(j)]) {
        poll();
        // Mostly a handful of partners, in order: each appended where they are kept as it is
        // found (a copy of a few words from a buffer costs a call of memmove), and sorted there
        // should they not be.
        const size_t first = out.size();
        uint64_t before = 0;  // the word found last
        bool in_order = true;
        uint16_t* const used = f.used;
        each_partner(k, [&](int32_t l, int32_t a) {
          const uint64_t w = collect_into::word(k, l, a);
          in_order &= w > before;
          before = w;
          out.push_back(w);
          used[l] = 1;
        });
        if (out.size() == first) continue;
        used[k] = 1;
        if (!in_order) sort_partners(out.data() + first, out.size() - first);
        if (out.size() > f.most) {
          all = false;
          break;
        }
      }
    }
    // The highest term of any combination: the last one used.
    for (size_t u = terms.size(); u-- > 0;)
      if (f.used[u] != 0) {
        f.highest = std::max(f.highest, int32_t(u));
        break;
      }
  } else {
    all = each_term_with_partners(
        groups,
        [&](int32_t k, std::vector<uint64_t>& partners) {
          each_partner(k, [&](int32_t l, int32_t a) { partners.push_back(uint64_t(l) << 32 | uint32_t(a)); });
        },
        [&](int32_t k, const std::vector<uint64_t>& partners) { return each_of(k, partners, f); });
  }
  for (const uint32_t n : pattern) first_of[n] = no_term;
  return all;
}

// Every combination of the list, in the order of the straightforward pass, to f (which
// returns false to stop): a partner of term k in the next group has a 1 in the one input
// where they differ, where k has a 0 or an "either" cell, and the same classes everywhere
// else. False when stopped.
template <typename F>
bool each_combination(const std::vector<packed_term>& terms, const std::vector<std::vector<int32_t>>& groups, F f) {
  list_patterns_made = false;
  // Few inputs: the patterns numbered directly (at most 3^12 of them), where the table of
  // them is not much larger than the list, or was made before.
  if (count_in <= most_pattern_inputs && pattern_table_fits(terms.size()))
    return each_combination_by_pattern(terms, groups, f);
  const uint32_t terms_in_list = uint32_t(terms.size());
  // Terms by class pattern, in index order within a pattern: the pattern in the high half,
  // the term in the low half.
  std::vector<uint64_t> by_class(terms_in_list);
  for (uint32_t k = 0; k < terms_in_list; ++k) by_class[k] = uint64_t(terms[k].class_key()) << 32 | k;
  std::sort(by_class.begin(), by_class.end());
  auto class_of = [&by_class](size_t i) { return uint32_t(by_class[i] >> 32); };
  // Each pattern's first place in by_class; its terms run to the next pattern.
  flat_table<uint32_t> first_of(by_class.size());
  for (size_t i = 0; i < by_class.size(); ++i) first_of.insert(class_of(i), uint32_t(i));
  // Most patterns looked up belong to no term: a bit per hashed pattern, in a set small
  // enough to stay in the cache, tells most of those apart without probing the table.
  const size_t filter_bits = std::bit_ceil(std::max(by_class.size() * 16, size_t(1024)));
  std::vector<uint64_t> filter(filter_bits / 64, 0);
  const int filter_shift = 64 - std::countr_zero(filter_bits);
  auto filter_bit = [filter_shift](uint32_t key) { return size_t(flat_table<uint32_t>::hash(key) >> filter_shift); };
  for (size_t i = 0; i < by_class.size(); ++i) {
    const size_t b = filter_bit(class_of(i));
    filter[b / 64] |= uint64_t(1) << (b % 64);
  }
  const uint32_t inputs = (1u << count_in) - 1;
  const bool uniform = same_number_of_either_cells(terms);
  return each_term_with_partners(
      groups,
      [&](int32_t k, std::vector<uint64_t>& partners) {
        const packed_term& t = terms[size_t(k)];
        for (uint32_t free = inputs_to_try(t, uniform, inputs); free != 0; free &= free - 1) {
          const int32_t a = std::countr_zero(free);
          const uint16_t bit = uint16_t(1u << a);
          const uint32_t key = uint32_t(t.ones | bit) << 16 | uint16_t(t.zeros & ~bit);
          const size_t b = filter_bit(key);
          if (!(filter[b / 64] >> (b % 64) & 1)) continue;
          auto [slot, found] = first_of.find(key);
          if (!found) continue;
          for (size_t i = first_of.values[slot]; i < by_class.size() && class_of(i) == key; ++i)
            partners.push_back(by_class[i] << 32 | uint32_t(a));
        }
      },
      [&](int32_t k, const std::vector<uint64_t>& partners) { return each_of(k, partners, f); });
}

// The combinations of the last list combined, kept for an attempt that meets the same list
// again (one whose pass outgrew a table is done again, from the same list, after the
// restart): they follow from the list alone. Not kept past a size.
struct combinations_of_list {
  int32_t inputs = -1;
  std::vector<packed_term> terms;
  // Each combination in one word (terms below 2^30, inputs below 16): the kept combinations
  // of a large list take megabytes, and fresh memory costs a fault per page.
  word_list made;
  int32_t highest = 0;  // the highest term of all of them
  // The terms' class pattern numbers, where the list was combined by them and has no
  // dont_care cells; else empty.
  std::vector<uint32_t> patterns;
  bool uniform = false;  // whether its terms all have as many "either" cells (then its
                         // combinations are all at 0s of their first terms)
  // Per term of the list, 1 where a combination uses it, else 0, and the lowest used, found
  // by the partner search with the combinations (else empty): the pass marks its terms in
  // DB12 from there, and so does a pass done again from the list, a word a term instead of
  // two words a combination.
  std::vector<uint16_t> used;
  int32_t lowest_used = 0;
  uint32_t generation = 0;  // counts the lists combined
  uint32_t serial = 0;      // the serial of the list written that it is, or 0
  static constexpr int32_t most_terms = int32_t(1) << 30;
  static uint64_t pack(const combination& c) { return uint64_t(c.k) << 34 | uint64_t(c.l) << 4 | uint64_t(c.a); }
  static combination unpack(uint64_t v) {
    return {int32_t(v >> 34), int32_t(v >> 4 & uint64_t(most_terms - 1)), int32_t(v & 15)};
  }
  bool matches(const std::vector<packed_term>& list) const {
    return inputs == count_in && terms.size() == list.size() &&
           std::equal(terms.begin(), terms.end(), list.begin(),
                      [](const packed_term& x, const packed_term& y) { return x.exact_key() == y.exact_key(); });
  }
};
combinations_of_list last_combined;
constexpr size_t most_combinations_kept = size_t(1) << 21;

size_t deferred_count() { return terms_made_at_once != 0 ? terms_made_at_once : deferred_new_terms.size(); }

uint32_t last_combined_generation() { return last_combined.generation; }
uint32_t last_combined_serial() { return last_combined.serial; }
bool last_combined_holds(int32_t rows) {
  return last_combined.inputs == count_in && rows >= 0 && last_combined.terms.size() == size_t(rows);
}
bool last_combined_cells_are(uint32_t rows, const uint16_t* bits) {
  if (!last_combined_holds(int32_t(rows))) return false;
  for (const packed_term& t : last_combined.terms) {
    if (bits[0] != t.high() || bits[1] != t.either()) return false;
    bits += 2;
  }
  return true;
}
bool last_combined_groups_are(uint32_t rows, const uint16_t* groups) {
  if (!last_combined_holds(int32_t(rows))) return false;
  for (const packed_term& t : last_combined.terms)
    if (*groups++ != std::popcount(t.ones)) return false;
  return true;
}

packed_term deferred_term(size_t d) {
  if (terms_made_at_once == 0) return deferred_new_terms[d].cells;
  const combination c = combinations_of_list::unpack(last_combined.made[d]);
  return last_combined.terms[size_t(c.k)].with_dash_at(c.a);
}

// Twice 3^a: the class pattern number of a new term is its parent's with digit a (0, the
// parent's cell, or already 2) made 2.
constexpr std::array<uint32_t, most_pattern_inputs> twice_powers_of_3 = [] {
  std::array<uint32_t, most_pattern_inputs> p{};
  for (int32_t i = 0; i < most_pattern_inputs; ++i) p[size_t(i)] = 2 * power_of_3(i);
  return p;
}();

// DB12 (marks) given a 1 at every term of the last list combined that a combination uses.
JOL_KEEP_LOOPS void mark_used_terms(uint16_t* marks) {
  const std::vector<uint16_t>& used = last_combined.used;
  const size_t n = used.size();
  const uint16_t* const u = used.data();
  // Each used[i] is 0 or 1: the mark is kept where it is 0 and made 1 where it is 1.
  for (size_t i = 0; i < n; ++i) marks[i] = uint16_t(u[i] | (marks[i] & uint16_t(u[i] - 1)));
}

// The new terms of the combinations of the last list combined, from row first_row on: from
// row 0 left to be made where they are read (deferred_term), else kept in memory; each of the
// two terms of every combination marked in DB12 (marks); lowest: the lowest term marked.
void make_all_new_terms(uint32_t first_row, uint16_t* marks, int32_t& lowest) {
  const word_list& all = last_combined.made;
  int32_t low = lowest;
  if (first_row == 0 && deferred_new_terms.empty()) {
    // Not stored (deferred_term makes each from its combination where it is read): the terms
    // the combinations use, found with them, are marked in DB12.
    if (last_combined.used.size() != last_combined.terms.size()) {
      std::fprintf(stderr, "jol: the terms a list's combinations use were not kept with them\n");
      std::abort();
    }
    low = std::min(low, last_combined.lowest_used);
    mark_used_terms(marks);
    lowest = low;
    terms_made_at_once = all.size();
    deferred_made_at_once = true;
    return;
  }
  const size_t before = deferred_new_terms.size();
  deferred_new_terms.resize(before + all.size());
  // Read and written through pointers of their own: the stores of marks and terms would
  // otherwise make the compiler fetch the lists' places again for every combination.
  const packed_term* const list = last_combined.terms.data();
  new_term* made = deferred_new_terms.data() + before;
  for (const uint64_t packed : all) {
    const combination c = combinations_of_list::unpack(packed);
    marks[c.k] = marks[c.l] = 1;
    low = std::min({low, c.k, c.l});
    (made++)->cells = list[size_t(c.k)].with_dash_at(c.a);
  }
  lowest = low;
  deferred_made_at_once = false;
}

// The combinations of the last list combined, from the pass's first new term on, made at
// once where none of them lists or shows progress: as make_combination_fast makes them one
// by one where every one lies within the limits; else, where one passes a limit so that the
// pass overflows there, the combinations before it only raise the marks (nothing reads what
// they would write once the pass has overflowed) and that one is made through the
// accessors. False, having done nothing, in any other case. (Out of line: inlined into the
// pass, it slows the partner search around it.)
[[gnu::noinline]] bool make_all_at_once(int32_t& made, fast_outcome& outcome) {
  const word_list& all = last_combined.made;
  const uint32_t inputs = uint32_t(count_in), first_row = uint32_t(made);
  // The first combination that make_combination_fast would not make.
  const uint32_t highest_term = std::min(limit_y[12], layout_y[12]);
  size_t at = all.size();
  if (uint32_t(last_combined.highest) > highest_term)
    for (at = 0; at < all.size(); ++at) {
      const combination c = combinations_of_list::unpack(all[at]);
      if (uint32_t(std::max(c.k, c.l)) > highest_term) break;
    }
  const uint32_t last_row = std::min({limit_y[10], layout_y[10], limit_y[4], layout_y[4]});
  at = std::min(at, last_row < first_row ? size_t(0) : size_t(last_row - first_row) + 1);
  if (inputs - 1 > std::min(limit_x[4], layout_x[4])) at = 0;
  if (at >= all.size()) {
    if (all.empty()) return false;
    uint16_t* const marks = raw_row_for_write(12, 0);
    int32_t lowest = combinations_of_list::unpack(all.front()).k;
    if (new_terms_held && first_row == 0 && terms_made_at_once == all.size() &&
        last_combined.used.size() == last_combined.terms.size()) {
      // Made before from this list: only the marks are set again.
      mark_used_terms(marks);
      lowest = std::min(lowest, last_combined.lowest_used);
      new_terms_held = false;
      deferred_made_at_once = true;
    } else {
      if (new_terms_held) forget_deferred_new_terms();
      make_all_new_terms(first_row, marks, lowest);
    }
    made = int32_t(first_row + uint32_t(all.size()));
    raise_y_mark(12, uint32_t(last_combined.highest));
    note_nonzero(12, 0, uint32_t(lowest));
    note_nonzero(12, 0, uint32_t(last_combined.highest));
    raise_y_mark(10, uint32_t(made) - 1);
    raise_marks(4, uint32_t(made), inputs);
    outcome = fast_outcome::done;
    return true;
  }
  // It must pass a limit (not only the layout), so that its accessors overflow.
  const combination c = combinations_of_list::unpack(all[at]);
  const uint32_t row = first_row + uint32_t(at);
  if (!(uint32_t(std::max(c.k, c.l)) > limit_y[12] || row > limit_y[10] || row > limit_y[4] || inputs - 1 > limit_x[4]))
    return false;
  poll_quit_key();
  if (at > 0) {
    int32_t highest_before = 0;  // the highest term of the combinations before it
    for (size_t i = 0; i < at; ++i) {
      const combination before = combinations_of_list::unpack(all[i]);
      highest_before = std::max({highest_before, before.k, before.l});
    }
    raise_y_mark(12, uint32_t(highest_before));
    raise_y_mark(10, row - 1);
    raise_marks(4, row, inputs);
  }
  made = int32_t(row);
  const packed_term& t = last_combined.terms[size_t(c.k)];
  make_combination(c.k, c.l, c.a, uint16_t(std::popcount(t.ones)), made, false, false);
  stop_deferring_new_terms();
  outcome = fast_outcome::overflowed;
  return true;
}

}  // namespace

// The same combinations in the same order, each term's partners found directly (or taken
// from the last list combined, when it is this one).
fast_outcome combine_pairs_fast(int32_t& made, bool listing, bool progress) {
  if (term_count <= 0) return fast_outcome::done;
  // The straightforward form reads every row and group of the list, all written before in
  // this attempt: those reads raise no mark. Take this form only where that holds.
  const uint32_t terms_in_list = uint32_t(term_count);
  if (count_in > 16 || !marked(13, terms_in_list) || !marked(1, terms_in_list, uint32_t(count_in)))
    return fast_outcome::not_taken;
  // The list and its groups, in storage kept from pass to pass (a run makes many passes).
  static std::vector<packed_term> terms;
  static std::vector<std::vector<int32_t>> groups;
  groups.resize(size_t(count_in) + 1);
  for (std::vector<int32_t>& group : groups) group.clear();
  // Put back as the list last combined: taken from there (below), as it matches.
  const bool list_is_last_combined = !next_list.holds(term_count) && put_back_list.holds(term_count);
  uint32_t serial = 0;  // of the list in terms, where it is the list written last
  if (list_is_last_combined) {
    next_list.held = false;
    for (int32_t k = 0; k < term_count; ++k)
      groups[size_t(std::popcount(last_combined.terms[size_t(k)].ones))].push_back(k);
  } else if (next_list.holds(term_count)) {
    terms.swap(next_list.terms);
    serial = next_list.serial;
    next_list.held = false;
    for (int32_t k = 0; k < term_count; ++k) groups[size_t(std::popcount(terms[size_t(k)].ones))].push_back(k);
  } else {
    next_list.held = false;
    if (!pack_rows(1, term_count, terms)) return fast_outcome::not_taken;
    for (int32_t k = 0; k < term_count; ++k) {
      uint16_t g = raw_word(13, uint32_t(k));
      if (g != std::popcount(terms[size_t(k)].ones)) return fast_outcome::not_taken;
      groups[g].push_back(k);
    }
  }
  if (!new_terms_held) forget_deferred_new_terms();
  new_terms_deferred = true;
  // The list the combinations are made from: terms, until it is moved into last_combined.
  const std::vector<packed_term>* list = list_is_last_combined ? &last_combined.terms : &terms;
  // Makes one combination; false when it overflows (the pass ends there).
  auto make = [&](const combination& c) {
    const packed_term& t = (*list)[size_t(c.k)];
    const uint16_t ones = uint16_t(std::popcount(t.ones));
    if (make_combination_fast(t, c.k, c.l, c.a, ones, made, listing, progress) == fast_outcome::done) return true;
    // An index past its limit, or past the layout (only after an overflow): the accessors
    // overflow, the pass ends here and nothing reads the new terms again.
    if (!make_combination(c.k, c.l, c.a, ones, made, listing, progress)) {
      stop_deferring_new_terms();
      return false;
    }
    write_deferred_new_terms();  // the rows before it, should it ever go through
    return true;
  };
  if (!list_is_last_combined && !last_combined.matches(terms)) {
    forget_deferred_new_terms();  // and those held for the last list
    last_combined.inputs = -1;
    ++last_combined.generation;
    last_combined.serial = 0;
    last_combined.made.clear();
    last_combined.highest = 0;
    last_combined.patterns.clear();
    last_combined.uniform = false;
    last_combined.used.clear();
    std::vector<uint16_t>& used = last_combined.used;
    used.assign(terms.size(), 0);
    const bool all = term_count < combinations_of_list::most_terms &&
                     each_combination(terms, groups,
                                      collect_into{last_combined.made, last_combined.highest, most_combinations_kept,
                                                   used.data()});
    if (!all) {  // too many to keep: made as they are found
      used.clear();
      last_combined.made.release();
      return each_combination(terms, groups, make) ? fast_outcome::done : fast_outcome::overflowed;
    }
    last_combined.inputs = count_in;
    last_combined.lowest_used = int32_t(std::find(used.begin(), used.end(), uint16_t(1)) - used.begin());
    // Moved, not copied: the next pass packs its own list into terms.
    last_combined.terms.swap(terms);
    last_combined.serial = serial;
    list = &last_combined.terms;
    last_combined.patterns.clear();
    last_combined.uniform = false;
    uint32_t dont_cares = 0;
    for (const packed_term& t : last_combined.terms) dont_cares |= t.dont_cares;
    if (list_patterns_made && dont_cares == 0) {
      last_combined.patterns.swap(list_patterns);
      last_combined.uniform = list_patterns_uniform;
    }
  }
  if (fast_outcome outcome; !listing && !progress && make_all_at_once(made, outcome)) return outcome;
  if (new_terms_held) forget_deferred_new_terms();  // made one by one below
  occasional_poll poll;
  for (const uint64_t c : last_combined.made) {
    poll();
    if (!make(combinations_of_list::unpack(c))) return fast_outcome::overflowed;
  }
  return fast_outcome::done;
}

namespace {

// Row u of the working list copied to row p of the primes (DB02): from its bits where the
// list is held as bits (list_rows_held_as_bits), and it stays held; else from DB01.
void copy_list_row_to_primes(bool held, uint32_t u, uint32_t p) {
  if (!held) {
    copy_row(1, u, 2, p);
    return;
  }
  const uint16_t* bits = held_list_row_bits(u);
  cell_bits::write_row(raw_row_for_write(2, p), count_in, bits[0], bits[1]);
}

}  // namespace

fast_outcome carry_over_fast() {
  if (overflow_flag) return fast_outcome::not_taken;
  if (term_count <= 0) return fast_outcome::done;
  const uint32_t terms_in_list = uint32_t(term_count), inputs = uint32_t(count_in);
  if (!marked(1, terms_in_list, inputs) || !within_limits(12, terms_in_list)) return fast_outcome::not_taken;
  int32_t kept = 0;
  for (uint32_t u = 0; u < terms_in_list; ++u) kept += raw_word(12, u) == 0;
  if (!within_limits(2, uint32_t(prime_count + kept), inputs)) return fast_outcome::not_taken;
  const bool held = list_rows_held_as_bits(terms_in_list);
  for (uint32_t u = 0; u < terms_in_list; ++u)
    if (raw_word(12, u) == 0) copy_list_row_to_primes(held, u, uint32_t(prime_count++));
  raise_y_mark(12, terms_in_list - 1);
  if (kept > 0) raise_marks(2, uint32_t(prime_count), inputs);
  return fast_outcome::done;
}

// Where the straightforward form would pass the limit of DB12 (its first scan reads every
// mark), that form is left to do it.
fast_outcome mark_duplicates_fast(int32_t made) {
  if (made < 2) return fast_outcome::done;
  if (count_in > 16) return fast_outcome::not_taken;
  if (!within_limits(12, uint32_t(made))) {
    // The straightforward form's first scan reads the marks of every later new term: it
    // overflows at the first one past the limit, and the pass stops there (the terms it
    // compares before are not read again).
    if (overflow_flag || limit_y[12] != layout_y[12]) return fast_outcome::not_taken;
    poll_quit_key();
    raise_y_mark(12, limit_y[12] + 1);
    table_overflow();
    return fast_outcome::overflowed;
  }
  // The new terms: those kept in memory, read where they are, or those of DB04, packed (in
  // storage kept from pass to pass).
  static std::vector<packed_term> packed;
  if (new_terms_deferred) {
    if (deferred_count() != size_t(made)) return fast_outcome::not_taken;
  } else if (!pack_rows(4, made, packed)) {
    return fast_outcome::not_taken;
  }
  const bool deferred = new_terms_deferred;
  auto term = [deferred](int32_t d) -> packed_term { return deferred ? deferred_term(size_t(d)) : packed[size_t(d)]; };
  // All the new terms of the last list, made at once: their repeats are found once, and a
  // pass done again from the list marks them again. Every mark lies within the limits and
  // the layout (tested above): the repeats are marked directly, and the extent of DB12
  // widened once, to the first and the last.
  const bool recording = deferred && deferred_made_at_once;
  uint16_t* const marks = raw_row_for_write(12, 0);
  if (recording && deferred_repeats_known) {
    poll_quit_key();
    deferred_repeats.each([marks](int32_t d) { marks[d] = 1; });
    if (deferred_repeats.first >= 0) {
      note_nonzero(12, 0, uint32_t(deferred_repeats.first));
      note_nonzero(12, 0, uint32_t(deferred_repeats.last));
    }
    raise_y_mark(12, uint32_t(made - 1));  // the first scan reads every mark
    return fast_outcome::done;
  }
  deferred_repeats.clear();
  int32_t first_repeat = -1, last_repeat = -1;
  auto mark_repeat = [&](int32_t d) {
    marks[d] = 1;
    if (first_repeat < 0) first_repeat = d;
    last_repeat = d;
    if (recording) deferred_repeats.add(d);
  };
  auto marks_made = [&] {
    if (first_repeat >= 0) {
      note_nonzero(12, 0, uint32_t(first_repeat));
      note_nonzero(12, 0, uint32_t(last_repeat));
    }
    raise_y_mark(12, uint32_t(made - 1));  // the first scan reads every mark
    deferred_repeats_known = recording;
  };
  // Up to 12 inputs and without dont_care cells, a term is told by its class pattern (its
  // "either" cells are all dashes): a bit per pattern number tells the repeats, in a set that
  // stays in the nearest cache, instead of a table of keys.
  if (count_in <= most_pattern_inputs) {
    // The pass that made them may know their numbers already (then none has a dont_care).
    const bool numbered = deferred && terms_made_at_once != 0 && !last_combined.patterns.empty();
    uint32_t dont_cares = 0;
    if (!numbered)
      for (int32_t d = 0; d < made; ++d) dont_cares |= term(d).dont_cares;
    if (dont_cares == 0) {
      static std::vector<uint64_t> seen;  // all clear between calls
      static std::vector<uint32_t> numbers;
      const size_t words = power_of_3(count_in) / 64 + 1;
      if (seen.size() < words) seen.resize(words, 0);
      auto mark_by = [&](auto pattern_of) {
        // A bit per new term where it repeats one before it, found without a branch on each
        // (the repeats come in no order a predictor learns); the marks are set from them.
        static repeat_rows found;
        found.bits.assign(size_t(made) / 64 + 1, 0);
        // Through pointers of their own, and the key polled between runs of new terms as often
        // as occasional_poll would: a call in the loop would have the compiler fetch every
        // place again for each term.
        uint64_t* const __restrict seen_words = seen.data();
        uint64_t* const __restrict repeat_words = found.bits.data();
        const size_t count = size_t(made);
        uint64_t these = 0;  // the bits of the 64 terms under way
        for (size_t start = 0; start < count; start += 4096) {
          poll_quit_key();
          const size_t stop = std::min(count, start + 4096);
          for (size_t d = start; d < stop; ++d) {
            const uint32_t p = pattern_of(d);
            const uint64_t bit = uint64_t(1) << (p % 64), before = seen_words[p / 64];
            these |= uint64_t((before & bit) != 0) << (d % 64);
            seen_words[p / 64] = before | bit;
            if (d % 64 == 63) {
              repeat_words[d / 64] = these;
              these = 0;
            }
          }
        }
        repeat_words[count / 64] |= these;
        found.each([marks](int32_t d) { marks[d] = 1; });
        found.find_ends();
        first_repeat = found.first;
        last_repeat = found.last;
        if (recording) std::swap(deferred_repeats, found);
        // Cleared again: word by word where there are fewer new terms than words of bits.
        if (size_t(made) < words)
          for (int32_t d = 0; d < made; ++d) seen[pattern_of(size_t(d)) / 64] = 0;
        else
          std::fill(seen.begin(), seen.begin() + ptrdiff_t(words), 0);
      };
      const uint64_t* const combinations = last_combined.made.begin();
      const uint32_t* const list_numbers = last_combined.patterns.data();
      const packed_term* const list = last_combined.terms.data();
      // The class pattern number of new term d, where the new terms were made at once from a
      // list combined by its class patterns: its first term's with digit a made 2 (digit a was
      // 0 where the list's terms all have as many "either" cells).
      if (numbered && last_combined.uniform) {
        mark_by([combinations, list_numbers](size_t d) {
          const uint64_t w = combinations[d];
          return list_numbers[w >> 34] + twice_powers_of_3[w & 15];
        });
      } else if (numbered) {
        mark_by([combinations, list_numbers, list](size_t d) {
          const uint64_t w = combinations[d];
          const size_t k = size_t(w >> 34), a = size_t(w & 15);
          return list_numbers[k] + (list[k].zeros >> a & 1) * twice_powers_of_3[a];
        });
      } else {
        numbers.resize(size_t(made));
        for (int32_t d = 0; d < made; ++d) numbers[size_t(d)] = class_pattern(term(d));
        mark_by([](size_t d) { return numbers[d]; });
      }
      marks_made();
      return fast_outcome::done;
    }
  }
  if (recording) deferred_repeats.begin(made);  // the repeats kept as they are found (mark_repeat)
  // Equal terms have the same 1s: a term can repeat only one with as many 1s. The pass makes
  // its new terms group after group, so each run of terms with as many 1s is looked up among
  // itself, in a table a run's size (all in one table should a count of 1s come back after
  // another).
  // [first, end) of each run: each count of 1s (0 to 16) has one until a count comes back.
  std::pair<int32_t, int32_t> runs[17];
  size_t run_count = 0;
  uint32_t counts_met = 0;
  bool counts_come_back = false;
  int32_t longest_run = 0;
  for (int32_t d = 0; d < made;) {
    const int ones = std::popcount(term(d).ones);
    int32_t end = d + 1;
    while (end < made && std::popcount(term(end).ones) == ones) ++end;
    if (counts_met >> ones & 1) {
      counts_come_back = true;
      break;
    }
    counts_met |= 1u << ones;
    runs[run_count++] = {d, end};
    longest_run = std::max(longest_run, end - d);
    d = end;
  }
  if (counts_come_back) {
    runs[0] = {0, made};
    run_count = 1;
    longest_run = made;
  }
  occasional_poll poll;
  auto mark_repeats = [&](auto key_of) {
    // One table, emptied for each run in the memory it took for the longest.
    flat_table<decltype(key_of(term(0)))> seen(static_cast<size_t>(longest_run), false);
    for (size_t r = 0; r < run_count; ++r) {
      const auto [first, end] = runs[r];
      seen.reset(static_cast<size_t>(end - first), false);
      for (int32_t d = first; d < end; ++d) {
        poll();
        if (!seen.insert(key_of(term(d)), 0)) mark_repeat(d);
      }
    }
  };
  // Below 16 inputs the cells fit one word (cell_key), which is never all ones.
  if (count_in < 16)
    mark_repeats([](const packed_term& t) { return t.cell_key(); });
  else
    mark_repeats([](const packed_term& t) { return t.exact_key(); });
  marks_made();
  return fast_outcome::done;
}

namespace {

// The next list outgrows DB13 or DB01: the straightforward form copies the terms before the
// first that passes a limit (nothing reads them once the pass has overflowed: only their
// marks are raised here) and overflows on that one's writes, made here through the
// accessors. Its reads (of DB12, DB10 and DB04) are all of marked positions.
fast_outcome show_overflowing_next_list(uint32_t unique) {
  const uint32_t inputs = uint32_t(count_in);
  // The terms kept are copied one after another: the copy overflows at the first row that
  // passes a limit, where there is one.
  const uint64_t first_past =
      inputs - 1 > limit_x[1] ? 0 : uint64_t(std::min(limit_y[13], limit_y[1])) + 1;
  if (unique <= first_past) return fast_outcome::not_taken;
  const uint32_t t = uint32_t(first_past);
  // Rows before it within the limits but past the layout (after an overflow): left to that
  // form.
  if (t > 0 && (t - 1 > std::min(layout_y[13], layout_y[1]) || inputs - 1 > layout_x[1])) return fast_outcome::not_taken;
  poll_quit_key();
  raise_marks(13, t);
  raise_marks(1, t, inputs);
  // What the overflowing term's writes would put there is never read.
  db13_put(t, 0);
  for (uint32_t m = 0; m < inputs; ++m) db01_put(m, t, 0);
  return fast_outcome::overflowed;
}

}  // namespace

namespace {

// A bit per word of words[0, n), set where the word is 0, 64 words to a mask: the rows kept
// of a large pass are found from these without a branch on every mark (a quarter to a half
// of them repeats, in no order a predictor learns).
JOL_KEEP_LOOPS void zero_word_masks(const uint16_t* words, size_t n, std::vector<uint64_t>& masks) {
  masks.assign(n / 64 + 1, 0);
  size_t d = 0;
#if defined(__SSE2__)
  using namespace cell_bits;
  const __m128i zero = _mm_setzero_si128();
  for (; d + 64 <= n; d += 64) {
    uint64_t m = 0;
    for (size_t i = 0; i < 64; i += 16) {
      const __m128i a = _mm_cmpeq_epi16(load_eight(words + d + i), zero);
      const __m128i b = _mm_cmpeq_epi16(load_eight(words + d + i + 8), zero);
      m |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(a, b))) & 0xFFFF) << i;
    }
    masks[d / 64] = m;
  }
#endif
  for (; d < n; ++d) masks[d / 64] |= uint64_t(words[d] == 0) << (d % 64);
}

}  // namespace

fast_outcome make_next_list_fast(int32_t made) {
  if (overflow_flag) return fast_outcome::not_taken;
  if (made <= 0) {
    term_count = 0;
    return fast_outcome::done;
  }
  const uint32_t new_terms = uint32_t(made), inputs = uint32_t(count_in);
  if (!within_limits(12, new_terms) || !marked(10, new_terms) || !marked(4, new_terms, inputs))
    return fast_outcome::not_taken;
  // The new terms that are no repeats: a bit each where its mark is 0.
  static std::vector<uint64_t> kept;
  zero_word_masks(raw_row(12, 0), new_terms, kept);
  uint32_t unique = 0;
  for (const uint64_t m : kept) unique += uint32_t(std::popcount(m));
  if (new_terms_deferred && deferred_count() != new_terms) return fast_outcome::not_taken;
  if (!within_limits(13, unique) || !within_limits(1, unique, inputs)) return show_overflowing_next_list(unique);
  uint32_t t = 0;
  if (new_terms_deferred) {
    // The rows of DB01 held as bits, not written (store/held_rows.h): the next pass takes the
    // list from here.
    next_list.terms.resize(unique);
    uint16_t* const bits = hold_list_rows(unique, inputs);
    uint16_t* const groups = raw_row_for_write(13, 0);
    packed_term* const list = next_list.terms.data();
    for (size_t w = 0; w < kept.size(); ++w)
      for (uint64_t m = kept[w]; m != 0; m &= m - 1) {
        const packed_term cells = deferred_term(w * 64 + size_t(std::countr_zero(m)));
        groups[t] = uint16_t(std::popcount(cells.ones));
        bits[2 * t] = cells.high();
        bits[2 * t + 1] = cells.either();
        list[t] = cells;
        ++t;
      }
    ++next_list.serial;
    next_list.rewrites = list_rewrites;
    next_list.base = layout_base[1];
    next_list.inputs = count_in;
    next_list.held = true;
  } else {
    note_list_rewritten();
    for (size_t w = 0; w < kept.size(); ++w)
      for (uint64_t m = kept[w]; m != 0; m &= m - 1) {
        const uint32_t d = uint32_t(w * 64) + uint32_t(std::countr_zero(m));
        set_raw_word(13, t, raw_word(10, d));
        copy_row(4, d, 1, t);
        ++t;
      }
  }
  raise_y_mark(12, new_terms - 1);
  raise_marks(13, unique);
  raise_marks(1, unique, inputs);
  term_count = int32_t(t);
  return fast_outcome::done;
}

// Every row it reads and writes lies within the limits and the layout; it then raises the
// marks of the three tables as the reads and writes would.
JOL_KEEP_LOOPS fast_outcome reload_primes_fast() {
  if (overflow_flag) return fast_outcome::not_taken;
  if (term_count <= 0) return fast_outcome::done;
  const uint32_t rows = uint32_t(term_count), inputs = uint32_t(count_in);
  if (!within_limits(2, rows, inputs) || !within_limits(1, rows, inputs) || !within_limits(13, rows))
    return fast_outcome::not_taken;
  note_list_rewritten();
  // Rows of term values, at most 16 cells: held as bits (store/held_rows.h), not written (the
  // next pass packs them from there).
  static std::vector<uint16_t> bits;
  bits.resize(size_t(rows) * 2);
  bool as_bits = count_in <= 16;
  for (uint32_t u = 0; u < rows && as_bits; ++u) {
    const cell_bits::masks k = cell_bits::of_row(raw_row(2, u), count_in);
    as_bits = k.all_term_values(count_in);
    bits[2 * u] = k.high();
    bits[2 * u + 1] = k.either();
  }
  if (as_bits) {
    std::copy(bits.begin(), bits.end(), hold_list_rows(rows, inputs));
    for (uint32_t u = 0; u < rows; ++u) set_raw_word(13, u, uint16_t(std::popcount(uint32_t(bits[2 * u] & ~bits[2 * u + 1]))));
  } else {
    for (uint32_t u = 0; u < rows; ++u) {
      const uint16_t* prime = raw_row(2, u);
      copy_cells(raw_row_for_write(1, u), prime, count_in);
      uint16_t ones = 0;
      for (uint32_t m = 0; m < inputs; ++m) ones = uint16_t(ones + (prime[m] == 1));
      set_raw_word(13, u, ones);
    }
  }
  raise_marks(2, rows, inputs);
  raise_marks(1, rows, inputs);
  raise_marks(13, rows);
  return fast_outcome::done;
}

fast_outcome decide_fast(bool listing, int32_t& b) {
  b = 0;
  if (overflow_flag) return fast_outcome::not_taken;
  const uint32_t terms_in_list = uint32_t(term_count), inputs = uint32_t(count_in);
  if (!marked(13, terms_in_list) || !marked(1, terms_in_list, inputs)) return fast_outcome::not_taken;
  // Whether the list would be appended, and if so whether it fits.
  int32_t differing = 0;
  for (uint32_t u = 0; u < terms_in_list; ++u) differing += raw_word(13, u) != raw_word(13, 0);
  if (differing == 0 && !within_limits(2, uint32_t(prime_count + term_count), inputs)) return fast_outcome::not_taken;
  if (listing)
    for (uint32_t u = 0; u < terms_in_list; ++u) {
      const uint16_t* row = raw_row(1, u);
      list_term(int32_t(u), raw_word(13, u), [row](int32_t m) { return row[m]; });
    }
  b = differing;
  if (b != 0) return fast_outcome::done;
  const bool held = list_rows_held_as_bits(terms_in_list);
  for (uint32_t u = 0; u < terms_in_list; ++u) copy_list_row_to_primes(held, u, uint32_t(prime_count) + u);
  prime_count += term_count;
  if (term_count > 0) raise_marks(2, uint32_t(prime_count), inputs);
  if (listing) {
    con_char('\n');
    for (int32_t p = 0; p < prime_count; ++p) {
      const uint16_t* row = raw_row(2, uint32_t(p));
      list_prime(p, [row](int32_t m) { return row[m]; });
    }
  }
  return fast_outcome::done;
}
