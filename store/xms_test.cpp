/*
 * Drives the block through allocate, write, read and free, then runs the self-test on it and
 * compares the text it prints. Handle, block and transfer_buffer are global, so a test that moves
 * bytes allocates its own block first and frees it last.
 */
#include "store/xms.h"

#include <gtest/gtest.h>

#include <cstring>

#include "store/self_test.h"
#include "tests/unit_support.h"

namespace {

TEST(HostMemory, ReadOverwritesExactlyTheBytesMoved) {
  ASSERT_EQ(xms_allocate(4) & 1, 1u);
  EXPECT_NE(xms_handle, 0);
  for (int i = 0; i < 8; ++i) transfer_buffer[i] = uint16_t(i + 1);
  EXPECT_EQ(xms_write(6, 10), 1);
  for (int i = 0; i < 8; ++i) transfer_buffer[i] = 0xFFFF;
  EXPECT_EQ(xms_read(4, 10), 1);
  EXPECT_EQ(transfer_buffer[0], 1);
  EXPECT_EQ(transfer_buffer[1], 2);
  // The write put words 1, 2 and 3 at bytes 10 to 15; reading 4 bytes returns two of them, so the
  // 3 in the block must not appear here.
  EXPECT_EQ(transfer_buffer[2], 0xFFFF);
  xms_free();
  EXPECT_EQ(xms_handle, 0);
  xms_free();  // nothing held: nothing happens
}

TEST(HostMemory, MovePastTheEndIsRefusedAndChangesNothing) {
  ASSERT_EQ(xms_allocate(1) & 1, 1u);
  for (int i = 0; i < 1024; ++i) transfer_buffer[i] = 7;
  EXPECT_EQ(xms_read(2048, 0), 0);
  EXPECT_NE(xms_error, 0);
  EXPECT_EQ(transfer_buffer[0], 7);
  EXPECT_EQ(xms_write(2, 1023), 0);
  // 1022 + 2 is exactly the 1024 bytes of the block; one byte further, as above, the move is
  // refused.
  EXPECT_EQ(xms_write(2, 1022), 1);
  EXPECT_EQ(xms_read(8194, 0), 0);
  xms_free();
}

TEST(HostMemory, EmptyBlockIsValid) {
  EXPECT_EQ(xms_allocate(0) & 1, 1u);
  EXPECT_NE(xms_handle, 0);
  EXPECT_EQ(xms_read(2, 0), 0);
  xms_free();
}

TEST(HostMemory, QueryReportsTheHostSize) { EXPECT_EQ(xms_query_free(), 0xFFFFFFFFu); }

TEST(SelfTest, CleanBlockPrintsTwoLines) {
  ASSERT_EQ(xms_allocate(64) & 1, 1u);
  std::string out = capture_stdout([] { xms_self_test(0); });
  EXPECT_EQ(out, "------ XMS write ------ 0        wwwwwwwwww\n------ XMS read  ------ rrrrrrrrrr\n");
  // The heading takes 24 characters and the start offset a field of 9, which makes 33.
  EXPECT_EQ(out.find("ww"), 33u);  // the first "w" is the 34th character
  out = capture_stdout([] { xms_self_test(10240); });
  EXPECT_EQ(out.substr(0, 33), "------ XMS write ------ 10240    ");
  xms_free();
}

TEST(SelfTest, BlockPastTheEndReportsEveryWordButOne) {
  ASSERT_EQ(xms_allocate(20) & 1, 1u);  // 20480 bytes: blocks 0..9 from 2048 fit, block 9 does not
  std::string out = capture_stdout([] { xms_self_test(2048); });
  size_t errors = 0;
  for (size_t at = out.find("@@ write error"); at != std::string::npos; at = out.find("@@ write error", at + 1)) ++errors;
  // Block 9 would start at 2048 + 9 x 2048 = 20480, the very end. It has 1024 words, and one of
  // them still compares equal.
  EXPECT_EQ(errors, 1023u);
  EXPECT_NE(out.find("\n@@ write error 0 1 @@\n"), std::string::npos);
  EXPECT_EQ(out.find("@@ write error 1 1 @@"), std::string::npos);
  // The failed read of the read phase leaves the previous block's pattern: no read errors.
  EXPECT_EQ(out.find("read  error"), std::string::npos);
  xms_free();
}

}  // namespace
