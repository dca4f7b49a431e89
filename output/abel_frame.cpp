/*
 * Writes the fixed text around the equations of an ABEL source: a header with constants and pin
 * names, then the test vectors copied from the table's text. Each part goes to the output file or
 * to the result stream through one shared routine. The header opens the file with "w" and empties
 * it, while the vectors append, so the header must be written first.
 */
#include "output/abel_frame.h"

#include <cerrno>
#include <cstdio>

#include "common/console.h"
#include "common/options.h"
#include "input/reader.h"
#include "input/table_text.h"
#include "output/equation.h"
#include "output/output_file.h"

namespace {

// The fixed lines of the header; the file form has one more trailing blank on seven of them.
void emit_header(std::FILE* out, bool file_form) {
  const char* pad = file_form ? " " : "";
  std::fprintf(out, "module     noname           %s\n\n", pad);
  std::fprintf(out, "title      'param1'       %s\n\n", pad);
  std::fputs("devname device\t'P16V8C'; \n\n", out);
  std::fprintf(out, "\" Constants:               %s\n\n", pad);
  std::fprintf(out, "H    =   1  ;               %s\n", pad);
  std::fprintf(out, "L    =   0  ;               %s\n", pad);
  std::fprintf(out, "x    =  .X. ;               %s\n", pad);
  std::fprintf(out, "c    =  .C. ;               %s\n\n", pad);
  std::fputs("\" input  pin names\n\n", out);
  // Pins follow the index: input 0 gets pin 2 and input 3 gets pin 5, while outputs count from 12.
  for (int i = 0; i < count_in; ++i) std::fprintf(out, "%-10s pin %3d ;\n", input_names[i], i + 2);
  std::fputs("\n\" output pin names\n\n", out);
  for (int i = 0; i < count_out; ++i) std::fprintf(out, "%-10s pin %3d ;\n", output_names[i], i + 12);
  std::fputs("\nequations \n\n", out);
}

// The test vectors come from the table's kept bytes: the same text the analysis read.
int copy_test_vectors(char** argv, std::FILE* out, bool to_file) {
  int failed = 0;
  const text_load load = load_table_text(argv[1]);
  // A failed close still leaves the text usable, so it is neither reported nor counted as a
  // failure here.
  const bool have_text = load == text_load::ok || load == text_load::close_failed;
  if (!have_text) {
    con_text("read open err !!\n");
    failed = 1;
  }
  // A failed load does not stop the file from being opened: the keyword line is still written, and
  // the result is 1.
  if (to_file) {
    out = std::fopen(output_file_path(), "a");
    if (out == nullptr) {
      con_text("write open err !!\n");
      output_file_failed("open", errno);
      failed = 1;
    }
  }
  if (out != nullptr) std::fprintf(out, "%s\n", table_keyword);
  if (have_text && out != nullptr) {
    const std::string& text = table_text();
    const size_t from = after_keyword(text);
    std::fwrite(text.data() + from, 1, text.size() - from, out);
  }
  // Buffered text may reach the disk only at fclose, so a full disk can first show here. The
  // result stream is left open.
  if (to_file && out != nullptr && std::fclose(out) != 0) {
    con_text("Close Error !! \n");
    output_file_failed("write", errno);
    failed = 1;
  }
  return failed;
}

}  // namespace

void write_abel_header() {
  std::FILE* f = std::fopen(output_file_path(), "w");
  if (f == nullptr) {
    con_text("write open error !!\n");
    output_file_failed("open", errno);
    output_write_failed = true;
    return;
  }
  emit_header(f, true);
  if (std::fclose(f) != 0) {
    output_file_failed("write", errno);
    output_write_failed = true;
  }
}

void print_abel_header() { emit_header(result_stream(), false); }

int write_test_vectors(char** argv) { return copy_test_vectors(argv, nullptr, true); }

int print_test_vectors(char** argv) { return copy_test_vectors(argv, result_stream(), false); }
