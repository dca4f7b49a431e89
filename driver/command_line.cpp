#include "driver/command_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/console.h"
#include "common/end_run.h"
#include "common/options.h"
#include "exact/exact_options.h"
#include "store/layout.h"

namespace {

// The usage block is written verbatim: "%1" .. "%4" and "$1" are marks, not formats. The
// lines are in CP932, made when the program is built.
const char* const usage_lines[] = {
    jp(" -a     abel list              \n"),
    jp(" -q     quine    analysis list \n"),
    jp(" -c     open     analysis      \n"),
    jp(" -m%1   McClusky analysis list   "),
    jp("%1 表示する解析中の最少項の数  \n"),
    jp(" -o$1   出力ﾌｧｲﾙ名の指定         "),
    jp("$1 ﾌｧｲﾙ名\n"),
    jp(" -XMS%2 XMSﾒﾓﾘのｻｲｽﾞ指定         "),
    jp("%2 確保するXMSの容量  KB単位   \n"),
    jp(" -d     memory report     list \n"),
    jp(" -p     進行表示               \n"),
    jp(" -X%3%4 配列のｻｲｽﾞ指定           "),
    jp("%3 00 - 25 \n"),
    jp(" -Y%3%4     〃                   "),
    jp("%4 確保する個数                \n"),
    jp("       （例）Y05の配列に965個を確保するとき -Y05965\n"),
    jp("                               \n"),
};

// The options the usage block above does not show (-h adds them to the screen).
const char* const more_usage_lines[] = {
    jp(" -k     keys from standard input even when it is no terminal\n"),
    jp(" -s     standard output: the equations (or the ABEL source) alone\n"),
    jp(" -h     this screen (also --help);  --version  the version\n"),
    jp(" -      as the file name: the table from standard input\n"),
    jp(" -e     exact mode: the fewest products, no table store\n"),
    jp(" -t<s>  with -e: at most s seconds for each output's cover search\n"),
    jp(" -j<n>  with -e: n threads (default: one per core)\n"),
    jp("                               \n"),
};

const char* const banner = jp(
    "==========================================================\n"
    ";                                                        ;\n"
    ";   JOL ver 0.6 真理値表論理式コンバ－タ                 ;\n"
    ";                                                        ;\n"
    ";   JOL filename option                                  ;\n"
    ";                                                        ;\n"
    "==========================================================\n"
    "\n");

// A prefix option matches at the start of the argument or right after a space in it.
bool matches_prefix(const char* arg, const char* option_text) {
  size_t n = std::strlen(option_text);
  for (const char* word = arg;; ++word) {
    if (std::strncmp(word, option_text, n) == 0) return true;
    word = std::strchr(word, ' ');
    if (word == nullptr) return false;
  }
}

// The rest of the word of arg that begins with option_text (at the start of arg or right
// after a space), or null when no word does.
const char* word_after(const char* arg, const char* option_text) {
  size_t n = std::strlen(option_text);
  for (const char* word = arg;; ++word) {
    if (std::strncmp(word, option_text, n) == 0) return word + n;
    word = std::strchr(word, ' ');
    if (word == nullptr) return nullptr;
  }
}

// -e, -t<seconds>, -j<n>: a -t or -j whose number is not valid is refused after the whole
// command line was read, and only in the exact mode (without -e they change nothing).
void apply_exact_option(const char* arg) {
  if (matches_prefix(arg, "-e")) exact_mode = true;
  const bool fits = std::strlen(arg) < size_t(option_buffer_size);
  const char* seconds = word_after(arg, "-t");
  const char* threads = word_after(arg, "-j");
  if ((seconds && !(fits && read_exact_seconds(seconds, exact_time_budget))) ||
      (threads && !(fits && read_exact_count(threads, exact_threads))))
    if (exact_bad_argument == nullptr) exact_bad_argument = arg;
}

[[noreturn]] void refuse(const char* arg, const char* what, int limit) {
  con_printf("argument too long: %s (%s at most %d characters) !!\n", arg, what, limit);
  end_run(1);
}

// The number of a numeric option. The whole argument is copied into option_buffer and the
// number read from a fixed position of it (2 for -m, 4 for the others): blanks, an
// optional "+", then decimal digits, which must run to the end of the argument and give a
// value no larger than `largest`. Anything else is refused before any work is done.
uint32_t read_number(const char* arg, int position, uint32_t largest) {
  if (std::strlen(arg) >= size_t(option_buffer_size)) refuse(arg, "a numeric option has", option_buffer_size - 1);
  std::strcpy(option_buffer, arg);
  const char* p = option_buffer + std::min(size_t(position), std::strlen(option_buffer));
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  if (*p == '+') ++p;
  const char* digits = p;
  uint64_t value = 0;  // at most 19 digits: no overflow
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + uint64_t(*p - '0');
  if (p == digits || *p != '\0' || value > largest) {
    con_printf("bad number in option %s !!\n", arg);
    end_run(1);
  }
  return uint32_t(value);
}

void apply_option(const char* arg) {
  if (std::strcmp(arg, "-q") == 0) option_flags |= opt_quine_list;
  if (std::strcmp(arg, "-a") == 0) option_flags |= opt_abel;
  if (std::strcmp(arg, "-d") == 0) option_flags |= opt_memory_report;
  if (std::strcmp(arg, "-c") == 0) option_flags |= opt_open;
  if (matches_prefix(arg, "-m")) {
    option_flags |= opt_mcclusky_list;
    mcclusky_limit = int16_t(read_number(arg, 2, INT16_MAX));
  }
  if (std::strcmp(arg, "-p") == 0) option_flags |= opt_progress;
  if (matches_prefix(arg, "-XT")) option_flags = opt_self_test;
  if (matches_prefix(arg, "-o")) {
    option_flags |= opt_output_file;
    const char* name = std::strlen(arg) >= 2 ? arg + 2 : "";
    if (std::strlen(name) >= size_t(output_file_name_size)) refuse(arg, "an -o file name has", output_file_name_size - 1);
    std::strcpy(output_file_name, name);
    output_file_name_written = true;
  }
  if (matches_prefix(arg, "-XMS")) xms_size_kb = uint16_t(read_number(arg, 4, UINT16_MAX));
  constexpr int x_order[] = {0, 1, 2, 3, 4, 5, 6, 26, 27, 22};
  for (int t : x_order) {
    char text[8];
    std::snprintf(text, sizeof text, "-X%02d", t);
    if (matches_prefix(arg, text)) limit_x[t] = read_number(arg, 4, UINT32_MAX);
  }
  for (int t = 0; t < table_count; ++t) {
    char text[8];
    std::snprintf(text, sizeof text, "-Y%02d", t);
    if (matches_prefix(arg, text)) limit_y[t] = read_number(arg, 4, UINT32_MAX);
  }
  apply_exact_option(arg);
}

}  // namespace

