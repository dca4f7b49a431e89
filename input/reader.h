// The truth-table reader.
//
// The input is a text file in the shape of an ABEL test-vector section: somewhere after the
// letters of "test_vectors" (in order, not necessarily adjacent) a "(" opens the header,
// which holds the bracketed list of input names and the bracketed list of output names;
// then every vector is "[input cells] ... [output cells ... ;". Everything outside these
// brackets is skipped. The cells go to DB26 (inputs) and DB27 (outputs).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/cell_values.h"

inline constexpr int name_slots = 200;
inline constexpr int name_size = 20;  // 19 characters and the terminating NUL
inline constexpr int max_inputs = 16;

extern char input_names[name_slots][name_size];
extern char output_names[name_slots][name_size];

/// The bytes of a list of names up to the last that is not zero (a reading clears the lists
/// and writes their first slots).
size_t name_bytes_written(const char (&names)[name_slots][name_size]);
/// Numbers of inputs, outputs and vectors of the last reading.
extern int32_t count_in;
extern int32_t count_out;
extern int32_t count_logic;

/// Reads the file named by argv[1] into the names, the counters, DB26 and DB27, with the -q
/// listing. 0 when the file was read and closed; 1 after a message when it could not be
/// opened, read or closed, or when a name list holds more than 200 names. The file is read
/// the first time only; later calls in the run read its kept bytes (see table_text.h).
int read_truth_table(char** argv);

/// The truth table read into host memory instead of the table store (the exact mode): the
/// cells of the vectors closed by ";", each row as wide as its list of names. A cell that
/// a vector does not give holds 0; cells beyond the names are dropped.
struct host_table {
  int32_t inputs = 0;
  int32_t outputs = 0;
  int32_t vectors = 0;
  std::vector<uint8_t> in;   // cell of input c in vector r at in[r * inputs + c]
  std::vector<uint8_t> out;  // cell of output c in vector r at out[r * outputs + c]
};

/// Reads the file named by argv[1] as read_truth_table does, with the same names, counters,
/// messages, results and -q listing, but the cells go to `table`; "x" is stored as dash
/// under open analysis, as dont_care otherwise. The store is not touched.
int read_truth_table_to_host(char** argv, host_table& table, bool open_analysis);

/// The state the reading ended in (0 to 8; 5 and up once both name lists were closed).
extern int reader_end_state;

/// The value a cell character stands for, or -1 for a character that is no cell.
inline int cell_value(int ch, bool open_analysis) {
  switch (ch) {
    case '0': case 'L': case 'l': return 0;
    case '1': case 'H': case 'h': return 1;
    case 'c': return dash;
    case 'x': return open_analysis ? dash : dont_care;
    default: return -1;
  }
}
