// Branch and bound: the search that proves a cover minimum.
//
// Every node of the search is the chart left after the columns taken on the way to it,
// with the columns excluded on the way removed. A node first reduces its chart (essential
// columns, dominated rows and columns); a chart that falls apart into independent blocks
// is split and each block searched on its own, with the bounds of the others deducted
// from what it may spend. Otherwise two bounds try to cut the node: the independent rows
// (cheap) and the Lagrangian bound, whose multipliers each node hands down to its
// children so that a few subgradient steps suffice below the root. Columns whose reduced
// cost shows they cannot be in a better cover are removed, columns that every better
// cover must hold are taken, and the node is reduced again. Then it branches on the
// column of least reduced cost, the one the relaxation wants most: the first child takes
// it, and the rest of the node goes on without it (which raises its bound by that cost)
// as above. The root of a part finds its first covers greedily and by a dive, improves
// them by local moves, then spends long on its bound, with a guided greedy cover between
// the rounds of the ascent; near the root the guided greedy cover is tried at every
// node. When the root's bound is no higher than its independent rows and a gap is left,
// a long walk of local moves from a dive looks for a cover that meets the bound. A chart whose live part has shrunk to a fraction of its arrays is copied into a
// compact one before the search goes deeper, so that no node walks dead entries for long.
#include "exact/branch_and_bound.h"

#include <algorithm>

#include "exact/blocks.h"
#include "exact/dive_cover.h"
#include "exact/greedy_cover.h"
#include "exact/independent_rows.h"
#include "exact/lagrangian.h"
#include "exact/local_search.h"
#include "exact/reduction.h"

bool search_shared::out_of_budget() {
  if (stopped) return true;
  if (budget->stop != nullptr && budget->stop->load(std::memory_order_relaxed)) {
    stopped = true;
    return true;
  }
  if (budget->deadline == std::chrono::steady_clock::time_point::max() && !budget->progress) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now >= budget->deadline) {
    stopped = true;
    return true;
  }
  if (budget->progress && now >= next_progress) {
    next_progress = now + std::chrono::seconds(1);
    budget->progress({bound, best, nodes, std::chrono::duration<double>(now - start).count()});
  }
  return false;
}

bool search_shared::tick() {
  ++nodes;
  return out_of_budget();
}

void search_shared::add_bytes(size_t n) {
  bytes += n;
  if (bytes > peak_bytes) peak_bytes = bytes;
}

