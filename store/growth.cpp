#include "store/growth.h"

#include <cstdint>

#include "common/console.h"
#include "common/options.h"
#include "store/access.h"

namespace {

// One dimension of the growth set: a table and whether it is its X (else its Y) limit.
struct dimension {
  int table;
  bool is_x;
};

// X00..X06, X22, X26, X27, then Y00..Y27: the order of growth and of the report.
constexpr int growth_count = 38;
constexpr dimension growth_set(int k) {
  constexpr int x_tables[10] = {0, 1, 2, 3, 4, 5, 6, 22, 26, 27};
  return k < 10 ? dimension{x_tables[k], true} : dimension{k - 10, false};
}

uint32_t& limit_of(dimension d) { return d.is_x ? limit_x[d.table] : limit_y[d.table]; }
uint32_t mark_of(dimension d) { return d.is_x ? x_used[d.table] : y_used[d.table]; }

}  // namespace

void grow_limits() {
  if (option(opt_memory_report)) usage_report();
  for (int k = 0; k < growth_count; ++k) {
    dimension d = growth_set(k);
    uint32_t mark = mark_of(d);
    // Twice the mark; a mark past 2^31 (never reached by real tables) saturates rather than
    // wrapping to a limit below it.
    if (mark > limit_of(d)) limit_of(d) = mark > UINT32_MAX / 2 ? UINT32_MAX : mark * 2;
  }
  con_char('.');
  if (console_is_terminal()) con_flush();
}

void usage_report() {
  // Ten lines of four pairs (the third of two), each pair "Xnn[limit] = mark".
  constexpr int line_ends[] = {3, 7, 9, 13, 17, 21, 25, 29, 33, 37};
  int line = 0;
  for (int k = 0; k < growth_count; ++k) {
    dimension d = growth_set(k);
    con_printf("%c%02d[%-4lu] = %-4lu", d.is_x ? 'X' : 'Y', d.table, (unsigned long)limit_of(d),
               (unsigned long)mark_of(d));
    if (k == line_ends[line]) {
      con_char('\n');
      ++line;
    } else {
      con_text("  ");
    }
  }
  con_printf("TOTAL[%5s]\n", wide_text(layout_total));
}

void limit_report() {
  for (int t = 0; t < table_count; ++t) {
    if (is_two_dimensional(t))
      con_printf("X%02d[%-4lu] = %-4lu Y%02d[%-4lu] = %-4lu\n", t, (unsigned long)limit_x[t],
                 (unsigned long)x_used[t], t, (unsigned long)limit_y[t], (unsigned long)y_used[t]);
    else
      con_printf("                 Y%02d[%-4lu] = %-4lu\n", t, (unsigned long)limit_y[t],
                 (unsigned long)y_used[t]);
  }
}
