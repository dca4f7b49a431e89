// Local search: smaller covers next to a cover found.
//
// A greedy or dived cover is usually a column or two above the minimum, and the
// difference is often local: two chosen columns whose rows one other column covers, once
// the rest of the cover is counted. Each chosen column has its own rows, those that no
// other chosen column covers; a column that covers all of them can replace it, and the
// swap may leave a third chosen column with no rows of its own, which then leaves. When
// no swap does, the cover moves along a swap of equal size (a plateau move), the column
// that left barred for a while so that the walk does not come straight back, and the
// search goes on from there, keeping the smallest cover seen.
#include "exact/local_search.h"

#include <algorithm>

namespace {

struct walk_state {
  const cover_matrix& m;
  std::vector<uint8_t> in;
  std::vector<uint32_t> count;  // per row: the chosen columns covering it
  std::vector<uint32_t> mark;  // per row: the generation that marked it
  uint32_t generation = 0;
  uint64_t work = 0;

  void add(uint32_t c) {
    in[c] = 1;
    for (const uint32_t* p = m.rows_begin(c); p != m.rows_end(c); ++p)
      if (m.row_live[*p]) ++count[*p];
  }
  void remove(uint32_t c) {
    in[c] = 0;
    for (const uint32_t* p = m.rows_begin(c); p != m.rows_end(c); ++p)
      if (m.row_live[*p]) --count[*p];
  }
  bool redundant(uint32_t c) {
    for (const uint32_t* p = m.rows_begin(c); p != m.rows_end(c); ++p) {
      ++work;
      if (m.row_live[*p] && count[*p] < 2) return false;
    }
    return true;
  }
  // A chosen column other than d among those covering d's rows that has no row of its own.
  uint32_t redundant_near(uint32_t d) {
    for (const uint32_t* p = m.rows_begin(d); p != m.rows_end(d); ++p) {
      if (!m.row_live[*p]) continue;
      for (const uint32_t* q = m.columns_begin(*p); q != m.columns_end(*p); ++q) {
        ++work;
        if (*q != d && in[*q] && redundant(*q)) return *q;
      }
    }
    return UINT32_MAX;
  }
};

}  // namespace

std::vector<uint32_t> improve_cover(const cover_matrix& m, std::vector<uint32_t> cover, uint64_t effort,
                                    size_t enough) {
  walk_state w{m, std::vector<uint8_t>(m.columns, 0), std::vector<uint32_t>(m.rows, 0),
               std::vector<uint32_t>(m.rows, 0)};
  std::sort(cover.begin(), cover.end());
  for (uint32_t c : cover) w.add(c);
  std::vector<uint32_t> chosen = cover, best = cover;
  std::vector<uint64_t> barred(m.columns, 0);  // the move number until which a column may not come back
  std::vector<uint32_t> own;
  uint64_t move = 0;
  auto drop_redundant = [&]() {
    for (size_t i = chosen.size(); i-- > 0;)
      if (w.redundant(chosen[i])) {
        w.remove(chosen[i]);
        chosen.erase(chosen.begin() + ptrdiff_t(i));
      }
  };
  drop_redundant();
  if (chosen.size() < best.size()) best = chosen;
  while (w.work < effort && !chosen.empty() && best.size() > enough) {
    bool improved = false;
    uint32_t plateau_out = UINT32_MAX, plateau_in = UINT32_MAX;
    for (size_t i = 0; i < chosen.size() && !improved && w.work < effort; ++i) {
      const uint32_t c = chosen[(i + move) % chosen.size()];
      own.clear();
      uint32_t rarest = UINT32_MAX;
      for (const uint32_t* p = m.rows_begin(c); p != m.rows_end(c); ++p)
        if (m.row_live[*p] && w.count[*p] == 1) {
          own.push_back(*p);
          if (rarest == UINT32_MAX || m.row_size[*p] < m.row_size[rarest]) rarest = *p;
        }
      w.work += uint64_t(m.rows_end(c) - m.rows_begin(c));
      if (own.empty()) continue;
      // The columns that cover all of c's own rows: those of its rarest row that hold the rest.
      for (const uint32_t* q = m.columns_begin(rarest); q != m.columns_end(rarest); ++q) {
        const uint32_t d = *q;
        if (d == c || w.in[d] || !m.column_live[d] || barred[d] > move) continue;
        if (++w.generation == 0) {
          std::fill(w.mark.begin(), w.mark.end(), 0);
          w.generation = 1;
        }
        for (const uint32_t* p = m.rows_begin(d); p != m.rows_end(d); ++p) w.mark[*p] = w.generation;
        w.work += uint64_t(m.rows_end(d) - m.rows_begin(d)) + own.size();
        bool holds = true;
        for (uint32_t r : own) holds = holds && w.mark[r] == w.generation;
        if (!holds) continue;
        w.remove(c);
        w.add(d);
        const uint32_t e = w.redundant_near(d);
        if (e != UINT32_MAX) {
          w.remove(e);
          chosen.erase(std::find(chosen.begin(), chosen.end(), c));
          chosen.erase(std::find(chosen.begin(), chosen.end(), e));
          chosen.push_back(d);
          improved = true;
          break;
        }
        w.remove(d);
        w.add(c);
        if (plateau_out == UINT32_MAX) {
          plateau_out = c;
          plateau_in = d;
        }
      }
    }
    ++move;
    if (improved) {
      drop_redundant();
      if (chosen.size() < best.size()) best = chosen;
      continue;
    }
    if (plateau_out == UINT32_MAX) break;  // no move at all
    w.remove(plateau_out);
    w.add(plateau_in);
    *std::find(chosen.begin(), chosen.end(), plateau_out) = plateau_in;
    barred[plateau_out] = move + 2 + chosen.size() / 4;
  }
  std::sort(best.begin(), best.end());
  return best;
}
