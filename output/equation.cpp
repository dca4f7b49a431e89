// The equation writer.
//
// For one output: "name   = " then the product of every chosen prime, separated by
// "\n\n       # ", each product its literals joined by " & " (" name" for a 1 cell, "!name"
// for a 0 cell; dash and dont_care cells are left out), and " ; \n\n" at the end. A product
// with no literal at all is the constant 1 and is written so.
#include "output/equation.h"

#include <cerrno>

#include "common/console.h"
#include "common/options.h"
#include "input/reader.h"
#include "minimise/terms.h"
#include "output/output_file.h"
#include "store/access.h"

bool output_write_failed = false;

void emit_equation(std::FILE* out, int32_t o) {
  bool any = false;
  for (int32_t p = 0; p < prime_count && !any; ++p) any = db15_get(p) == term_in;
  if (!any) return;
  std::fprintf(out, "%-6s = ", output_names[o]);
  bool first_product = true;
  for (int32_t p = 0; p < prime_count; ++p) {
    if (db15_get(p) != term_in) continue;
    if (!first_product) std::fputs("\n\n       # ", out);
    first_product = false;
    int literals = 0;
    for (int32_t v = 0; v < count_in; ++v) {
      uint16_t cell = db02_get(v, p);
      if (cell != 0 && cell != 1) continue;
      if (literals++ > 0) std::fputs(" & ", out);
      std::fprintf(out, cell == 1 ? " %s" : "!%s", input_names[v]);
    }
    if (literals == 0) std::fputs(" 1", out);
  }
  std::fputs(" ; \n\n", out);
}

void print_equation(int32_t o) { emit_equation(result_stream(), o); }

void write_equation(int32_t o) {
  std::FILE* f = std::fopen(output_file_path(), "a");
  if (f == nullptr) {
    con_text("write open error !!\n");
    output_file_failed("open", errno);
    output_write_failed = true;
    return;
  }
  emit_equation(f, o);
  if (std::fclose(f) != 0) {
    output_file_failed("write", errno);
    output_write_failed = true;
  }
}
