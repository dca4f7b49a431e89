// The equation writer.
//
// For one output: "name   = " then the product of every chosen prime, separated by
// "\n\n       # ", each product its literals joined by " & " (" name" for a 1 cell, "!name"
// for a 0 cell; dash and dont_care cells are left out), and " ; \n\n" at the end. A product
// with no literal at all is the constant 1 and is written so.
#include "output/equation.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/console.h"
#include "common/options.h"
#include "input/reader.h"
#include "minimise/terms.h"
#include "output/output_file.h"
#include "store/access.h"

bool output_write_failed = false;

void append_equation(std::string& text, const char* name, const uint16_t* cells, size_t products) {
  if (products == 0) return;
  char head[name_size + 16];
  std::snprintf(head, sizeof head, "%-6s = ", name);
  text += head;
  // The names' lengths taken once (every product repeats them); the text is written into
  // room for the longest equation these products can make, then cut to its length.
  std::vector<size_t> length(size_t(std::max(count_in, 0)));
  size_t longest_product = 12;
  for (int32_t v = 0; v < count_in; ++v) longest_product += (length[size_t(v)] = std::strlen(input_names[v])) + 4;
  const size_t start = text.size();
  text.resize(start + products * longest_product + 8);
  char* out = text.data() + start;
  auto put = [&out](const char* s, size_t n) {
    std::memcpy(out, s, n);
    out += n;
  };
  for (size_t p = 0; p < products; ++p, cells += count_in) {
    if (p > 0) put("\n\n       # ", 11);
    int literals = 0;
    for (int32_t v = 0; v < count_in; ++v) {
      if (cells[v] != 0 && cells[v] != 1) continue;
      if (literals++ > 0) put(" & ", 3);
      *out++ = cells[v] == 1 ? ' ' : '!';
      put(input_names[v], length[size_t(v)]);
    }
    if (literals == 0) put(" 1", 2);
  }
  put(" ; \n\n", 5);
  text.resize(size_t(out - text.data()));
}

namespace {

// The equation text of output o from the chosen primes of DB02 (in storage kept from output
// to output).
const std::string& equation_of(int32_t o) {
  static std::vector<uint16_t> cells;
  static std::string text;
  cells.clear();
  text.clear();
  size_t products = 0;
  for (int32_t p = 0; p < prime_count; ++p) {
    if (db15_get(p) != term_in) continue;
    ++products;
    for (int32_t v = 0; v < count_in; ++v) cells.push_back(db02_get(v, p));
  }
  append_equation(text, output_names[o], cells.data(), products);
  return text;
}

// The -o file opened for one equation, or null after the message.
std::FILE* open_equation_file() {
  std::FILE* f = std::fopen(output_file_path(), "a");
  if (f == nullptr) {
    con_text("write open error !!\n");
    output_file_failed("open", errno);
    output_write_failed = true;
  }
  return f;
}

void close_equation_file(std::FILE* f) {
  if (std::fclose(f) != 0) {
    output_file_failed("write", errno);
    output_write_failed = true;
  }
}

}  // namespace

void emit_equation(std::FILE* out, int32_t o) {
  const std::string& text = equation_of(o);
  std::fwrite(text.data(), 1, text.size(), out);
}

void print_equation(int32_t o) { emit_equation(result_stream(), o); }

void write_equation(int32_t o) {
  if (std::FILE* f = open_equation_file()) {
    emit_equation(f, o);
    close_equation_file(f);
  }
}

void write_equation_text(const std::string& text) {
  if (std::FILE* f = open_equation_file()) {
    std::fwrite(text.data(), 1, text.size(), f);
    close_equation_file(f);
  }
}