void show_usage(bool all_options) {
  con_text(banner);
  for (const char* line : usage_lines) con_text(line);
  if (all_options)
    for (const char* line : more_usage_lines) con_text(line);
  if (xms_size_kb != 0)
    con_printf("XMS size   %-u KB\n", unsigned(xms_size_kb));
  else
    con_text_jp("XMSがないときはこのﾌﾟﾛｸﾞﾗﾑは使えません。\n");
}

void parse_command_line(int argc, char** argv) {
  if (argc < 2) {
    show_usage(false);
    end_run(0);
  }
  // -h, --help and --version stand for themselves wherever they are, the file's place
  // included; the first of them counts.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      show_usage(true);
      end_run(0);
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      con_text("jol " JOL_VERSION "\n");
      end_run(0);
    }
  }
  keys_option = split_option = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "-k") == 0) keys_option = true;
    if (std::strcmp(argv[i], "-s") == 0) split_option = true;
  }
  if (split_option) console_split_streams();
  option_flags = 0;
  reset_exact_options();
  for (int i = 2; i < argc; ++i) apply_option(argv[i]);
  if (exact_mode && exact_bad_argument != nullptr) {
    if (std::strlen(exact_bad_argument) >= size_t(option_buffer_size))
      refuse(exact_bad_argument, "a numeric option has", option_buffer_size - 1);
    con_printf("bad number in option %s !!\n", exact_bad_argument);
    end_run(1);
  }
}
