/*
 * Turns the table text into one bit per input point and output, turns the printed equations into
 * cubes, and compares the two at every point. Both sides number points alike, with input v as bit
 * v, so a cube from a table row and one from a printed product go through the same contains().
 * read_table has to succeed first, because check_equations takes the names, their order and the
 * on-sets from its result.
 */
#include "equation_check.h"

#include <algorithm>

#include "program_runner.h"

namespace {

constexpr size_t name_length = 19;

// Bit v of care is set when input v is fixed, and value then holds its level. Value bits must stay
// within care, or no point matches. With inputs a and b, "a & !b" is care 3, value 1; care 0
// covers every point.
struct cube {
  uint32_t care = 0;
  uint32_t value = 0;
};

bool contains(const cube& c, uint32_t point) { return (point & c.care) == c.value; }

enum cell { low, high, either, none };

// Characters that give none are skipped by read_table, so "[1x0]" reads like "[1, x, 0]".
cell cell_of(char ch) {
  switch (ch) {
    case '0': case 'L': case 'l': return low;
    case '1': case 'H': case 'h': return high;
    case 'c': case 'x': return either;
    default: return none;
  }
}

// One product: " 1", or literals " name" / "!name" joined by " & ", in the order of the inputs
// (names hold no blanks, so " & " always separates two literals).
bool parse_product(const std::string& text, const truth_table& t, cube& c, std::string& error) {
  c = cube{};
  if (text == " 1") return true;
  size_t next_input = 0;
  for (size_t at = 0;;) {
    size_t end = text.find(" & ", at);
    std::string literal = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    size_t v = next_input;
    // The search starts after the previous literal's input, so a repeated or out-of-order name
    // runs to the end of the list and is reported.
    if (!literal.empty() && (literal[0] == ' ' || literal[0] == '!'))
      while (v < t.inputs.size() && t.inputs[v] != literal.substr(1)) ++v;
    if (literal.empty() || (literal[0] != ' ' && literal[0] != '!') || v == t.inputs.size()) {
      error = "literal '" + literal + "' is no input after the ones before it in product '" + text + "'";
      return false;
    }
    c.care |= 1u << v;
    if (literal[0] == ' ') c.value |= 1u << v;
    next_input = v + 1;
    if (end == std::string::npos) return true;
    at = end + 3;
  }
}

std::string point_text(uint32_t point, size_t inputs) {
  std::string s;
  for (size_t v = 0; v < inputs; ++v) s += (point >> v & 1) ? '1' : '0';
  return s;
}

}  // namespace

// Runs a state machine over the characters: 0 waits for the keyword and "(", 1 to 4 read the two
// name lists, 5 to 8 read one vector after another. Pass a fresh table, since a name list is
// stored only once its "]" is met.
bool read_table(const std::string& text, truth_table& t, std::string& error, int max_inputs) {
  static const std::string keyword = "test_vectors";
  size_t matched = 0;
  int state = 0;
  std::vector<std::string> names(1);
  struct row {
    std::vector<cell> in, out;
  };
  std::vector<row> rows;
  row current;
  for (char ch : text) {
    // A character that does not match leaves the count alone, so the keyword's letters may have
    // others between them.
    if (matched < keyword.size() && ch == keyword[matched]) ++matched;
    const unsigned char u = static_cast<unsigned char>(ch);
    switch (state) {
      case 0: if (ch == '(' && matched == keyword.size()) state = 1; break;
      case 1: case 3:
        if (ch == '[') {
          ++state;
          names.assign(1, "");
        }
        break;
      case 2: case 4:
        // "]" lies within 0x21-0x7F, so it must be tested before the name characters.
        if (ch == ']') {
          (state == 2 ? t.inputs : t.outputs) = names;
          ++state;
        } else if (u >= 0x21 && u <= 0x7F) {
          if (ch == ',') names.emplace_back();
          else if (names.back().size() < name_length) names.back() += ch;
        }
        break;
      case 5: if (ch == '[') { state = 6; current = row{}; } break;
      case 6:
        if (ch == ']') state = 7;
        else if (cell c = cell_of(ch); c != none) current.in.push_back(c);
        break;
      case 7: if (ch == '[') state = 8; break;
      case 8:
        // The ";" stores the row, not the "]"; a last vector without one is dropped.
        if (ch == ';') {
          rows.push_back(current);
          state = 5;
        } else if (cell c = cell_of(ch); c != none) {
          current.out.push_back(c);
        }
        break;
    }
  }
  if (t.inputs.empty()) t.inputs.assign(1, "");
  if (t.outputs.empty()) t.outputs.assign(1, "");
  // Checked before the shift below, as each output takes 2^n bits: 65536 for 16 inputs.
  if (int(t.inputs.size()) > max_inputs) {
    error = std::to_string(t.inputs.size()) + " inputs";
    return false;
  }
  const size_t n = t.inputs.size();
  t.on.assign(t.outputs.size(), std::vector<bool>(size_t(1) << n, false));
  for (const row& r : rows) {
    cube c;
    for (size_t v = 0; v < n; ++v) {
      cell x = v < r.in.size() ? r.in[v] : low;
      if (x == either) continue;
      c.care |= 1u << v;
      if (x == high) c.value |= 1u << v;
    }
    // Only 1 cells write, and nothing clears a bit, so where vectors contradict each other the 1
    // wins in either order.
    for (size_t o = 0; o < t.outputs.size() && o < r.out.size(); ++o)
      if (r.out[o] == high)
        for (uint32_t p = 0; p < t.on[o].size(); ++p)
          if (contains(c, p)) t.on[o][p] = true;
  }
  return true;
}

