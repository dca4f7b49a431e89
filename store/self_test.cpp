/*
 * Checks the extended-memory block by moving a known pattern through transfer_buffer, printing
 * progress and mismatches to the console. It overwrites the buffer and 20480 bytes of the block
 * from base, so neither may hold anything still needed.
 */
#include "store/self_test.h"

#include "common/console.h"
#include "store/xms.h"

namespace {
constexpr int test_words = 1024;
constexpr int test_blocks = 10;
}  // namespace

void xms_self_test(int32_t base) {
  con_printf("------ XMS write ------ %-8ld ", long(base));
  for (int b = 0; b < test_blocks; ++b) {
    uint32_t offset = uint32_t(base) + 2 * test_words * b;
    con_char('w');
    for (int j = 0; j < test_words; ++j) transfer_buffer[j] = uint16_t(j);
    xms_write(2 * test_words, offset);
    // Wipes the pattern from the buffer; otherwise a read that moved nothing would still compare
    // equal. With all ones left, every word but word 1 would be reported.
    for (int j = 0; j < test_words; ++j) transfer_buffer[j] = 1;
    xms_read(2 * test_words, offset);
    for (int j = 0; j < test_words; ++j)
      if (transfer_buffer[j] != j) con_printf("\n@@ write error %d %d @@\n", j, int(int16_t(transfer_buffer[j])));
  }
  con_text("\n------ XMS read  ------ ");
  for (int b = 0; b < test_blocks; ++b) {
    uint32_t offset = uint32_t(base) + 2 * test_words * b;
    con_char('r');
    xms_read(2 * test_words, offset);
    for (int j = 0; j < test_words; ++j)
      if (transfer_buffer[j] != j) con_printf("\n@@ read  error %d %d @@\n", j, int(int16_t(transfer_buffer[j])));
  }
  con_char('\n');
}
