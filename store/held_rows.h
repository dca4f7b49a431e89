// Rows of the working list (DB01) held as bits instead of written.
//
// The fast combining pass keeps the list it makes packed and takes the next pass's list from
// there; a list put back after a restart is mostly taken from the list last combined. Their
// rows in DB01 are then mostly read by nothing. So the store may hold rows 0 .. n - 1 of
// DB01 as two words of bits a row (store/cell_bits.h: "high", then "either") in place of
// writing them: the table is as if they were written, and they are written the moment
// anything else reads or writes the table (its accessors, raw.h, the copies and put-backs of
// its parts all see to that first). Zeroing the table forgets them.
#pragma once
#include <cstdint>

/// Whether rows of DB01 are held.
extern bool list_rows_held;

/// Writes the held rows into DB01; none is held afterwards.
[[gnu::noinline]] void write_held_list_rows();

/// The held rows written, where there are any: before every other access of DB01.
inline void settle_list_rows() {
  if (list_rows_held) [[unlikely]]
    write_held_list_rows();
}

/// Held row r written, where it is one, for a read of it: the rows stay held. (Rows read one by
/// one, as the accessors read them, are written one by one, up to a number of them: then all.)
[[gnu::noinline]] void write_held_list_row(uint32_t r);
inline void settle_list_row(uint32_t r) {
  if (list_rows_held) [[unlikely]]
    write_held_list_row(r);
}

/// Holds rows 0 .. rows - 1 of DB01 (columns 0 .. columns - 1, at most 16, all within the
/// layout in force) in place of writing them; the rows held before past `rows` stay held, as
/// the table would hold them. Returns the words to fill with their bits, two a row.
uint16_t* hold_list_rows(uint32_t rows, uint32_t columns);

/// The number of rows held (0 where none is), their columns, and the bits of held row r.
uint32_t held_list_rows();
uint32_t held_list_columns();
const uint16_t* held_list_row_bits(uint32_t r);

/// Forgets the held rows without writing them: the table is being zeroed.
void forget_held_list_rows();
