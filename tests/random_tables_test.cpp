// Seeded random truth tables, run through the built jol as a user runs it: every equation
// it prints must be exactly the function the table defines, every product must be a prime
// implicant of that function, and the number of products must be the smallest number of
// primes that covers it.
//
// The reference is worked out here, independently of the program: the implicants and
// primes by walking every cube of the input space, the smallest cover by an exhaustive
// search (iterative deepening, branching on the primes of the open point with the fewest).
//
// Every table has its own seed, shown with each failure; the smallest failing tables of a
// test are printed in full together with the program's output.
//
// The tables are drawn so that the program answers within a fraction of a second. Its cover
// search tries the subsets of the primes left after the essential ones level by level, so a
// function with many primes (6 inputs with about half the points 1, say) takes it seconds to
// minutes: the fully specified functions of up to 6 inputs are drawn with at most 16 primes,
// the larger ones sparse.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

// ---------------------------------------------------------------------------------------
// Functions and cubes. A point is an input combination, bit v = the value of input v.

struct cube {
  uint32_t care = 0;   // bit v set: input v appears as a literal
  uint32_t value = 0;  // its value where it appears
};

bool contains(const cube& c, uint32_t point) { return (point & c.care) == c.value; }

// f[point] is true where the function is 1.
using function = std::vector<bool>;

// Which cubes are implicants of f and which are primes. Cubes are numbered in base 3, digit
// v = 0 or 1 for a literal of input v, 2 for none; a cube with a 2 at v is the union of the
// two cubes with 0 and 1 there, which have smaller numbers.
class cube_space {
 public:
  cube_space(const function& f, int inputs) : inputs_(inputs) {
    size_t count = 1;
    for (int v = 0; v < inputs; ++v, count *= 3) power_.push_back(count);
    implicant_.resize(count);
    std::vector<int> digit(size_t(inputs), 0);
    for (size_t n = 0; n < count; ++n) {
      int free_input = -1;
      uint32_t point = 0;
      for (int v = 0; v < inputs; ++v) {
        if (digit[size_t(v)] == 2 && free_input < 0) free_input = v;
        if (digit[size_t(v)] == 1) point |= 1u << v;
      }
      implicant_[n] = free_input < 0 ? bool(f[point])
                                     : implicant_[n - 2 * power_[size_t(free_input)]] &&
                                           implicant_[n - power_[size_t(free_input)]];
      for (int v = 0; v < inputs && ++digit[size_t(v)] == 3; ++v) digit[size_t(v)] = 0;
    }
  }

  bool implicant(const cube& c) const { return implicant_[number(c)]; }

  // An implicant that stays one only as it is: dropping any literal takes in a 0 point.
  bool prime(const cube& c) const {
    if (!implicant(c)) return false;
    for (int v = 0; v < inputs_; ++v)
      if ((c.care >> v & 1) && implicant(cube{c.care & ~(1u << v), c.value & ~(1u << v)})) return false;
    return true;
  }

  std::vector<cube> primes() const {
    std::vector<cube> all;
    for (size_t n = 0; n < implicant_.size(); ++n) {
      cube c;
      size_t rest = n;
      for (int v = 0; v < inputs_; ++v, rest /= 3)
        if (rest % 3 < 2) {
          c.care |= 1u << v;
          c.value |= uint32_t(rest % 3) << v;
        }
      if (prime(c)) all.push_back(c);
    }
    return all;
  }

 private:
  size_t number(const cube& c) const {
    size_t n = 0;
    for (int v = 0; v < inputs_; ++v) n += power_[size_t(v)] * ((c.care >> v & 1) ? (c.value >> v & 1) : 2);
    return n;
  }
  int inputs_;
  std::vector<size_t> power_;
  std::vector<bool> implicant_;
};

// The smallest number of primes that covers every point of f; -1 when the search would take
// more than node_budget steps (the minimality check is then skipped and reported).
class min_cover {
 public:
  min_cover(const function& f, const std::vector<cube>& primes) {
    std::vector<std::vector<int>> prime_points(primes.size());
    for (uint32_t p = 0; p < f.size(); ++p)
      if (f[p]) {
        std::vector<int> covering;
        for (size_t k = 0; k < primes.size(); ++k)
          if (contains(primes[k], p)) covering.push_back(int(k));
        for (int k : covering) prime_points[size_t(k)].push_back(int(covering_.size()));
        covering_.push_back(covering);
      }
    prime_points_ = prime_points;
  }

