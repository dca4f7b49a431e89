/*
 * Compares jp's output with fixed CP932 bytes: two for a full-width character, one for half-width
 * katakana, ASCII unchanged.
 */
#include "common/console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Console, JapaneseTextIsWrittenInCp932) {
  EXPECT_EQ(std::string(jp("－")), "\x81\x7c");
  EXPECT_EQ(std::string(jp("　")), "\x81\x40");
  EXPECT_EQ(std::string(jp("ﾒﾓﾘ")), "\xd2\xd3\xd8");
  EXPECT_EQ(std::string(jp("plain")), "plain");
  const char* text = "主項";
  EXPECT_EQ(jp(text), jp(text));  // converted once
}

}  // namespace
