/*
 * Emulates an extended-memory driver with one block from mmap, reached by moves through
 * transfer_buffer or directly through xms_block. Allocation sets the block, its size and the
 * handle together, and freeing clears them. Each move is checked in full before any byte is
 * copied, and a refusal returns 0 with its reason in xms_error.
 */
#include "store/xms.h"

#include <sys/mman.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "common/large_data.h"

LARGE_ZEROED_DATA uint16_t transfer_buffer[transfer_buffer_words];
uint16_t xms_handle = 0;
uint16_t xms_error = 0;

namespace {

uint8_t* block = nullptr;
size_t block_bytes = 0;
size_t bytes_touched = 0;
size_t generation = 0;
// Stands in for a block of 0 KB, so that block is non-null while such a handle is open; it is
// never unmapped.
uint8_t empty_block[4];

// The error codes an XMS driver reports.
constexpr uint16_t err_out_of_memory = 0xA0;
constexpr uint16_t err_bad_source_offset = 0xA3;
constexpr uint16_t err_bad_dest_offset = 0xA5;
constexpr uint16_t err_bad_length = 0xA7;

bool move_fits(uint32_t count, uint32_t offset) {
  // The sum is taken in 64 bits: offset 4294967294 plus count 2 would wrap to 0 in 32 bits and
  // pass.
  return count % 2 == 0 && count <= sizeof transfer_buffer && block != nullptr &&
         uint64_t(offset) + count <= block_bytes;
}

}  // namespace

uint32_t xms_query_free() { return uint32_t(host_free_kb) << 16 | host_free_kb; }

uint32_t xms_allocate(uint16_t kb) {
  // The old block goes first, so a failed allocation leaves no block at all.
  if (xms_handle != 0) xms_free();
  size_t bytes = size_t(kb) * 1024;
  // Memory of its own from the system, all zero and untouched (the tables mostly lie in
  // windows beside it, and each page first written costs a fault).
  uint8_t* memory = empty_block;
  if (bytes != 0) {
    void* area = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    memory = area == MAP_FAILED ? nullptr : static_cast<uint8_t*>(area);
  }
  if (memory == nullptr) {
    xms_error = err_out_of_memory;
    return 0;
  }
  block = memory;
  block_bytes = bytes;
  bytes_touched = 0;
  // Advances only on success, so a changed number tells a caller that earlier pointers into the
  // block are stale.
  ++generation;
  xms_handle = 1;
  xms_error = 0;
  return uint32_t(xms_handle) << 16 | 1;
}

uint32_t xms_free() {
  if (xms_handle == 0) return 0;
  if (block != empty_block) munmap(block, block_bytes);
  block = nullptr;
  block_bytes = 0;
  xms_handle = 0;
  xms_error = 0;
  return 1;
}

uint16_t xms_read(uint32_t count, uint32_t offset) {
  if (!move_fits(count, offset)) {
    xms_error = count % 2 != 0 || count > sizeof transfer_buffer ? err_bad_length : err_bad_source_offset;
    return 0;
  }
  std::memcpy(transfer_buffer, block + offset, count);
  xms_error = 0;
  return 1;
}

uint16_t xms_write(uint32_t count, uint32_t offset) {
  if (!move_fits(count, offset)) {
    xms_error = count % 2 != 0 || count > sizeof transfer_buffer ? err_bad_length : err_bad_dest_offset;
    return 0;
  }
  std::memcpy(block + offset, transfer_buffer, count);
  // A high-water mark of xms_write alone: 100 bytes at offset 2048 raise it to 2148, while writes
  // made through the xms_block pointer do not count.
  bytes_touched = std::max(bytes_touched, size_t(offset) + count);
  xms_error = 0;
  return 1;
}

uint8_t* xms_block() { return block; }
size_t xms_block_bytes() { return block_bytes; }

size_t xms_bytes_touched() { return bytes_touched; }
size_t xms_generation() { return generation; }
void xms_forget_touched() { bytes_touched = 0; }
