// The command line: the truth-table file, then options in any order.
#pragma once

/// Sets option_flags, mcclusky_limit, output_file_name, xms_size_kb, the limits, -k and -s
/// from the arguments (-s splits the console streams at once). With no arguments it shows
/// the usage screen and ends the program (status 0); -h or --help anywhere, argument 1
/// included, shows it with the options it does not list, --version one line (status 0).
/// A numeric option argument of more than 19 characters, or whose number is not a decimal
/// number in range, and an -o name longer than the longest path, are refused with a message
/// and status 1.
void parse_command_line(int argc, char** argv);

/// The banner, the usage block (with all_options, also the options it does not list) and
/// the size of the free extended memory.
void show_usage(bool all_options = false);
