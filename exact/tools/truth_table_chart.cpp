/*
 * Turns the text of a truth table into covering charts, and reads, writes and checks such charts.
 * The path runs from parse_tt_table, called directly or through read_tt_table, to tt_on_sets,
 * which expands the vectors into one bitmap per output, then to tt_primes and last to tt_chart,
 * which needs the bitmap and the primes of the same output. Bit i of a minterm, a care mask or a
 * value stands for input i, counted from the start of the name list. Nothing is kept between
 * calls.
 */
#include "exact/tools/truth_table_chart.h"

#include <bit>
#include <fstream>
#include <sstream>

tt_table parse_tt_table(const std::string& text) {
  // The reader's state machine: skip to the header (the letters of the keyword in order,
  // then "("), two bracketed name lists, then vectors "[inputs] ... [outputs ... ;".
  static const char keyword[] = "test_vectors";
  tt_table t;
  size_t matched = 0;
  int state = 0;
  int names = 0;
  std::vector<uint8_t> in, out;
  for (char ch : text) {
    // The letters need not be adjacent: a character that does not fit is passed over and matched
    // never falls back. The test against 12 keeps the index inside the keyword.
    if (matched < 12 && ch == keyword[matched]) ++matched;
    switch (state) {
      case 0: if (ch == '(' && matched == 12) state = 1; break;
      case 1: if (ch == '[') { state = 2; names = 0; } break;
      case 2:
        // Names are counted by their commas: "[a, b, c, d]" has three, so inputs becomes 4. An
        // empty list counts as one name.
        if (ch == ']') { t.inputs = names + 1; state = 3; }
        else if (ch == ',') ++names;
        break;
      case 3: if (ch == '[') { state = 4; names = 0; } break;
      case 4:
        if (ch == ']') { t.outputs = names + 1; state = 5; }
        else if (ch == ',') ++names;
        break;
      case 5: if (ch == '[') { state = 6; in.clear(); } break;
      case 6:
        if (ch == ']') state = 7;
        else if (ch == '0' || ch == 'L' || ch == 'l') in.push_back(0);
        else if (ch == '1' || ch == 'H' || ch == 'h') in.push_back(1);
        else if (ch == 'c' || ch == 'x') in.push_back(2);
        break;
      case 7: if (ch == '[') { state = 8; out.clear(); } break;
      case 8:
        // Only the ";" stores a vector, so one cut off by the end of the text is dropped. Short
        // rows are padded with 0 and long ones cut, which lets tt_on_sets index every row by the
        // name counts.
        if (ch == ';') {
          in.resize(size_t(t.inputs), 0);
          out.resize(size_t(t.outputs), 0);
          t.input_cells.push_back(in);
          t.output_cells.push_back(out);
          state = 5;
        } else if (ch == '1' || ch == 'H' || ch == 'h') {
          out.push_back(1);
        } else if (ch == '0' || ch == 'L' || ch == 'l' || ch == 'c' || ch == 'x') {
          // A c or x output is stored as 0, so it adds nothing to the ON-set, but it still takes
          // its place so that later outputs keep their columns.
          out.push_back(0);
        }
        break;
    }
  }
  return t;
}

bool read_tt_table(const std::string& path, tt_table& table, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  std::stringstream s;
  s << f.rdbuf();
  table = parse_tt_table(s.str());
  // Checked after parsing, so table is already filled when this returns false. The bound is what
  // the 16-bit masks in tt_primes rely on.
  if (table.inputs > 16) {
    error = path + ": more than 16 inputs";
    return false;
  }
  return true;
}

