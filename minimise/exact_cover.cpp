// Exact minimum cover by branch and bound.
//
// Each node of the search first reduces its chart until nothing changes: a row with a
// single column left forces that column; a row whose columns include all the columns of
// another row is dropped (covering the other covers it); a column whose rows all lie in
// another column's rows is dropped (the other does at least as well), and so is a column
// that covers nothing. What remains may fall apart into blocks that share no column: each
// block is solved on its own.
//
// A block is bounded from below twice: cheaply, by open rows no two of which share a column
// (gathered greedily from the shortest rows), and then by the Lagrangian relaxation of the
// cover problem, whose multipliers (one per row) a subgradient ascent improves, long and
// patiently at the top of the search and briefly below, starting from the parent's. A
// block is cut when the columns taken plus its bound cannot beat the best cover known. The
// reduced costs of the relaxation also trim the block: a column whose reduced cost lifts
// the bound to the best known cover's size is in no better cover.
//
// The first covers to beat come from a greedy cover (the column covering the most open
// rows first) near the top of the search, and from covers guided by the reduced costs; the
// search then branches on the open row with the fewest columns, taking each of its columns
// in turn (least reduced cost first) and excluding it from the branches after it.
#include "minimise/exact_cover.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cmath>
#include <numeric>

namespace {

using bits = std::vector<uint64_t>;

inline bool test(const bits& b, int i) { return b[size_t(i) >> 6] >> (i & 63) & 1; }
inline void set(bits& b, int i) { b[size_t(i) >> 6] |= uint64_t(1) << (i & 63); }
inline void clear(bits& b, int i) { b[size_t(i) >> 6] &= ~(uint64_t(1) << (i & 63)); }

// The bit sets a and b below are words indexed from 0 with size() words: a row of the
// problem (row_view) or bits.
template <class A, class B>
inline int count_and(const A& a, const B& b) {
  int n = 0;
  for (size_t w = 0; w < a.size(); ++w) n += std::popcount(a[w] & b[w]);
  return n;
}

template <class A, class B>
inline bool any_and(const A& a, const B& b) {
  for (size_t w = 0; w < a.size(); ++w)
    if (a[w] & b[w]) return true;
  return false;
}

// The set bits of a & mask folded into one word: where a & mask is a subset of b & mask,
// the fold of a is a subset of the fold of b, so a bit of the one missing in the other
// shows at once that it is not.
template <class A>
inline uint64_t fold_within(const A& a, const bits& mask) {
  uint64_t f = 0;
  for (size_t w = 0; w < a.size(); ++w) f |= a[w] & mask[w];
  return f;
}

// Whether a & mask is a subset of b.
template <class A, class B>
inline bool subset_within(const A& a, const B& b, const bits& mask) {
  for (size_t w = 0; w < a.size(); ++w)
    if (a[w] & mask[w] & ~b[w]) return false;
  return true;
}

template <typename F>
inline void for_each(const bits& b, F f) {
  for (size_t w = 0; w < b.size(); ++w)
    for (uint64_t v = b[w]; v; v &= v - 1) f(int(w * 64) + std::countr_zero(v));
}

// f(i) for every i set in both a and b, in increasing order (the words are read as the walk
// comes to them).
template <class A, typename F>
inline void for_each_and(const A& a, const bits& b, F f) {
  for (size_t w = 0; w < a.size(); ++w)
    for (uint64_t v = a[w] & b[w]; v; v &= v - 1) f(int(w * 64) + std::countr_zero(v));
}

// Whether f(i) holds for some i set in both a and b, tried in increasing order up to the
// first that holds.
template <class A, typename F>
inline bool any_of_and(const A& a, const bits& b, F f) {
  for (size_t w = 0; w < a.size(); ++w)
    for (uint64_t v = a[w] & b[w]; v; v &= v - 1)
      if (f(int(w * 64) + std::countr_zero(v))) return true;
  return false;
}

// A 64 x 64 block of bits transposed: bit j of word i goes to bit i of word j.
void transpose_64(uint64_t a[64]) {
  uint64_t m = 0x00000000FFFFFFFFull;
  for (int j = 32; j != 0; j >>= 1, m ^= m << j)
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
      a[k] ^= t << j;
      a[k | j] ^= t;
    }
}

