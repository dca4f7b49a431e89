// A copy of part of a table, kept across attempts and put back into a later layout.
#pragma once
#include <cstdint>
#include <vector>

struct table_region {
  int table = 0;
  uint32_t rows = 0;     // rows 0 .. rows - 1 (the elements of a one-dimensional table)
  uint32_t columns = 0;  // columns 0 .. columns - 1 (1 for a one-dimensional table)
  // The elements, row after row (column after column in a table stored so); or, as_bits,
  // each row's cells as two words of bits (store/cell_bits.h: "high", then "either").
  std::vector<uint16_t> words;
  bool as_bits = false;
  // Nonzero where the copy was made from rows held elsewhere (row_bits_source below): the
  // number its source gave them.
  uint32_t source = 0;
};

/// The elements of rows 0 .. rows - 1 and columns 0 .. columns - 1 of word table t (or of a
/// one-dimensional word table with columns 1), as the layout in force holds them; storage is
/// memory to hold them in (its contents are dropped). A part of a table stored by rows, of
/// at most 16 columns, whose every cell holds a term value (0, 1, dash or dont_care) is kept
/// as bits: a copy of a list of terms takes two words a row instead of one a cell (fresh
/// memory costs a fault per page).
table_region copy_region(int t, uint32_t rows, uint32_t columns = 1, std::vector<uint16_t>&& storage = {});

/// Where rows of a table are held as bits elsewhere as well (the fast combining pass keeps the
/// working list it wrote packed), a copy of them is made from there instead of from the
/// table: the source fills two words a row ("high", then "either") for rows 0 .. rows - 1 and
/// columns 0 .. columns - 1 of table t (stored by rows, at most 16 columns), and gives a
/// nonzero number naming what it holds, only where it holds exactly the cells the layout in
/// force holds there; else it gives 0, and may have written into words. Given no words, it
/// only gives the number; so for a copy of DB13, the groups of the working list, where the
/// rows it holds are those of the list that it names.
using row_bits_source = uint32_t (*)(int t, uint32_t rows, uint32_t columns, uint16_t* words);
void set_row_bits_source(row_bits_source source);

/// Told of every copy put back (after it is written), where a fast form keeps the same rows
/// elsewhere and may take them from there instead of reading the table again.
using put_back_watcher = void (*)(const table_region& region);
void set_put_back_watcher(put_back_watcher watcher);

/// Writes the copy into the layout in force, the marks left alone. False (nothing written)
/// when the layout does not hold the region. A copy of the working list (DB01) or its groups
/// (DB13) counts as a rewrite of the list (store/access.h: list_rewrites).
bool put_back(const table_region& region);

/// Zeroes rows 0 .. rows - 1 and columns 0 .. columns - 1 of table t (1 for a
/// one-dimensional table) in the layout in force, the marks left alone. False (nothing
/// written) when the layout does not hold them.
bool zero_region(int t, uint32_t rows, uint32_t columns = 1);
