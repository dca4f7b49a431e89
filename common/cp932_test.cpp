/*
 * Checks the build-time conversion against fixed bytes for a few literals, then checks all of
 * cp932_pairs against iconv. Each entry holds the code point in its upper 16 bits and the CP932
 * code in its lower 16.
 */
#include "common/cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

TEST(Cp932, LiteralsAreConvertedWhenBuilt) {
  EXPECT_EQ(std::string(jp("－")), "\x81\x7c");
  EXPECT_EQ(std::string(jp("　")), "\x81\x40");
  EXPECT_EQ(std::string(jp("ﾒﾓﾘ")), "\xd2\xd3\xd8");
  EXPECT_EQ(std::string(jp("plain %d\n")), "plain %d\n");
  EXPECT_EQ(std::string(jp("主項を抽出")), "\x8e\xe5\x8d\x80\x82\xf0\x92\x8a\x8f\x6f");
}

// The table the build converts with must say what the C library's converter says, for
// every character in it.
TEST(Cp932, TableAgreesWithTheCLibrary) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  size_t checked = 0;
  uint32_t previous = 0;
  for (uint32_t entry : cp932_pairs) {
    const uint32_t u = entry >> 16, code = entry & 0xFFFF;
    // code_of finds entries by binary search, which would miss keys that are out of order.
    ASSERT_GT(u, previous) << "the table must be in ascending order";
    previous = u;
    char in[4];
    // A 16-bit code point takes at most three UTF-8 bytes: 0x3000 becomes E3 80 80.
    size_t in_left = u < 0x800 ? 2 : 3;
    if (u < 0x800) {
      in[0] = char(0xC0 | u >> 6);
      in[1] = char(0x80 | (u & 0x3F));
    } else {
      in[0] = char(0xE0 | u >> 12);
      in[1] = char(0x80 | (u >> 6 & 0x3F));
      in[2] = char(0x80 | (u & 0x3F));
    }
    char out[8];
    char* ip = in;
    char* op = out;
    size_t out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(iconv(cd, &ip, &in_left, &op, &out_left), size_t(-1)) << std::hex << u;
    // Codes above 0xFF are two bytes, high byte first, as from_utf8 writes them.
    const std::string want = code > 0xFF ? std::string{char(code >> 8), char(code & 0xFF)} : std::string(1, char(code));
    ASSERT_EQ(std::string(out, sizeof out - out_left), want) << std::hex << u;
    ++checked;
  }
  iconv_close(cd);
  EXPECT_GT(checked, 7000u);
}

}  // namespace