  int size(long node_budget) {
    budget_ = node_budget;
    cover_count_.assign(covering_.size(), 0);
    for (int depth = 0; depth <= int(covering_.size()); ++depth) {
      if (search(depth)) return depth;
      if (budget_ < 0) return -1;
    }
    return -1;  // not reached: every point of f lies in some prime
  }

 private:
  bool search(int left) {
    if (--budget_ < 0) return false;
    int pick = -1;
    size_t fewest = SIZE_MAX;
    for (size_t i = 0; i < covering_.size(); ++i)
      if (cover_count_[i] == 0 && covering_[i].size() < fewest) {
        fewest = covering_[i].size();
        pick = int(i);
      }
    if (pick < 0) return true;
    if (left == 0) return false;
    // Some prime of the chosen point is in every cover.
    for (int k : covering_[size_t(pick)]) {
      for (int i : prime_points_[size_t(k)]) ++cover_count_[size_t(i)];
      bool found = search(left - 1);
      for (int i : prime_points_[size_t(k)]) --cover_count_[size_t(i)];
      if (found) return true;
      if (budget_ < 0) return false;
    }
    return false;
  }

  std::vector<std::vector<int>> covering_;      // per point of f: the primes containing it
  std::vector<std::vector<int>> prime_points_;  // per prime: the points of f it contains
  std::vector<int> cover_count_;
  long budget_ = 0;
};

// ---------------------------------------------------------------------------------------
// Truth tables as the program reads them.

const char* const input_names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
// Shorter than, exactly as long as and longer than the six places of the equation head.
const char* const output_names[] = {"y", "carry6", "strobe_n"};

struct table {
  int inputs = 0;
  int outputs = 0;
  std::vector<std::string> rows;  // "[0, x, 1] -> [1, 0];"
  std::vector<function> on;       // per output: the points that some row with output 1 covers

  std::string text() const {
    std::string t = "module r\ntest_vectors\n([";
    for (int v = 0; v < inputs; ++v) t += std::string(v ? ", " : "") + input_names[v];
    t += "] -> [";
    for (int o = 0; o < outputs; ++o) t += std::string(o ? ", " : "") + output_names[o];
    t += "])\n";
    for (const auto& r : rows) t += r + "\n";
    return t + "end\n";
  }
};

table empty_table(int inputs, int outputs) {
  table t;
  t.inputs = inputs;
  t.outputs = outputs;
  t.on.assign(size_t(outputs), function(size_t(1) << inputs, false));
  return t;
}

// The cube of a row's input cells: '0', '1' or 'x' for input v.
cube cube_of(const std::string& cells) {
  cube c;
  for (size_t v = 0; v < cells.size(); ++v)
    if (cells[v] != 'x') {
      c.care |= 1u << v;
      if (cells[v] == '1') c.value |= 1u << v;
    }
  return c;
}

// outs[o] is the cell of output o: '0', '1' or 'x'.
void add_row(table& t, const std::string& cells, const std::string& outs) {
  std::string r = "[";
  for (int v = 0; v < t.inputs; ++v) r += std::string(v ? ", " : "") + cells[size_t(v)];
  r += "] -> [";
  for (int o = 0; o < t.outputs; ++o) r += std::string(o ? ", " : "") + outs[size_t(o)];
  t.rows.push_back(r + "];");
  const cube c = cube_of(cells);
  for (int o = 0; o < t.outputs; ++o)
    if (outs[size_t(o)] == '1')
      for (uint32_t p = 0; p < t.on[size_t(o)].size(); ++p)
        if (contains(c, p)) t.on[size_t(o)][p] = true;
}

double chance(std::mt19937& rng) { return std::uniform_real_distribution<>(0, 1)(rng); }