// A row of the problem's matrix, read in place.
struct row_view {
  const uint64_t* words;
  size_t count;
  uint64_t operator[](size_t w) const { return words[w]; }
  size_t size() const { return count; }
};

struct problem {
  bit_matrix row_columns;  // per row: the columns covering it
  row_view row(size_t r) const { return {row_columns.row(r), row_columns.words}; }
  size_t rows() const { return row_columns.rows; }
  std::vector<bits> column_rows;  // per column: the rows it covers
  size_t row_words;
  size_t column_words;
  void (*step)();
};

// One node: the rows still open and the columns still allowed.
struct node {
  bits rows;
  bits columns;
};

// Reduces the node; the forced columns are appended to taken. False when some open row has
// no column left.
bool reduce(const problem& p, node& n, std::vector<int>& taken) {
  std::vector<int> row_size(p.rows()), column_size(p.column_rows.size());
  // The folds of the rows' allowed columns and of the columns' open rows (fold_within).
  std::vector<uint64_t> row_fold(p.rows());
  // Per column: which columns may drop it (those of a higher rank: more open rows, or as
  // many and a lower index) and the fold of its open rows.
  struct column_facts {
    uint64_t rank;
    uint64_t fold;
  };
  std::vector<column_facts> column_fact(p.column_rows.size());
  // row_size holds the allowed columns of every open row throughout: a forced column closes
  // every row it covers, and a dropped column takes one from each open row it covers.
  for_each(n.rows, [&](int r) { row_size[size_t(r)] = count_and(p.row(size_t(r)), n.columns); });
  for (bool changed = true; changed;) {
    changed = false;
    // Forced columns.
    for (bool forced = true; forced;) {
      forced = false;
      bool infeasible = false;
      for_each(n.rows, [&](int r) {
        if (infeasible || !test(n.rows, r)) return;
        int k = row_size[size_t(r)];
        if (k == 0) {
          infeasible = true;
        } else if (k == 1) {
          int c = -1;
          for (size_t w = 0; w < n.columns.size() && c < 0; ++w)
            if (uint64_t v = p.row(size_t(r))[w] & n.columns[w]) c = int(w * 64) + std::countr_zero(v);
          taken.push_back(c);
          clear(n.columns, c);
          for (size_t w = 0; w < n.rows.size(); ++w) n.rows[w] &= ~p.column_rows[c][w];
          forced = true;
          changed = true;
        }
      });
      if (infeasible) return false;
    }
    for_each(n.columns, [&](int c) { column_size[size_t(c)] = count_and(p.column_rows[c], n.rows); });
    // A row that holds all the columns of another row is covered whenever that one is. The
    // rows dropped are those that hold all the columns of another open row with fewer
    // columns, or as many and before it: a row that drops one drops every row that one
    // drops, so whichever order the rows come in, the same rows are dropped. The rows to
    // compare with share the other row's first column (each such row holds it).
    for_each(n.rows, [&](int r) { row_fold[size_t(r)] = fold_within(p.row(size_t(r)), n.columns); });
    for_each(n.rows, [&](int r1) {
      if (!test(n.rows, r1)) return;
      int first = -1;  // every open row has a column (else the node was infeasible above)
      for (size_t w = 0; w < n.columns.size() && first < 0; ++w)
        if (const uint64_t v = p.row(size_t(r1))[w] & n.columns[w]) first = int(w * 64) + std::countr_zero(v);
      // Only the row met is ever dropped here, so the open rows of a word may be read once.
      for_each_and(p.column_rows[size_t(first)], n.rows, [&](int r2) {
        if (r2 == r1) return;
        if (row_size[size_t(r2)] < row_size[size_t(r1)] || (row_size[size_t(r2)] == row_size[size_t(r1)] && r2 < r1))
          return;
        if ((row_fold[size_t(r1)] & ~row_fold[size_t(r2)]) == 0 &&
            subset_within(p.row(size_t(r1)), p.row(size_t(r2)), n.columns)) {
          clear(n.rows, r2);
          changed = true;
        }
      });
    });
    for_each(n.columns, [&](int c) {
      column_size[size_t(c)] = count_and(p.column_rows[c], n.rows);
      column_fact[size_t(c)] = {uint64_t(column_size[size_t(c)]) << 32 | (0xFFFFFFFFu - uint32_t(c)),
                                fold_within(p.column_rows[c], n.rows)};
    });
    // A column whose rows another column covers too is not needed; nor is one that covers
    // nothing. The columns to compare with share its row with the fewest columns.
    for_each(n.columns, [&](int c2) {
      if (!test(n.columns, c2)) return;
      if (column_size[size_t(c2)] == 0) {
        clear(n.columns, c2);
        changed = true;
        return;
      }
      int narrowest = -1, narrowest_size = 0;
      for_each_and(p.column_rows[c2], n.rows, [&](int r) {
        int k = row_size[size_t(r)];
        if (narrowest < 0 || k < narrowest_size) {
          narrowest = r;
          narrowest_size = k;
        }
      });
      const column_facts facts = column_fact[size_t(c2)];
      const bool dominated = any_of_and(p.row(size_t(narrowest)), n.columns, [&](int c1) {
        const column_facts& other = column_fact[size_t(c1)];
        return other.rank > facts.rank && (facts.fold & ~other.fold) == 0 &&
               subset_within(p.column_rows[c2], p.column_rows[c1], n.rows);
      });
      if (dominated) {
        clear(n.columns, c2);
        for_each_and(p.column_rows[c2], n.rows, [&](int r) { --row_size[size_t(r)]; });
        changed = true;
      }
    });
  }
  return true;
}

