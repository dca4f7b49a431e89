/*
 * Reads a truth-table file into names, counters and cells, either into the store
 * (read_truth_table) or into a host_table (read_truth_table_to_host). Both load the text and clear
 * the names in begin_reading, run the characters through a reading state with a sink for the
 * cells, and settle the counters in end_reading before any listing. The names and counters are
 * globals, so each reading replaces those of the one before.
 */
#include "input/reader.h"

#include <cstdio>
#include <cstring>

#include "common/console.h"
#include "common/fast_paths.h"
#include "common/large_data.h"
#include "common/options.h"
#include "input/reader_state.h"
#include "input/table_text.h"
#include "input/vector_scan.h"
#include "store/access.h"

// Each list of names from a page of its own: every reading clears them, and writes their first
// slots.
alignas(4096) LARGE_ZEROED_DATA char input_names[name_slots][name_size];
alignas(4096) LARGE_ZEROED_DATA char output_names[name_slots][name_size];

// Finds the end of the used part by scanning back over zeros, and returns one past the last
// non-zero byte, or 0 when all are zero. The word loop stops with n still past the non-zero word,
// and the byte loop trims the rest: if n stops at 16 and byte 10 is the last one set, the result
// is 11.
size_t name_bytes_written(const char (&names)[name_slots][name_size]) {
  const char* bytes = names[0];
  size_t n = sizeof names;
  for (uint64_t word = 0; n >= sizeof word; n -= sizeof word) {  // eight bytes at a time
    std::memcpy(&word, bytes + n - sizeof word, sizeof word);
    if (word != 0) break;
  }
  while (n > 0 && bytes[n - 1] == '\0') --n;
  return n;
}
// While cells are arriving, count_in and count_out are one less than the number of names;
// end_reading adds the one.
int32_t count_in = 0;
int32_t count_out = 0;
int32_t count_logic = 0;
int reader_end_state = 0;

namespace {

// The -q listing of what was read; cell(c, r) and out_cell(c, r) give the cells.
template <class InCell, class OutCell>
void print_listing(InCell cell, OutCell out_cell) {
  con_text("----- input  -----\n");
  for (int i = 0; i < count_in; ++i) con_printf("%4d  %s \n", i, input_names[i]);
  con_text("----- output -----\n");
  for (int i = 0; i < count_out; ++i) con_printf("%4d  %s \n", i, output_names[i]);
  for (int32_t r = 0; r < count_logic; ++r) {
    for (int32_t c = 0; c < count_in; ++c) con_printf("%1x", unsigned(cell(c, r) & 0xFF));
    con_text(" -> ");
    for (int32_t c = 0; c < count_out; ++c) con_printf("%1x", unsigned(out_cell(c, r) & 0xFF));
    con_char('\n');
  }
  con_printf("count_logic = %5d\n", count_logic);
  con_printf("count_in    = %5d\n", count_in);
  con_printf("count_out   = %5d\n", count_out);
}

// The start of a reading: the file's bytes (read the first time only) and fresh names.
// False after the message when the file could not be read.
bool begin_reading(char** argv, text_load& load) {
  load = load_table_text(argv[1]);
  // A failed close is let through here, since the text is available; closing_result reports it at
  // the end.
  if (load == text_load::open_failed || load == text_load::read_failed) {
    con_text("read open err !!\n");
    diag_printf("cannot %s %s: %s", load == text_load::open_failed ? "open" : "read", argv[1],
                std::strerror(table_text_errno()));
    return false;
  }
  std::memset(input_names, 0, sizeof input_names);
  std::memset(output_names, 0, sizeof output_names);
  return true;
}

// The end of a reading: the counters, then (after the listing) the result.
bool end_reading(const reading& s) {
  // Set before the check below, so it is also valid for a reading that is rejected.
  reader_end_state = s.state;
  if (s.too_many_names) {
    con_printf("too many names in a list (more than %d) !!\n", name_slots);
    return false;
  }
  count_logic = int32_t(s.vector);
  count_in += 1;
  count_out += 1;
  return true;
}

// Called last, so a close error gives status 1 only after the table has been stored and listed.
int closing_result(char** argv, text_load load) {
  if (load == text_load::close_failed) {
    con_text("Close Error !! \n");
    diag_printf("cannot close %s: %s", argv[1], std::strerror(table_text_errno()));
    return 1;
  }
  return 0;
}

// The cells of the exact mode's table, each row as wide as its name list.
struct host_sink {
  host_table& table;
  void put(std::vector<uint8_t>& cells, uint32_t width, uint32_t column, uint32_t vector, uint32_t value) {
    // Cells beyond the name list are dropped; without this they would land in the next row. Rows
    // lie one after another: with width 4, vector 2 and column 1 need 12 cells and write index 9.
    // Cells skipped on the way stay 0.
    if (column >= width) return;
    const size_t need = (size_t(vector) + 1) * width;
    if (cells.size() < need) cells.resize(need, 0);
    cells[size_t(vector) * width + column] = uint8_t(value);
  }
  void input(uint32_t column, uint32_t vector, uint32_t value) {
    put(table.in, uint32_t(count_in) + 1, column, vector, value);
  }
  void output(uint32_t column, uint32_t vector, uint32_t value) {
    put(table.out, uint32_t(count_out) + 1, column, vector, value);
  }
};

}  // namespace

