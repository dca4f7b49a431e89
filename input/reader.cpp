#include "input/reader.h"

#include <cstdio>
#include <cstring>

#include "driver/console.h"
#include "driver/fast_paths.h"
#include "driver/options.h"
#include "store/access.h"
#include "store/raw.h"

char input_names[name_slots][name_size];
char output_names[name_slots][name_size];
int32_t count_in = 0;
int32_t count_out = 0;
int32_t count_logic = 0;

namespace {

constexpr char keyword[] = "test_vectors";
constexpr int keyword_length = 12;

void print_listing() {
  con_text("----- input  -----\n");
  for (int i = 0; i < count_in; ++i) con_printf("%4d  %s \n", i, input_names[i]);
  con_text("----- output -----\n");
  for (int i = 0; i < count_out; ++i) con_printf("%4d  %s \n", i, output_names[i]);
  for (int32_t r = 0; r < count_logic; ++r) {
    for (int32_t c = 0; c < count_in; ++c) con_printf("%1x", unsigned(db26_get(c, r) & 0xFF));
    con_text(" -> ");
    for (int32_t c = 0; c < count_out; ++c) con_printf("%1x", unsigned(db27_get(c, r) & 0xFF));
    con_char('\n');
  }
  con_printf("count_logic = %5d\n", count_logic);
  con_printf("count_in    = %5d\n", count_in);
  con_printf("count_out   = %5d\n", count_out);
}

}  // namespace