// Rows pairwise without a shared column: each needs a column of its own.
int lower_bound(const problem& p, const node& n) {
  std::vector<std::pair<int, int>> by_size;
  for_each(n.rows, [&](int r) { by_size.push_back({count_and(p.row(size_t(r)), n.columns), r}); });
  std::sort(by_size.begin(), by_size.end());
  bits used(p.column_words, 0);
  int bound = 0;
  for (auto [size, r] : by_size) {
    (void)size;
    if (any_and(p.row(size_t(r)), used)) continue;
    ++bound;
    for (size_t w = 0; w < used.size(); ++w) used[w] |= p.row(size_t(r))[w] & n.columns[w];
  }
  return bound;
}

// The Lagrangian bound of the node, from multipliers u (one per row, warm-started by the
// caller and improved here by subgradient steps): for any u >= 0,
//   L(u) = sum of u over the open rows + sum over the allowed columns of min(0, 1 - u(c)),
// where u(c) is the sum of u over the open rows of column c, is at most the size of every
// cover. reduced[c] receives 1 - u(c) for the best u found.
std::vector<int> guided_cover(const problem& p, node n, const std::vector<double>& reduced);

// For every column i of a flat array of members (those of column i at start[i] ..
// start[i + 1] - 1): 1 less the u of each of its members, subtracted in order. Four columns
// are summed side by side, each in its own order, so that the sums do not wait on one
// another; every sum is the one a column-by-column loop makes.
void column_slacks(const std::vector<int>& start, const std::vector<int>& members, const std::vector<double>& u,
                   std::vector<double>& slack) {
  const size_t columns = start.size() - 1;
  slack.resize(columns);
  const int* m = members.data();
  const double* v = u.data();
  size_t i = 0;
  for (; i + 4 <= columns; i += 4) {
    int k0 = start[i], k1 = start[i + 1], k2 = start[i + 2], k3 = start[i + 3];
    const int e0 = k1, e1 = k2, e2 = k3, e3 = start[i + 4];
    const int common = std::min(std::min(e0 - k0, e1 - k1), std::min(e2 - k2, e3 - k3));
    double s0 = 1, s1 = 1, s2 = 1, s3 = 1;
    for (int j = 0; j < common; ++j) {
      s0 -= v[m[k0++]];
      s1 -= v[m[k1++]];
      s2 -= v[m[k2++]];
      s3 -= v[m[k3++]];
    }
    for (; k0 < e0; ++k0) s0 -= v[m[k0]];
    for (; k1 < e1; ++k1) s1 -= v[m[k1]];
    for (; k2 < e2; ++k2) s2 -= v[m[k2]];
    for (; k3 < e3; ++k3) s3 -= v[m[k3]];
    slack[i] = s0;
    slack[i + 1] = s1;
    slack[i + 2] = s2;
    slack[i + 3] = s3;
  }
  for (; i < columns; ++i) {
    double s = 1;
    for (int k = start[i]; k < start[i + 1]; ++k) s -= v[m[k]];
    slack[i] = s;
  }
}

