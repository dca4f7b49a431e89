// Exact minimum cover by branch and bound.
//
// The search picks the open row with the fewest columns still allowed, and tries each of
// them in turn; once a column has been tried it is excluded from the branches after it, so
// no cover is met twice. A branch is cut when the columns taken plus a lower bound on the
// columns still needed cannot beat the best cover found. The bound is the size of a set of
// open rows no two of which share an allowed column (each needs a column of its own),
// gathered greedily from the rows with the fewest allowed columns.
#include "minimise/exact_cover.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace {

using bits = std::vector<uint64_t>;

struct search {
  const std::vector<bits>& covering;
  size_t words;
  void (*step)();
  std::vector<int> taken;
  std::vector<int> best;
  bool have_best = false;
};

bool test(const bits& b, int i) { return b[size_t(i) / 64] >> (i % 64) & 1; }

int count_and(const bits& a, const bits& b) {
  int n = 0;
  for (size_t w = 0; w < a.size(); ++w) n += std::popcount(a[w] & b[w]);
  return n;
}

bool intersects(const bits& a, const bits& b) {
  for (size_t w = 0; w < a.size(); ++w)
    if (a[w] & b[w]) return true;
  return false;
}

// open: rows not yet covered; allowed: columns not excluded.
void explore(search& s, const std::vector<int>& open, const bits& allowed) {
  s.step();
  if (open.empty()) {
    if (!s.have_best || s.taken.size() < s.best.size()) {
      s.best = s.taken;
      s.have_best = true;
    }
    return;
  }
  // Choose the row to branch on, and find the lower bound.
  std::vector<std::pair<int, int>> by_size;  // (allowed columns, row)
  by_size.reserve(open.size());
  for (int r : open) {
    int n = count_and(s.covering[r], allowed);
    if (n == 0) return;  // this row can no longer be covered
    by_size.push_back({n, r});
  }
  std::sort(by_size.begin(), by_size.end());
  size_t bound = 0;
  bits used(s.words, 0);
  for (auto [n, r] : by_size) {
    bits mine(s.words);
    for (size_t w = 0; w < s.words; ++w) mine[w] = s.covering[r][w] & allowed[w];
    if (intersects(mine, used)) continue;
    ++bound;
    for (size_t w = 0; w < s.words; ++w) used[w] |= mine[w];
  }
  if (s.have_best && s.taken.size() + bound >= s.best.size()) return;

  int row = by_size.front().second;
  bits still_allowed = allowed;
  for (size_t w = 0; w < s.words; ++w) {
    uint64_t candidates = s.covering[row][w] & allowed[w];
    while (candidates) {
      int c = int(w * 64) + std::countr_zero(candidates);
      candidates &= candidates - 1;
      std::vector<int> rest;
      rest.reserve(open.size());
      for (int r : open)
        if (!test(s.covering[r], c)) rest.push_back(r);
      s.taken.push_back(c);
      explore(s, rest, still_allowed);
      s.taken.pop_back();
      still_allowed[size_t(c) / 64] &= ~(uint64_t(1) << (c % 64));
      if (s.have_best && s.taken.size() + 1 >= s.best.size()) return;
    }
  }
}

}  // namespace

std::vector<int> minimum_cover(const std::vector<bits>& covering, int columns, void (*step)()) {
  size_t words = (size_t(columns) + 63) / 64;
  search s{covering, words, step, {}, {}, false};
  std::vector<int> open;
  for (size_t r = 0; r < covering.size(); ++r) open.push_back(int(r));
  bits allowed(words, 0);
  for (int c = 0; c < columns; ++c) allowed[size_t(c) / 64] |= uint64_t(1) << (c % 64);
  explore(s, open, allowed);
  std::sort(s.best.begin(), s.best.end());
  return s.best;
}
