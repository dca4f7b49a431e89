// The -o file over a whole run.
//
// A run that fails (any exit status but 0, or a death by SIGINT, SIGTERM, SIGHUP or SIGQUIT)
// leaves the file as it was before the run. Without -a the equations are appended: the
// file's length is taken at the start, every later attempt cuts the file back to it (an
// abandoned attempt leaves no equations behind), and a failed run cuts it back once more; a
// file that the run created is removed. With -a the whole ABEL source goes to a temporary
// file beside it, which takes the file's place (and its permissions) only at the end of a
// successful run. A file that is not a regular file (a device such as /dev/null, a FIFO) is
// written directly, and so is the file when no temporary file can be made beside it.
#pragma once

/// Takes the file's state at the start of the run; with -a makes the temporary file. Once
/// per run, after the keyboard is set up (its signal handlers are chained to).
void output_file_begin();

/// The path the writers open: the temporary file with -a, else the -o name.
const char* output_file_path();

/// At the start of every attempt after the first: cuts an appended file back to its length
/// at the start of the run.
void output_file_new_attempt();

/// At the end of the run with its exit status: a successful run keeps what it wrote (the
/// temporary file is renamed into place), a failed one undoes it. Returns the status, 1
/// when the file could not be put in place.
int output_file_end(int status);

/// A failure to open ("open") or write ("write") the -o file: one line on standard error
/// naming the file and the system's reason, the first time in the run for each kind.
void output_file_failed(const char* what, int error_number);
