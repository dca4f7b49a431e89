#include "input/table_checks.h"

#include <strings.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/console.h"
#include "common/fast_paths.h"
#include "input/reader.h"
#include "input/reader_state.h"
#include "input/table_text.h"
#include "input/vector_scan.h"

namespace {

// Warnings of one kind beyond this many are counted in one closing line.
constexpr int lines_per_kind = 10;

// A name as the file gives it, beside the reader's (cut) form.
struct name_seen {
  std::string full;      // every character the reader keeps, not cut
  bool altered = false;  // a character was dropped inside it
  bool visible = false;
  bool gap = false;
};

// One vector: where it starts, how many cells each part gave, and its cells.
struct vector_seen {
  size_t start = 0;  // the offset of its "[" in the text (its line is counted when told)
  uint32_t inputs = 0;
  uint32_t outputs = 0;
  uint32_t care = 0;   // input columns (of the first 16) that hold 0 or 1
  uint32_t value = 0;  // their values
  size_t first_output = 0;  // into check_sink::outputs
};

// The reader's cells, gathered per vector.
struct check_sink {
  int32_t output_count = 0;  // names in the output list
  std::vector<vector_seen> vectors;
  std::vector<int8_t> outputs;  // per vector and output: 1, 0 or -1 (no 0/1 cell)
  vector_seen current;

  void start(size_t at) {
    current = vector_seen{};
    current.start = at;
    current.first_output = outputs.size();
    outputs.resize(outputs.size() + size_t(output_count), int8_t(-1));
  }
  void input(uint32_t column, uint32_t, uint32_t value) {
    current.inputs = column + 1;
    if (column < 16 && (value == 0 || value == 1)) {
      current.care |= 1u << column;
      current.value |= uint32_t(value == 1) << column;  // no branch: the values follow no pattern
    }
  }
  void output(uint32_t column, uint32_t, uint32_t value) {
    current.outputs = column + 1;
    if (column < uint32_t(output_count))
      outputs[current.first_output + column] = value == 0 || value == 1 ? int8_t(value) : int8_t(-1);
  }
  void finish() { vectors.push_back(current); }
};

// Lines of one kind of warning: the first few in full, then how many more.
struct warning_kind {
  int shown = 0;
  int more = 0;
  bool take() {
    if (shown < lines_per_kind) {
      ++shown;
      return true;
    }
    ++more;
    return false;
  }
  void close(const char* file, const char* what) const {
    if (more > 0) diag_printf("%s: %d more %s", file, more, what);
  }
};

const char* const abel_keywords[] = {
    "async_reset", "case",  "declarations", "device",     "else",          "enable",  "end",
    "endcase",     "endwith", "equations",  "external",   "flag",          "functional_block",
    "fuses",       "goto",  "if",           "in",         "interface",     "istype",  "library",
    "macro",       "module", "node",        "options",    "pin",           "property", "state",
    "state_diagram", "sync_reset", "test_vectors", "then", "title",         "trace",   "truth_table",
    "when",        "with",
};

bool is_identifier(const char* name) {
  if (!(std::isalpha((unsigned char)name[0]) || name[0] == '_')) return false;
  for (const char* p = name + 1; *p; ++p)
    if (!(std::isalnum((unsigned char)*p) || *p == '_')) return false;
  return true;
}

bool is_keyword(const char* name) {
  const int first = std::tolower((unsigned char)name[0]);  // the keywords are in lower case
  for (const char* k : abel_keywords)
    if (k[0] == first && strcasecmp(name, k) == 0) return true;
  return false;
}

// Whether the text holds the keyword in another case than lower case.
bool keyword_in_other_case(const std::string& text) {
  const size_t n = std::strlen(table_keyword);
  for (size_t i = 0; i + n <= text.size(); ++i)
    if (strncasecmp(text.c_str() + i, table_keyword, n) == 0 && text.compare(i, n, table_keyword) != 0) return true;
  return false;
}

const char* plural(uint32_t n) { return n == 1 ? "" : "s"; }

// The line (from 1) of the character at offset `at` of the text. Counted only for the lines a
// warning names: a table's vectors are many, its warnings few.
unsigned line_at(const std::string& text, size_t at) {
  return unsigned(1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(std::min(at, text.size())), '\n'));
}

struct signal_ref {
  bool input;
  int index;
};