// Every input combination once, in random order. Each output is 1 at a point with a chance
// drawn for it from densities; an output whose function has more than max_primes prime
// implicants is drawn again (with a new chance), which keeps the program's cover search
// short.
table fully_specified(std::mt19937& rng, int inputs, int outputs, const std::vector<double>& densities,
                      size_t max_primes) {
  std::vector<function> column(static_cast<size_t>(outputs));
  for (function& f : column)
    do {
      const double density = densities[rng() % densities.size()];
      f.assign(size_t(1) << inputs, false);
      for (uint32_t p = 0; p < f.size(); ++p) f[p] = chance(rng) < density;
    } while (cube_space(f, inputs).primes().size() > max_primes);
  std::vector<uint32_t> order(size_t(1) << inputs);
  for (uint32_t p = 0; p < order.size(); ++p) order[p] = p;
  std::shuffle(order.begin(), order.end(), rng);
  table t = empty_table(inputs, outputs);
  for (uint32_t p : order) {
    std::string cells, outs;
    for (int v = 0; v < inputs; ++v) cells += (p >> v & 1) ? '1' : '0';
    for (const function& f : column) outs += f[p] ? '1' : '0';
    add_row(t, cells, outs);
  }
  return t;
}

// 1 to max_rows rows with "x" input cells, some of them repeated, points left out. The
// output cells never make a point both 1 and 0: a row that meets points already 0 cannot be
// 1, and the other way round; an output "x" (which the program takes as 0) is always allowed.
table partly_specified(std::mt19937& rng, int inputs, int outputs, int max_rows) {
  static const double x_chances[] = {0.1, 0.25, 0.4, 0.6};
  const double x_chance = x_chances[rng() % std::size(x_chances)];
  const double one_chance = std::uniform_real_distribution<>(0.2, 0.8)(rng);
  std::vector<function> one(size_t(outputs), function(size_t(1) << inputs, false));
  std::vector<function> zero = one;
  std::vector<std::pair<std::string, std::string>> rows;
  const int row_count = 1 + int(rng() % unsigned(max_rows));
  for (int k = 0; k < row_count; ++k) {
    if (!rows.empty() && rng() % 6 == 0) {  // a repetition of an earlier row
      auto again = rows[rng() % rows.size()];
      rows.push_back(again);
      continue;
    }
    std::string cells;
    for (int v = 0; v < inputs; ++v) cells += chance(rng) < x_chance ? 'x' : (rng() & 1 ? '1' : '0');
    const cube c = cube_of(cells);
    std::string outs;
    for (int o = 0; o < outputs; ++o) {
      bool meets_one = false, meets_zero = false;
      for (uint32_t p = 0; p < (1u << inputs); ++p)
        if (contains(c, p)) {
          meets_one = meets_one || one[size_t(o)][p];
          meets_zero = meets_zero || zero[size_t(o)][p];
        }
      char out = 'x';
      if (rng() % 8 != 0) {
        bool want_one = chance(rng) < one_chance;
        if (want_one && !meets_zero) out = '1';
        if (!want_one && !meets_one) out = '0';
      }
      outs += out;
      for (uint32_t p = 0; p < (1u << inputs); ++p)
        if (contains(c, p)) {
          if (out == '1') one[size_t(o)][p] = true;
          if (out == '0') zero[size_t(o)][p] = true;
        }
    }
    rows.push_back({cells, outs});
  }
  std::shuffle(rows.begin(), rows.end(), rng);
  table t = empty_table(inputs, outputs);
  for (const auto& [cells, outs] : rows) add_row(t, cells, outs);
  return t;
}

// ---------------------------------------------------------------------------------------
// The program's console text.

