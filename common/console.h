// The console writer: all of the program's own text goes to standard output in CP932.
//
// Messages are written in the source as UTF-8 literals; the _jp forms below take such a
// literal and write its CP932 form, which the build makes (cp932.h). Standard output is
// fully buffered when it is not a terminal, so that long listings cost little; it is
// flushed before the program waits for a key and at exit.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

#include "common/cp932.h"

/// Sets up the buffering of standard output. Called once at start-up.
void console_open();

/// Whether standard output is a terminal.
bool console_is_terminal();

/// printf to the console; the format is plain ASCII (or already CP932).
void con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// printf to the console with a format already in CP932 (for con_printf_jp).
void con_printf_cp932(const char* format, ...);

/// Checks a format against its arguments when the program is built; never called.
int console_format_check(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// printf to the console with a UTF-8 format literal holding Japanese text.
#define con_printf_jp(utf8_format, ...)                                          \
  ((void)sizeof(console_format_check(utf8_format __VA_OPT__(, ) __VA_ARGS__)), \
   con_printf_cp932(jp(utf8_format) __VA_OPT__(, ) __VA_ARGS__))

/// Writes text as it stands, never as a format (it may hold "%" marks).
void con_text(const char* text);
/// The same for a UTF-8 literal holding Japanese text.
#define con_text_jp(utf8_text) con_text(jp(utf8_text))

/// Writes one character.
void con_char(char c);

/// Writes bytes as they stand (text the console wrote before, already in CP932).
void con_write(const char* bytes, size_t size);

/// From now on a copy of everything the console writes is appended to *copy as well (null:
/// no copy). Only the console's own text is copied, not what other writers put on
/// standard output.
void console_copy_to(std::string* copy);

/// Flushes standard output.
void con_flush();

/// fprintf to a file stream with a UTF-8 format literal holding Japanese text.
#define file_printf_jp(stream, utf8_format, ...)                                 \
  ((void)sizeof(console_format_check(utf8_format __VA_OPT__(, ) __VA_ARGS__)), \
   std::fprintf(stream, jp(utf8_format) __VA_OPT__(, ) __VA_ARGS__))
