/*
 * Checks the conversion of Japanese text to CP932 and the usage screen written in it, whose layout
 * relies on one byte per column.
 */
#include "driver/console.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/command_line.h"
#include "driver/options.h"
#include "store/xms.h"
#include "tests/unit_support.h"

namespace {

TEST(Console, JapaneseTextIsWrittenInCp932) {
  EXPECT_EQ(std::string(jp("－")), "\x81\x7c");
  EXPECT_EQ(std::string(jp("　")), "\x81\x40");
  EXPECT_EQ(std::string(jp("ﾒﾓﾘ")), "\xd2\xd3\xd8");
  EXPECT_EQ(std::string(jp("plain")), "plain");
  // Held in a variable so that both calls get the same address; equal literals need not share one.
  const char* text = "主項";
  EXPECT_EQ(jp(text), jp(text));  // converted once
}

TEST(Console, BannerLinesAreFiftyEightColumns) {
  fresh_store();
  xms_size_kb = 65535;
  std::string out = capture_stdout([] { show_usage(); });
  // In CP932 a full-width character is two bytes and two columns.
  size_t start = 0;
  for (int line = 0; line < 7; ++line) {
    size_t end = out.find('\n', start);
    // The newline is not counted in the width.
    EXPECT_EQ(end - start, 58u) << "line " << line;
    start = end + 1;
  }
  EXPECT_EQ(out.substr(out.size() - 20), "XMS size   65535 KB\n");
}

TEST(Console, UsageWithoutExtendedMemory) {
  fresh_store();
  xms_size_kb = 0;
  std::string out = capture_stdout([] { show_usage(); });
  // Converted first, because the captured output is CP932 and the tail is compared by bytes.
  std::string last = cp932_text("XMSがないときはこのﾌﾟﾛｸﾞﾗﾑは使えません。\n");
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

}  // namespace