std::string check_equations(const std::string& console, const truth_table& t) {
  // Each attempt starts again at output 0, so the last such line opens the attempt that completed.
  size_t at = console.rfind(cp932("@@ No.0 主項を抽出\n"));
  if (at == std::string::npos) return "no '@@ No.0' line";
  for (size_t o = 0; o < t.outputs.size(); ++o) {
    const std::string n = std::to_string(o);
    const std::string lines =
        cp932("@@ No." + n + " 主項を抽出\n@@ No." + n + " 主項から必要項を選択\n@@ No." + n + " 論理式変換\n\n");
    if (console.compare(at, lines.size(), lines) != 0) return "the three '@@ No." + n + "' lines are not where expected";
    at += lines.size();
    // The last equation runs to the end of the console text, so anything printed after it makes
    // the check fail.
    size_t next = o + 1 < t.outputs.size() ? console.find("@@ No.", at) : console.size();
    if (next == std::string::npos) return "no '@@ No." + std::to_string(o + 1) + "' lines";
    const std::string equation = console.substr(at, next - at);
    at = next;
    const std::string& name = t.outputs[o];
    std::vector<cube> products;
    // Empty text leaves no products, which makes the output 0 everywhere and passes only for an
    // empty on-set.
    if (!equation.empty()) {
      std::string head = name;
      // Short names are padded to 6 characters, and max keeps longer ones whole.
      head.resize(std::max<size_t>(head.size(), 6), ' ');
      head += " = ";
      const std::string end = " ; \n\n";
      // The length test comes first: it keeps head and end from overlapping and the subtractions
      // from wrapping.
      if (equation.size() < head.size() + end.size() || equation.compare(0, head.size(), head) != 0 ||
          equation.compare(equation.size() - end.size(), end.size(), end) != 0)
        return "equation of " + name + " is not '" + head + "... ; ': '" + equation + "'";
      const std::string body = equation.substr(head.size(), equation.size() - head.size() - end.size());
      const std::string separator = "\n\n       # ";
      for (size_t p = 0;;) {
        size_t stop = body.find(separator, p);
        cube c;
        std::string error;
        if (!parse_product(body.substr(p, stop == std::string::npos ? std::string::npos : stop - p), t, c, error))
          return name + ": " + error;
        products.push_back(c);
        if (stop == std::string::npos) break;
        p = stop + separator.size();
      }
    }
    // Tests both directions, so a missing point and a point too many are each reported.
    for (uint32_t p = 0; p < t.on[o].size(); ++p) {
      bool value = std::any_of(products.begin(), products.end(), [&](const cube& c) { return contains(c, p); });
      if (value != t.on[o][p])
        return name + " is " + (value ? "1" : "0") + " at " + point_text(p, t.inputs.size()) + ", the table makes it " +
               (t.on[o][p] ? "1" : "0");
    }
  }
  return "";
}