std::vector<std::vector<uint64_t>> tt_on_sets(const tt_table& t) {
  const size_t points = size_t(1) << t.inputs;
  // The word count is rounded up: 4 inputs give 16 points in one word, 7 inputs give 128 points in
  // two.
  std::vector<std::vector<uint64_t>> on(size_t(t.outputs), std::vector<uint64_t>((points + 63) / 64, 0));
  for (size_t v = 0; v < t.input_cells.size(); ++v) {
    uint32_t care = 0, value = 0;
    for (int i = 0; i < t.inputs; ++i) {
      uint8_t cell = t.input_cells[v][size_t(i)];
      if (cell != 2) care |= 1u << i;
      if (cell == 1) value |= 1u << i;
    }
    const uint32_t free = ~care & uint32_t(points - 1);
    for (int o = 0; o < t.outputs; ++o) {
      if (!t.output_cells[v][size_t(o)]) continue;
      // Walks every subset of the free inputs in ascending order: with free = 0b101, sub takes 0,
      // 1, 4, 5 and then wraps to 0. The test comes last so that a vector without free inputs
      // still sets its one minterm. Overlapping vectors simply set the same bit again.
      uint32_t sub = 0;
      do {
        uint32_t m = value | sub;
        on[size_t(o)][m >> 6] |= uint64_t(1) << (m & 63);
        sub = (sub - free) & free;
      } while (sub != 0);
    }
  }
  return on;
}

// A cube is numbered in base 3, digit i for input i: 0 and 1 fix the input to that value, 2 is a
// dash. The first pass finds for which outputs each cube is an implicant, the second keeps the
// primes. It needs n of at most 16.
std::vector<std::vector<tt_cube>> tt_primes(int n, const std::vector<std::vector<uint64_t>>& on_sets) {
  const int outputs = int(on_sets.size());
  std::vector<std::vector<tt_cube>> primes(static_cast<size_t>(outputs));
  std::vector<uint64_t> pow3(size_t(n) + 1, 1);
  for (int i = 1; i <= n; ++i) pow3[size_t(i)] = pow3[size_t(i) - 1] * 3;
  const int low = n < 8 ? n : 8;
  // Digits are decoded by lookup, not by repeated division: the low 8 digits and the remaining
  // ones index the same tables, which hold at most 3^8 = 6561 entries.
  const uint64_t low_size = pow3[size_t(low)];
  // Per cube of the low (and high) digits: the fixed inputs, their values, the first dash.
  std::vector<uint16_t> care8(low_size), value8(low_size);
  std::vector<uint8_t> dash8(low_size);
  for (uint64_t x = 0; x < low_size; ++x) {
    uint64_t r = x;
    uint16_t care = 0, value = 0;
    uint8_t dash = 255;
    for (int i = 0; i < low; ++i, r /= 3) {
      uint64_t d = r % 3;
      if (d == 2) {
        if (dash == 255) dash = uint8_t(i);
      } else {
        care |= uint16_t(1u << i);
        if (d == 1) value |= uint16_t(1u << i);
      }
    }
    care8[x] = care;
    value8[x] = value;
    dash8[x] = dash;
  }
  const uint64_t cubes = pow3[size_t(n)];
  std::vector<uint16_t> implicant(cubes);
  std::vector<uint16_t> on_bits(size_t(1) << n);
  // Outputs are handled 16 at a time, one bit each in a uint16_t, so a single pass over the cubes
  // serves the whole group. Both arrays are overwritten for every group.
  for (int base = 0; base < outputs; base += 16) {
    const int width = outputs - base < 16 ? outputs - base : 16;
    for (size_t m = 0; m < on_bits.size(); ++m) {
      uint16_t bits = 0;
      for (int o = 0; o < width; ++o)
        if (on_sets[size_t(base + o)][m >> 6] >> (m & 63) & 1) bits |= uint16_t(1u << o);
      on_bits[m] = bits;
    }
    for (uint64_t c = 0; c < cubes; ++c) {
      const uint64_t lo = c % low_size, hi = c / low_size;
      int dash = dash8[lo] != 255 ? dash8[lo] : (dash8[hi] != 255 ? low + dash8[hi] : -1);
      if (dash >= 0) {
        // Turning the dash into 1 or 0 gives a smaller number, so both halves are already done
        // when cubes are taken in ascending order. For n = 2, cube 5 has digits 2 and 1 (input 0
        // first), and its halves are 4 and 3.
        implicant[c] = implicant[c - pow3[size_t(dash)]] & implicant[c - 2 * pow3[size_t(dash)]];
      } else {
        implicant[c] = on_bits[uint32_t(value8[lo]) | uint32_t(value8[hi]) << low];
      }
    }
    for (uint64_t c = 0; c < cubes; ++c) {
      uint16_t m = implicant[c];
      if (m == 0) continue;
      const uint64_t lo = c % low_size, hi = c / low_size;
      // The tables decode digits above n as fixed zeros, so their care bits must be masked off.
      // With n = 3, hi is 0 and would otherwise add eight care bits from bit 3 upward.
      const uint32_t care = (uint32_t(care8[lo]) | uint32_t(care8[hi]) << low) & uint32_t((uint64_t(1) << n) - 1);
      const uint32_t value = uint32_t(value8[lo]) | uint32_t(value8[hi]) << low;
      for (uint32_t k = care; k != 0 && m != 0; k &= k - 1) {
        int i = std::countr_zero(k);
        // Raises digit i to 2, adding one power of 3 to a 1 and two to a 0. An output whose bit is
        // still set there has a larger implicant, so this cube is not prime for it.
        uint64_t bigger = c + ((value >> i & 1) ? pow3[size_t(i)] : 2 * pow3[size_t(i)]);
        m &= uint16_t(~implicant[bigger]);
      }
      for (; m != 0; m &= uint16_t(m - 1)) primes[size_t(base + std::countr_zero(m))].push_back({care, value});
    }
  }
  return primes;
}

