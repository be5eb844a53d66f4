// The layout of a subtitle's packed block (see Subtitle), for its inline accessors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "model/paint.h"

namespace SubtitleBlock {

// A packed block: this header, then the runs (SmallPaints when they all fit, else Paints), then
// the source text and its zero byte, then the display text and its zero byte unless it shares
// the source's bytes.
struct PackedHeader {
    std::uint32_t source_size;
    std::uint32_t display_size;  // SHARED_DISPLAY: the display text is the source text
    std::uint32_t paint_count;   // with SMALL_RUNS
};

constexpr std::uint32_t SHARED_DISPLAY = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t SMALL_RUNS = 0x80000000u;
static_assert(alignof(Paint) <= alignof(PackedHeader), "runs follow the header unaligned");
static_assert(alignof(SmallPaint) <= alignof(PackedHeader), "runs follow the header unaligned");
static_assert(sizeof(SmallPaint) == 8, "a small run takes 8 bytes");
static_assert(sizeof(PackedHeader) % alignof(Paint) == 0, "runs follow the header unaligned");

inline const PackedHeader* header_of(const void* body) {
    return static_cast<const PackedHeader*>(body);
}

inline const char* runs_of(const void* body) {
    return static_cast<const char*>(body) + sizeof(PackedHeader);
}

inline std::size_t run_count(const void* body) {
    return header_of(body)->paint_count & ~SMALL_RUNS;
}

inline std::size_t runs_size(const void* body) {
    const bool small = (header_of(body)->paint_count & SMALL_RUNS) != 0;
    return run_count(body) * (small ? sizeof(SmallPaint) : sizeof(Paint));
}

inline PaintSpan runs_view(const void* body) {
    if (header_of(body)->paint_count & SMALL_RUNS)
        return PaintSpan(reinterpret_cast<const SmallPaint*>(runs_of(body)), run_count(body));
    return PaintSpan(reinterpret_cast<const Paint*>(runs_of(body)), run_count(body));
}

inline const char* source_of(const void* body) {
    return runs_of(body) + runs_size(body);
}

inline const char* display_of(const void* body) {
    const PackedHeader* h = header_of(body);
    if (h->display_size == SHARED_DISPLAY) return source_of(body);
    return source_of(body) + h->source_size + 1;
}

}  // namespace SubtitleBlock
