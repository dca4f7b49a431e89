// The Lagrangian bound: the covering constraints priced into the objective.
//
// Give each open row a price u >= 0 and let every column pay 1 minus the prices of its
// rows (its reduced cost). Any cover costs at least the sum of the prices plus the sum of
// the negative reduced costs, so that sum is a lower bound for every price vector, and
// the best prices reach the bound of the linear relaxation. Subgradient steps move the
// prices towards it: a row covered by no column of negative reduced cost gets dearer, a
// row covered by several cheaper, each step sized by the distance to the bound we want
// (Polyak's rule) and damped when the bound stops rising; each step follows the
// subgradient deflected by the previous direction when the two disagree, which damps the
// zigzag of plain steps. A pass of coordinate ascent then raises each price on its own
// to where the bound is highest (cheap, and it never lowers the bound). The search keeps the prices of
// each node for its children, so that below the root a few steps suffice. The reduced
// costs also fix columns: a column whose cost lifts the bound past the best cover found
// can be dropped, and one whose absence would can be taken.
#include "exact/lagrangian.h"

#include <algorithm>

namespace {

// The sum of u over the rows members[b, e), in four independent chains (each column's
// rows are padded to a multiple of four with a row whose multiplier stays 0).
inline double sum_over(const double* u, const uint32_t* members, uint32_t b, uint32_t e) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  for (uint32_t k = b; k < e; k += 4) {
    s0 += u[members[k]];
    s1 += u[members[k + 1]];
    s2 += u[members[k + 2]];
    s3 += u[members[k + 3]];
  }
  return (s0 + s1) + (s2 + s3);
}

}  // namespace

size_t lagrangian_bytes(const lagrangian_run& run) {
  return (run.rows.capacity() + run.columns.capacity() + run.start.capacity() + run.members.capacity() +
          run.row_start.capacity() + run.row_members.capacity()) *
             sizeof(uint32_t) +
         (run.u.capacity() + run.best_u.capacity() + run.g.capacity() + run.d.capacity() + run.cost.capacity()) *
             sizeof(double) +
         run.row_out.capacity() + run.column_out.capacity();
}

void lagrangian_begin(lagrangian_run& run, const cover_matrix& m, const std::vector<double>& u, double lambda) {
  run.rows.clear();
  run.columns.clear();
  run.start.clear();
  run.members.clear();
  std::vector<uint32_t>& local = run.start;  // borrowed for the row numbering, rebuilt below
  local.assign(m.rows, 0);
  for (uint32_t r = 0; r < m.rows; ++r)
    if (m.row_live[r]) {
      local[r] = uint32_t(run.rows.size());
      run.rows.push_back(r);
    }
  const uint32_t pad = uint32_t(run.rows.size());  // the padding row
  run.members.reserve(m.live_entries + 3 * size_t(m.live_columns));
  std::vector<uint32_t> starts;
  starts.reserve(size_t(m.live_columns) + 1);
  for (uint32_t c = 0; c < m.columns; ++c) {
    if (!m.column_live[c] || m.column_size[c] == 0) continue;
    run.columns.push_back(c);
    starts.push_back(uint32_t(run.members.size()));
    for (const uint32_t* p = m.rows_begin(c); p != m.rows_end(c); ++p)
      if (m.row_live[*p]) run.members.push_back(local[*p]);
    while (run.members.size() % 4) run.members.push_back(pad);
  }
  starts.push_back(uint32_t(run.members.size()));
  run.start.swap(starts);
  run.row_start.assign(run.rows.size() + 2, 0);
  for (uint32_t k : run.members) ++run.row_start[k + 1];
  for (size_t i = 0; i < run.rows.size(); ++i) run.row_start[i + 1] += run.row_start[i];
  run.row_start.pop_back();
  run.row_members.resize(run.row_start.back());
  {
    std::vector<uint32_t> fill(run.row_start.begin(), run.row_start.end() - 1);
    for (uint32_t j = 0; j + 1 < run.start.size(); ++j)
      for (uint32_t k = run.start[j]; k < run.start[j + 1]; ++k)
        if (run.members[k] != pad) run.row_members[fill[run.members[k]]++] = j;
  }
  run.u.resize(run.rows.size() + 1);
  for (size_t i = 0; i < run.rows.size(); ++i) run.u[i] = u[run.rows[i]];
  run.u[pad] = 0;
  run.best_u = run.u;
  run.g.assign(run.rows.size() + 1, 0);
  run.d.assign(run.rows.size() + 1, 0);
  run.cost.assign(run.columns.size(), 0);
  run.row_out.assign(run.rows.size() + 1, 0);
  run.column_out.assign(run.columns.size(), 0);
  run.best = -1;
  run.last = -1;
  run.lambda = lambda;
  run.stale = 0;
}

void lagrangian_refresh(lagrangian_run& run, const cover_matrix& m, double lambda) {
  for (size_t i = 0; i < run.rows.size(); ++i)
    if (!m.row_live[run.rows[i]]) {
      run.row_out[i] = 1;
      run.u[i] = run.best_u[i] = 0;
    }
  for (size_t j = 0; j < run.columns.size(); ++j)
    if (!m.column_live[run.columns[j]]) run.column_out[j] = 1;
  std::fill(run.d.begin(), run.d.end(), 0.0);
  run.u = run.best_u;
  run.best = -1;
  run.last = -1;
  run.lambda = lambda;
  run.stale = 0;
}

