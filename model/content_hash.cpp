#include "model/content_hash.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

void ContentHashState::finish(unsigned char out[4]) const {
    out[0] = static_cast<unsigned char>(products & 0xFF);
    out[1] = static_cast<unsigned char>((products >> 8) & 0xFF);
    out[2] = static_cast<unsigned char>(((products >> 16) ^ bytes) & 0xFF);
    out[3] = static_cast<unsigned char>(h3 & 0xFF);
}

void content_hash_add_bytewise(ContentHashState& state, const unsigned char* p,
                               std::size_t length) {
    uint32_t products = state.products, all = state.bytes, h3 = state.h3, i = state.index;
    for (std::size_t k = 0; k < length; ++k, ++i) {
        const uint32_t a = p[k];
        const uint32_t c = a * i;
        products ^= c;
        all ^= a;
        h3 = (h3 ^ (c >> 24)) + a;
    }
    state.products = products;
    state.bytes = all;
    state.h3 = h3;
    state.index = i;
}

#if defined(__x86_64__)
namespace {

// h3's chain costs an xor and an addition per byte, one after the other. Its low byte is
// computed instead a bit at a time over blocks of 64 bytes, each bit of the 64 steps in a
// 64-bit word (a bit plane: bit k of plane j is bit j at step k). Bit j of h3 flips at a step
// by bit j of d = c >> 24, of a and of the carry into bit j of that step's addition, so its
// value before each step is a prefix xor of those flips; the carry out of bit j is the
// majority of (h3 ^ d), a and the carry in. Carries only go upwards, so the planes are walked
// from bit 0 to bit 7, each over every block of a chunk, the carries kept per block.
constexpr std::size_t BLOCK = 64;
constexpr std::size_t GROUP = 4 * BLOCK;  // the blocks walked side by side
constexpr std::size_t CHUNK_BLOCKS = 64;

// The planes of d (ds) and of a (as) of a chunk's blocks.
struct ChunkPlanes {
    alignas(32) uint64_t ds[8][CHUNK_BLOCKS];
    alignas(32) uint64_t as[8][CHUNK_BLOCKS];
};

#define LUMO_AVX2 __attribute__((target("avx2")))
#define LUMO_AVX2_INLINE inline __attribute__((target("avx2"), always_inline))

// Bit 7 of each of the 64 bytes in lo and hi.
LUMO_AVX2_INLINE uint64_t top_bits(__m256i lo, __m256i hi) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(lo)) |
           static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hi))) << 32;
}

// The planes of the block of 64 bytes lo and hi into each plane's word b.
LUMO_AVX2_INLINE void split_planes(__m256i lo, __m256i hi, uint64_t (*planes)[CHUNK_BLOCKS],
                                   std::size_t b) {
#pragma GCC unroll 8
    for (int j = 7; j >= 0; --j) {
        planes[j][b] = top_bits(lo, hi);
        lo = _mm256_add_epi8(lo, lo);
        hi = _mm256_add_epi8(hi, hi);
    }
}

// Bit k of each 64-bit lane of the result: the xor of bits 0..k of that lane of x.
LUMO_AVX2_INLINE __m256i prefix_xor(__m256i x) {
    x = _mm256_xor_si256(x, _mm256_slli_epi64(x, 1));
    x = _mm256_xor_si256(x, _mm256_slli_epi64(x, 2));
    x = _mm256_xor_si256(x, _mm256_slli_epi64(x, 4));
    x = _mm256_xor_si256(x, _mm256_slli_epi64(x, 8));
    x = _mm256_xor_si256(x, _mm256_slli_epi64(x, 16));
    return _mm256_xor_si256(x, _mm256_slli_epi64(x, 32));
}

// All ones in each 64-bit lane l whose bit l in bits is set.
LUMO_AVX2_INLINE __m256i lane_masks(uint32_t bits) {
    const __m256i lanes = _mm256_setr_epi64x(1, 2, 4, 8);
    return _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(bits), lanes), lanes);
}

// Runs h3's low byte over the chunk's groups of blocks, four blocks (one per 64-bit lane) at a
// time.
LUMO_AVX2 uint32_t walk_planes(const ChunkPlanes& planes, std::size_t groups, uint32_t h3) {
    __m256i carries[CHUNK_BLOCKS / 4];
    for (std::size_t g = 0; g < groups; ++g) carries[g] = _mm256_setzero_si256();
    uint32_t out = 0;
    for (int j = 0; j < 8; ++j) {
        const __m256i* ds = reinterpret_cast<const __m256i*>(planes.ds[j]);
        const __m256i* as = reinterpret_cast<const __m256i*>(planes.as[j]);
        uint32_t bit = (h3 >> j) & 1;  // before the group
        for (std::size_t g = 0; g < groups; ++g) {
            const __m256i d = _mm256_load_si256(ds + g), a = _mm256_load_si256(as + g);
            const __m256i carry = carries[g];
            const __m256i a_carry = _mm256_xor_si256(a, carry);
            // By the end of each step, relative to the bit before the block.
            const __m256i flipped = prefix_xor(_mm256_xor_si256(a_carry, d));
            // Bit l: whether blocks 0 to l of the group flip the bit in all.
            uint32_t up_to =
                static_cast<uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(flipped)));
            up_to ^= up_to << 1;
            up_to ^= up_to << 2;
            const __m256i start = lane_masks((up_to << 1) ^ (0 - bit));  // of each block
            bit ^= (up_to >> 3) & 1;
            // Bit j of h3 ^ d before each step: the bit then is flipped less that step's own
            // flip a ^ carry ^ d, so it is flipped ^ a ^ carry, from the block's start. The
            // carry out of x + a + carry is x where a and carry differ, else a.
            const __m256i x = _mm256_xor_si256(_mm256_xor_si256(flipped, a_carry), start);
            carries[g] = _mm256_or_si256(_mm256_and_si256(a, carry), _mm256_and_si256(x, a_carry));
        }
        out |= bit << j;
    }
    return out;
}

