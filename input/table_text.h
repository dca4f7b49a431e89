// The bytes of the truth-table file, read once per run.
//
// Every attempt of the analysis reads the table again, and the ABEL frame copies its test
// vectors from it after the last output. The file itself is read only the first time: the
// later readings work on the kept bytes, so that they cost no system calls, see the same
// table even if the file changes during the run, and work on a FIFO, which can be read
// only once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

/// How the reading of the file went.
enum class text_load { ok, open_failed, read_failed, close_failed };

/// Reads the whole file named `name` ("-": standard input) the first time it is called in a
/// run and keeps its bytes; later calls change nothing and return the first call's result.
/// A failed close still keeps what was read.
text_load load_table_text(const char* name);

/// Reads a stream that is already open, and that nothing has been read from through the C
/// library yet, up to its end and keeps its bytes, as load_table_text does for a named file
/// (the stream is not closed).
text_load load_table_text_from(std::FILE* stream);

/// Whether the bytes of this run have been read.
bool table_text_loaded();

/// The system's error number of a failed load (0 when it went well).
int table_text_errno();


/// The kept bytes (empty before the first load).
const std::string& table_text();

/// Forgets the kept bytes: the next load reads the file again. Called at the start of a run.
void forget_table_text();

/// The position just after the 12 letters of "test_vectors" in order (not necessarily
/// adjacent: the first occurrence of each letter after the one before counts), or the size
/// of the text when they never complete.
size_t after_keyword(const std::string& text);

/// The keyword of the test-vector section; its letters open the header when all have
/// occurred in order.
inline constexpr char table_keyword[] = "test_vectors";
inline constexpr int table_keyword_length = 12;
