// Independent blocks: the parts of a chart that share no column.
//
// When the rows fall into groups such that no column covers rows of two groups, a minimum
// cover is a minimum cover of each group put together, and the groups are far easier
// apart than together (the search would otherwise try every combination of their partial
// covers). Charts of real functions often fall apart like this once the essential and
// dominated columns are gone, and branching splits them further. A breadth-first walk
// over the live rows and columns finds the blocks in time proportional to the live chart.
#include "exact/blocks.h"

#include <algorithm>

namespace {

// Walks the block of row start, appending its rows and columns; seen marks rows (first
// m.rows entries) and columns (after them).
void walk(const cover_matrix& m, uint32_t start, std::vector<uint8_t>& seen, std::vector<uint32_t>& rows,
          std::vector<uint32_t>& columns) {
  size_t head = rows.size();
  rows.push_back(start);
  seen[start] = 1;
  while (head < rows.size()) {
    uint32_t r = rows[head++];
    for (const uint32_t* p = m.columns_begin(r); p != m.columns_end(r); ++p) {
      uint32_t c = *p;
      if (!m.column_live[c] || seen[m.rows + c]) continue;
      seen[m.rows + c] = 1;
      columns.push_back(c);
      for (const uint32_t* q = m.rows_begin(c); q != m.rows_end(c); ++q)
        if (m.row_live[*q] && !seen[*q]) {
          seen[*q] = 1;
          rows.push_back(*q);
        }
    }
  }
}

}  // namespace

std::vector<chart_block> chart_blocks(const cover_matrix& m) {
  std::vector<uint8_t> seen(size_t(m.rows) + m.columns, 0);
  std::vector<chart_block> blocks;
  for (uint32_t r = 0; r < m.rows; ++r) {
    if (!m.row_live[r] || seen[r]) continue;
    chart_block b;
    walk(m, r, seen, b.rows, b.columns);
    std::sort(b.rows.begin(), b.rows.end());
    std::sort(b.columns.begin(), b.columns.end());
    blocks.push_back(std::move(b));
  }
  return blocks;
}

bool gathered_chart_splits(const lagrangian_run& run, std::vector<uint32_t>& scratch) {
  const size_t rows = run.rows.size(), columns = run.columns.size();
  if (rows < 2) return false;
  // scratch: row marks, column marks, then the queue of rows.
  scratch.assign(rows + columns, 0);
  std::vector<uint32_t> queue;
  queue.reserve(rows);
  queue.push_back(0);
  scratch[0] = 1;
  for (size_t head = 0; head < queue.size(); ++head) {
    const uint32_t r = queue[head];
    for (uint32_t k = run.row_start[r]; k < run.row_start[r + 1]; ++k) {
      const uint32_t j = run.row_members[k];
      if (scratch[rows + j]) continue;
      scratch[rows + j] = 1;
      for (uint32_t q = run.start[j]; q < run.start[j + 1]; ++q)
        if (run.members[q] < rows && !scratch[run.members[q]]) {
          scratch[run.members[q]] = 1;
          queue.push_back(run.members[q]);
        }
    }
  }
  return queue.size() < rows;
}
