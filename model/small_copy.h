// Copies of the few bytes a subtitle's text or a writer's piece usually is.
#pragma once

#include <cstddef>
#include <cstring>

// Copies at most 64 bytes as two fixed-size copies that may overlap: a call to memcpy for each
// small piece costs more than the copy.
inline void copy_small(char* out, const char* in, std::size_t length) {
    if (length >= 32) {
        std::memcpy(out, in, 32);
        std::memcpy(out + length - 32, in + length - 32, 32);
    } else if (length >= 16) {
        std::memcpy(out, in, 16);
        std::memcpy(out + length - 16, in + length - 16, 16);
    } else if (length >= 8) {
        std::memcpy(out, in, 8);
        std::memcpy(out + length - 8, in + length - 8, 8);
    } else if (length >= 4) {
        std::memcpy(out, in, 4);
        std::memcpy(out + length - 4, in + length - 4, 4);
    } else if (length > 0) {
        out[0] = in[0];
        out[length / 2] = in[length / 2];
        out[length - 1] = in[length - 1];
    }
}

// Any length; small ones without a call.
inline void copy_bytes(char* out, const char* in, std::size_t length) {
    if (length <= 64)
        copy_small(out, in, length);
    else
        std::memcpy(out, in, length);
}