double lagrangian_steps(lagrangian_run& run, double target, int steps, int patience, double min_lambda) {
  const size_t rows = run.rows.size(), columns = run.columns.size();
  const uint32_t wanted = bound_ceiling(target);
  double* u = run.u.data();
  double* g = run.g.data();
  double* d = run.d.data();
  const uint32_t* members = run.members.data();
  // The sums over the rows run in four chains each: a single chain of additions would
  // wait on itself at every row.
  for (int step = 0; step < steps; ++step) {
    double v0 = 0, v1 = 0, v2 = 0, v3 = 0;
    size_t i = 0;
    for (; i + 4 <= rows; i += 4) {
      v0 += u[i];
      v1 += u[i + 1];
      v2 += u[i + 2];
      v3 += u[i + 3];
    }
    for (; i < rows; ++i) v0 += u[i];
    double negative[2] = {0, 0};
    for (size_t j = 0; j < columns; ++j) {
      if (run.column_out[j]) {
        run.cost[j] = 1;
        continue;
      }
      const double s = 1 - sum_over(u, members, run.start[j], run.start[j + 1]);
      run.cost[j] = s;
      negative[j & 1] += s < 0 ? s : 0;
    }
    const double value = (v0 + v1) + (v2 + v3) + (negative[0] + negative[1]);
    run.last = value;
    ++run.steps;
    if (value > run.best + 1e-9) {
      run.best = value;
      run.best_u.assign(run.u.begin(), run.u.end());
      run.stale = 0;
    } else if (++run.stale >= patience) {
      run.lambda *= 0.5;
      run.stale = 0;
    }
    if (bound_ceiling(run.best) >= wanted || run.lambda < min_lambda) break;
    std::fill(run.g.begin(), run.g.end(), 1.0);
    for (size_t j = 0; j < columns; ++j)
      if (run.cost[j] < 0)
        for (uint32_t k = run.start[j]; k < run.start[j + 1]; ++k) g[members[k]] -= 1;
    // The projected subgradient, its length and its angle with the last direction.
    double gg[4] = {0, 0, 0, 0}, gd[4] = {0, 0, 0, 0}, dd[4] = {0, 0, 0, 0};
    const uint8_t* out = run.row_out.data();
    for (i = 0; i < rows; ++i) {
      if ((u[i] <= 0 && g[i] < 0) || out[i]) g[i] = 0;
      gg[i & 3] += g[i] * g[i];
      gd[i & 3] += g[i] * d[i];
      dd[i & 3] += d[i] * d[i];
    }
    if ((gg[0] + gg[1]) + (gg[2] + gg[3]) == 0) break;  // the columns of negative cost cover every row once: optimal
    // The step follows the subgradient deflected by the last direction where the two
    // point apart, which damps the zigzag of plain subgradient steps.
    const double gds = (gd[0] + gd[1]) + (gd[2] + gd[3]), dds = (dd[0] + dd[1]) + (dd[2] + dd[3]);
    const double beta = gds < 0 && dds > 0 ? -gds / dds : 0;
    double nn[4] = {0, 0, 0, 0};
    for (i = 0; i < rows; ++i) {
      d[i] = g[i] + beta * d[i];
      if (u[i] <= 0 && d[i] < 0) d[i] = 0;
      nn[i & 3] += d[i] * d[i];
    }
    const double norm = (nn[0] + nn[1]) + (nn[2] + nn[3]);
    if (norm == 0) break;
    const double t = run.lambda * (target - value) / norm;
    for (i = 0; i < rows; ++i) u[i] = std::max(0.0, u[i] + t * d[i]);
  }
  return run.best;
}

double lagrangian_polish(lagrangian_run& run, int passes) {
  const size_t rows = run.rows.size(), columns = run.columns.size();
  std::vector<double>& u = run.best_u;
  std::vector<double>& rc = run.g;  // borrowed: per column here
  rc.assign(columns, 1.0);
  for (size_t j = 0; j < columns; ++j)
    rc[j] = 1 - sum_over(u.data(), run.members.data(), run.start[j], run.start[j + 1]);
  for (int pass = 0; pass < passes; ++pass) {
    bool moved = false;
    for (size_t i = 0; i < rows; ++i) {
      if (run.row_out[i]) continue;
      double a1 = 1e300, a2 = 1e300;
      for (uint32_t k = run.row_start[i]; k < run.row_start[i + 1]; ++k) {
        if (run.column_out[run.row_members[k]]) continue;
        const double a = rc[run.row_members[k]] + u[i];
        if (a < a1) {
          a2 = a1;
          a1 = a;
        } else if (a < a2) {
          a2 = a;
        }
      }
      double target = u[i];
      if (u[i] < a1 - 1e-12) target = std::max(0.0, a1);
      else if (u[i] > a2 + 1e-12) target = std::max(0.0, a2);
      if (target == u[i]) continue;
      const double delta = target - u[i];
      u[i] = target;
      for (uint32_t k = run.row_start[i]; k < run.row_start[i + 1]; ++k) rc[run.row_members[k]] -= delta;
      moved = true;
    }
    if (!moved) break;
  }
  double value = 0;
  for (size_t i = 0; i < rows; ++i) value += u[i];
  for (size_t j = 0; j < columns; ++j) {
    if (run.column_out[j]) continue;
    const double s = 1 - sum_over(u.data(), run.members.data(), run.start[j], run.start[j + 1]);
    if (s < 0) value += s;
  }
  run.best = value;  // the bound of the multipliers now kept (never lower, but for rounding)
  rc.assign(rows + 1, 0);
  return run.best;
}

void lagrangian_end(const lagrangian_run& run, std::vector<double>& u, std::vector<double>& reduced) {
  for (size_t i = 0; i < run.rows.size(); ++i)
    if (!run.row_out[i]) u[run.rows[i]] = run.best_u[i];
  for (size_t j = 0; j < run.columns.size(); ++j)
    if (!run.column_out[j])
      reduced[run.columns[j]] = 1 - sum_over(run.best_u.data(), run.members.data(), run.start[j], run.start[j + 1]);
}
