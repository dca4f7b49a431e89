#include "store/xms.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>

#include <sys/mman.h>

uint16_t transfer_buffer[transfer_buffer_words];
uint16_t xms_handle = 0;
uint16_t xms_error = 0;

namespace {

uint8_t* block = nullptr;
size_t block_bytes = 0;
size_t bytes_touched = 0;
size_t generation = 0;
uint8_t empty_block[4];

// The block is mapped on its own, aligned to the 2 MB of a large page, so that the kernel
// may serve a large layout with large pages (see xms_expect_large_layout).
constexpr size_t large_page = size_t(2) << 20;
uint8_t* mapping = nullptr;
size_t mapping_bytes = 0;
bool large_pages_asked = false;

uint8_t* map_block(size_t bytes) {
  const size_t rounded = (bytes + large_page - 1) / large_page * large_page;
  void* raw = mmap(nullptr, rounded + large_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  uint8_t* start = static_cast<uint8_t*>(raw);
  uint8_t* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(start) + large_page - 1) / large_page * large_page);
  if (aligned > start) munmap(start, size_t(aligned - start));
  const size_t tail = size_t(start + rounded + large_page - (aligned + rounded));
  if (tail > 0) munmap(aligned + rounded, tail);
  mapping = aligned;
  mapping_bytes = rounded;
  large_pages_asked = false;
  return aligned;
}

// The error codes an XMS driver reports.
constexpr uint16_t err_out_of_memory = 0xA0;
constexpr uint16_t err_bad_source_offset = 0xA3;
constexpr uint16_t err_bad_dest_offset = 0xA5;
constexpr uint16_t err_bad_length = 0xA7;

bool move_fits(uint32_t count, uint32_t offset) {
  return count % 2 == 0 && count <= sizeof transfer_buffer && block != nullptr &&
         uint64_t(offset) + count <= block_bytes;
}

}  // namespace

uint32_t xms_query_free() { return uint32_t(host_free_kb) << 16 | host_free_kb; }

uint32_t xms_allocate(uint16_t kb) {
  if (xms_handle != 0) xms_free();
  size_t bytes = size_t(kb) * 1024;
  uint8_t* memory = bytes == 0 ? empty_block : map_block(bytes);
  if (memory == nullptr) {
    xms_error = err_out_of_memory;
    return 0;
  }
  block = memory;
  block_bytes = bytes;
  bytes_touched = 0;
  ++generation;
  xms_handle = 1;
  xms_error = 0;
  return uint32_t(xms_handle) << 16 | 1;
}

uint32_t xms_free() {
  if (xms_handle == 0) return 0;
  if (block != empty_block) munmap(mapping, mapping_bytes);
  mapping = nullptr;
  mapping_bytes = 0;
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
  bytes_touched = std::max(bytes_touched, size_t(offset) + count);
  xms_error = 0;
  return 1;
}

uint8_t* xms_block() { return block; }
size_t xms_block_bytes() { return block_bytes; }

size_t xms_bytes_touched() { return bytes_touched; }
size_t xms_generation() { return generation; }
void xms_forget_touched() { bytes_touched = 0; }

void xms_expect_large_layout(size_t bytes) {
  // Large pages save most page faults of a layout of many megabytes, but each one is zeroed
  // whole when first touched: a small layout is better served by small pages.
  if (large_pages_asked || mapping == nullptr || bytes < large_layout_bytes) return;
  large_pages_asked = true;
  madvise(mapping, mapping_bytes, MADV_HUGEPAGE);
}