namespace {
struct part_search {
  cover_matrix& m;
  search_shared& shared;
  int level;
  bool thorough;                 // a long ascent at the root
  uint32_t limit;                // covers of fewer columns are wanted
  bool found = false;
  std::vector<uint32_t> best;    // chart numbers of the best cover found
  std::vector<uint32_t> chosen;  // local columns taken on the way to the current node
  std::vector<double> u;         // per row: its multiplier
  std::vector<double> reduced;   // per column: its reduced cost at the last bound
  std::vector<double> weights;
  reduction_scratch reduction;
  lagrangian_run lagrangian;
  std::vector<uint32_t> scratch;
  uint32_t root_bound = 0;
  bool branched = false;  // the root has branched: later bounds hold for a part of the search only
  std::function<void(const std::vector<uint32_t>&)> report;  // the caller's, for each better cover
  size_t counted = 0;     // the bytes of this part in the shared count
};

// Brings the shared memory count up to date with the part's working arrays (its matrix's
// trail, which grows with the search, included).
void account(part_search& s) {
  const size_t now = (s.u.capacity() + s.reduced.capacity() + s.weights.capacity()) * sizeof(double) +
                     (s.scratch.capacity() + s.reduction.stamp.capacity() + s.reduction.rows.capacity() +
                      s.reduction.columns.capacity() + s.chosen.capacity() + s.best.capacity() +
                      s.m.trail.capacity()) *
                         sizeof(uint32_t) +
                     lagrangian_bytes(s.lagrangian);
  if (now > s.counted)
    s.shared.add_bytes(now - s.counted);
  else
    s.shared.remove_bytes(s.counted - now);
  s.counted = now;
}

// Raises the part's proven bound (a bound found after columns were fixed against the
// limit holds only up to the limit).
void raise_root_bound(part_search& s, uint64_t bound) {
  bound = std::min<uint64_t>(bound, s.limit);
  if (bound <= s.root_bound) return;
  s.root_bound = uint32_t(bound);
  if (s.level == 0) s.shared.bound = s.root_bound;
}

// A cover: the columns on the way here and extra (chart numbers) for the rest.
void record(part_search& s, const std::vector<uint32_t>& extra) {
  const size_t total = s.chosen.size() + extra.size();
  if (total >= s.limit) return;
  s.best.clear();
  for (uint32_t c : s.chosen) s.best.push_back(s.m.column_id[c]);
  s.best.insert(s.best.end(), extra.begin(), extra.end());
  std::sort(s.best.begin(), s.best.end());
  s.limit = uint32_t(total);
  s.found = true;
  if (s.level == 0) s.shared.best = s.limit;
  if (s.report) s.report(s.best);
}

// Completes the path with rest (local columns covering the live rows), first improved by
// local moves when effort allows (until they reach enough columns, a bound of the rest).
void record_rest(part_search& s, std::vector<uint32_t> rest, uint64_t effort, size_t enough = 0) {
  if (effort > 0) {
    rest = improve_cover(s.m, std::move(rest), effort, enough);
  }
  if (rest.empty() && s.m.live_rows > 0) return;
  if (s.chosen.size() + rest.size() >= s.limit) return;
  for (uint32_t& c : rest) c = s.m.column_id[c];
  record(s, rest);
}

// Completes the path with a greedy cover of the live rows.
void record_greedy(part_search& s, const std::vector<double>* weights, uint64_t effort = 0) {
  record_rest(s, greedy_cover(s.m, weights), effort);
}

// Completes the path with a dive.
void record_dive(part_search& s, uint64_t effort = 0) {
  std::vector<uint32_t> rest = dive_cover(s.m, s.limit - uint32_t(s.chosen.size()), s.reduction);
  if (!rest.empty()) record_rest(s, std::move(rest), effort);
}

// Solves each block of the live chart on its own and records their union.
void solve_blocks(part_search& s, bool root) {
  cover_matrix& m = s.m;
  std::vector<chart_block> blocks = chart_blocks(m);
  struct piece {
    cover_matrix matrix;
    uint32_t bound;
    part_answer answer;
    bool done = false;
    std::vector<uint32_t> fallback;  // a greedy cover, chart numbers, when one was wanted
  };
  std::vector<piece> pieces(blocks.size());
  uint64_t sum = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    pieces[i].matrix = extract_cover_matrix(m, blocks[i].rows, blocks[i].columns);
    pieces[i].bound = independent_rows_bound(pieces[i].matrix, s.scratch);
    sum += pieces[i].bound;
  }
  std::vector<size_t> order(blocks.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return pieces[a].matrix.entries() < pieces[b].matrix.entries(); });
  account(s);
  size_t bytes = 0;
  for (const piece& p : pieces) bytes += p.matrix.bytes();
  s.shared.add_bytes(bytes);
  // The best cover known of block j: the one its search found, else a greedy one.
  auto cover_of = [&](size_t j) -> const std::vector<uint32_t>& {
    piece& p = pieces[j];
    if (p.done && p.answer.found) return p.answer.columns;
    if (p.fallback.empty())
      for (uint32_t c : greedy_cover(p.matrix, nullptr)) p.fallback.push_back(p.matrix.column_id[c]);
    return p.fallback;
  };
  const uint64_t need = s.limit - s.chosen.size();
  uint64_t used = 0;
  bool ok = true;
  std::vector<uint32_t> extra;
  for (size_t i : order) {
    piece& p = pieces[i];
    sum -= p.bound;
    if (used + sum + p.bound >= need) {
      ok = false;
      break;
    }
    std::vector<double> u(blocks[i].rows.size());
    for (size_t k = 0; k < u.size(); ++k) u[k] = s.u[blocks[i].rows[k]];
    // Each better cover of this block, with the covers of the others (found, or greedy for
    // those still to come), is a better cover of the node.
    auto report = [&, i](const std::vector<uint32_t>& cover) {
      std::vector<uint32_t> whole = cover;
      for (size_t j = 0; j < pieces.size(); ++j)
        if (j != i) whole.insert(whole.end(), cover_of(j).begin(), cover_of(j).end());
      record(s, whole);
    };
    p.answer = solve_part(p.matrix, uint32_t(need - used - sum), std::move(u), s.shared, s.level + 1, root, report);
    p.done = true;
    if (!p.answer.found) {
      ok = false;
      break;
    }
    used += p.answer.columns.size();
    extra.insert(extra.end(), p.answer.columns.begin(), p.answer.columns.end());
  }
  if (ok) {
    record(s, extra);
  } else if (s.shared.stopped) {
    // Cut short: the best that the blocks found, greedy covers for the others.
    extra.clear();
    for (size_t j = 0; j < pieces.size(); ++j) extra.insert(extra.end(), cover_of(j).begin(), cover_of(j).end());
    record(s, extra);
  }
  if (root) {
    // What the blocks proved bounds the whole part.
    uint64_t total = s.chosen.size();
    for (const piece& p : pieces) total += p.done ? std::max(p.answer.lower_bound, p.bound) : p.bound;
    raise_root_bound(s, total);
  }
  s.shared.remove_bytes(bytes);
}