// The primes must come from this same on_set: a cube that reached an OFF minterm would look up a
// row of -1. Primes are taken in order, so the columns in each row ascend.
cover_chart tt_chart(int n, const std::vector<uint64_t>& on_set, const std::vector<tt_cube>& primes) {
  const uint32_t full = uint32_t((uint64_t(1) << n) - 1);
  std::vector<int32_t> row_of(size_t(1) << n, -1);
  cover_chart chart;
  chart.column_count = uint32_t(primes.size());
  for (uint32_t m = 0; m <= full; ++m)
    if (on_set[m >> 6] >> (m & 63) & 1) {
      row_of[m] = int32_t(chart.rows.size());
      chart.rows.emplace_back();
    }
  for (uint32_t j = 0; j < primes.size(); ++j) {
    const uint32_t free = ~primes[j].care & full;
    uint32_t sub = 0;
    do {
      chart.rows[size_t(row_of[primes[j].value | sub])].push_back(j);
      sub = (sub - free) & free;
    } while (sub != 0);
  }
  return chart;
}

bool read_chart_file(const std::string& path, cover_chart& chart) {
  std::ifstream f(path);
  size_t rows = 0;
  if (!(f >> chart.column_count >> rows)) return false;
  std::string line;
  // Drops the rest of the first line, which would otherwise be read as the first row.
  std::getline(f, line);
  chart.rows.assign(rows, {});
  for (size_t r = 0; r < rows; ++r) {
    // A blank line is a row without columns, but a missing one makes the read fail, with the chart
    // partly filled.
    if (!std::getline(f, line)) return false;
    std::istringstream in(line);
    uint32_t c;
    while (in >> c) chart.rows[r].push_back(c);
  }
  return true;
}

void write_chart_file(const std::string& path, const cover_chart& chart) {
  std::ofstream f(path);
  f << chart.column_count << ' ' << chart.rows.size() << '\n';
  for (const auto& row : chart.rows) {
    for (size_t i = 0; i < row.size(); ++i) f << (i ? " " : "") << row[i];
    // Written for an empty row too, since read_chart_file counts lines.
    f << '\n';
  }
}

bool chart_covered(const cover_chart& chart, const std::vector<uint32_t>& columns) {
  std::vector<uint8_t> in(chart.column_count, 0);
  for (uint32_t c : columns) {
    if (c >= chart.column_count) return false;
    in[c] = 1;
  }
  for (const auto& row : chart.rows) {
    bool coverable = false, hit = false;
    for (uint32_t c : row)
      if (c < chart.column_count) {
        coverable = true;
        hit |= in[c] != 0;
      }
    if (coverable && !hit) return false;
  }
  return true;
}
