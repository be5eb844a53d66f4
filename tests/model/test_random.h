// The random numbers of the model's comparison tests: a fixed sequence for each seed, so that a
// failing round can be run again.
#pragma once

#include <cstdint>

struct Random {
    std::uint64_t state;
    // A number in 0..n-1 (0 for n = 0).
    unsigned next(unsigned n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return n ? static_cast<unsigned>((state >> 33) % n) : 0;
    }
};
