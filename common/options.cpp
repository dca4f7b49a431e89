/*
 * Holds the storage behind the run-wide settings, all starting at zero, empty or false.
 */
#include "common/options.h"

#include "common/large_data.h"

uint16_t option_flags = 0;
int16_t mcclusky_limit = 0;
LARGE_ZEROED_DATA char output_file_name[output_file_name_size];
bool output_file_name_written = false;
char option_buffer[option_buffer_size];
uint16_t xms_size_kb = 0;
bool keys_option = false;
bool split_option = false;
