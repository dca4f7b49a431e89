// Run-wide settings that the command line sets and every stage reads.
#pragma once
#include <cstdint>

/// Option bits of option_flags.
inline constexpr uint16_t opt_quine_list = 0x0001;   // -q
inline constexpr uint16_t opt_abel = 0x0002;         // -a
inline constexpr uint16_t opt_memory_report = 0x0004;  // -d
inline constexpr uint16_t opt_open = 0x0008;         // -c (also set and cleared per attempt)
inline constexpr uint16_t opt_mcclusky_list = 0x0010;  // -m
inline constexpr uint16_t opt_progress = 0x0040;     // -p
inline constexpr uint16_t opt_self_test = 0x0080;    // -XT (assigns the whole word)
inline constexpr uint16_t opt_output_file = 0x0100;  // -o

inline constexpr int option_buffer_size = 20;      // numeric option arguments: 19 characters
inline constexpr int output_file_name_size = 4096;  // -o name: the longest path the system opens

extern uint16_t option_flags;
extern int16_t mcclusky_limit;
extern char output_file_name[output_file_name_size];
/// Whether output_file_name was written since it was last cleared (a run that gives no -o
/// then never touches its page).
extern bool output_file_name_written;
extern char option_buffer[option_buffer_size];
extern uint16_t xms_size_kb;

/// Options kept outside option_flags (the -XT rule compares that whole word).
extern bool keys_option;   // -k: keys from standard input even when it is not a terminal
                           // (cleared when standard input holds the table)
extern bool split_option;  // -s: standard output carries the result alone

inline bool option(uint16_t bit) { return (option_flags & bit) != 0; }