namespace {

// The reader's state between characters.
struct reading {
  bool open_analysis = false;
  int matched = 0;  // letters of the keyword met so far
  int state = 0;
  int slot = 0;
  int position = 0;
  uint32_t column = 0;
  uint32_t vector = 0;
  char (*names)[name_size] = input_names;
  bool too_many_names = false;
};

// One character: the keyword matcher, then the state machine.
inline void feed(reading& s, int ch) {
  if (s.matched < keyword_length && ch == keyword[s.matched]) ++s.matched;
  switch (s.state) {
    case 0:
      if (ch == '(' && s.matched == keyword_length) s.state = 1;
      break;
    case 1:
    case 3:
      if (ch == '[') {
        s.names = s.state == 1 ? input_names : output_names;
        s.state += 1;
        s.slot = 0;
        s.position = 0;
      }
      break;
    case 2:
    case 4:
      if (ch == ']') {
        if (s.state == 2) {
          count_in = s.slot;
          s.state = 3;
        } else {
          count_out = s.slot;
          s.vector = 0;
          s.state = 5;
        }
      } else if (ch >= 0x21 && ch <= 0x7F) {
        if (ch == ',') {
          if (s.slot + 1 >= name_slots) {
            s.too_many_names = true;
            break;
          }
          s.names[s.slot][s.position] = '\0';
          ++s.slot;
          s.position = 0;
        } else if (s.position < name_size - 1) {
          s.names[s.slot][s.position++] = char(ch);
        }
      }
      break;
    case 5:
      if (ch == '[') {
        s.state = 6;
        s.column = 0;
      }
      break;
    case 6:
      if (ch == ']') {
        s.state = 7;
        s.column = 0;
      } else if (int v = cell_value(ch, s.open_analysis); v >= 0) {
        db26_put(s.column++, s.vector, uint32_t(v));
      }
      break;
    case 7:
      if (ch == '[') {
        s.state = 8;
        s.column = 0;
      }
      break;
    case 8:
      if (ch == ';') {
        s.state = 5;
        ++s.vector;
      } else if (int v = cell_value(ch, s.open_analysis); v >= 0) {
        db27_put(s.column++, s.vector, uint32_t(v));
      }
      break;
  }
}

void read_by_characters(std::FILE* f, reading& s) {
  for (int ch; !s.too_many_names && (ch = getc_unlocked(f)) != EOF;) feed(s, ch);
}

// The cells of one part of a vector, from block[i] until its closing character (true when
// it was met) or the end of the block. While the row lies within the table's limits and
// nothing has overflowed, the cells are stored directly and the marks raised as the
// accessors would have raised them, before any access that could overflow; otherwise they
// go through the accessors.
template <int Table>
bool cells_directly(const unsigned char* block, size_t& at, size_t n, unsigned char closing, const int* cell_of,
                    uint32_t& column_ref, uint32_t vector) {
  size_t i = at;
  uint32_t column = column_ref;
  bool closed = false;
  if (!overflow_flag && vector <= limit_y[Table]) {
    uint16_t* row = raw_row_for_write(Table, vector);
    const uint32_t last_column = limit_x[Table];
    const uint32_t first = column;
    while (i < n) {
      unsigned char ch = block[i++];
      if (ch == closing) {
        closed = true;
        break;
      }
      int v = cell_of[ch];
      if (v < 0) continue;
      if (column > last_column) {
        --i;  // the accessor takes this cell and the rest
        break;
      }
      row[column++] = uint16_t(v);
    }
    if (column > first) {
      raise_y_mark(Table, vector);
      raise_x_mark(Table, column - 1);
    }
  }
  for (; !closed && i < n;) {
    unsigned char ch = block[i++];
    if (ch == closing) {
      closed = true;
      break;
    }
    if (int v = cell_of[ch]; v >= 0) {
      if constexpr (Table == 26)
        db26_put(column++, vector, uint32_t(v));
      else
        db27_put(column++, vector, uint32_t(v));
    }
  }
  at = i;
  column_ref = column;
  return closed;
}

// The same reading a block at a time: each state runs its own loop over the block, and
// where only one character counts it goes straight to it. (The keyword matcher counts only
// before the header; it is not run after.)
void read_by_blocks(std::FILE* f, reading& s) {
  static unsigned char block[1 << 16];
  int cell_of[256];
  for (int ch = 0; ch < 256; ++ch) cell_of[ch] = cell_value(ch, s.open_analysis);
  int state = s.state;
  uint32_t column = s.column, vector = s.vector;
  for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) {
    size_t i = 0;
    while (i < n) {
      switch (state) {
        case 0:
          if (s.matched < keyword_length) {
            for (; i < n && s.matched < keyword_length; ++i)
              if (block[i] == keyword[s.matched]) ++s.matched;
            continue;
          }
          [[fallthrough]];
        case 1: case 3: {
          const unsigned char target = state == 0 ? '(' : '[';
          while (i < n && block[i] != target) ++i;  // mostly a few characters: no call
          if (i == n) continue;
          s.state = state;
          s.column = column;
          s.vector = vector;
          feed(s, block[i++]);
          state = s.state;
          column = s.column;
          vector = s.vector;
          continue;
        }
        case 5:
        case 7:
          // Between vectors, and between the two parts of one: only "[" counts.
          while (i < n && block[i] != '[') ++i;
          if (i == n) continue;
          ++i;
          state += 1;
          column = 0;
          continue;
        case 6:
          if (cells_directly<26>(block, i, n, ']', cell_of, column, vector)) {
            state = 7;
            column = 0;
          }
          continue;
        case 8:
          if (cells_directly<27>(block, i, n, ';', cell_of, column, vector)) {
            state = 5;
            ++vector;
          }
          continue;
        default:  // the name lists
          s.state = state;
          s.column = column;
          s.vector = vector;
          feed(s, block[i++]);
          state = s.state;
          column = s.column;
          vector = s.vector;
          if (s.too_many_names) return;
          continue;
      }
    }
  }
  s.state = state;
  s.column = column;
  s.vector = vector;
}

}  // namespace

int read_truth_table(char** argv) {
  std::FILE* f = std::fopen(argv[1], "r");
  if (f == nullptr) {
    con_text("read open err !!\n");
    return 1;
  }
  std::memset(input_names, 0, sizeof input_names);
  std::memset(output_names, 0, sizeof output_names);
  reading s;
  s.open_analysis = option(opt_open);
  if (reference_build)
    read_by_characters(f, s);
  else
    read_by_blocks(f, s);
  if (s.too_many_names) {
    std::fclose(f);
    con_printf("too many names in a list (more than %d) !!\n", name_slots);
    return 1;
  }
  if (std::ferror(f)) {
    std::fclose(f);
    con_text("read open err !!\n");
    return 1;
  }
  count_logic = int32_t(s.vector);
  count_in += 1;
  count_out += 1;
  if (option(opt_quine_list)) print_listing();
  if (std::fclose(f) != 0) {
    con_text("Close Error !! \n");
    return 1;
  }
  return 0;
}
