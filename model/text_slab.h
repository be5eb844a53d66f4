// Room for the packed blocks of subtitles, carved from large chunks: a document holds one small
// block per subtitle for the whole show, and a load makes (and the chain replaces) one for
// every subtitle, so the general allocator's per-block cost and bookkeeping would dominate.
//
// Threads: any thread may allocate, always from a chunk of its own; any thread may release a
// block of any chunk. A chunk counts its live blocks atomically (the thread that carves it adds
// its count when it moves on) and is given up with the last of them. No lock but the one over
// the spare chunks, taken once per chunk.
#pragma once

#include <cstddef>

namespace TextSlab {

// Blocks above this size are not slab blocks (the caller uses the general allocator).
constexpr std::size_t MAX_BLOCK = 2048;

// Room for size bytes (1..MAX_BLOCK), aligned for 4-byte fields; null without memory or for
// another size.
void* allocate(std::size_t size);

// Gives back a block from allocate, of the size asked for.
void release(void* block, std::size_t size);

// For measurements: the bytes of the chunks that hold blocks or are being carved (spares kept
// for reuse are not counted), the most there were since reset_peak, and that reset.
std::size_t bytes_in_use();
std::size_t peak_bytes_in_use();
void reset_peak();

}  // namespace TextSlab
