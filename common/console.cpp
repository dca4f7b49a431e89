/*
 * Routes text to two streams: messages go out through the con_ functions, results through whatever
 * result_stream returns. Once split, results collect in a memory stream whose bytes reach
 * held_result only on a flush, so text is dropped or released only after one. console_open points
 * both streams back at standard output, so a split has to follow it.
 */
#include "common/console.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "common/large_data.h"

std::FILE* diag_stream = stderr;

namespace {

bool messages_are_terminal = false;
std::FILE* messages = stdout;

// The result held back under -s: a stream that writes into a string.
std::string held_result;
std::FILE* held_stream = nullptr;

ssize_t hold_write(void*, const char* data, size_t size) {
  held_result.append(data, size);
  // A smaller count would tell stdio that the write failed.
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

}  // namespace

void console_open() {
  static bool opened = false;
  messages = stdout;
  results = stdout;
  messages_are_terminal = isatty(STDOUT_FILENO) != 0;
  // The streams are reset at every call, but the buffer is set once: setvbuf must come before any
  // output on its stream.
  if (opened) return;
  opened = true;
  if (!messages_are_terminal) {
    alignas(4096) LARGE_ZEROED_DATA static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  }
}

void console_split_streams(bool split) {
  static bool buffered = false;
  // Bytes still inside stdio would otherwise survive the clear and turn up in the next result.
  if (held_stream != nullptr) std::fflush(held_stream);
  held_result.clear();
  results = split ? holding_stream() : stdout;
  messages = split ? diag_stream : stdout;
  messages_are_terminal = isatty(fileno(messages)) != 0;
  if (!split || buffered || messages != stderr) return;
  buffered = true;
  alignas(4096) LARGE_ZEROED_DATA static char buffer[1 << 16];
  std::setvbuf(stderr, buffer, messages_are_terminal ? _IOLBF : _IOFBF, sizeof buffer);
}

std::FILE* message_stream() { return messages; }

std::FILE* result_stream() { return results; }

void console_new_attempt() {
  // Unequal whenever results go straight to stdout, including when fopencookie failed and
  // held_stream stayed null.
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

namespace {

std::string* copy_target = nullptr;

void write_formatted(const char* format, va_list args) {
  if (copy_target == nullptr) {
    std::vfprintf(messages, format, args);
    return;
  }
  char small[512];
  va_list again;
  // The first vsnprintf uses up args, so a second pass needs its own copy. Text of 511 characters
  // fits in small; one of 600 gets a 601-byte string, and 600 bytes are written, without the NUL.
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  if (n >= 0 && size_t(n) < sizeof small) {
    con_write(small, size_t(n));
  } else if (n >= 0) {
    std::string large(size_t(n) + 1, '\0');
    std::vsnprintf(large.data(), large.size(), format, again);
    // Going through con_write sends the same bytes to the stream and the copy.
    con_write(large.data(), size_t(n));
  }
  va_end(again);
}

}  // namespace

void console_copy_to(std::string* copy) { copy_target = copy; }

void con_write(const char* bytes, size_t size) {
  std::fwrite(bytes, 1, size, messages);
  if (copy_target != nullptr) copy_target->append(bytes, size);
}

void con_char(char c) {
  std::putc(c, messages);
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

