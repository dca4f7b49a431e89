#include "common/options.h"

uint16_t option_flags = 0;
int16_t mcclusky_limit = 0;
char output_file_name[output_file_name_size];
char option_buffer[option_buffer_size];
uint16_t xms_size_kb = 0;
bool keys_option = false;
bool split_option = false;