// covers, when given, receives the smallest cover that guided_cover finds from the
// multipliers met along the way (every 250th of them).
double lagrangian_bound(const problem& p, const node& n, std::vector<double>& u, size_t limit,
                        std::vector<double>& reduced, int iterations, int patience,
                        std::vector<int>* covers = nullptr) {
  // The open rows of every allowed column, as one flat array.
  std::vector<int> rows, columns, start, members;
  for_each(n.rows, [&](int r) { rows.push_back(r); });
  for_each(n.columns, [&](int c) {
    columns.push_back(c);
    start.push_back(int(members.size()));
    for (size_t w = 0; w < n.rows.size(); ++w)
      for (uint64_t v = p.column_rows[size_t(c)][w] & n.rows[w]; v; v &= v - 1)
        members.push_back(int(w * 64) + std::countr_zero(v));
  });
  start.push_back(int(members.size()));
  std::vector<double> best_u = u;
  double best = -1;
  double lambda = 2.0;
  int stale = 0;
  std::vector<double> g(p.rows());
  std::vector<char> chosen(columns.size());
  std::vector<double> slack;
  for (int it = 0; it < iterations; ++it) {
    double value = 0;
    for (int r : rows) value += u[size_t(r)];
    column_slacks(start, members, u, slack);
    for (size_t i = 0; i < columns.size(); ++i) {
      const double s = slack[i];
      chosen[i] = s < 0;
      if (s < 0) value += s;
    }
    if (value > best + 1e-9) {
      best = value;
      best_u = u;
      stale = 0;
    } else if (++stale >= patience) {
      lambda *= 0.7;
      stale = 0;
      if (lambda < 1e-4) break;
    }
    if (covers != nullptr && it % 250 == 0) {
      std::vector<double> costs(p.column_rows.size(), 0);
      for (size_t i = 0; i < columns.size(); ++i) costs[size_t(columns[i])] = slack[i];
      std::vector<int> cover = guided_cover(p, n, costs);
      if (covers->empty() || cover.size() < covers->size()) *covers = cover;
      if (cover.size() < limit) limit = cover.size();
    }
    if (std::ceil(best - 1e-6) >= double(limit)) break;
    // Subgradient: 1 - (number of chosen columns covering r).
    for (int r : rows) g[size_t(r)] = 1;
    for (size_t i = 0; i < columns.size(); ++i)
      if (chosen[i])
        for (int k = start[i]; k < start[i + 1]; ++k) g[size_t(members[size_t(k)])] -= 1;
    double norm = 0;
    for (int r : rows) {
      if (u[size_t(r)] <= 0 && g[size_t(r)] < 0) g[size_t(r)] = 0;
      norm += g[size_t(r)] * g[size_t(r)];
    }
    if (norm == 0) break;  // u is optimal
    double step = lambda * (double(limit) - value) / norm;
    for (int r : rows) u[size_t(r)] = std::max(0.0, u[size_t(r)] + step * g[size_t(r)]);
  }
  u = best_u;
  reduced.assign(p.column_rows.size(), 0);
  column_slacks(start, members, u, slack);
  for (size_t i = 0; i < columns.size(); ++i) reduced[size_t(columns[i])] = slack[i];
  return best;
}