int read_truth_table(char** argv) {
  text_load load;
  if (!begin_reading(argv, load)) return 1;
  reading s;
  s.open_analysis = option(opt_open);
  const std::string& text = table_text();
  if (reference_build) {
    store_sink sink;
    for (size_t i = 0; i < text.size() && !s.too_many_names; ++i) feed(s, (unsigned char)text[i], sink);
  } else {
    read_into_store_fast(s, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  }
  if (!end_reading(s)) return 1;
  // Must follow end_reading, whose final counters bound the loops of the listing.
  if (option(opt_quine_list))
    print_listing([](int32_t c, int32_t r) { return db26_get(c, r); },
                  [](int32_t c, int32_t r) { return db27_get(c, r); });
  return closing_result(argv, load);
}

int read_truth_table_to_host(char** argv, host_table& table, bool open_analysis) {
  table = host_table{};
  text_load load;
  if (!begin_reading(argv, load)) return 1;
  reading s;
  s.open_analysis = open_analysis;
  host_sink sink{table};
  const std::string& text = table_text();
  // The header goes through feed one character at a time until state 5, where feed_vectors takes
  // over at the same i with the same state. The reference build stays in this loop to the end of
  // the text, so the block below is then skipped.
  size_t i = 0;
  for (; i < text.size() && !s.too_many_names && (reference_build || s.state < 5); ++i)
    feed(s, (unsigned char)text[i], sink);
  if (i < text.size() && !s.too_many_names) {
    no_vector_marks marks;
    feed_vectors(s, reinterpret_cast<const unsigned char*>(text.data()), i, text.size(), sink, marks);
  }
  if (!end_reading(s)) return 1;
  table.inputs = count_in;
  table.outputs = count_out;
  table.vectors = count_logic;
  // Brings both arrays to exactly count_logic full rows: trailing cells that never arrived become
  // 0, and cells of a vector that was not counted are cut off. The widths match those used by
  // host_sink, because count_in and count_out have now had their one added.
  table.in.resize(size_t(count_logic) * size_t(count_in), 0);
  table.out.resize(size_t(count_logic) * size_t(count_out), 0);
  if (option(opt_quine_list))
    print_listing([&](int32_t c, int32_t r) { return table.in[size_t(r) * size_t(table.inputs) + size_t(c)]; },
                  [&](int32_t c, int32_t r) { return table.out[size_t(r) * size_t(table.outputs) + size_t(c)]; });
  return closing_result(argv, load);
}
