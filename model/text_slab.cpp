#include "model/text_slab.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#ifdef __has_include
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif

namespace TextSlab {

namespace {

#ifdef LUMO_SLAB_ASAN
// Under AddressSanitizer only live blocks may be touched, and a gap behind each one catches a
// write past its end.
constexpr std::size_t GAP = 16;
constexpr std::size_t ALIGN = 8;  // the checker's granule
void forbid(void* at, std::size_t size) {
    ASAN_POISON_MEMORY_REGION(at, size);
}
void allow(void* at, std::size_t size) {
    ASAN_UNPOISON_MEMORY_REGION(at, size);
}
#else
constexpr std::size_t GAP = 0;
constexpr std::size_t ALIGN = 4;
void forbid(void*, std::size_t) {}
void allow(void*, std::size_t) {}
#endif

// Chunks are aligned to their size, so a block finds its chunk's header from its address.
constexpr std::size_t CHUNK = 64 * 1024;
constexpr std::size_t PAGE = 4096;

// While a chunk is carved, its count holds CARVING less the blocks released so far: the carver
// counts what it hands out by itself (no atomic step per block) and, when it moves on, takes
// CARVING less that many away, leaving the live blocks.
constexpr std::uint32_t CARVING = 1u << 30;

struct ChunkHeader {
    std::atomic<std::uint32_t> live;
    ChunkHeader* next_spare;  // while kept as a spare
};

constexpr std::size_t FIRST_BLOCK = (sizeof(ChunkHeader) + 15) & ~std::size_t{15};

// Chunks that lost their last block are kept for the next load, since fresh pages cost a
// fault each and a document read again (or the next one) needs as many as the last: the first
// WARM_SPARES as they are, the others with their pages left to the system to take back when
// it needs them (they cost a fault again only if it did). So the slab never holds more than
// the most it ever used.
constexpr std::size_t WARM_SPARES = 512;

// Bytes of the chunks that hold blocks or are carved, and the most since the last reset.
std::atomic<std::size_t> in_use{0};
std::atomic<std::size_t> peak{0};

void count_chunk() {
    const std::size_t now = in_use.fetch_add(CHUNK, std::memory_order_relaxed) + CHUNK;
    std::size_t high = peak.load(std::memory_order_relaxed);
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
}

std::mutex spares_lock;
ChunkHeader* warm_spares = nullptr;
std::size_t warm_count = 0;
ChunkHeader* cold_spares = nullptr;

char* map_chunk() {
    // Twice the size, then the unaligned ends are given back.
    void* area =
        ::mmap(nullptr, 2 * CHUNK, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + CHUNK - 1) & ~(CHUNK - 1);
    if (aligned > start) ::munmap(area, aligned - start);
    const std::uintptr_t tail = aligned + CHUNK;
    if (start + 2 * CHUNK > tail) ::munmap(reinterpret_cast<void*>(tail), start + 2 * CHUNK - tail);
    return reinterpret_cast<char*>(aligned);
}

// A chunk to carve, its carver's reference counted; null without memory.
char* new_chunk() {
    char* chunk = nullptr;
    {
        std::lock_guard<std::mutex> hold(spares_lock);
        ChunkHeader*& from = warm_spares ? warm_spares : cold_spares;
        if (from) {
            if (&from == &warm_spares) --warm_count;
            chunk = reinterpret_cast<char*>(from);
            from = from->next_spare;
        }
    }
    if (!chunk) chunk = map_chunk();
    if (chunk) {
        count_chunk();
        allow(chunk, FIRST_BLOCK);
        forbid(chunk + FIRST_BLOCK, CHUNK - FIRST_BLOCK);
        new (chunk) ChunkHeader{{CARVING}, nullptr};
    }
    return chunk;
}

// Takes count away from the chunk's live count; the chunk goes when none is left.
void drop(char* chunk, std::uint32_t count) {
    ChunkHeader* header = reinterpret_cast<ChunkHeader*>(chunk);
    if (header->live.fetch_sub(count, std::memory_order_acq_rel) != count) return;
    in_use.fetch_sub(CHUNK, std::memory_order_relaxed);
    std::lock_guard<std::mutex> hold(spares_lock);
    if (warm_count < WARM_SPARES) {
        header->next_spare = warm_spares;
        warm_spares = header;
        ++warm_count;
        return;
    }
    // The header's page is written again at once; the rest may go.
    if (::madvise(chunk + PAGE, CHUNK - PAGE, MADV_FREE) != 0)
        ::madvise(chunk + PAGE, CHUNK - PAGE, MADV_DONTNEED);
    header->next_spare = cold_spares;
    cold_spares = header;
}

// The chunk this thread carves. Plain data, so that reaching it costs no guard; the
// thread's references go with the thread through a Retirer, set up with the first chunk.
struct Carver {
    char* chunk;
    std::size_t used;
    std::uint32_t handed_out;
    void retire() {
        if (chunk) drop(chunk, CARVING - handed_out);
        chunk = nullptr;
    }
};

// Nodes and texts are carved from chunks of their own: the chain replaces most text blocks of
// a load, and chunks that held nodes too would then stay, mostly dead.
thread_local Carver carvers[2] = {};

// Releases into the last two chunks a thread released into are counted by the thread and
// taken from the chunks' counts when it moves on to another chunk, asks for bytes_in_use or
// ends: a list is destroyed block after block, node after text, and an atomic step for each
// would hold up the walk. Until then those chunks stay, as if a block in each still lived.
struct HeldReleases {
    char* chunk[2];
    std::uint32_t count[2];
    void settle() {
        for (int i = 0; i < 2; ++i) {
            if (chunk[i]) drop(chunk[i], count[i]);
            chunk[i] = nullptr;
            count[i] = 0;
        }
    }
};
thread_local HeldReleases held = {};

struct Retirer {
    ~Retirer() {
        held.settle();
        for (Carver& c : carvers) c.retire();
    }
};

// Makes sure the thread's references go with it.
__attribute__((noinline)) void ensure_retirer() {
    thread_local Retirer retirer;
    (void)retirer;
}

__attribute__((noinline)) void hold_release(char* chunk) {
    ensure_retirer();
    // The older of the two is settled and makes room.
    if (held.chunk[1]) drop(held.chunk[1], held.count[1]);
    held.chunk[1] = held.chunk[0];
    held.count[1] = held.count[0];
    held.chunk[0] = chunk;
    held.count[0] = 1;
}

// A fresh chunk for c, and room for size bytes in it; null without memory.
__attribute__((noinline)) void* carve_fresh(Carver& c, std::size_t size) {
    ensure_retirer();
    char* fresh = new_chunk();
    if (!fresh) return nullptr;
    c.retire();
    c.chunk = fresh;
    c.used = FIRST_BLOCK + size;
    c.handed_out = 1;
    return fresh + FIRST_BLOCK;
}

}  // namespace

void* allocate(std::size_t size, bool node) {
    if (size == 0 || size > MAX_BLOCK) return nullptr;
    const std::size_t asked = size;
    // Node sizes are multiples of 8, so node chunks keep 8-byte alignment.
    size = ((size + ALIGN - 1) & ~(ALIGN - 1)) + GAP;
    Carver& c = carvers[node ? 1 : 0];
    void* block;
    if (c.chunk && c.used + size <= CHUNK) {
        ++c.handed_out;
        block = c.chunk + c.used;
        c.used += size;
    } else {
        block = carve_fresh(c, size);
        if (!block) return nullptr;
    }
    allow(block, asked);
    return block;
}

void release(void* block, std::size_t size) {
    if (!block) return;
    forbid(block, size);
    char* const chunk =
        reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(block) & ~(CHUNK - 1));
    if (chunk == held.chunk[0]) {
        ++held.count[0];
    } else if (chunk == held.chunk[1]) {
        ++held.count[1];
    } else {
        hold_release(chunk);
    }
}

std::size_t bytes_in_use() {
    held.settle();
    return in_use.load(std::memory_order_relaxed);
}

std::size_t peak_bytes_in_use() {
    return peak.load(std::memory_order_relaxed);
}

void reset_peak() {
    peak.store(in_use.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

}  // namespace TextSlab
