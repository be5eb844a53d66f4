// Quick questions about the bytes of a text, asked of every subtitle of a load.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// True when the text holds byte a or byte b; eight bytes at a time.
inline bool holds_either(std::string_view text, unsigned char a, unsigned char b) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t as = ones * a, bs = ones * b;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (; end - p >= 8; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        const std::uint64_t x = w ^ as, y = w ^ bs;
        // A zero byte in x or y: that byte of the word is a or b.
        if (((x - ones) & ~x & highs) | ((y - ones) & ~y & highs)) return true;
    }
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == a || c == b) return true;
    }
    return false;
}
