// The operator's keyboard: "q" or "Q" during the analysis offers to stop the run.
//
// The keyboard is standard input. On a terminal that the run owns (its process group is
// the terminal's foreground group) the terminal is put in a no-echo, non-canonical mode for
// the run and restored on every exit, signals included; a run in the background never
// touches the terminal and hears no keys. When standard input is a pipe or a file, no key
// ever comes, unless -k asks for its bytes as keys: they are then taken as they arrive, and
// the end of input means no key is waiting. Standard input that held the truth table ("-")
// gives no keys.
#pragma once
#include <cstdint>

/// Chooses how keys are read and, on an owned terminal, sets its mode. Called once.
void keyboard_open();
/// Restores the terminal's mode. Safe to call at any time, more than once.
void keyboard_close();

/// Set once no key can come any more (standard input ended, or there is none).
extern bool keyboard_silent;
void poll_quit_key_now();

/// Never waits. Takes a waiting key, if any: "q" or "Q" calls confirm_abort; other keys are
/// dropped.
inline void poll_quit_key() {
  if (!keyboard_silent) poll_quit_key_now();
}

/// Whether no key is waiting now: none read and not yet taken, and none that standard input
/// holds (it may look, reading what is there for the polls to come).
bool keyboard_quiet();

/// How many keys the run has taken so far (at the polls and at the prompt).
uint32_t keys_taken();

/// Shows the usage report and asks whether to stop: "y"/"Y" ends the run with status 1,
/// "n"/"N" (or the end of input) goes on; other keys are ignored.
void confirm_abort();
