// What the program does with the memory it frees.
#pragma once

/// Keeps freed memory in the process for the next allocation instead of handing it back to
/// the system, and takes large blocks from the same heap. A run frees and takes again its
/// working lists pass after pass (and output after output): memory handed back and taken
/// again costs a page fault on every page each time, and in the exact mode every change of
/// the address space also interrupts the worker threads. Called once, at the start of a run.
void keep_freed_memory();