std::string from_cp932(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  std::string out(bytes.size() * 3 + 8, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char* dst = out.data();
  size_t out_left = out.size();
  size_t r = iconv(cd, &in, &in_left, &dst, &out_left);
  iconv_close(cd);
  if (r == size_t(-1)) return bytes;
  out.resize(out.size() - out_left);
  return out;
}

std::string show_cube(const cube& c, int inputs) {
  std::string s;
  for (int v = 0; v < inputs; ++v) s += (c.care >> v & 1) ? ((c.value >> v & 1) ? '1' : '0') : '-';
  return s;
}

// One product: " 1" (no literal) or literals " name" / "!name" joined by " & ".
bool parse_product(const std::string& text, int inputs, cube& c, std::string& error) {
  c = cube{};
  if (text == " 1") return true;
  for (size_t at = 0;;) {
    size_t end = text.find(" & ", at);
    std::string literal = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    int v = 0;
    while (v < inputs && (literal.size() < 2 || literal.substr(1) != input_names[v])) ++v;
    if (v == inputs || (literal[0] != ' ' && literal[0] != '!')) {
      error = "bad literal '" + literal + "' in product '" + text + "'";
      return false;
    }
    if (c.care >> v & 1) {
      error = "input " + literal.substr(1) + " twice in product '" + text + "'";
      return false;
    }
    c.care |= 1u << v;
    if (literal[0] == ' ') c.value |= 1u << v;
    if (end == std::string::npos) return true;
    at = end + 3;
  }
}

// The equations of the last attempt (a restart repeats the "@@ No." lines from output 0):
// products[o] for output o, empty when the output has no equation.
bool parse_equations(const std::string& out, const table& t, std::vector<std::vector<cube>>& products,
                     std::string& error) {
  products.assign(size_t(t.outputs), {});
  size_t at = out.rfind(cp932("@@ No.0 主項を抽出\n"));
  if (at == std::string::npos) {
    error = "no '@@ No.0' line";
    return false;
  }
  for (int o = 0; o < t.outputs; ++o) {
    const std::string n = std::to_string(o);
    const std::string lines =
        cp932("@@ No." + n + " 主項を抽出\n@@ No." + n + " 主項から必要項を選択\n@@ No." + n + " 論理式変換\n\n");
    if (out.compare(at, lines.size(), lines) != 0) {
      error = "the three '@@ No." + n + "' lines are not where expected";
      return false;
    }
    at += lines.size();
    size_t next = o + 1 < t.outputs ? out.find("@@ No.", at) : out.size();
    if (next == std::string::npos) {
      error = "no '@@ No." + std::to_string(o + 1) + "' lines";
      return false;
    }
    const std::string equation = out.substr(at, next - at);
    at = next;
    if (equation.empty()) continue;
    std::string head = output_names[o];
    head.resize(std::max<size_t>(head.size(), 6), ' ');
    head += " = ";
    const std::string end = " ; \n\n";
    if (equation.size() < head.size() + end.size() || equation.compare(0, head.size(), head) != 0 ||
        equation.compare(equation.size() - end.size(), end.size(), end) != 0) {
      error = "equation of " + std::string(output_names[o]) + " is not '" + head + "... ; ': '" + equation + "'";
      return false;
    }
    const std::string body = equation.substr(head.size(), equation.size() - head.size() - end.size());
    const std::string separator = "\n\n       # ";
    for (size_t p = 0;;) {
      size_t stop = body.find(separator, p);
      cube c;
      if (!parse_product(body.substr(p, stop == std::string::npos ? std::string::npos : stop - p), t.inputs, c,
                         error))
        return false;
      products[size_t(o)].push_back(c);
      if (stop == std::string::npos) break;
      p = stop + separator.size();
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Running one table and judging the result.

struct verdict {
  bool completed = false;      // status 0 and equations that could be judged
  bool out_of_memory = false;  // status 1 after "not enough XMS memory !!"
  bool timed_out = false;
  bool minimality_unchecked = false;  // the reference search ran out of budget
  std::vector<std::string> problems;
};

// The checks on the equation of one output, against its function f. Under cube analysis
// (the attempts after a restart, unless -c asks for open analysis throughout) input cubes
// merge only where their don't-care cells line up, so the equation is exact but need not
// consist of primes nor be the smallest: only its function is checked then.
void judge_output(const std::string& name, const std::vector<cube>& got, const function& f, int inputs,
                  long cover_budget, bool cube_analysis, verdict& v) {
  for (uint32_t p = 0; p < f.size(); ++p) {
    bool value = std::any_of(got.begin(), got.end(), [&](const cube& c) { return contains(c, p); });
    if (value != f[p]) {
      v.problems.push_back(name + " is " + (value ? "1" : "0") + " at " + show_cube(cube{(1u << inputs) - 1, p}, inputs) +
                           ", the table makes it " + (f[p] ? "1" : "0"));
      return;
    }
  }
  if (cube_analysis) return;
  const cube_space space(f, inputs);
  for (const cube& c : got)
    if (!space.prime(c)) v.problems.push_back(name + ": product " + show_cube(c, inputs) + " is not a prime implicant");
  const std::vector<cube> primes = space.primes();
  const int fewest = min_cover(f, primes).size(cover_budget);
  if (fewest < 0)
    v.minimality_unchecked = true;
  else if (int(got.size()) != fewest)
    v.problems.push_back(name + ": " + std::to_string(got.size()) + " products, the fewest possible is " +
                         std::to_string(fewest) + " (of " + std::to_string(primes.size()) + " primes)");
}

struct runner {
  std::string dir = make_temp_dir();
  ~runner() {
    unlink((dir + "/t.tt").c_str());
    rmdir(dir.c_str());
  }

  verdict judge(const table& t, const std::vector<std::string>& options, int timeout_seconds, long cover_budget,
                std::string& output) {
    verdict v;
    write_file(dir + "/t.tt", t.text());
    std::vector<std::string> args = {"t.tt"};
    args.insert(args.end(), options.begin(), options.end());
    program_result r = run_jol_program(args, dir, "", timeout_seconds);
    output = r.out;
    const std::string no_memory = "not enough XMS memory !!\n";
    if (r.timed_out) {
      v.timed_out = true;
      v.problems.push_back("no result within " + std::to_string(timeout_seconds) + " s");
    } else if (r.status == 1 && r.out.size() >= no_memory.size() &&
               r.out.compare(r.out.size() - no_memory.size(), no_memory.size(), no_memory) == 0) {
      v.out_of_memory = true;
      v.problems.push_back("ended with 'not enough XMS memory !!'");
    } else if (r.status != 0) {
      v.problems.push_back("exit status " + std::to_string(r.status));
    } else {
      std::vector<std::vector<cube>> products;
      std::string error;
      if (!parse_equations(r.out, t, products, error)) {
        v.problems.push_back(error);
      } else {
        v.completed = true;
        // A restart prints a dot (apart from those of the "@@ No." lines); the attempts after
        // it run under cube analysis unless -c.
        const bool open_throughout = std::find(options.begin(), options.end(), "-c") != options.end();
        std::string dots = r.out;
        for (size_t at; (at = dots.find("@@ No.")) != std::string::npos;) dots.erase(at, 6);
        const bool cube_analysis = !open_throughout && dots.find('.') != std::string::npos;
        for (int o = 0; o < t.outputs; ++o)
          judge_output(output_names[o], products[size_t(o)], t.on[size_t(o)], t.inputs, cover_budget,
                       cube_analysis, v);
      }
    }
    return v;
  }
};

struct failure {
  unsigned seed;
  table t;
  std::string options;
  std::string output;
  std::vector<std::string> problems;
};

// Every failure in a line (up to 20), the three smallest tables in full.
void report(std::vector<failure> failures) {
  std::stable_sort(failures.begin(), failures.end(), [](const failure& x, const failure& y) {
    return std::pair(x.t.inputs, x.t.rows.size()) < std::pair(y.t.inputs, y.t.rows.size());
  });
  for (size_t k = 0; k < failures.size() && k < 20; ++k) {
    const failure& f = failures[k];
    std::string what = "seed " + std::to_string(f.seed) + " (" + std::to_string(f.t.inputs) + " inputs, " +
                       std::to_string(f.t.rows.size()) + " rows" + (f.options.empty() ? "" : ", " + f.options) +
                       "): ";
    for (const auto& p : f.problems) what += p + "; ";
    if (k < 3)
      ADD_FAILURE() << what << "\n--- table ---\n" << f.t.text() << "--- output ---\n" << from_cp932(f.output);
    else
      ADD_FAILURE() << what;
  }
  if (failures.size() > 20) ADD_FAILURE() << failures.size() - 20 << " more failing tables";
}

constexpr int timeout_seconds = 20;  // the tables below take the program well under a second
constexpr long cover_budget = 20'000'000;

// Runs one drawn table with the options and judges it strictly (the reference must be able
// to check minimality); a failing table is kept with its seed.
void judge_drawn(runner& run, unsigned seed, const table& t, const std::vector<std::string>& options,
                 std::vector<failure>& failures) {
  std::string out;
  verdict v = run.judge(t, options, timeout_seconds, cover_budget, out);
  if (v.minimality_unchecked) v.problems.push_back("the reference cover search ran out of budget");
  if (!v.problems.empty()) failures.push_back({seed, t, options.empty() ? "" : options[0], out, v.problems});
}

// The reference itself, on functions whose primes and covers are known.
TEST(RandomTables, ReferenceFindsPrimesAndSmallestCover) {
  // 1 at points 0, 1, 2, 5, 6, 7 of three inputs: a cyclic chart, six primes of two points,
  // no essential one, three needed.
  function cyclic(8, false);
  for (uint32_t p : {0u, 1u, 2u, 5u, 6u, 7u}) cyclic[p] = true;
  const std::vector<cube> primes = cube_space(cyclic, 3).primes();
  EXPECT_EQ(primes.size(), 6u);
  EXPECT_EQ(min_cover(cyclic, primes).size(1000), 3);
  // a # b over three inputs: two primes of four points; a & b is an implicant, not a prime.
  function a_or_b(8, false);
  for (uint32_t p = 0; p < 8; ++p) a_or_b[p] = (p & 3) != 0;
  const cube_space space(a_or_b, 3);
  EXPECT_EQ(space.primes().size(), 2u);
  EXPECT_TRUE(space.prime(cube{1, 1}));
  EXPECT_TRUE(space.implicant(cube{3, 3}));
  EXPECT_FALSE(space.prime(cube{3, 3}));
  EXPECT_FALSE(space.implicant(cube{1, 0}));
  EXPECT_EQ(min_cover(a_or_b, space.primes()).size(1000), 2);
}

// ---------------------------------------------------------------------------------------
// Fully specified tables of 2 to 6 inputs, 1 to 3 outputs.

struct full_case {
  int inputs;
  int tables;
  std::vector<double> densities;
  size_t max_primes;
};

const std::vector<double> any_density = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
const full_case full_cases[] = {
    {2, 40, any_density, 16},
    {3, 50, any_density, 16},
    {4, 50, any_density, 16},
    {5, 50, any_density, 16},
    {6, 50, {0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.9, 0.95, 0.97, 1.0}, 16},
};

TEST(RandomTables, FullySpecifiedTablesGiveExactMinimalEquations) {
  runner run;
  std::vector<failure> failures;
  int tables = 0;
  for (const full_case& size : full_cases)
    for (int k = 0; k < size.tables; ++k, ++tables) {
      const unsigned seed = unsigned(1000 * size.inputs + k);
      std::mt19937 rng(seed);
      judge_drawn(run, seed, fully_specified(rng, size.inputs, 1 + int(rng() % 3), size.densities, size.max_primes), {},
                  failures);
    }
  std::cout << "[ tables   ] " << tables << " fully specified tables, " << failures.size() << " failing\n";
  report(failures);
}

// ---------------------------------------------------------------------------------------
// Tables with "x" inputs, repeated rows and points left out, run three ways: with -c (open
// analysis on every attempt: exact and minimal); as given (open analysis, cube analysis after
// a restart when a table overflows); with -Y011, which limits the term list to one row, so
// that the first attempt overflows and the equations come from cube analysis (exact).

struct partial_case {
  int inputs;
  int tables;
  int max_rows;
};

const partial_case partial_cases[] = {
    {2, 30, 8}, {3, 30, 12}, {4, 30, 20}, {5, 30, 36}, {6, 30, 24},
};

class RandomPartlySpecifiedTables : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RandomPartlySpecifiedTables, GiveExactEquationsMinimalUnderOpenAnalysis) {
  runner run;
  std::vector<failure> failures;
  int tables = 0;
  for (const partial_case& size : partial_cases)
    for (int k = 0; k < size.tables; ++k, ++tables) {
      const unsigned seed = unsigned(100000 + 1000 * size.inputs + k);
      std::mt19937 rng(seed);
      judge_drawn(run, seed, partly_specified(rng, size.inputs, 1 + int(rng() % 3), size.max_rows), GetParam(),
                  failures);
    }
  std::cout << "[ tables   ] " << tables << " tables with x inputs, " << failures.size() << " failing\n";
  report(failures);
}

INSTANTIATE_TEST_SUITE_P(Modes, RandomPartlySpecifiedTables,
                         ::testing::Values(std::vector<std::string>{"-c"}, std::vector<std::string>{},
                                           std::vector<std::string>{"-Y011"}),
                         [](const auto& info) {
                           return info.param.empty() ? std::string("AsGiven")
                                  : info.param[0] == "-c" ? std::string("OpenAnalysis")
                                                          : std::string("AfterRestart");
                         });

// ---------------------------------------------------------------------------------------
// Fully specified tables of 7 to 10 inputs, one output. The run may end for want of memory
// or pass its time limit: both are counted and shown, not failures. Minimality is checked
// where the reference search finishes within its budget.

const full_case large_cases[] = {
    {7, 3, {0.02, 0.1, 0.2}, SIZE_MAX},
    {8, 3, {0.02, 0.05, 0.1}, SIZE_MAX},
    {9, 3, {0.02, 0.05, 0.1}, SIZE_MAX},
    {10, 3, {0.02, 0.05}, SIZE_MAX},
};

TEST(RandomTables, LargeTablesGiveExactEquations) {
  runner run;
  std::vector<failure> failures;
  int tables = 0, completed = 0, out_of_memory = 0, timed_out = 0, unchecked = 0;
  for (const full_case& size : large_cases)
    for (int k = 0; k < size.tables; ++k, ++tables) {
      const unsigned seed = unsigned(200000 + 1000 * size.inputs + k);
      std::mt19937 rng(seed);
      const table t = fully_specified(rng, size.inputs, 1, size.densities, size.max_primes);
      std::string out;
      verdict v = run.judge(t, {}, 10, cover_budget, out);
      completed += v.completed;
      out_of_memory += v.out_of_memory;
      timed_out += v.timed_out;
      unchecked += v.completed && v.minimality_unchecked;
      if (!v.problems.empty() && !v.out_of_memory && !v.timed_out) failures.push_back({seed, t, "", out, v.problems});
    }
  std::cout << "[ tables   ] " << tables << " tables of 7 to 10 inputs: " << completed << " completed, "
            << out_of_memory << " ended with 'not enough XMS memory !!', " << timed_out << " passed 10 s, "
            << unchecked << " too large for the minimality check\n";
  EXPECT_GT(completed, 0) << "no large table completed";
  report(failures);
}

// ---------------------------------------------------------------------------------------
// The exact mode (-e), on tables of 2 to 8 inputs: every equation is exactly the table's
// function, every product a prime, and the number of products the fewest possible. The
// functions are drawn with prime counts that keep the reference's exhaustive search short.

const full_case exact_full_cases[] = {
    {2, 20, any_density, SIZE_MAX},
    {3, 20, any_density, SIZE_MAX},
    {4, 30, any_density, SIZE_MAX},
    {5, 30, any_density, 56},
    {6, 30, any_density, 56},
    {7, 25, {0.05, 0.1, 0.2, 0.3, 0.5, 0.8, 0.9, 0.95}, 48},
    {8, 25, {0.02, 0.05, 0.1, 0.15, 0.3, 0.9, 0.95, 0.98}, 48},
};

TEST(RandomTables, ExactModeGivesExactMinimalEquations) {
  runner run;
  std::vector<failure> failures;
  int tables = 0;
  for (const full_case& size : exact_full_cases)
    for (int k = 0; k < size.tables; ++k, ++tables) {
      const unsigned seed = unsigned(300000 + 1000 * size.inputs + k);
      std::mt19937 rng(seed);
      judge_drawn(run, seed, fully_specified(rng, size.inputs, 1 + int(rng() % 3), size.densities, size.max_primes),
                  {"-e"}, failures);
    }
  const partial_case partial[] = {{2, 20, 8}, {3, 20, 12}, {4, 30, 20}, {5, 30, 36}, {6, 30, 40},
                                  {7, 25, 48}, {8, 25, 64}};
  for (const partial_case& size : partial)
    for (int k = 0; k < size.tables; ++k, ++tables) {
      const unsigned seed = unsigned(400000 + 1000 * size.inputs + k);
      std::mt19937 rng(seed);
      judge_drawn(run, seed, partly_specified(rng, size.inputs, 1 + int(rng() % 3), size.max_rows), {"-e"}, failures);
    }
  std::cout << "[ tables   ] " << tables << " tables under -e, " << failures.size() << " failing\n";
  report(failures);
}

}  // namespace
