// The working form of a covering chart during the search.
//
// Both directions of the chart are kept as flat arrays (the columns of each row, the rows
// of each column), built once; the search never edits them. What changes from node to
// node is which rows are still open and which columns still allowed: each row and column
// has a live flag and a count of its live partners, and every kill is written to a trail,
// so that a node undoes exactly its own changes when the search leaves it. A kill also
// marks the partners whose count fell (the rows that lost a column, the columns that lost
// a row): those are the only places where a reduction can newly apply, and the reduction
// step reads the marks instead of scanning the whole chart.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

/// The bit of a row or column number in a one-word signature of a set of them.
inline uint64_t signature_bit(uint32_t x) { return uint64_t(1) << ((x * 0x9E3779B1u) >> 26); }

struct cover_matrix {
  uint32_t rows = 0;
  uint32_t columns = 0;
  std::vector<uint32_t> row_start;      // rows + 1 offsets into row_columns
  std::vector<uint32_t> row_columns;    // the columns of each row, ascending
  std::vector<uint32_t> column_start;   // columns + 1 offsets into column_rows
  std::vector<uint32_t> column_rows;    // the rows of each column, ascending
  std::vector<uint32_t> column_id;      // the chart's number of each column
  std::vector<uint64_t> row_signature;  // one bit per column hash: a subset filter
  std::vector<uint64_t> column_signature;

  std::vector<uint8_t> row_live, column_live;
  std::vector<uint32_t> row_size, column_size;  // live partners
  uint32_t live_rows = 0;
  uint32_t live_columns = 0;
  uint64_t live_entries = 0;

  std::vector<uint32_t> trail;  // 2 * index + (1 for a column)

  // Rows that lost a column and columns that lost a row since the marks were last read.
  std::vector<uint32_t> touched_rows, touched_columns;
  std::vector<uint8_t> row_touched, column_touched;

  uint64_t entries() const { return row_columns.size(); }
  size_t bytes() const;

  const uint32_t* columns_begin(uint32_t r) const { return row_columns.data() + row_start[r]; }
  const uint32_t* columns_end(uint32_t r) const { return row_columns.data() + row_start[r + 1]; }
  const uint32_t* rows_begin(uint32_t c) const { return column_rows.data() + column_start[c]; }
  const uint32_t* rows_end(uint32_t c) const { return column_rows.data() + column_start[c + 1]; }

  /// Closes row r (covered or dominated): its columns lose it.
  void kill_row(uint32_t r);
  /// Removes column c from the chart: its rows lose it.
  void kill_column(uint32_t c);
  /// Takes column c into the cover: its open rows close, then it leaves the chart.
  void take_column(uint32_t c);
  /// Undoes every kill made since the trail had the given length, and drops the marks.
  void undo(size_t mark);
  /// Drops the marks of touched rows and columns.
  void clear_touched();
  /// Marks every live row and column as touched (a fresh chart: everything may reduce).
  void touch_all();
};

/// One side of a matrix, its rows or its columns, seen alike: what the kills, their undoing
/// and the dominance tests do on one side they do on the other with the sides swapped.
struct cover_side {
  const std::vector<uint32_t>& start;    // per element: offset of its partners
  const std::vector<uint32_t>& members;  // the partners (elements of the other side)
  const std::vector<uint64_t>& signature;
  std::vector<uint8_t>& live;
  std::vector<uint32_t>& size;
  uint32_t& live_count;
  std::vector<uint8_t>& touched;
  std::vector<uint32_t>& touched_list;

  const uint32_t* begin(uint32_t i) const { return members.data() + start[i]; }
  const uint32_t* end(uint32_t i) const { return members.data() + start[i + 1]; }
};

/// The rows of m, whose partners are columns.
cover_side row_side(cover_matrix& m);
/// The columns of m, whose partners are rows.
cover_side column_side(cover_matrix& m);

/// A matrix of the given rows (local column numbers below columns, ascending) with every
/// row and column live: row r holds row_columns[row_start[r] .. row_start[r + 1]); ids
/// gives the chart's number of each local column.
cover_matrix make_cover_matrix(uint32_t columns, std::vector<uint32_t> row_start, std::vector<uint32_t> row_columns,
                               std::vector<uint32_t> ids);

/// A fresh matrix of the live part of m restricted to the given live rows and columns (both
/// ascending): new row i is rows[i], new column j is columns[j].
cover_matrix extract_cover_matrix(const cover_matrix& m, const std::vector<uint32_t>& rows,
                                  const std::vector<uint32_t>& columns);
