#include "common/console.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

bool stdout_is_terminal = false;

}  // namespace

void console_open() {
  static bool opened = false;
  if (opened) return;
  opened = true;
  stdout_is_terminal = isatty(STDOUT_FILENO) != 0;
  if (!stdout_is_terminal) {
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  }
}

bool console_is_terminal() { return stdout_is_terminal; }

namespace {

std::string* copy_target = nullptr;

void write_formatted(const char* format, va_list args) {
  if (copy_target == nullptr) {
    std::vfprintf(stdout, format, args);
    return;
  }
  char small[512];
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (size_t(n) < sizeof small) {
    con_write(small, size_t(n));
  } else {
    std::string large(size_t(n) + 1, '\0');
    std::vsnprintf(large.data(), large.size(), format, again);
    con_write(large.data(), size_t(n));
  }
  va_end(again);
}

}  // namespace

void console_copy_to(std::string* copy) { copy_target = copy; }

void con_write(const char* bytes, size_t size) {
  std::fwrite(bytes, 1, size, stdout);
  if (copy_target != nullptr) copy_target->append(bytes, size);
}

void con_char(char c) {
  std::putc(c, stdout);
  if (copy_target != nullptr) copy_target->push_back(c);
}

void con_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_formatted(format, args);
  va_end(args);
}

void con_printf_cp932(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_formatted(format, args);
  va_end(args);
}

void con_text(const char* text) { con_write(text, std::strlen(text)); }

void con_flush() { std::fflush(stdout); }

