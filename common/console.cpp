#include "common/console.h"

#include <iconv.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

bool stdout_is_terminal = false;

std::string to_cp932(const char* utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fputs("jol: the C library cannot convert text to CP932\n", stderr);
    std::abort();
  }
  size_t in_left = std::strlen(utf8);
  std::string out(in_left * 2 + 8, '\0');
  char* in = const_cast<char*>(utf8);
  char* dst = out.data();
  size_t out_left = out.size();
  if (iconv(cd, &in, &in_left, &dst, &out_left) == static_cast<size_t>(-1)) {
    std::fprintf(stderr, "jol: text not convertible to CP932: %s\n", utf8);
    std::abort();
  }
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

bool is_ascii(const char* s) {
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) >= 0x80) return false;
  return true;
}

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

const char* jp(const char* utf8) {
  static std::unordered_map<const char*, std::string> cache;
  auto it = cache.find(utf8);
  if (it == cache.end()) it = cache.emplace(utf8, is_ascii(utf8) ? std::string(utf8) : to_cp932(utf8)).first;
  return it->second.c_str();
}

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

void con_printf_jp(const char* utf8_format, ...) {
  va_list args;
  va_start(args, utf8_format);
  write_formatted(jp(utf8_format), args);
  va_end(args);
}

void con_text(const char* text) { con_write(text, std::strlen(text)); }

void con_text_jp(const char* utf8_text) { con_text(jp(utf8_text)); }

void con_flush() { std::fflush(stdout); }

void file_printf_jp(std::FILE* f, const char* utf8_format, ...) {
  va_list args;
  va_start(args, utf8_format);
  std::vfprintf(f, jp(utf8_format), args);
  va_end(args);
}
