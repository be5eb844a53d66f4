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

// Folds the lanes' xors of the products and of the bytes (each lane holding four bytes) into
// the state.
void fold_lanes(ContentHashState& state, const uint32_t* products, const uint32_t* bytes,
                std::size_t lanes) {
    uint32_t all = 0;
    for (std::size_t l = 0; l < lanes; ++l) {
        state.products ^= products[l];
        all ^= bytes[l];
    }
    state.bytes ^= (all ^ (all >> 8) ^ (all >> 16) ^ (all >> 24)) & 0xFF;
}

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
        alignas(32) uint32_t product_words[8], byte_words[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(product_words), products);
        _mm256_store_si256(reinterpret_cast<__m256i*>(byte_words), bytes);
        fold_lanes(state, product_words, byte_words, 8);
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

// Adds the bytes a chunk at a time; any rest is hashed as a whole group filled up with zeros,
// which change nothing but the index (a zero byte gives a = c = d = 0), and the index set
// after.
void add_avx2(ContentHashState& state, const unsigned char* p, std::size_t length) {
    ChunkPlanes planes;
    while (length >= GROUP) {
        const std::size_t groups = std::min(length / GROUP, CHUNK_BLOCKS / 4);
        add_groups(state, p, groups, planes);
        p += groups * GROUP;
        length -= groups * GROUP;
    }
    if (length > 0) {
        alignas(32) unsigned char rest[GROUP] = {};
        std::copy(p, p + length, rest);
        const uint32_t end = state.index + static_cast<uint32_t>(length);
        add_groups(state, rest, 1, planes);
        state.index = end;
    }
}

// The same walk with eight blocks side by side in a 512-bit register. A block's planes come
// from one 8x8 bit transpose per 64-bit lane (gf2p8affine) and a byte transpose across eight
// blocks; their words hold the steps reversed (bit 63 - k is step k), which the transpose
// gives for free and the walk follows.
constexpr std::size_t GROUP8 = 8 * BLOCK;
constexpr std::size_t CHUNK8 = CHUNK_BLOCKS * BLOCK;

struct ChunkPlanes8 {
    alignas(64) uint64_t ds[8][CHUNK_BLOCKS];
    alignas(64) uint64_t as[8][CHUNK_BLOCKS];
};

// The byte tables of the permutes, made at compile time. Byte k of the word of plane s of a
// block is byte 8 * (7 - k) + s of the block's vector after transpose8, which reverses the
// steps within each 64-bit lane, so the lanes go in reverse too.
struct Tables8 {
    // Bytes 4l + p of the high bytes of c0..c3 (byte 4l + 3 of lane l of cp), from c0 and c1
    // (d01, p < 2) and from c2 and c3 (d23, p >= 2).
    alignas(64) unsigned char d01[64];
    alignas(64) unsigned char d23[64];
    // Byte 4l + 1 and 4l + 2 of each 32-bit lane moved down to its low byte, the rest zeros.
    alignas(64) unsigned char byte1[64];
    alignas(64) unsigned char byte2[64];
    // The three rounds of the byte transpose of eight blocks (see transpose_store).
    alignas(64) unsigned char round1[2][64];
    alignas(64) unsigned char round2[2][64];
    alignas(64) unsigned char round3[2][64];
};

