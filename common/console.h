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
// Messages are written in the source as UTF-8 and converted to CP932 once, the first time
// they are used. A stream that is not a terminal is fully buffered, so that long listings
// cost little; both are flushed before the program waits for a key and at exit.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>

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
inline void con_char(char c) { std::putc(c, message_stream()); }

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

/// The same for a file stream: Japanese formats converted to CP932.
void file_printf_jp(std::FILE* f, const char* utf8_format, ...) __attribute__((format(printf, 2, 3)));
