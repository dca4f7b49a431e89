// The numbers of the exact mode's options.
//
// Unlike the design's numeric options, whose numbers are read from a fixed position and
// may be anything (a letter reads as 0), -t and -j take their number from the word that
// holds the option and refuse what is not one: a budget of "abc" seconds or of 0 threads
// has no meaning the program could guess.
#include "exact/exact_options.h"

#include <cstdlib>

bool exact_mode = false;
double exact_time_budget = 0;
int exact_threads = 0;
const char* exact_bad_argument = nullptr;

void reset_exact_options() {
  exact_mode = false;
  exact_time_budget = 0;
  exact_threads = 0;
  exact_bad_argument = nullptr;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool word_end(char c) { return c == '\0' || c == ' '; }

}  // namespace

bool read_exact_seconds(const char* word, double& seconds) {
  const char* p = word;
  int digits = 0;
  while (is_digit(*p)) ++p, ++digits;
  if (*p == '.')
    for (++p; is_digit(*p); ++p) ++digits;
  if (digits == 0 || !word_end(*p)) return false;
  const double value = std::strtod(word, nullptr);
  if (!(value > 0)) return false;
  seconds = value;
  return true;
}

bool read_exact_count(const char* word, int& count) {
  const char* p = word;
  long value = 0;
  for (; is_digit(*p); ++p) value = value >= 1000000 ? value : value * 10 + (*p - '0');
  if (p == word || !word_end(*p) || value < 1) return false;
  count = int(value);
  return true;
}