constexpr Tables8 make_tables8() {
    Tables8 t{};
    for (int n = 0; n < 64; ++n) {
        const int lane = n / 4, p = n % 4;
        t.d01[n] = static_cast<unsigned char>(p < 2 ? 64 * p + 4 * lane + 3 : 0);
        t.d23[n] = static_cast<unsigned char>(p >= 2 ? 64 * (p - 2) + 4 * lane + 3 : 0);
        t.byte1[n] = static_cast<unsigned char>(p == 0 ? (n % 16) + 1 : 0x80);
        t.byte2[n] = static_cast<unsigned char>(p == 0 ? (n % 16) + 2 : 0x80);
        for (int half = 0; half < 2; ++half) {
            // Byte n of a round's result: byte k of the word of block b, plane s, these
            // counted within the blocks and planes of the result. Round 1: blocks 2r, 2r + 1,
            // planes 4 * half + s, n = 16 * s + 8 * b + k.
            const int s1 = n / 16, b1 = (n / 8) % 2, m = 7 - n % 8;
            t.round1[half][n] = static_cast<unsigned char>(64 * b1 + 8 * m + 4 * half + s1);
            // Round 2: blocks 4r..4r + 3, planes 4h + 2 * half + e, byte n = 32 * e + 8 * b + k.
            const int e2 = n / 32, b2 = (n / 8) % 4;
            t.round2[half][n] = static_cast<unsigned char>(64 * (b2 / 2) + 16 * (2 * half + e2) +
                                                           8 * (b2 % 2) + n % 8);
            // Round 3: the eight blocks, plane 4h + 2q + half.
            const int b3 = n / 8;
            t.round3[half][n] =
                static_cast<unsigned char>(64 * (b3 / 4) + 32 * half + 8 * (b3 % 4) + n % 8);
        }
    }
    return t;
}

constexpr Tables8 TABLES8 = make_tables8();

// GCC 12's headers leave the unused source of some AVX-512 intrinsics uninitialized on
// purpose, which its own warning then reports.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define LUMO_AVX512_TARGET "avx512f,avx512bw,avx512vbmi,gfni,vpclmulqdq"
#define LUMO_AVX512 __attribute__((target(LUMO_AVX512_TARGET)))
#define LUMO_AVX512_INLINE inline __attribute__((target(LUMO_AVX512_TARGET), always_inline))

LUMO_AVX512_INLINE __m512i load_table(const unsigned char* table) {
    return _mm512_load_si512(reinterpret_cast<const void*>(table));
}

// Block b of the chunk, zeros past its end.
LUMO_AVX512_INLINE __m512i load_block(const unsigned char* p, std::size_t length, std::size_t b) {
    const std::size_t at = BLOCK * b;
    if (at + BLOCK <= length) return _mm512_loadu_si512(reinterpret_cast<const void*>(p + at));
    if (at >= length) return _mm512_setzero_si512();
    return _mm512_maskz_loadu_epi8((~0ull) >> (BLOCK - (length - at)), p + at);
}

// Each byte of each 64-bit lane turned into its bit planes: byte s holds bit s of the lane's
// bytes 7..0, the first of them in the top bit.
LUMO_AVX512_INLINE __m512i transpose8(__m512i v) {
    return _mm512_gf2p8affine_epi64_epi8(_mm512_set1_epi64(0x8040201008040201ll), v, 0);
}

// The transposed vectors of eight blocks into each plane's words 8g..8g+7, a word per block:
// three rounds of two-table byte permutes, each halving the planes and doubling the blocks of
// a vector.
LUMO_AVX512_INLINE void transpose_store(const __m512i (&y)[8], uint64_t (*planes)[CHUNK_BLOCKS],
                                        std::size_t g) {
    __m512i two[4][2];  // blocks 2r, 2r + 1; planes 4h + (0..3)
    for (int h = 0; h < 2; ++h) {
        const __m512i table = load_table(TABLES8.round1[h]);
        for (int r = 0; r < 4; ++r)
            two[r][h] = _mm512_permutex2var_epi8(y[2 * r], table, y[2 * r + 1]);
    }
    __m512i four[2][2][2];  // blocks 4R + (0..3); planes 4h + 2q + (0..1)
    for (int q = 0; q < 2; ++q) {
        const __m512i table = load_table(TABLES8.round2[q]);
        for (int r = 0; r < 2; ++r)
            for (int h = 0; h < 2; ++h)
                four[r][h][q] = _mm512_permutex2var_epi8(two[2 * r][h], table, two[2 * r + 1][h]);
    }
    for (int e = 0; e < 2; ++e) {
        const __m512i table = load_table(TABLES8.round3[e]);
        for (int h = 0; h < 2; ++h)
            for (int q = 0; q < 2; ++q)
                _mm512_store_si512(reinterpret_cast<void*>(planes[4 * h + 2 * q + e] + 8 * g),
                                   _mm512_permutex2var_epi8(four[0][h][q], table, four[1][h][q]));
    }
}