const char* signal_name(signal_ref s) { return s.input ? input_names[s.index] : output_names[s.index]; }
const char* side(signal_ref s) { return s.input ? "input" : "output"; }

void check_cell_counts(const char* file, const std::string& text, const check_sink& sink, int32_t inputs,
                       int32_t outputs) {
  warning_kind kind;
  bool told_skipping = false;
  for (size_t v = 0; v < sink.vectors.size(); ++v) {
    const vector_seen& r = sink.vectors[v];
    const bool in_wrong = r.inputs != uint32_t(inputs), out_wrong = r.outputs != uint32_t(outputs);
    if (!in_wrong && !out_wrong) continue;
    if (!kind.take()) continue;
    if (in_wrong)
      diag_printf("%s:%u: vector %zu has %u input cell%s for %d input%s", file, line_at(text, r.start), v, r.inputs,
                  plural(r.inputs), inputs, plural(uint32_t(inputs)));
    if (out_wrong)
      diag_printf("%s:%u: vector %zu has %u output cell%s for %d output%s", file, line_at(text, r.start), v, r.outputs,
                  plural(r.outputs), outputs, plural(uint32_t(outputs)));
    if (!told_skipping) {
      diag_printf("%s: the cells are 0 1 L l H h c x; every other character between the brackets, such as the"
                  " dots and the X of .X., is skipped",
                  file);
      told_skipping = true;
    }
  }
  kind.close(file, "vectors whose cells do not match the names");
}

// The points of a cube within a word of 64 points, for a cube at point 0 with these free low
// bits (every subset of them): a cube at base b, whose free bits are 0 in b, holds the same
// mask shifted by b.
struct word_masks {
  uint64_t of_free[64];
  constexpr word_masks() : of_free() {
    for (uint32_t free = 0; free < 64; ++free) {
      uint64_t mask = 1;
      for (uint32_t b = 0; b < 6; ++b)
        if (free & (1u << b)) mask |= mask << (1u << b);
      of_free[free] = mask;
    }
  }
};
constexpr word_masks word_mask;