// A cover being built takes column c: its rows are covered.
void take_column(const problem& p, node& n, int c, std::vector<int>& chosen) {
  chosen.push_back(c);
  clear(n.columns, c);
  for (size_t w = 0; w < n.rows.size(); ++w) n.rows[w] &= ~p.column_rows[c][w];
}

// A cover by always taking the column that covers the most open rows.
std::vector<int> greedy_cover(const problem& p, node n) {
  std::vector<int> chosen;
  while (std::any_of(n.rows.begin(), n.rows.end(), [](uint64_t w) { return w != 0; })) {
    int best = -1, best_count = 0;
    for_each(n.columns, [&](int c) {
      int k = count_and(p.column_rows[c], n.rows);
      if (k > best_count) {
        best = c;
        best_count = k;
      }
    });
    if (best < 0) break;
    take_column(p, n, best, chosen);
  }
  return chosen;
}

// A cover guided by the reduced costs: always the column that pays least per row it newly
// covers, then every column whose rows all the others cover too is dropped again, the
// dearest first.
std::vector<int> guided_cover(const problem& p, node n, const std::vector<double>& reduced) {
  std::vector<int> chosen;
  while (std::any_of(n.rows.begin(), n.rows.end(), [](uint64_t w) { return w != 0; })) {
    int best = -1;
    double best_score = 0;
    for_each(n.columns, [&](int c) {
      int k = count_and(p.column_rows[c], n.rows);
      if (k == 0) return;
      double score = (std::max(reduced[size_t(c)], 0.0) + 0.05) / k;
      if (best < 0 || score < best_score) {
        best = c;
        best_score = score;
      }
    });
    if (best < 0) break;
    take_column(p, n, best, chosen);
  }
  std::vector<int> cover_count(p.rows(), 0);
  for (int c : chosen) for_each(p.column_rows[c], [&](int r) { ++cover_count[size_t(r)]; });
  std::stable_sort(chosen.begin(), chosen.end(),
                   [&](int a, int b) { return reduced[size_t(a)] > reduced[size_t(b)]; });
  std::vector<int> kept;
  for (int c : chosen) {
    bool redundant = true;
    for_each(p.column_rows[c], [&](int r) { redundant = redundant && cover_count[size_t(r)] >= 2; });
    if (redundant)
      for_each(p.column_rows[c], [&](int r) { --cover_count[size_t(r)]; });
    else
      kept.push_back(c);
  }
  return kept;
}

// Splits the open rows into blocks that share no allowed column.
std::vector<bits> blocks_of(const problem& p, const node& n) {
  std::vector<bits> blocks;
  bits left = n.rows;
  for (;;) {
    int start = -1;
    for (size_t w = 0; w < left.size() && start < 0; ++w)
      if (left[w]) start = int(w * 64) + std::countr_zero(left[w]);
    if (start < 0) break;
    bits block(p.row_words, 0);
    bits reach(p.column_words, 0);
    std::vector<int> queue = {start};
    set(block, start);
    clear(left, start);
    while (!queue.empty()) {
      int r = queue.back();
      queue.pop_back();
      bits fresh(p.column_words);
      for (size_t w = 0; w < fresh.size(); ++w) {
        fresh[w] = p.row(size_t(r))[w] & n.columns[w] & ~reach[w];
        reach[w] |= fresh[w];
      }
      for_each(fresh, [&](int c) {
        for (size_t w = 0; w < left.size(); ++w) {
          uint64_t v = p.column_rows[c][w] & left[w];
          left[w] &= ~v;
          block[w] |= v;
          for (; v; v &= v - 1) queue.push_back(int(w * 64) + std::countr_zero(v));
        }
      });
    }
    blocks.push_back(block);
  }
  return blocks;
}

// The fewest columns covering the node's rows, if fewer than limit columns do; else an
// empty result with found false.
struct answer {
  bool found;
  std::vector<int> columns;
};

answer solve(const problem& p, node n, size_t limit, std::vector<double> u, int depth);