// Removes the columns that no cover of fewer than limit columns holds and takes those
// that every such cover holds; true when any changed.
bool fix_columns(part_search& s, double bound) {
  const double need = double(s.limit - s.chosen.size());
  bool changed = false;
  for (uint32_t c : s.lagrangian.columns) {
    if (!s.m.column_live[c]) continue;
    const double rc = s.reduced[c];
    if (rc > 0 && bound_ceiling(bound + rc) >= need) {
      s.m.kill_column(c);
      changed = true;
    } else if (rc < 0 && bound_ceiling(bound - rc) >= need) {
      s.chosen.push_back(c);
      s.m.take_column(c);
      changed = true;
    }
  }
  return changed;
}

// How many subgradient steps make a chunk of about 2^24 entries looked at, so that the
// budget is checked often enough on huge charts.
int chunk_steps(const part_search& s, int most) {
  const uint64_t entries = std::max<uint64_t>(1, s.lagrangian.members.size());
  return int(std::clamp<uint64_t>((uint64_t(1) << 24) / entries, 1, uint64_t(most)));
}

// Subgradient steps in chunks, the budget checked between them.
double bounded_steps(part_search& s, int steps, int patience, double min_lambda) {
  const double target = double(s.limit - s.chosen.size());
  const int chunk = chunk_steps(s, steps);
  double bound = s.lagrangian.best;
  for (int done = 0; done < steps; done += chunk) {
    bound = lagrangian_steps(s.lagrangian, target, std::min(chunk, steps - done), patience, min_lambda);
    if (bound_ceiling(bound) >= bound_ceiling(target) || s.lagrangian.lambda < min_lambda) break;
    if (done + chunk < steps && s.shared.out_of_budget()) break;
  }
  return bound;
}

// The root's bound: a long ascent, with a guided greedy cover every forty steps.
double root_ascent(part_search& s) {
  double bound = 0, before = -1;
  const int chunk = chunk_steps(s, 40);
  int since_greedy = 0;
  for (int done = 0; done < 4000; done += chunk) {
    const double need = double(s.limit - s.chosen.size());
    bound = lagrangian_steps(s.lagrangian, need, chunk, 10, 0.002);
    if (bound_ceiling(bound) >= need || s.lagrangian.lambda < 0.002) break;
    // Two hundred steps that together raised the bound by less than a thousandth of it:
    // it has all but converged.
    if (done % 200 < chunk) {
      if (done > 0 && bound - before < 1e-3 * bound) break;
      before = bound;
    }
    if (s.shared.out_of_budget()) break;
    if ((since_greedy += chunk) >= 40) {
      since_greedy = 0;
      s.weights.assign(s.m.columns, 0);
      for (size_t j = 0; j < s.lagrangian.columns.size(); ++j)
        s.weights[s.lagrangian.columns[j]] = s.lagrangian.cost[j];
      record_greedy(s, &s.weights);
    }
  }
  return bound;
}

