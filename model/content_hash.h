// The content hash's running state and its step over a run of bytes; ContentHasher
// (model/text_sink.h) feeds it.
#pragma once

#include <cstddef>
#include <cstdint>

// The hash of the bytes added so far. For each byte a at index i, with c = a * i (32 bits):
// the first three hash bytes are the low three bytes of the xor of every c, the third also
// xored with every a; the fourth is h3 := (h3 ^ (c >> 24)) + a, of which only the low byte
// counts. Xor and addition carry nothing downwards, so h3 may keep high bits until the end.
struct ContentHashState {
    uint32_t products = 0;  // xor of every byte times its index
    uint32_t bytes = 0;     // xor of every byte
    uint32_t h3 = 0;        // only its low byte counts
    uint32_t index = 0;     // of the next byte

    // The four hash bytes.
    void finish(unsigned char out[4]) const;
};

// Adds the bytes (none of them zero) to the state, byte by byte.
void content_hash_add_bytewise(ContentHashState& state, const unsigned char* bytes,
                               std::size_t length);
// The same, 64 bytes at a time where the processor allows.
void content_hash_add(ContentHashState& state, const unsigned char* bytes, std::size_t length);

// The ways content_hash_add may take; it takes the fastest the processor has.
enum class ContentHashPath { BYTEWISE, AVX2, AVX512 };

// Whether this processor can take the path.
bool content_hash_path_available(ContentHashPath path);
// Adds the bytes by the given path whatever their length, so that tests and benchmarks can
// compare the paths; false, adding nothing, when the processor lacks it.
bool content_hash_add_by(ContentHashPath path, ContentHashState& state, const unsigned char* bytes,
                         std::size_t length);
