// Limits of the tables and their layout in the block.
//
// Every table has a row limit Y and the two-dimensional ones a column limit X. The layout
// gives each table the byte size of the catalogue formula (X x Y x 2, Y x 4, Y x 2) and a
// start offset, and TOTAL, the end of the last table; that is what the -d report shows and
// what the budget tests. Inside the host block each table also gets room for the positions
// at an index equal to a limit: rows of X + 1 words and Y + 1 rows plus one word, Y + 2
// words for a word table, Y + 1 longs for DB07.
#pragma once
#include <cstdint>

#include "store/tables.h"

/// Limits X and Y of every table (X is 0 and unused for one-dimensional tables).
extern uint32_t limit_x[table_count];
extern uint32_t limit_y[table_count];

/// Sizes, offsets and totals of the layout are computed 128 bits wide, so that no limit
/// (at most 2^32 - 1 each) can make them wrap.
using wide_size = unsigned __int128;

/// Byte sizes of the catalogue layout and its end TOTAL (the tables one after another, each
/// start rounded down to 4 plus a gap of 16). A size or a total past 32 bits fails the
/// budget; the -d report prints the true value. The tables themselves lie where the
/// physical layout below puts them.
extern wide_size table_size[table_count];
extern wide_size layout_total;

/// The physical layout in force: the limits it was made for, the row length in words and
/// the first word of each table's storage inside the block.
extern uint32_t layout_x[table_count];
extern uint32_t layout_y[table_count];
extern uint32_t layout_row_words[table_count];
extern uint16_t* layout_base[table_count];

/// The truth table (DB26, DB27) is stored column after column: element (x, y) at word
/// x * layout_column_words + y. Its column limits (100 by default) are far above the inputs
/// and outputs a table has, and its rows many: stored row after row, its rows would be
/// spread over pages mostly unused, and each page written costs a fault. Every other
/// two-dimensional table is stored row after row (element (x, y) at y * layout_row_words +
/// x), which its direct forms rely on (raw_row).
inline constexpr bool stored_by_columns(int t) { return t == 26 || t == 27; }
extern uint32_t layout_column_words[table_count];
/// Bytes of the block that the physical layout needs.
extern wide_size layout_physical_bytes;

/// Whether the layout in force lies in the block held now (a block freed and allocated again
/// leaves none in force until the next layout).
bool layout_in_force();

/// Whether table t of the layout in force lies in a window of its own: it stays where it
/// is, and keeps its rows where they are while its column limit does not grow, whatever the
/// other limits.
bool in_own_window(int t);

/// The number of inputs of the table read (0: not known yet). The term tables DB01 to DB04
/// hold a cell per input in a row, and no access reaches a column past the inputs: where it
/// is known, and below their column limit, their rows take that many words in the layout
/// (the limits, the sizes reported and the overflows stay as they are).
void set_term_row_cells(uint32_t cells);

/// Sets every limit to its default.
void set_default_limits();

/// Computes sizes, starts and TOTAL from the current limits and, with -d, prints the size
/// report. Also lays the tables out physically when they fit the block, zeroing their
/// storage.
void compute_layout();

/// Whether the attempt may go on: the block's size in KB exceeds TOTAL / 1000 and the
/// physical layout fits the block.
bool layout_fits_budget();

/// Decimal text of a wide size.
const char* wide_text(wide_size value);
