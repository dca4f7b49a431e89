#include "common/console.h"

#include <iconv.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

std::FILE* diag_stream = stderr;

namespace {

bool messages_are_terminal = false;
std::FILE* messages = stdout;

// The result held back under -s: a stream that writes into a string.
std::string held_result;
std::FILE* held_stream = nullptr;

ssize_t hold_write(void*, const char* data, size_t size) {
  held_result.append(data, size);
  return ssize_t(size);
}

std::FILE* holding_stream() {
  if (held_stream == nullptr) {
    cookie_io_functions_t io = {nullptr, hold_write, nullptr, nullptr};
    held_stream = fopencookie(nullptr, "w", io);
    if (held_stream == nullptr) return stdout;  // no stream to spare: write it directly
  }
  return held_stream;
}

std::FILE* results = stdout;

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
  messages = stdout;
  results = stdout;
  messages_are_terminal = isatty(STDOUT_FILENO) != 0;
  if (opened) return;
  opened = true;
  if (!messages_are_terminal) {
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  }
}

void console_split_streams(bool split) {
  static bool buffered = false;
  if (held_stream != nullptr) std::fflush(held_stream);
  held_result.clear();
  results = split ? holding_stream() : stdout;
  messages = split ? diag_stream : stdout;
  messages_are_terminal = isatty(fileno(messages)) != 0;
  if (!split || buffered || messages != stderr) return;
  buffered = true;
  static char buffer[1 << 16];
  std::setvbuf(stderr, buffer, messages_are_terminal ? _IOLBF : _IOFBF, sizeof buffer);
}

std::FILE* message_stream() { return messages; }

std::FILE* result_stream() { return results; }

void console_new_attempt() {
  if (results != held_stream) return;
  std::fflush(held_stream);
  held_result.clear();
}

void console_release_result() {
  if (results != held_stream) return;
  std::fflush(held_stream);
  std::fwrite(held_result.data(), 1, held_result.size(), stdout);
  held_result.clear();
}

bool console_is_terminal() { return messages_are_terminal; }

const char* jp(const char* utf8) {
  static std::unordered_map<const char*, std::string> cache;
  auto it = cache.find(utf8);
  if (it == cache.end()) it = cache.emplace(utf8, is_ascii(utf8) ? std::string(utf8) : to_cp932(utf8)).first;
  return it->second.c_str();
}

void con_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(messages, format, args);
  va_end(args);
}

void con_printf_jp(const char* utf8_format, ...) {
  va_list args;
  va_start(args, utf8_format);
  std::vfprintf(messages, jp(utf8_format), args);
  va_end(args);
}

void con_text(const char* text) { std::fputs(text, messages); }

void con_text_jp(const char* utf8_text) { std::fputs(jp(utf8_text), messages); }

void con_flush() {
  std::fflush(stdout);
  std::fflush(diag_stream);
}

bool console_failed() { return std::ferror(stdout) || (messages != stdout && std::ferror(messages)); }

void diag_printf(const char* format, ...) {
  std::fputs("jol: ", diag_stream);
  va_list args;
  va_start(args, format);
  std::vfprintf(diag_stream, format, args);
  va_end(args);
  std::fputc('\n', diag_stream);
}

void file_printf_jp(std::FILE* f, const char* utf8_format, ...) {
  va_list args;
  va_start(args, utf8_format);
  std::vfprintf(f, jp(utf8_format), args);
  va_end(args);
}
