/*
 * Builds the flat two-way chart and keeps its live flags, counts, trail and marks in step as rows
 * and columns are killed and revived. Both makers fill in the rows' side and leave the rest to
 * finish. Killing and reviving are written once over cover_side, a set of references into the
 * matrix, and called with the sides swapped. The trail works as a stack: undo revives in the
 * reverse order of the kills, which is what restores the counts exactly.
 */
#include "exact/cover_matrix.h"

namespace {

void finish(cover_matrix& m) {
  // The columns' side from the rows' side, then the live state.
  m.column_start.assign(size_t(m.columns) + 1, 0);
  // Counts go one place late, so the running sum leaves each column's first offset. Rows {0, 2}
  // and {2} over three columns give 0, 1, 0, 2, then 0, 1, 1, 3.
  for (uint32_t c : m.row_columns) ++m.column_start[size_t(c) + 1];
  for (uint32_t c = 0; c < m.columns; ++c) m.column_start[size_t(c) + 1] += m.column_start[c];
  m.column_rows.resize(m.row_columns.size());
  // The next free slot of each column, in a copy because column_start must survive. Rows are
  // visited in ascending order, so each column's rows come out ascending.
  std::vector<uint32_t> fill(m.column_start.begin(), m.column_start.end() - 1);
  for (uint32_t r = 0; r < m.rows; ++r)
    for (const uint32_t* p = m.columns_begin(r); p != m.columns_end(r); ++p) m.column_rows[fill[*p]++] = r;
  m.row_signature.assign(m.rows, 0);
  m.column_signature.assign(m.columns, 0);
  for (uint32_t r = 0; r < m.rows; ++r)
    for (const uint32_t* p = m.columns_begin(r); p != m.columns_end(r); ++p) {
      // Signatures describe the full lists; kills leave them alone, so bits of dead partners stay
      // set.
      m.row_signature[r] |= signature_bit(*p);
      m.column_signature[*p] |= signature_bit(r);
    }
  m.row_live.assign(m.rows, 1);
  m.column_live.assign(m.columns, 1);
  m.row_size.resize(m.rows);
  m.column_size.resize(m.columns);
  for (uint32_t r = 0; r < m.rows; ++r) m.row_size[r] = m.row_start[r + 1] - m.row_start[r];
  for (uint32_t c = 0; c < m.columns; ++c) m.column_size[c] = m.column_start[c + 1] - m.column_start[c];
  m.live_rows = m.rows;
  m.live_columns = m.columns;
  m.live_entries = m.row_columns.size();
  m.row_touched.assign(m.rows, 0);
  m.column_touched.assign(m.columns, 0);
  m.touched_rows.clear();
  m.touched_columns.clear();
  m.trail.clear();
}

}  // namespace

size_t cover_matrix::bytes() const {
  return (row_start.capacity() + row_columns.capacity() + column_start.capacity() + column_rows.capacity() +
          column_id.capacity() + row_size.capacity() + column_size.capacity() + trail.capacity() +
          touched_rows.capacity() + touched_columns.capacity()) *
             sizeof(uint32_t) +
         (row_signature.capacity() + column_signature.capacity()) * sizeof(uint64_t) + row_live.capacity() +
         column_live.capacity() + row_touched.capacity() + column_touched.capacity();
}

cover_side row_side(cover_matrix& m) {
  // Fields are matched by position, and live and touched have the same type, so a swap of the two
  // would still compile.
  return {m.row_start, m.row_columns, m.row_signature, m.row_live, m.row_size, m.live_rows, m.row_touched,
          m.touched_rows};
}

cover_side column_side(cover_matrix& m) {
  return {m.column_start, m.column_rows, m.column_signature, m.column_live, m.column_size, m.live_columns,
          m.column_touched, m.touched_columns};
}

