// The console writer: all of the program's own text, in CP932.
//
// Two streams: the result (the equations and the ABEL frame) always goes to standard
// output; the messages (progress lines, dots, listings, reports and every message of the
// design) go to standard output too, or to standard error once the streams are split (-s),
// so that standard output then carries the result alone. Split, the result of an attempt is
// held back until the attempt ends: an attempt abandoned for a restart leaves nothing on
// standard output, so that it holds one whole source. New diagnostics go to standard error
// whatever the option.
//
// Messages are written in the source as UTF-8 literals; the _jp forms below take such a
// literal and write its CP932 form, which the build makes (cp932.h). A stream that is not a
// terminal is fully buffered, so that long listings cost little; both are flushed before
// the program waits for a key and at exit.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

#include "common/cp932.h"

/// At the start of every run: messages and result go to standard output; the first call
/// also sets up its buffering.
void console_open();

/// From now on the messages go to standard error (diag_stream) and the result is held back
/// per attempt (-s), or with false both go to standard output again. Called before anything
/// is written.
void console_split_streams(bool split = true);

/// The stream of the messages: standard output, or standard error once split.
std::FILE* message_stream();
/// The stream of the result: standard output, or once split the attempt's held-back result.
std::FILE* result_stream();
/// A new attempt begins: the result held back from the one before is dropped.
void console_new_attempt();

/// Whether the message stream is a terminal.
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

/// From now on a copy of everything the console writes to the message stream is appended
/// to *copy as well (null: no copy). The result and other writers are not copied.
void console_copy_to(std::string* copy);

/// Flushes both streams (not the held-back result).
void con_flush();

/// Writes the held-back result to standard output; at the end of the run.
void console_release_result();

/// Whether a stream the program writes its text to (the result, and the messages when they
/// go elsewhere) could not be written.
bool console_failed();

/// One line on standard error: "jol: ", the formatted text and a line end.
void diag_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Standard error, where diag_printf writes (and the messages under -s); a harness may send
/// it elsewhere.
extern std::FILE* diag_stream;

/// fprintf to a file stream with a UTF-8 format literal holding Japanese text.
#define file_printf_jp(stream, utf8_format, ...)                                 \
  ((void)sizeof(console_format_check(utf8_format __VA_OPT__(, ) __VA_ARGS__)), \
   std::fprintf(stream, jp(utf8_format) __VA_OPT__(, ) __VA_ARGS__))
