// The extended-memory interface, served from host memory.
//
// The program keeps all its working tables in one block of "extended memory". Here the
// block is ordinary memory: xms_allocate reserves it, and the moves copy bytes between it
// and transfer_buffer. The five operations keep the contracts of the original driver calls:
// a refused allocation or move reports a nonzero code in xms_error and changes nothing.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int transfer_buffer_words = 4096;

/// The conventional-memory buffer through which the block moves: word i holds bytes 2i and
/// 2i + 1 of the last move.
extern uint16_t transfer_buffer[transfer_buffer_words];
/// Handle of the block held, 0 when none is held.
extern uint16_t xms_handle;
/// Code of the last failed call (low byte), 0 at start.
extern uint16_t xms_error;

/// Size of the block the host-memory form reports as free, in KB.
inline constexpr uint16_t host_free_kb = 65535;

/// Low word: largest free block in KB; high word: total free memory in KB.
uint32_t xms_query_free();
/// Reserves kb x 1024 zero bytes. Low word 1 and high word the handle on success; 0 on
/// failure, with xms_error 0xA0.
uint32_t xms_allocate(uint16_t kb);
/// Releases the block; does nothing when none is held. Low word 1 on success.
uint32_t xms_free();
/// Copies count bytes at offset of the block into transfer_buffer. 1 on success, 0 (and
/// nothing copied) when the move is odd, longer than the buffer or passes the block's end.
uint16_t xms_read(uint32_t count, uint32_t offset);
/// Copies the first count bytes of transfer_buffer into the block at offset; as xms_read.
uint16_t xms_write(uint32_t count, uint32_t offset);

/// How far from its start the moves may have left anything but zeros in the block.
size_t xms_bytes_touched();
void xms_forget_touched();

/// Counts the allocations made, so that a block allocated where a freed one was is told apart.
size_t xms_generation();

/// The host memory of the block held (null when none) and its size in bytes.
uint8_t* xms_block();
size_t xms_block_bytes();
