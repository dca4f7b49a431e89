// The command line: the truth-table file, then options in any order.
#pragma once

/// Sets option_flags, mcclusky_limit, output_file_name, xms_size_kb and the limits from the
/// arguments. With no arguments it shows the usage screen and ends the program (status 0).
/// A numeric option argument of more than 19 characters, or an -o name of more than 29,
/// is refused with a message and status 1.
void parse_command_line(int argc, char** argv);

/// The banner, the usage block and the size of the free extended memory.
void show_usage();