answer solve_block(const problem& p, const node& n, size_t limit, std::vector<double>& u, int depth) {
  // Seed the bound with a greedy cover near the top of the search.
  answer best{false, {}};
  if (depth <= 1) {
    std::vector<int> greedy = greedy_cover(p, n);
    if (greedy.size() < limit) {
      best = {true, greedy};
      limit = greedy.size();
    }
  }
  if (limit == 0 || size_t(lower_bound(p, n)) >= limit) return best;
  std::vector<double> reduced;
  // The top of the search is worth a long, patient ascent; below, the multipliers start
  // from the parent's and need only a short one.
  std::vector<int> found;
  double bound = depth == 0 ? lagrangian_bound(p, n, u, limit, reduced, 20000, 20, &found)
                            : lagrangian_bound(p, n, u, limit, reduced, 120, 5);
  if (!found.empty() && found.size() < limit) {
    best = {true, found};
    limit = found.size();
  }
  if (std::ceil(bound - 1e-6) >= double(limit)) return best;
  if (depth <= 4) {
    std::vector<int> guided = guided_cover(p, n, reduced);
    if (guided.size() < limit) {
      best = {true, guided};
      limit = guided.size();
      if (std::ceil(bound - 1e-6) >= double(limit)) return best;
    }
  }
  // A column whose reduced cost lifts the bound to the limit is in no better cover.
  node trimmed = n;
  bool trimmed_any = false;
  for_each(n.columns, [&](int c) {
    if (reduced[size_t(c)] > 0 && std::ceil(bound + reduced[size_t(c)] - 1e-6) >= double(limit)) {
      clear(trimmed.columns, c);
      trimmed_any = true;
    }
  });
  if (trimmed_any) {
    answer sub = solve(p, trimmed, limit, u, depth + 1);
    return sub.found ? sub : best;
  }
  // Branch on the row with the fewest columns (the lowest row among equals).
  int row = -1, row_size = 0;
  for_each(n.rows, [&](int r) {
    int k = count_and(p.row(size_t(r)), n.columns);
    if (row < 0 || k < row_size) {
      row = r;
      row_size = k;
    }
  });
  // Its columns, the ones of least reduced cost first.
  std::vector<std::pair<double, int>> candidates;
  for (size_t w = 0; w < n.columns.size(); ++w)
    for (uint64_t v = p.row(size_t(row))[w] & n.columns[w]; v; v &= v - 1) {
      int c = int(w * 64) + std::countr_zero(v);
      candidates.push_back({reduced[size_t(c)], c});
    }
  std::stable_sort(candidates.begin(), candidates.end());
  node rest = n;
  for (auto [cost, c] : candidates) {
    (void)cost;
    if (limit <= 1) break;
    node child = rest;
    clear(child.columns, c);
    for (size_t w = 0; w < child.rows.size(); ++w) child.rows[w] &= ~p.column_rows[c][w];
    answer sub = solve(p, child, limit - 1, u, depth + 1);
    if (sub.found) {
      sub.columns.push_back(c);
      best = {true, sub.columns};
      limit = sub.columns.size();
    }
    clear(rest.columns, c);
    if (size_t(lower_bound(p, rest)) >= limit) break;
  }
  return best;
}

answer solve(const problem& p, node n, size_t limit, std::vector<double> u, int depth) {
  p.step();
  std::vector<int> taken;
  if (!reduce(p, n, taken)) return {false, {}};
  if (taken.size() >= limit) return {false, {}};
  size_t left = limit - taken.size();
  std::vector<bits> blocks = blocks_of(p, n);
  std::vector<int> result = taken;
  for (size_t b = 0; b < blocks.size(); ++b) {
    node part{blocks[b], n.columns};
    // Every other block needs at least its own lower bound.
    size_t others = 0;
    for (size_t o = b + 1; o < blocks.size(); ++o) others += size_t(lower_bound(p, node{blocks[o], n.columns}));
    if (others >= left) return {false, {}};
    answer sub = solve_block(p, part, left - others, u, depth);
    if (!sub.found) return {false, {}};
    left -= sub.columns.size();
    result.insert(result.end(), sub.columns.begin(), sub.columns.end());
  }
  return {true, result};
}