// Runs h3's low byte over the chunk's groups of eight blocks, as walk_planes does.
LUMO_AVX512 uint32_t walk_planes8(const ChunkPlanes8& planes, std::size_t groups, uint32_t h3) {
    __m512i carries[CHUNK_BLOCKS / 8];
    for (std::size_t g = 0; g < groups; ++g) carries[g] = _mm512_setzero_si512();
    const __m512i ones = _mm512_set1_epi64(-1), one = _mm512_set1_epi64(1);
    uint32_t out = 0;
    for (int j = 0; j < 8; ++j) {
        uint32_t bit = (h3 >> j) & 1;  // before the group
        for (std::size_t g = 0; g < groups; ++g) {
            const __m512i d =
                _mm512_load_si512(reinterpret_cast<const void*>(planes.ds[j] + 8 * g));
            const __m512i a =
                _mm512_load_si512(reinterpret_cast<const void*>(planes.as[j] + 8 * g));
            const __m512i carry = carries[g];
            // This step's flip a ^ carry ^ d, and the flips before each step within the block: a
            // carry-less product with all ones xors each bit with those below it, and the
            // product's high word holds the xor of the bits strictly below each, which are the
            // earlier steps.
            const __m512i flip = _mm512_ternarylogic_epi64(a, carry, d, 0x96);
            const __m512i even = _mm512_clmulepi64_epi128(flip, ones, 0x00);
            const __m512i odd = _mm512_clmulepi64_epi128(flip, ones, 0x01);
            const __m512i before = _mm512_unpackhi_epi64(even, odd);
            // Bit l: whether blocks 0 to l of the group flip the bit in all (step 63 is bit 0).
            uint32_t up_to = _mm512_test_epi64_mask(_mm512_xor_si512(before, flip), one);
            up_to ^= up_to << 1;
            up_to ^= up_to << 2;
            up_to ^= up_to << 4;
            const __mmask8 start = static_cast<__mmask8>((up_to << 1) ^ (0u - bit));
            bit ^= (up_to >> 7) & 1;
            // Bit j of h3 ^ d before each step; the carry out of x + a + carry is their majority.
            __m512i x = _mm512_xor_si512(before, d);
            x = _mm512_mask_xor_epi64(x, start, x, ones);
            carries[g] = _mm512_ternarylogic_epi64(x, a, carry, 0xE8);
        }
        out |= bit << j;
    }
    return out;
}

// Adds a block of 64 bytes to the xors of the products and of the bytes (sixteen 32-bit lanes
// each); returns their d = c >> 24. Lane l of indexes[p] holds the index of byte 4l + p.
LUMO_AVX512_INLINE __m512i add_block(__m512i v, __m512i (&indexes)[4], __m512i& products,
                                     __m512i& bytes) {
    bytes = _mm512_xor_si512(bytes, v);
    const __m512i a0 = _mm512_and_si512(v, _mm512_set1_epi32(0xFF));
    const __m512i a1 = _mm512_shuffle_epi8(v, load_table(TABLES8.byte1));
    const __m512i a2 = _mm512_shuffle_epi8(v, load_table(TABLES8.byte2));
    const __m512i a3 = _mm512_srli_epi32(v, 24);
    const __m512i c0 = _mm512_mullo_epi32(a0, indexes[0]);
    const __m512i c1 = _mm512_mullo_epi32(a1, indexes[1]);
    const __m512i c2 = _mm512_mullo_epi32(a2, indexes[2]);
    const __m512i c3 = _mm512_mullo_epi32(a3, indexes[3]);
    const __m512i step = _mm512_set1_epi32(static_cast<int>(BLOCK));
    indexes[0] = _mm512_add_epi32(indexes[0], step);
    indexes[1] = _mm512_add_epi32(indexes[1], step);
    indexes[2] = _mm512_add_epi32(indexes[2], step);
    indexes[3] = _mm512_add_epi32(indexes[3], step);
    products = _mm512_ternarylogic_epi32(products, c0, c1, 0x96);
    products = _mm512_ternarylogic_epi32(products, c2, c3, 0x96);
    const __m512i d01 = _mm512_permutex2var_epi8(c0, load_table(TABLES8.d01), c1);
    const __m512i d23 = _mm512_permutex2var_epi8(c2, load_table(TABLES8.d23), c3);
    return _mm512_mask_blend_epi8(0xCCCCCCCCCCCCCCCCull, d01, d23);
}

