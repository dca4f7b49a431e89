// The console writer: all of the program's own text goes to standard output in CP932.
//
// Messages are written in the source as UTF-8 and converted to CP932 once, the first time
// they are used. Standard output is fully buffered when it is not a terminal, so that long
// listings cost little; it is flushed before the program waits for a key and at exit.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

/// Sets up the buffering of standard output. Called once at start-up.
void console_open();

/// Whether standard output is a terminal.
bool console_is_terminal();

/// The CP932 form of a UTF-8 text. The text must live for the whole run (a literal): the
/// result is cached by its address. ASCII text comes back unchanged.
const char* jp(const char* utf8);

/// printf to the console; the format is plain ASCII (or already CP932).
void con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// printf to the console with a UTF-8 format holding Japanese text, converted to CP932.
void con_printf_jp(const char* utf8_format, ...) __attribute__((format(printf, 1, 2)));

/// Writes text as it stands, never as a format (it may hold "%" marks).
void con_text(const char* text);
void con_text_jp(const char* utf8_text);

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

/// The same for a file stream: Japanese formats converted to CP932.
void file_printf_jp(std::FILE* f, const char* utf8_format, ...) __attribute__((format(printf, 2, 3)));