// Rows whose input cubes share a point and give an output 1 and 0 there: for each output
// the first vector that meets a point an earlier vector gave the other value, at the first
// such point of its cube, with the first vector that gave it there.
//
// Whether a vector meets an earlier one of the other value is found one of two ways, the
// cheaper for the output: cube against cube (as many tests as pairs of a 0 and a 1 vector),
// or through bit sets of the points each value was given (as many word operations as the
// cubes cover words of 64 points). The bit sets number the points with the inputs that are
// most often free (x or c) in the low bits, so that a wide cube covers few words.
void check_contradictions(const char* file, const std::string& text, const check_sink& sink, int32_t inputs,
                           int32_t outputs) {
  if (inputs > 16) return;
  const uint32_t all = (uint32_t(1) << inputs) - 1;
  warning_kind kind;
  struct cube {
    uint32_t care, value;    // in the inputs' order
    uint32_t pcare, pvalue;  // in the bit sets' order
    size_t vector;
  };
  // The bit sets' order of the inputs: most often free first.
  int free_count[16] = {};
  bool only_points = true;  // every vector of the right shape gives every input
  for (const vector_seen& r : sink.vectors) {
    if ((r.care & all) == all) continue;
    for (int c = 0; c < inputs; ++c) free_count[c] += !(r.care >> c & 1);
    only_points = only_points && (r.inputs != uint32_t(inputs) || r.outputs != uint32_t(outputs));
  }
  int column_at[16];  // the input column numbered b in the bit sets
  for (int b = 0; b < inputs; ++b) column_at[b] = b;
  std::stable_sort(column_at, column_at + inputs, [&](int a, int b) { return free_count[a] > free_count[b]; });
  const bool in_order = std::is_sorted(column_at, column_at + inputs);
  auto permuted = [&](uint32_t bits) {
    if (in_order) return bits;
    uint32_t out = 0;
    for (int b = 0; b < inputs; ++b) out |= (bits >> column_at[b] & 1u) << b;
    return out;
  };
  std::vector<uint32_t> pcares(sink.vectors.size()), pvalues(sink.vectors.size());
  for (size_t v = 0; v < sink.vectors.size(); ++v) {
    const uint32_t care = sink.vectors[v].care & all;
    pcares[v] = permuted(care);
    pvalues[v] = permuted(sink.vectors[v].value & care);
  }
  std::vector<cube> cubes[2];      // the usable vectors of this output, by value
  std::vector<uint64_t> given[2];  // the points given each value so far, for the bit-set way
  cubes[0].reserve(sink.vectors.size());
  cubes[1].reserve(sink.vectors.size());
  std::vector<uint64_t> point_given[2];  // for a table of points: the points given each value
  if (only_points) {
    point_given[0].assign((size_t(all) >> 6) + 1, 0);
    point_given[1].assign((size_t(all) >> 6) + 1, 0);
  }
  for (int32_t o = 0; o < outputs; ++o) {
    if (only_points) {
      // Whether a point is given the one value after the other, one bit test a vector; only
      // then is the way below walked, for the first such vector, its point and the vector
      // it meets.
      bool meets = false;
      for (const vector_seen& r : sink.vectors) {
        if (r.inputs != uint32_t(inputs) || r.outputs != uint32_t(outputs)) continue;
        const int8_t value = sink.outputs[r.first_output + size_t(o)];
        if (value < 0) continue;
        const uint32_t point = r.value & all;
        const uint64_t bit = uint64_t(1) << (point & 63);
        if (point_given[1 - value][point >> 6] & bit) {
          meets = true;
          break;
        }
        point_given[value][point >> 6] |= bit;
      }
      for (const vector_seen& r : sink.vectors) {  // cleared for the next output
        const uint32_t point = r.value & all;
        point_given[0][point >> 6] = point_given[1][point >> 6] = 0;
      }
      if (!meets) continue;
    }
    cubes[0].clear();
    cubes[1].clear();
    uint64_t word_cost = 0;
    for (size_t v = 0; v < sink.vectors.size(); ++v) {
      const vector_seen& r = sink.vectors[v];
      if (r.inputs != uint32_t(inputs) || r.outputs != uint32_t(outputs)) continue;
      const int8_t value = sink.outputs[r.first_output + size_t(o)];
      if (value < 0) continue;
      const uint32_t care = r.care & all, pcare = pcares[v];
      cubes[value].push_back({care, r.value & care, pcare, pvalues[v], v});
      word_cost += uint64_t(1) << std::popcount(~pcare & all & ~63u);
    }
    const uint64_t pair_cost = uint64_t(cubes[0].size()) * cubes[1].size();
    if (pair_cost == 0) continue;
    const bool by_pairs = pair_cost <= 2 * word_cost;
    if (!by_pairs) {
      given[0].assign((size_t(all) >> 6) + 1, 0);
      given[1].assign((size_t(all) >> 6) + 1, 0);
    }
    // The vectors in order: the next cube of each value, the one of the earlier vector first.
    size_t next[2] = {0, 0};
    while (next[0] < cubes[0].size() || next[1] < cubes[1].size()) {
      const int value = next[1] == cubes[1].size() ||
                                (next[0] < cubes[0].size() && cubes[0][next[0]].vector < cubes[1][next[1]].vector)
                            ? 0
                            : 1;
      const cube& c = cubes[value][next[value]++];
      const std::vector<cube>& others = cubes[1 - value];
      const size_t earlier = next[1 - value];  // cubes of the other value before this vector
      bool meets = false;
      const uint32_t free = ~c.care & all;
      if (by_pairs) {
        for (size_t k = 0; k < earlier && !meets; ++k)
          meets = ((c.value ^ others[k].value) & c.care & others[k].care) == 0;
      } else {
        // The cube's words (its base's high bits with every subset of its free high bits),
        // each with the same mask of points.
        const uint32_t pfree = ~c.pcare & all;
        const uint64_t mask = word_mask.of_free[pfree & 63] << (c.pvalue & 63);
        const uint32_t base_word = c.pvalue >> 6, free_words = pfree >> 6;
        uint32_t sub = 0;
        do {
          meets = (given[1 - value][base_word | sub] & mask) != 0;
          sub = (sub - free_words) & free_words;
        } while (sub != 0 && !meets);
        if (!meets) {
          do {
            given[value][base_word | sub] |= mask;
            sub = (sub - free_words) & free_words;
          } while (sub != 0);
        }
      }
      if (!meets) continue;
      // The first point of the cube, in the order of its subsets, that an earlier vector of
      // the other value holds, and the first such vector.
      auto holds = [&](const cube& u, uint32_t point) { return ((point ^ u.value) & u.care) == 0; };
      uint32_t sub = 0;
      size_t first = earlier;
      do {
        const uint32_t point = c.value | sub;
        for (size_t k = 0; k < earlier && first == earlier; ++k)
          if (holds(others[k], point)) first = k;
        sub = (sub - free) & free;
      } while (sub != 0 && first == earlier);
      if (kind.take()) {
        const vector_seen& o_row = sink.vectors[others[first].vector];
        diag_printf("%s:%u: vector %zu gives output %s %d on an input point where vector %zu (line %u) gives it"
                    " %d; the equation takes the 1",
                    file, line_at(text, sink.vectors[c.vector].start), c.vector, output_names[o], value,
                    others[first].vector, line_at(text, o_row.start), 1 - value);
      }
      break;
    }
  }
  kind.close(file, "outputs with contradicting vectors");
}

