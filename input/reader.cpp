#include "input/reader.h"

#include <cstdio>
#include <cstring>

#include "driver/console.h"
#include "driver/options.h"
#include "store/access.h"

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

int read_truth_table(char** argv) {
  std::FILE* f = std::fopen(argv[1], "r");
  if (f == nullptr) {
    con_text("read open err !!\n");
    return 1;
  }
  std::memset(input_names, 0, sizeof input_names);
  std::memset(output_names, 0, sizeof output_names);
  const bool open_analysis = option(opt_open);
  int matched = 0;
  int state = 0;
  int slot = 0;
  int position = 0;
  uint32_t column = 0;
  uint32_t vector = 0;
  char (*names)[name_size] = input_names;
  bool too_many_names = false;
  int ch;
  while ((ch = getc_unlocked(f)) != EOF) {
    if (matched < keyword_length && ch == keyword[matched]) ++matched;
    switch (state) {
      case 0:
        if (ch == '(' && matched == keyword_length) state = 1;
        break;
      case 1:
      case 3:
        if (ch == '[') {
          names = state == 1 ? input_names : output_names;
          state += 1;
          slot = 0;
          position = 0;
        }
        break;
      case 2:
      case 4:
        if (ch == ']') {
          if (state == 2) {
            count_in = slot;
            state = 3;
          } else {
            count_out = slot;
            vector = 0;
            state = 5;
          }
        } else if (ch >= 0x21 && ch <= 0x7F) {
          if (ch == ',') {
            if (slot + 1 >= name_slots) {
              too_many_names = true;
              break;
            }
            names[slot][position] = '\0';
            ++slot;
            position = 0;
          } else if (position < name_size - 1) {
            names[slot][position++] = char(ch);
          }
        }
        break;
      case 5:
        if (ch == '[') {
          state = 6;
          column = 0;
        }
        break;
      case 6:
        if (ch == ']') {
          state = 7;
          column = 0;
        } else if (int v = cell_value(ch, open_analysis); v >= 0) {
          db26_put(column++, vector, uint32_t(v));
        }
        break;
      case 7:
        if (ch == '[') {
          state = 8;
          column = 0;
        }
        break;
      case 8:
        if (ch == ';') {
          state = 5;
          ++vector;
        } else if (int v = cell_value(ch, open_analysis); v >= 0) {
          db27_put(column++, vector, uint32_t(v));
        }
        break;
    }
    if (too_many_names) break;
  }
  if (too_many_names) {
    std::fclose(f);
    con_printf("too many names in a list (more than %d) !!\n", name_slots);
    return 1;
  }
  if (std::ferror(f)) {
    std::fclose(f);
    con_text("read open err !!\n");
    return 1;
  }
  count_logic = int32_t(vector);
  count_in += 1;
  count_out += 1;
  if (option(opt_quine_list)) print_listing();
  if (std::fclose(f) != 0) {
    con_text("Close Error !! \n");
    return 1;
  }
  return 0;
}