// Rows that repeat an earlier row, dropped; the others kept in their order. The search's
// first reduction drops them anyway (a row that holds all the columns of an earlier one is
// covered whenever that one is), and nothing before it tells them apart: what it leaves,
// and so the whole search, is the same without them. The reduced charts of functions of
// many inputs repeat most of their rows (one per minterm), often thousands of times.
void drop_repeated_rows(bit_matrix& m) {
  const size_t words = m.words;
  if (m.rows < 2 || words == 0) return;
  size_t capacity = 16;
  while (capacity < m.rows * 2) capacity *= 2;
  constexpr uint32_t empty = ~uint32_t(0);
  std::vector<uint32_t> slots(capacity, empty);  // a kept row's new index, or empty
  auto hash = [words](const uint64_t* row) {
    uint64_t h = 0;
    for (size_t w = 0; w < words; ++w) h = (h ^ row[w]) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  };
  size_t kept = 0;
  for (size_t r = 0; r < m.rows; ++r) {
    const uint64_t* row = m.row(r);
    bool repeated = false;
    size_t i = size_t(hash(row)) & (capacity - 1);
    for (; slots[i] != empty; i = (i + 1) & (capacity - 1))
      if (std::equal(row, row + words, m.row(slots[i]))) {
        repeated = true;
        break;
      }
    if (repeated) continue;
    if (kept != r) std::copy_n(row, words, m.row(kept));
    slots[i] = uint32_t(kept++);
  }
  m.rows = kept;
  m.bits.resize(kept * words);
}

}  // namespace

std::vector<int> minimum_cover(bit_matrix covering, int columns, void (*step)()) {
  problem p;
  p.column_words = (size_t(columns) + 63) / 64;
  // The columns of every row as given (those below `columns`), the repeated rows dropped,
  // and the transpose, 64 rows by 64 columns at a time.
  if (columns % 64 != 0)
    for (size_t r = 0; r < covering.rows; ++r) covering.row(r)[p.column_words - 1] &= (uint64_t(1) << (columns % 64)) - 1;
  if (covering.words == p.column_words) drop_repeated_rows(covering);
  p.row_words = (covering.rows + 63) / 64;
  p.step = step;
  p.column_rows.assign(size_t(columns), bits(p.row_words, 0));
  for (size_t rw = 0; rw < p.row_words; ++rw)
    for (size_t cw = 0; cw < p.column_words; ++cw) {
      uint64_t block[64] = {};
      for (size_t i = 0; i < 64 && rw * 64 + i < covering.rows; ++i) block[i] = covering.row(rw * 64 + i)[cw];
      transpose_64(block);
      for (size_t j = 0; j < 64 && cw * 64 + j < size_t(columns); ++j) p.column_rows[cw * 64 + j][rw] = block[j];
    }
  p.row_columns = std::move(covering);
  node root{bits(p.row_words, 0), bits(p.column_words, 0)};
  for (size_t r = 0; r < p.rows(); ++r) set(root.rows, int(r));
  for (int c = 0; c < columns; ++c) set(root.columns, c);
  // Start every row's multiplier at the share it would have if each of its columns had to
  // pay for it evenly.
  std::vector<double> u(p.rows(), 0);
  for (size_t r = 0; r < p.rows(); ++r) {
    int k = count_and(p.row(size_t(r)), root.columns);
    u[r] = k > 0 ? 1.0 / k : 0;
  }
  answer a = solve(p, root, size_t(columns) + 1, u, 0);
  std::sort(a.columns.begin(), a.columns.end());
  return a.columns;
}

std::vector<int> minimum_cover(const std::vector<std::vector<uint64_t>>& covering, int columns, void (*step)()) {
  const size_t words = (size_t(columns) + 63) / 64;
  bit_matrix packed(covering.size(), words);
  for (size_t r = 0; r < covering.size(); ++r)
    std::copy_n(covering[r].begin(), std::min(covering[r].size(), words), packed.row(r));
  return minimum_cover(std::move(packed), columns, step);
}