namespace {

// Kills element i of one side (tag 0 for a row, 1 for a column): its live partners lose it.
void kill(cover_matrix& m, cover_side self, cover_side other, uint32_t i, uint32_t tag) {
  // Element i must be live: a second kill would lower live_count again and leave two trail
  // entries.
  self.live[i] = 0;
  --self.live_count;
  // size[i] already excludes partners killed earlier. It is left unchanged here so that revive can
  // add back the same number.
  m.live_entries -= self.size[i];
  // Row 5 is written as 10 and column 5 as 11.
  m.trail.push_back(2 * i + tag);
  for (const uint32_t* p = self.begin(i); p != self.end(i); ++p)
    if (other.live[*p]) {
      // A dead partner keeps the count it died with, which its own revival relies on.
      --other.size[*p];
      if (!other.touched[*p]) {
        other.touched[*p] = 1;
        other.touched_list.push_back(*p);
      }
    }
}

// Brings element i back: its live partners regain it.
void revive(cover_matrix& m, cover_side self, cover_side other, uint32_t i) {
  // With revivals in reverse order, the partners live now are those that were live at the kill, so
  // the same counts rise again.
  for (const uint32_t* p = self.begin(i); p != self.end(i); ++p)
    if (other.live[*p]) ++other.size[*p];
  self.live[i] = 1;
  ++self.live_count;
  m.live_entries += self.size[i];
}

}  // namespace

void cover_matrix::kill_row(uint32_t r) { kill(*this, row_side(*this), column_side(*this), r, 0); }

void cover_matrix::kill_column(uint32_t c) { kill(*this, column_side(*this), row_side(*this), c, 1); }

void cover_matrix::take_column(uint32_t c) {
  // Closing the rows first brings the column's count to 0, so killing it then marks no row as
  // having lost a column.
  for (const uint32_t* p = rows_begin(c); p != rows_end(c); ++p)
    if (row_live[*p]) kill_row(*p);
  kill_column(c);
}

void cover_matrix::undo(size_t mark) {
  // The mark is the trail's length before the kills: with trail 10, 11 and mark 1, only column 5
  // comes back.
  while (trail.size() > mark) {
    const uint32_t e = trail.back();
    trail.pop_back();
    if (e & 1)
      revive(*this, column_side(*this), row_side(*this), e >> 1);
    else
      revive(*this, row_side(*this), column_side(*this), e >> 1);
  }
  clear_touched();
}

void cover_matrix::clear_touched() {
  // Going through the lists resets just the flags that were set, not the whole arrays.
  for (uint32_t r : touched_rows) row_touched[r] = 0;
  for (uint32_t c : touched_columns) column_touched[c] = 0;
  touched_rows.clear();
  touched_columns.clear();
}

void cover_matrix::touch_all() {
  for (uint32_t r = 0; r < rows; ++r)
    if (row_live[r] && !row_touched[r]) {
      row_touched[r] = 1;
      touched_rows.push_back(r);
    }
  for (uint32_t c = 0; c < columns; ++c)
    if (column_live[c] && !column_touched[c]) {
      column_touched[c] = 1;
      touched_columns.push_back(c);
    }
}

cover_matrix make_cover_matrix(uint32_t columns, std::vector<uint32_t> row_start, std::vector<uint32_t> row_columns,
                               std::vector<uint32_t> ids) {
  cover_matrix m;
  // row_start needs at least its leading 0, which alone means no rows.
  m.rows = uint32_t(row_start.size() - 1);
  m.columns = columns;
  m.column_id = std::move(ids);
  m.row_start = std::move(row_start);
  m.row_columns = std::move(row_columns);
  finish(m);
  return m;
}

cover_matrix extract_cover_matrix(const cover_matrix& m, const std::vector<uint32_t>& rows,
                                  const std::vector<uint32_t>& columns) {
  std::vector<uint32_t> local(m.columns, UINT32_MAX);
  cover_matrix s;
  s.rows = uint32_t(rows.size());
  s.columns = uint32_t(columns.size());
  s.column_id.resize(columns.size());
  for (uint32_t i = 0; i < columns.size(); ++i) {
    local[columns[i]] = i;
    // Taking the id from m keeps the chart's own numbers through repeated extraction.
    s.column_id[i] = m.column_id[columns[i]];
  }
  s.row_start.reserve(rows.size() + 1);
  s.row_start.push_back(0);
  for (uint32_t r : rows) {
    // Local numbers follow the ascending order of columns, so the new rows stay ascending without
    // a sort.
    for (const uint32_t* p = m.columns_begin(r); p != m.columns_end(r); ++p)
      if (m.column_live[*p] && local[*p] != UINT32_MAX) s.row_columns.push_back(local[*p]);
    s.row_start.push_back(uint32_t(s.row_columns.size()));
  }
  finish(s);
  return s;
}
