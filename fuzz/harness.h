// What the fuzz targets share: a process set up once so that a run of jol can be made again
// and again in it, and the run itself.
//
// The console and the program's lines for standard error go to /dev/null and the keyboard
// reads /dev/null, so that no listing costs more than its formatting and no run waits for a
// key. Every run works in one private
// folder, made at start and removed at exit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The private working folder (made on the first call, together with the rest of the set-up).
const std::string& fuzz_work_dir();

/// Writes bytes to a file of the working folder, replacing it; returns its path.
std::string fuzz_write_file(const std::string& name, const uint8_t* data, size_t size);

/// Runs the program with these arguments (the program's name is put before them) and
/// returns its exit status.
int fuzz_run(const std::vector<std::string>& args);

/// Removes every file of the working folder except the one named.
void fuzz_clear_work_dir(const std::string& keep);
