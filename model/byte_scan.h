// Quick questions about the bytes of a text, asked of every subtitle of a load.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// True when the text holds byte a or byte b; sixteen bytes at a time where the processor
// allows, else eight.
inline bool holds_either(std::string_view text, unsigned char a, unsigned char b) {
    const char* p = text.data();
    const char* const end = p + text.size();
#if defined(__SSE2__)
    const __m128i as = _mm_set1_epi8(static_cast<char>(a));
    const __m128i bs = _mm_set1_epi8(static_cast<char>(b));
    auto hit = [&](const char* at) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_movemask_epi8(
                   _mm_or_si128(_mm_cmpeq_epi8(chunk, as), _mm_cmpeq_epi8(chunk, bs))) != 0;
    };
    if (end - p >= 16) {
        for (; end - p > 16; p += 16) {
            if (hit(p)) return true;
        }
        // The last sixteen bytes, some of them looked at already.
        return hit(end - 16);
    }
#else
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t as = ones * a, bs = ones * b;
    for (; end - p >= 8; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        const std::uint64_t x = w ^ as, y = w ^ bs;
        // A zero byte in x or y: that byte of the word is a or b.
        if (((x - ones) & ~x & highs) | ((y - ones) & ~y & highs)) return true;
    }
#endif
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == a || c == b) return true;
    }
    return false;
}
