// The Lagrangian lower bound and its multipliers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "exact/cover_matrix.h"

/// One run of subgradient steps on the live part of a chart, gathered into flat arrays.
struct lagrangian_run {
  std::vector<uint32_t> rows;     // the matrix row of each gathered row
  std::vector<uint32_t> columns;  // the matrix column of each gathered column
  std::vector<uint32_t> start;    // per gathered column: offset of its rows in members
  std::vector<uint32_t> members;  // gathered rows of each gathered column
  std::vector<uint32_t> row_start, row_members;  // the same, row by row
  std::vector<double> u, best_u, g, d;  // multipliers, the best ones, subgradient, direction
  std::vector<double> cost;  // per gathered column: its reduced cost at the last u evaluated
  std::vector<uint8_t> row_out, column_out;  // gathered rows and columns that have left since
  double best = 0;           // the best bound seen
  double last = 0;           // the bound at the last u evaluated
  double lambda = 1;
  int stale = 0;
  uint64_t steps = 0;
};

/// The bytes a run holds.
size_t lagrangian_bytes(const lagrangian_run& run);

/// Gathers the live part of m with the multipliers of its rows (u is indexed by matrix
/// row); lambda is the first step factor.
void lagrangian_begin(lagrangian_run& run, const cover_matrix& m, const std::vector<double>& u, double lambda);

/// Brings a gathered run up to date after m lost rows or columns (and nothing came back):
/// those that left stay in the arrays but count no more (their multipliers stay 0). The
/// step factor starts again at lambda.
void lagrangian_refresh(lagrangian_run& run, const cover_matrix& m, double lambda);

/// Takes at most steps subgradient steps aimed at target (the bound wanted) and returns the
/// best bound seen: for any multipliers u >= 0, the sum of u over the rows plus, over the
/// columns, the negative parts of 1 minus the sum of u over the column's rows is at most
/// the size of every cover. The step factor halves after patience steps without a better
/// bound; the run stops early when the bound reaches target, when the factor falls below
/// min_lambda, or when the multipliers are optimal.
double lagrangian_steps(lagrangian_run& run, double target, int steps, int patience, double min_lambda);

/// Raises the best bound by coordinate ascent from the best multipliers: each row's
/// multiplier in turn moves to where the bound is highest with the others held (between
/// the two smallest costs its columns would have without it). Returns the bound of the
/// best multipliers so changed.
double lagrangian_polish(lagrangian_run& run, int passes);

/// Writes the best multipliers back into u and the reduced cost of every gathered column
/// at those multipliers into reduced (indexed by matrix column; other entries untouched).
void lagrangian_end(const lagrangian_run& run, std::vector<double>& u, std::vector<double>& reduced);

/// The smallest whole number not below a bound computed in floating point.
inline uint32_t bound_ceiling(double bound) {
  if (bound <= 0) return 0;
  double c = bound - 1e-6;
  uint32_t k = uint32_t(c);
  return double(k) < c ? k + 1 : k;
}
