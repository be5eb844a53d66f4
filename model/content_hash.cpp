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
constexpr std::size_t CHUNK_BLOCKS = 64;

// The planes of d (ds) and of a (as) of a chunk's blocks, the low and high 32 bits of each
// block's plane side by side.
struct ChunkPlanes {
    alignas(32) uint32_t ds[8][CHUNK_BLOCKS * 2];
    alignas(32) uint32_t as[8][CHUNK_BLOCKS * 2];
};

#define LUMO_AVX2 __attribute__((target("avx2")))
#define LUMO_AVX2_INLINE inline __attribute__((target("avx2"), always_inline))

// Bits 7, 6, .. 0 of each of the 32 bytes into the planes' words at the given place.
LUMO_AVX2_INLINE void split_planes(__m256i v, uint32_t (*planes)[CHUNK_BLOCKS * 2],
                                   std::size_t at) {
    planes[7][at] = static_cast<uint32_t>(_mm256_movemask_epi8(v));
    v = _mm256_add_epi8(v, v);
    planes[6][at] = static_cast<uint32_t>(_mm256_movemask_epi8(v));
    v = _mm256_add_epi8(v, v);
    planes[5][at] = static_cast<uint32_t>(_mm256_movemask_epi8(v));
    v = _mm256_add_epi8(v, v);
    planes[4][at] = static_cast<uint32_t>(_mm256_movemask_epi8(v));
    v = _mm256_add_epi8(v, v);
    planes[3][at] = static_cast<uint32_t>(_mm256_movemask_epi8(v));
    v = _mm256_add_epi8(v, v);
    planes[2][at] = static_cast<uint32_t>(_mm256_movemask_epi8(v));
    v = _mm256_add_epi8(v, v);
    planes[1][at] = static_cast<uint32_t>(_mm256_movemask_epi8(v));
    v = _mm256_add_epi8(v, v);
    planes[0][at] = static_cast<uint32_t>(_mm256_movemask_epi8(v));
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

LUMO_AVX2_INLINE __m256i xor3(__m256i a, __m256i b, __m256i c) {
    return _mm256_xor_si256(_mm256_xor_si256(a, b), c);
}

// Runs h3's low byte over the chunk's blocks, four blocks (one per 64-bit lane) at a time;
// the blocks that fill the last group must have zero planes.
LUMO_AVX2 uint32_t walk_planes(const ChunkPlanes& planes, std::size_t groups, uint32_t h3) {
    __m256i carries[CHUNK_BLOCKS / 4];
    for (std::size_t g = 0; g < groups; ++g) carries[g] = _mm256_setzero_si256();
    const __m256i zero = _mm256_setzero_si256();
    uint32_t out = 0;
    for (int j = 0; j < 8; ++j) {
        const __m256i* ds = reinterpret_cast<const __m256i*>(planes.ds[j]);
        const __m256i* as = reinterpret_cast<const __m256i*>(planes.as[j]);
        // Bit j before the group, in every bit of every lane.
        __m256i bit = _mm256_set1_epi64x(-static_cast<long long>((h3 >> j) & 1));
        for (std::size_t g = 0; g < groups; ++g) {
            const __m256i d = _mm256_load_si256(ds + g), a = _mm256_load_si256(as + g);
            const __m256i carry = carries[g];
            const __m256i flips = xor3(d, a, carry);
            const __m256i flipped = prefix_xor(flips);  // by the end of each step
            // Whether each block flips the bit in all, and so whether the blocks up to each
            // one in the group do.
            const __m256i odd =
                _mm256_srai_epi32(_mm256_shuffle_epi32(flipped, _MM_SHUFFLE(3, 3, 1, 1)), 31);
            __m256i up_to = _mm256_xor_si256(
                odd, _mm256_blend_epi32(_mm256_permute4x64_epi64(odd, _MM_SHUFFLE(2, 1, 0, 0)),
                                        zero, 0x03));
            up_to = _mm256_xor_si256(up_to, _mm256_permute2x128_si256(up_to, up_to, 0x08));
            const __m256i start = xor3(bit, up_to, odd);  // before each block
            const __m256i x = _mm256_xor_si256(xor3(flipped, flips, start), d);
            carries[g] = _mm256_or_si256(_mm256_and_si256(x, _mm256_or_si256(a, carry)),
                                         _mm256_and_si256(a, carry));
            bit = _mm256_xor_si256(bit, _mm256_permute4x64_epi64(up_to, _MM_SHUFFLE(3, 3, 3, 3)));
        }
        out |= static_cast<uint32_t>(_mm256_cvtsi256_si32(bit) & 1) << j;
    }
    return out;
}

// Adds whole blocks, at most a chunk of them.
LUMO_AVX2 void add_chunk(ContentHashState& state, const unsigned char* p, std::size_t blocks,
                         ChunkPlanes& planes) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // The packs below leave the bytes' groups of four in this order; it puts them back.
    const __m256i unpack = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    __m256i products = _mm256_setzero_si256(), all = _mm256_setzero_si256();
    for (std::size_t at = 0; at < 2 * blocks; ++at) {
        const unsigned char* q = p + 32 * at;
        const __m256i index =
            _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(state.index + 32 * at)), lanes);
        __m256i ds[4];
        for (int e = 0; e < 4; ++e) {
            const __m256i a =
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + 8 * e)));
            const __m256i c =
                _mm256_mullo_epi32(a, _mm256_add_epi32(index, _mm256_set1_epi32(8 * e)));
            products = _mm256_xor_si256(products, c);
            ds[e] = _mm256_srli_epi32(c, 24);
        }
        const __m256i d =
            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(_mm256_packus_epi32(ds[0], ds[1]),
                                                            _mm256_packus_epi32(ds[2], ds[3])),
                                        unpack);
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        all = _mm256_xor_si256(all, a);
        split_planes(d, planes.ds, at);
        split_planes(a, planes.as, at);
    }
    alignas(32) uint32_t words[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(words), products);
    for (uint32_t w : words) state.products ^= w;
    _mm256_store_si256(reinterpret_cast<__m256i*>(words), all);
    uint32_t bytes = 0;
    for (uint32_t w : words) bytes ^= w;
    state.bytes ^= (bytes ^ (bytes >> 8) ^ (bytes >> 16) ^ (bytes >> 24)) & 0xFF;
    // Zero planes for the blocks that fill the last group: they change nothing.
    for (std::size_t at = 2 * blocks; at % 8 != 0; ++at) {
        for (int j = 0; j < 8; ++j) planes.ds[j][at] = planes.as[j][at] = 0;
    }
    state.h3 = walk_planes(planes, (blocks + 3) / 4, state.h3);
    state.index += static_cast<uint32_t>(blocks * BLOCK);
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
    if (length >= 4 * BLOCK && has_avx2()) {
        ChunkPlanes planes;
        while (length >= BLOCK) {
            const std::size_t blocks = std::min(length / BLOCK, CHUNK_BLOCKS);
            add_chunk(state, p, blocks, planes);
            p += blocks * BLOCK;
            length -= blocks * BLOCK;
        }
    }
#endif
    content_hash_add_bytewise(state, p, length);
}