// The xors of the products and of the bytes of a chunk, eight lanes each.
struct Sums {
    __m256i products;
    __m256i bytes;

    // Adds 32 bytes, the first of them at index i; returns their d = c >> 24. Each 32-bit
    // lane holds four bytes, taken apart and put back together with shifts.
    LUMO_AVX2_INLINE __m256i add(__m256i v, uint32_t i) {
        bytes = _mm256_xor_si256(bytes, v);
        const __m256i index = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(i)),
                                               _mm256_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28));
        const __m256i one = _mm256_set1_epi32(1), low = _mm256_set1_epi32(0xFF);
        const __m256i index1 = _mm256_add_epi32(index, one);
        const __m256i index2 = _mm256_add_epi32(index1, one);
        const __m256i index3 = _mm256_add_epi32(index2, one);
        const __m256i c0 = _mm256_mullo_epi32(_mm256_and_si256(v, low), index);
        const __m256i c1 =
            _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(v, 8), low), index1);
        const __m256i c2 =
            _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(v, 16), low), index2);
        const __m256i c3 = _mm256_mullo_epi32(_mm256_srli_epi32(v, 24), index3);
        products = _mm256_xor_si256(
            products, _mm256_xor_si256(_mm256_xor_si256(c0, c1), _mm256_xor_si256(c2, c3)));
        const __m256i d01 =
            _mm256_or_si256(_mm256_srli_epi32(c0, 24),
                            _mm256_and_si256(_mm256_srli_epi32(c1, 16), _mm256_set1_epi32(0xFF00)));
        const __m256i d23 =
            _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(c2, 8), _mm256_set1_epi32(0xFF0000)),
                            _mm256_and_si256(c3, _mm256_set1_epi32(static_cast<int>(0xFF000000u))));
        return _mm256_or_si256(d01, d23);
    }

    LUMO_AVX2_INLINE void finish(ContentHashState& state) const {
        alignas(32) uint32_t words[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(words), products);
        for (uint32_t w : words) state.products ^= w;
        _mm256_store_si256(reinterpret_cast<__m256i*>(words), bytes);
        uint32_t all = 0;
        for (uint32_t w : words) all ^= w;
        state.bytes ^= (all ^ (all >> 8) ^ (all >> 16) ^ (all >> 24)) & 0xFF;
    }
};

// Adds groups of four blocks, at most a chunk of them.
LUMO_AVX2 void add_groups(ContentHashState& state, const unsigned char* p, std::size_t groups,
                          ChunkPlanes& planes) {
    Sums sums{_mm256_setzero_si256(), _mm256_setzero_si256()};
    for (std::size_t b = 0; b < 4 * groups; ++b) {
        const unsigned char* q = p + BLOCK * b;
        const uint32_t i = state.index + static_cast<uint32_t>(BLOCK * b);
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32));
        split_planes(sums.add(lo, i), sums.add(hi, i + 32), planes.ds, b);
        split_planes(lo, hi, planes.as, b);
    }
    sums.finish(state);
    state.h3 = walk_planes(planes, groups, state.h3);
    state.index += static_cast<uint32_t>(groups * GROUP);
}

#undef LUMO_AVX2
#undef LUMO_AVX2_INLINE

bool has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

}  // namespace
#endif

void content_hash_add(ContentHashState& state, const unsigned char* p, std::size_t length) {
#if defined(__x86_64__)
    if (length >= GROUP && has_avx2()) {
        ChunkPlanes planes;
        while (length >= GROUP) {
            const std::size_t groups = std::min(length / GROUP, CHUNK_BLOCKS / 4);
            add_groups(state, p, groups, planes);
            p += groups * GROUP;
            length -= groups * GROUP;
        }
        // A zero byte gives a = c = d = 0 and so changes nothing but the index: the rest is
        // hashed as a whole group filled up with zeros, and the index set after.
        if (length > 0) {
            alignas(32) unsigned char rest[GROUP] = {};
            std::copy(p, p + length, rest);
            const uint32_t end = state.index + static_cast<uint32_t>(length);
            add_groups(state, rest, 1, planes);
            state.index = end;
        }
        return;
    }
#endif
    content_hash_add_bytewise(state, p, length);
}