// Adds at most a chunk of bytes, the last group filled up with zeros.
LUMO_AVX512 void add_chunk8(ContentHashState& state, const unsigned char* p, std::size_t length,
                            ChunkPlanes8& planes) {
    const std::size_t groups = (length + GROUP8 - 1) / GROUP8;
    __m512i products = _mm512_setzero_si512(), bytes = _mm512_setzero_si512();
    const __m512i lanes =
        _mm512_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60);
    __m512i indexes[4];
    for (int k = 0; k < 4; ++k)
        indexes[k] = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(state.index + k)), lanes);
    for (std::size_t g = 0; g < groups; ++g) {
        __m512i y[8];
#pragma GCC unroll 8
        for (std::size_t b = 0; b < 8; ++b)
            y[b] =
                transpose8(add_block(load_block(p, length, 8 * g + b), indexes, products, bytes));
        transpose_store(y, planes.ds, g);
#pragma GCC unroll 8
        for (std::size_t b = 0; b < 8; ++b) y[b] = transpose8(load_block(p, length, 8 * g + b));
        transpose_store(y, planes.as, g);
    }
    alignas(64) uint32_t product_words[16], byte_words[16];
    _mm512_store_si512(reinterpret_cast<void*>(product_words), products);
    _mm512_store_si512(reinterpret_cast<void*>(byte_words), bytes);
    fold_lanes(state, product_words, byte_words, 16);
    state.h3 = walk_planes8(planes, groups, state.h3);
    state.index += static_cast<uint32_t>(length);
}

#undef LUMO_AVX512
#undef LUMO_AVX512_INLINE
#undef LUMO_AVX512_TARGET

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void add_avx512(ContentHashState& state, const unsigned char* p, std::size_t length) {
    ChunkPlanes8 planes;
    while (length > 0) {
        const std::size_t chunk = std::min(length, CHUNK8);
        add_chunk8(state, p, chunk, planes);
        p += chunk;
        length -= chunk;
    }
}

bool has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool has_avx512() {
    static const bool has = __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi") &&
                            __builtin_cpu_supports("gfni") && __builtin_cpu_supports("vpclmulqdq");
    return has;
}

}  // namespace
#endif

bool content_hash_path_available(ContentHashPath path) {
    switch (path) {
        case ContentHashPath::BYTEWISE:
            return true;
#if defined(__x86_64__)
        case ContentHashPath::AVX2:
            return has_avx2();
        case ContentHashPath::AVX512:
            return has_avx512();
#endif
        default:
            return false;
    }
}

bool content_hash_add_by(ContentHashPath path, ContentHashState& state, const unsigned char* p,
                         std::size_t length) {
    if (!content_hash_path_available(path)) return false;
    switch (path) {
#if defined(__x86_64__)
        case ContentHashPath::AVX2:
            add_avx2(state, p, length);
            break;
        case ContentHashPath::AVX512:
            add_avx512(state, p, length);
            break;
#endif
        default:
            content_hash_add_bytewise(state, p, length);
    }
    return true;
}

void content_hash_add(ContentHashState& state, const unsigned char* p, std::size_t length) {
#if defined(__x86_64__)
    // Below these lengths the setting up costs more than a byte at a time.
    if (length >= GROUP && has_avx512()) {
        add_avx512(state, p, length);
        return;
    }
    if (length >= GROUP && has_avx2()) {
        add_avx2(state, p, length);
        return;
    }
#endif
    content_hash_add_bytewise(state, p, length);
}