void check_names(const char* file, const std::vector<name_seen> seen[2], int32_t inputs, int32_t outputs) {
  std::vector<signal_ref> signals;
  for (int i = 0; i < inputs; ++i) signals.push_back({true, i});
  for (int i = 0; i < outputs; ++i) signals.push_back({false, i});
  warning_kind odd, twice;
  for (size_t k = 0; k < signals.size(); ++k) {
    const signal_ref s = signals[k];
    const char* name = signal_name(s);
    const name_seen* full = size_t(s.index) < seen[s.input ? 0 : 1].size() ? &seen[s.input ? 0 : 1][size_t(s.index)] : nullptr;
    if (full != nullptr && full->altered && odd.take())
      diag_printf("%s: %s %d is read as %s: characters below 0x21 and above 0x7F are dropped from names", file,
                  side(s), s.index, name);
    if (!is_identifier(name)) {
      if (odd.take())
        diag_printf("%s: %s name %s is not an ABEL identifier (a letter or _, then letters, digits and _)", file,
                    side(s), name);
    } else if (is_keyword(name) && odd.take()) {
      diag_printf("%s: %s name %s is an ABEL keyword", file, side(s), name);
    }
    for (size_t j = 0; j < k; ++j) {
      const signal_ref t = signals[j];
      if (std::strcmp(signal_name(t), name) != 0) continue;
      const name_seen* other = size_t(t.index) < seen[t.input ? 0 : 1].size() ? &seen[t.input ? 0 : 1][size_t(t.index)] : nullptr;
      if (!twice.take()) break;
      if (full != nullptr && other != nullptr && full->full != other->full)
        diag_printf("%s: %s %s and %s %s are both %s when cut to %d characters", file, side(t), other->full.c_str(),
                    side(s), full->full.c_str(), name, name_size - 1);
      else
        diag_printf("%s: %s %d and %s %d are both named %s", file, side(t), t.index, side(s), s.index, name);
      break;
    }
  }
  odd.close(file, "names that ABEL cannot take as they are");
  twice.close(file, "signals that share a name");
}

// The frame declares the inputs from pin 2 and the outputs from pin 12 of a P16V8C, whose
// signal pins are 1 to 9 and 11 to 19 (10 is ground, 20 the supply).
void check_frame(const char* file, int32_t inputs, int32_t outputs) {
  std::vector<signal_ref> signals;
  for (int i = 0; i < inputs; ++i) signals.push_back({true, i});
  for (int i = 0; i < outputs; ++i) signals.push_back({false, i});
  warning_kind pins, shared, constants;
  std::vector<int> holder(size_t(name_slots) + 32, -1);
  for (size_t k = 0; k < signals.size(); ++k) {
    const signal_ref s = signals[k];
    const int pin = s.index + (s.input ? 2 : 12);
    if (pin > 20) {
      if (pins.take()) diag_printf("%s: -a: %s %s is put on pin %d; the P16V8C has 20", file, side(s), signal_name(s), pin);
    } else if (pin == 10 || pin == 20) {
      if (pins.take())
        diag_printf("%s: -a: %s %s is put on pin %d, the P16V8C's %s pin", file, side(s), signal_name(s), pin,
                    pin == 10 ? "ground" : "supply");
    } else if (holder[size_t(pin)] >= 0) {
      if (shared.take()) {
        const signal_ref t = signals[size_t(holder[size_t(pin)])];
        diag_printf("%s: -a: %s %s and %s %s are both put on pin %d", file, side(t), signal_name(t), side(s),
                    signal_name(s), pin);
      }
    } else {
      holder[size_t(pin)] = int(k);
    }
    const char* name = signal_name(s);
    const char* clash = nullptr;
    if (!std::strcmp(name, "H") || !std::strcmp(name, "L") || !std::strcmp(name, "x") || !std::strcmp(name, "c"))
      clash = "one of its constants";
    else if (!std::strcmp(name, "noname"))
      clash = "the module's name";
    else if (!std::strcmp(name, "devname"))
      clash = "the device's name";
    if (clash != nullptr && constants.take())
      diag_printf("%s: -a: %s name %s is also declared by the frame, as %s", file, side(s), name, clash);
  }
  pins.close(file, "signals on pins the P16V8C does not have for them");
  shared.close(file, "signals on a pin another one has");
  constants.close(file, "names that the frame declares too");
}

}  // namespace