void node(part_search& s, int depth) {
  if (s.shared.tick()) return;
  cover_matrix& m = s.m;
  const size_t mark = m.trail.size(), chosen_mark = s.chosen.size();
  const bool root = depth == 0;
  bool first = true, fixed = false;
  uint32_t independent_bound = UINT32_MAX;  // of the root's first round
  for (;;) {
    if (!first && s.shared.out_of_budget()) break;
    if (!reduce_chart(m, s.chosen, s.reduction)) break;
    if (s.chosen.size() >= s.limit) break;
    if (m.live_rows == 0) {
      record(s, {});
      break;
    }
    const bool whole = root && !s.branched;  // bounds found here hold for the whole part
    const bool ascent = root && first && s.thorough;
    if (fixed) {
      // Only columns and rows left since the last gathering: bring it up to date.
      lagrangian_refresh(s.lagrangian, m, 0.75);
    } else {
      lagrangian_begin(s.lagrangian, m, s.u, ascent ? 1.0 : 0.75);
      if (gathered_chart_splits(s.lagrangian, s.scratch)) {
        solve_blocks(s, whole);
        break;
      }
    }
    fixed = false;
    if (root && first) {
      const uint32_t independent = independent_rows_bound(m, s.scratch);
      independent_bound = independent;
      if (whole) raise_root_bound(s, s.chosen.size() + independent);
      if (s.chosen.size() + independent >= s.limit) break;
      // The first covers, each walked by local moves for a hundred passes' worth of work
      // (less on huge charts). The dive reduces the chart after every take, which on
      // huge dense charts costs more than it finds.
      const uint64_t effort = std::min<uint64_t>(100 * m.live_entries, uint64_t(1) << 24);
      record_greedy(s, nullptr, effort);
      if (m.live_entries <= (uint64_t(1) << 20)) record_dive(s, effort);
    }
    double bound = ascent ? root_ascent(s) : bounded_steps(s, root && first ? 100 : 20, 8, 0.01);
    if (s.chosen.size() + bound_ceiling(bound) < s.limit) bound = lagrangian_polish(s.lagrangian, 1);
    lagrangian_end(s.lagrangian, s.u, s.reduced);
    if (whole) raise_root_bound(s, s.chosen.size() + bound_ceiling(bound));
    if (s.chosen.size() + bound_ceiling(bound) >= s.limit) break;
    if (depth <= 3) {
      record_greedy(s, &s.reduced);
      if (s.chosen.size() + bound_ceiling(bound) >= s.limit) break;
    }
    if (ascent && bound_ceiling(bound) == independent_bound && m.live_entries <= (uint64_t(1) << 20)) {
      // A gap at the root, with the relaxation no higher than the independent rows: a cover
      // that meets that bound has one column per independent row, as on the charts of
      // symmetric functions, whose columns all look alike to the bound and to the greedy
      // choices. A long walk from a dive (whatever its size) finds such covers, which the
      // branching would take very long to reach.
      const uint64_t effort = std::min<uint64_t>(1000 * m.live_entries, uint64_t(1) << 26);
      std::vector<uint32_t> rest = dive_cover(m, m.columns + 1, s.reduction);
      if (!rest.empty()) record_rest(s, std::move(rest), effort, bound_ceiling(bound));
      if (s.chosen.size() + bound_ceiling(bound) >= s.limit) break;
    }
    first = false;
    if (fix_columns(s, bound)) {
      fixed = true;
      continue;
    }
    if (m.entries() > 4096 && m.live_entries * 4 < m.entries()) {
      solve_blocks(s, whole);
      break;
    }
    // Branch on the column of least reduced cost (the lowest among equals): the
    // relaxation wants it most, and leaving it out raises the bound the most.
    uint32_t column = UINT32_MAX;
    for (uint32_t c : s.lagrangian.columns)
      if (m.column_live[c] && (column == UINT32_MAX || s.reduced[c] < s.reduced[column])) column = c;
    if (root) s.branched = true;
    const size_t before = m.trail.size(), taken = s.chosen.size();
    s.chosen.push_back(column);
    m.take_column(column);
    node(s, depth + 1);
    m.undo(before);
    s.chosen.resize(taken);
    if (s.shared.stopped) break;
    m.kill_column(column);
  }
  // The part's matrix is thrown away once a cover is found: its root need not tidy up.
  if (!(root && s.found)) m.undo(mark);
  s.chosen.resize(chosen_mark);
}

}  // namespace

part_answer solve_part(cover_matrix& m, uint32_t limit, std::vector<double> u, search_shared& shared, int level,
                       bool thorough, const std::function<void(const std::vector<uint32_t>&)>& report) {
  part_search s{m, shared, level, thorough, limit, false, {}, {}, {}, {}, {}, {}, {}, {}, 0, false, report, 0};
  s.u = std::move(u);
  s.reduced.assign(m.columns, 0);
  m.touch_all();
  account(s);
  node(s, 0);
  account(s);
  shared.remove_bytes(s.counted);
  part_answer a;
  a.found = s.found;
  a.columns = std::move(s.best);
  a.complete = !shared.stopped;
  if (a.complete)
    a.lower_bound = a.found ? uint32_t(a.columns.size()) : limit;
  else
    a.lower_bound = a.found ? std::min(s.root_bound, uint32_t(a.columns.size())) : s.root_bound;
  return a;
}
