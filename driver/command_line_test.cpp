/*
 * Each test hands parse_command_line a made-up argument list, then checks the globals it sets, the
 * status it ends with and the console text. Status -1 stands for a parse that came back without
 * ending the program; 0 and 1 are real exit statuses. The helper parse starts each run from a
 * fresh store, so a test may parse several times and see just the last list's effect.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/options.h"
#include "store/layout.h"
#include "tests/unit_support.h"

namespace {

// Parses "jol file" followed by the given options.
int parse(std::vector<std::string> options, std::string* out = nullptr) {
  fresh_store();
  // run_jol asks the system for this size before parsing; here it is fixed by hand, so results do
  // not depend on the machine.
  xms_size_kb = 65535;
  std::vector<std::string> words = {"jol", "t.tt"};
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must be complete before this loop and
  // outlive the parse.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int status = -1;
  std::string text = capture_stdout([&] { status = ended_status([&] { parse_command_line(int(words.size()), argv.data()); }); });
  if (out) *out = text;
  return status;
}

struct flag_case {
  std::vector<std::string> options;
  uint16_t flags;
};

// gtest finds this by argument-dependent lookup and names a failing case by its options instead of
// its raw bytes.
void PrintTo(const flag_case& c, std::ostream* os) {
  for (const auto& o : c.options) *os << '"' << o << "\" ";
}

class OptionFlags : public ::testing::TestWithParam<flag_case> {};

TEST_P(OptionFlags, SetsTheBits) {
  EXPECT_EQ(parse(GetParam().options), -1);
  // The whole value is compared, so a stray extra bit fails too.
  EXPECT_EQ(option_flags, GetParam().flags);
}

// -XT drops the flags set before it: "-q" then "-XT" leaves 0x80, the reverse order 0x81. It also
// matches as the start of an argument or of a later word, while "-q" must be the whole argument,
// in lower case. -k and -s set no bit here.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionFlags,
    ::testing::Values(flag_case{{}, 0}, flag_case{{"-q"}, 0x1}, flag_case{{"-a", "-d", "-c", "-p"}, 0x4e},
                      flag_case{{"-m3"}, 0x10}, flag_case{{"-ofile"}, 0x100}, flag_case{{"-q", "-XT"}, 0x80},
                      flag_case{{"-XT", "-q"}, 0x81}, flag_case{{"-XTanything", "-X0050"}, 0x80},
                      flag_case{{"-Q", "-A", "-xt", "-qq", "q"}, 0}, flag_case{{"x -q"}, 0},
                      flag_case{{"x -XT"}, 0x80}, flag_case{{"-d", "-d"}, 0x4},
                      flag_case{{"-k", "-s"}, 0}));

// Two digits after -X or -Y pick the entry and the value starts at position 4: "-Y05965" sets
// entry 5 to 965. Spaces, one plus sign and leading zeros may precede the digits.
TEST(CommandLine, NumbersAreReadFromTheirFixedPosition) {
  EXPECT_EQ(parse({"-Y05965", "-X26 300", "-m12", "-XMS2048", "-X00+7", "-Y01 12", "-Y07 +65", "-Y0800012"}), -1);
  EXPECT_EQ(limit_y[5], 965u);
  EXPECT_EQ(limit_x[26], 300u);
  EXPECT_EQ(mcclusky_limit, 12);
  EXPECT_EQ(xms_size_kb, 2048);
  EXPECT_EQ(limit_x[0], 7u);
  EXPECT_EQ(limit_y[1], 12u);
  EXPECT_EQ(limit_y[7], 65u);
  EXPECT_EQ(limit_y[8], 12u);
  // The largest accepted values; of the two -XMS options the later one wins.
  EXPECT_EQ(parse({"-XMS65535", "-Y274294967295", "-m32767", "-X050", "-XMS0"}), -1);
  EXPECT_EQ(xms_size_kb, 0);
  EXPECT_EQ(limit_y[27], 4294967295u);
  EXPECT_EQ(mcclusky_limit, 32767);
  EXPECT_EQ(limit_x[5], 0u);
}

TEST(CommandLine, WordMatchReadsTheNumberFromTheArgumentsOwnPosition) {
  // The option may stand after a space, but its number is read from position 4 of the
  // whole argument.
  EXPECT_EQ(parse({"a -X0110"}), -1);  // "0110"
  // The entry number still follows the option: in "a -X0110" the digits 01 pick entry 1, and the
  // same two digits open the value 0110.
  EXPECT_EQ(limit_x[1], 110u);
  EXPECT_EQ(parse({"ab-Y0312"}), -1);  // no word starts with the option
  EXPECT_EQ(limit_y[3], 50u);
}

// Whatever is not a decimal number in range, read where the option's number stands, is
// refused before any work, with the argument as given.
class BadNumbers : public ::testing::TestWithParam<const char*> {};

TEST_P(BadNumbers, AreRefused) {
  std::string out;
  EXPECT_EQ(parse({"-q", GetParam(), "-Y05965"}, &out), 1);
  // The message is the entire output, so the parse stops at the first refusal.
  EXPECT_EQ(out, std::string("bad number in option ") + GetParam() + " !!\n");
}

// The numeric edges are one past the largest value, such as 65536 for -XMS; 4294967297 would wrap
// to 1 in 32 bits. In "ab -Y0312" position 4 holds the Y, so no number is found.
INSTANTIATE_TEST_SUITE_P(Cases, BadNumbers,
                         ::testing::Values("-X05", "-Y05x", "-Y06 x", "-Y27-1", "-Y27+-1", "-Y05 965 ", "-Y05+ 1",
                                           "-Y004294967296", "-Y014294967297", "-XMS", "-XMSabc", "-XMS-1",
                                           "-XMS65536", "-XMS4294967295", "-m", "-m-2", "-m32768", " -m",
                                           "ab -Y0312", "abcd -Y03", "abcd9 -Y04", "-Y05965 -Y06100"));

TEST(CommandLine, OutputNameIsTheRestOfTheArgument) {
  parse({"-oout.abl"});
  EXPECT_STREQ(output_file_name, "out.abl");
  parse({"-ofirst", "-osecond"});
  EXPECT_STREQ(output_file_name, "second");
  // A bare -o gives an empty name but still sets its flag.
  parse({"-o"});
  EXPECT_STREQ(output_file_name, "");
  EXPECT_EQ(option_flags, 0x100);
}

TEST(CommandLine, TooLongArgumentsAreRefused) {
  std::string out;
  // 4 + 16 = 20 characters, one over the limit; with 15 digits the length passes and the range
  // check refuses instead.
  EXPECT_EQ(parse({"-Y05" + std::string(16, '1')}, &out), 1);
  EXPECT_NE(out.find("19"), std::string::npos);
  EXPECT_EQ(parse({"-Y05" + std::string(15, '1')}, &out), 1);  // in length, but not in range
  EXPECT_EQ(out.find("too long"), std::string::npos);
  // An -o name may be as long as a path the system opens.
  EXPECT_EQ(parse({"-o" + std::string(4096, 'n')}, &out), 1);
  EXPECT_NE(out.find("4095"), std::string::npos);
  EXPECT_EQ(parse({"-o" + std::string(4095, 'n')}), -1);
  EXPECT_EQ(std::strlen(output_file_name), 4095u);
  EXPECT_EQ(parse({"-m" + std::string(100000, '9')}), 1);
}

TEST(CommandLine, NoArgumentsShowTheUsageAndEndWithZero) {
  fresh_store();
  xms_size_kb = 65535;
  // A writable array, since argv holds char* and a string literal does not convert to that.
  char name[] = "jol";
  char* argv[] = {name, nullptr};
  int status = -1;
  std::string out = capture_stdout([&] { status = ended_status([&] { parse_command_line(1, argv); }); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out.substr(0, 59), std::string(58, '=') + "\n");
  // The marks of the usage block are text, not formats.
  EXPECT_NE(out.find(" -m%1   McClusky analysis list   %1 "), std::string::npos);
  EXPECT_NE(out.find(" -X%3%4 "), std::string::npos);
}

TEST(Usage, BannerLinesAreFiftyEightColumns) {
  fresh_store();
  xms_size_kb = 65535;
  std::string out = capture_stdout([] { show_usage(); });
  // In CP932 a full-width character is two bytes and two columns.
  size_t start = 0;
  for (int line = 0; line < 7; ++line) {
    size_t end = out.find('\n', start);
    // A missing newline makes find return npos, so the width comes out huge and the check fails.
    EXPECT_EQ(end - start, 58u) << "line " << line;
    start = end + 1;
  }
  EXPECT_EQ(out.substr(out.size() - 20), "XMS size   65535 KB\n");
}

TEST(Usage, WithoutExtendedMemoryEndsWithTheNoXmsLine) {
  fresh_store();
  xms_size_kb = 0;
  std::string out = capture_stdout([] { show_usage(); });
  std::string last = cp932_text("XMSがないときはこのﾌﾟﾛｸﾞﾗﾑは使えません。\n");
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

}  // namespace
