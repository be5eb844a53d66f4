// Room for the packed blocks of subtitles, carved from large chunks: a document holds one small
// block per subtitle for the whole show, and a load makes (and the chain replaces) one for
// every subtitle, so the general allocator's per-block cost and bookkeeping would dominate.
//
// Threads: any thread may allocate, always from a chunk of its own; any thread may release a
// block of any chunk. A chunk counts its live blocks atomically (the thread that carves it adds
// its count when it moves on) and is given up with the last of them; a thread likewise counts
// its releases into the last two chunks it released into, and settles them when it moves on.
// No lock but the one over the spare chunks, taken once per chunk.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

namespace TextSlab {

// Blocks above this size are not slab blocks (the caller uses the general allocator).
constexpr std::size_t MAX_BLOCK = 2048;

// Room for size bytes (1..MAX_BLOCK), aligned for 4-byte fields; null without memory or for
// another size. Nodes (node set) come from chunks of their own.
void* allocate(std::size_t size, bool node = false);

// Whether the program runs under AddressSanitizer, which fences every block: release then
// looks at the size it is given, so that callers need not work it out otherwise.
#if defined(__SANITIZE_ADDRESS__)
#define LUMO_SLAB_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMO_SLAB_ASAN 1
#endif
#endif
#ifdef LUMO_SLAB_ASAN
constexpr bool USES_SIZES = true;
#else
constexpr bool USES_SIZES = false;
#endif

// Gives back a block from allocate, of the size asked for (which may be 0 unless USES_SIZES).
void release(void* block, std::size_t size);

// For measurements: the bytes of the chunks that hold blocks or are being carved (spares kept
// for reuse are not counted), the most there were since reset_peak, and that reset. Asking
// settles the calling thread's held releases first; another thread's may still be held.
std::size_t bytes_in_use();
std::size_t peak_bytes_in_use();
void reset_peak();

// Whether list nodes come from the slab: not under AddressSanitizer, whose leak check would
// not look for the pointers that nodes hold inside the slab's chunks.
constexpr bool HOLDS_NODES = !USES_SIZES;

}  // namespace TextSlab

// The allocator of a subtitle list's nodes: one node at a time from the slab (other requests
// from operator new).
template <class T>
struct SlabAllocator {
    using value_type = T;
    using is_always_equal = std::true_type;

    SlabAllocator() = default;
    template <class U>
    SlabAllocator(const SlabAllocator<U>&) {}

    T* allocate(std::size_t n) {
        static_assert(sizeof(T) <= TextSlab::MAX_BLOCK && alignof(T) <= 8, "a slab node");
        if (n == 1 && TextSlab::HOLDS_NODES) {
            if (void* p = TextSlab::allocate(sizeof(T), true)) return static_cast<T*>(p);
            throw std::bad_alloc();
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        if (n == 1 && TextSlab::HOLDS_NODES) {
            TextSlab::release(p, sizeof(T));
        } else {
            ::operator delete(p);
        }
    }
};

template <class T, class U>
bool operator==(const SlabAllocator<T>&, const SlabAllocator<U>&) {
    return true;
}
template <class T, class U>
bool operator!=(const SlabAllocator<T>&, const SlabAllocator<U>&) {
    return false;
}