bool check_truth_table(const char* file, bool abel_frame) {
  if (load_table_text(file) != text_load::ok) return true;
  const std::string& text = table_text();
  const int32_t saved_in = count_in, saved_out = count_out;
  std::memset(input_names, 0, sizeof input_names);
  std::memset(output_names, 0, sizeof output_names);

  reading s;
  s.open_analysis = true;
  check_sink sink;
  std::vector<name_seen> seen[2];
  size_t last_vector_start = 0;
  for (size_t i = 0; i < text.size() && !s.too_many_names; ++i) {
    const int ch = (unsigned char)text[i];
    const int before = s.state;
    if ((before == 2 || before == 4) && ch != ']' && ch != ',') {
      std::vector<name_seen>& list = seen[before == 2 ? 0 : 1];
      if (list.size() <= size_t(s.slot)) list.resize(size_t(s.slot) + 1);
      name_seen& n = list[size_t(s.slot)];
      if (ch >= 0x21 && ch <= 0x7F) {
        if (n.gap) n.altered = true;
        n.full += char(ch);
        n.visible = true;
        n.gap = false;
      } else if (ch >= 0x80) {
        n.altered = true;
      } else if (n.visible) {
        n.gap = true;
      }
    }
    feed(s, ch, sink);
    if (before == 4 && s.state == 5) sink.output_count = count_out + 1;
    if (before == 5 && s.state == 6) {
      sink.start(i);
      last_vector_start = i;
    }
    if (before == 8 && s.state == 5) sink.finish();
    if (!reference_build && s.state >= 5) {
      // The vectors in the fast form, each from its "[".
      struct vector_marks {
        check_sink& sink;
        size_t& last_vector_start;
        void vector_start(size_t at) {
          sink.start(at);
          last_vector_start = at;
        }
        void vector_end() { sink.finish(); }
      } marks{sink, last_vector_start};
      feed_vectors(s, reinterpret_cast<const unsigned char*>(text.data()), i + 1, text.size(), sink, marks);
      break;
    }
  }
  const int32_t inputs = count_in + 1, outputs = count_out + 1;
  count_in = saved_in;
  count_out = saved_out;
  if (s.too_many_names) return true;  // the reader refuses the file

  if (s.state < 5) {
    con_printf("no truth table found in %s !!\n", file);
    if (keyword_in_other_case(text))
      diag_printf("%s: the keyword that opens the table is test_vectors, in lower case", file);
    return false;
  }
  for (int side_of = 0; side_of < 2; ++side_of) {
    const int32_t n = side_of == 0 ? inputs : outputs;
    for (int32_t i = 0; i < n; ++i) {
      if ((side_of == 0 ? input_names : output_names)[i][0] != '\0') continue;
      con_printf("empty signal name in the list of %s !!\n", side_of == 0 ? "inputs" : "outputs");
      return false;
    }
  }

  check_cell_counts(file, text, sink, inputs, outputs);
  if (s.state > 5)
    diag_printf("%s:%u: the last vector (vector %zu) is not ended by ; and is left out", file,
                line_at(text, last_vector_start),
                sink.vectors.size());
  check_contradictions(file, text, sink, inputs, outputs);
  check_names(file, seen, inputs, outputs);
  if (abel_frame) check_frame(file, inputs, outputs);
  return true;
}
