// The content hash, 64 bytes at a time, against the first byte-at-a-time hasher: the same
// four bytes for every text, every starting index and every way of cutting the text into
// pieces, by whichever path the processor takes and by each path it has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/content_hash.h"
#include "model/text_sink.h"
#include "reference_content_hash.h"
#include "test_random.h"

namespace {

// Kinds of text: the bytes each may hold.
enum class Bytes { ANY_BUT_ZERO, HIGH, ALL_FF, TEXT, WITH_ZEROS };

// Draws each byte by kind: ANY_BUT_ZERO adds one to next(255), HIGH adds 0x80 to next(128), ALL_FF
// is constant, TEXT picks from a sample string and WITH_ZEROS puts a zero where next(3000) is 0.
// Then, except for ALL_FF, runs of bytes from 0xF0 up overwrite random stretches.
std::string make_bytes(Random& random, std::size_t length, Bytes kind) {
    // sizeof TEXT - 1 leaves out the closing zero, so the TEXT kind never picks a zero byte.
    static const char TEXT[] = "Good evening, where were you?\nP\xC5\x99\xC3\xAD li\xC5\xA1 1234\n";
    std::string out(length, '\0');
    for (std::size_t k = 0; k < length; ++k) {
        switch (kind) {
            case Bytes::ANY_BUT_ZERO:
                out[k] = static_cast<char>(1 + random.next(255));
                break;
            case Bytes::HIGH:
                out[k] = static_cast<char>(0x80 + random.next(128));
                break;
            case Bytes::ALL_FF:
                out[k] = '\xFF';
                break;
            case Bytes::TEXT:
                out[k] = TEXT[random.next(sizeof TEXT - 1)];
                break;
            case Bytes::WITH_ZEROS:
                out[k] = random.next(3000) == 0 ? '\0' : static_cast<char>(1 + random.next(255));
                break;
        }
    }
    // Runs of high bytes now and then, where the carries climb furthest.
    if (kind != Bytes::ALL_FF && length > 0) {
        // next(4) gives up to three runs; each starts inside the text and is cut at its end by
        // min, so runs may overlap or come out shorter than drawn. The length > 0 check keeps
        // next(length) from being called with 0.
        for (int run = random.next(4); run > 0; --run) {
            const std::size_t at = random.next(static_cast<unsigned>(length));
            const std::size_t end = std::min(length, at + random.next(300));
            for (std::size_t k = at; k < end; ++k)
                out[k] = static_cast<char>(0xF0 + random.next(16));
        }
    }
    return out;
}

// Each overload reads the four finished bytes into a vector so EXPECT_EQ can compare and print
// them; one serves each hasher type and one the bare state.
std::vector<unsigned char> finish(const ContentHasher& hasher) {
    unsigned char out[4];
    hasher.finish(out);
    return {out, out + 4};
}

std::vector<unsigned char> finish(const reference::ContentHasher& hasher) {
    unsigned char out[4];
    hasher.finish(out);
    return {out, out + 4};
}

std::vector<unsigned char> finish(const ContentHashState& state) {
    unsigned char out[4];
    state.finish(out);
    return {out, out + 4};
}

// The text in pieces of random lengths: mostly the small pieces of a writer, now and then a
// large one.
void put_in_pieces(ContentHasher& hasher, const std::string& text, Random& random) {
    std::size_t at = 0;
    while (at < text.size()) {
        // One piece in eight is drawn below 9000 bytes, the rest below 40; a drawn zero puts an
        // empty piece and leaves at where it was, and the last piece is cut to what remains.
        const std::size_t piece = random.next(8) == 0 ? random.next(9000) : random.next(40);
        const std::size_t length = std::min(text.size() - at, piece);
        hasher.put(text.data() + at, length);
        at += length;
    }
}

// Pins the output for a two-byte text, and shows that a hasher given nothing finishes to four zero
// bytes.
TEST(ContentHash, KnownText) {
    ContentHasher hasher;
    hasher.put("ab", 2);
    EXPECT_EQ(finish(hasher), (std::vector<unsigned char>{0x62, 0x00, 0x03, 0xC3}));
    ContentHasher empty;
    EXPECT_EQ(finish(empty), (std::vector<unsigned char>{0, 0, 0, 0}));
}

TEST(ContentHash, MatchesReferenceWholeAndInPieces) {
    // Lengths on both sides of multiples of 64 and of 4096, with 0 and 1 for texts that fill no
    // block.
    const std::size_t lengths[] = {0,   1,   63,   64,   65,   127,  255,  256,   257,  511,
                                   640, 999, 4095, 4096, 4097, 4160, 8191, 12345, 40000};
    const Bytes kinds[] = {Bytes::ANY_BUT_ZERO, Bytes::HIGH, Bytes::ALL_FF, Bytes::TEXT,
                           Bytes::WITH_ZEROS};
    // Seed 7 keeps the texts and the cuts the same on every run.
    Random random{7};
    for (const std::size_t length : lengths) {
        for (const Bytes kind : kinds) {
            for (int round = 0; round < 3; ++round) {
                const std::string text = make_bytes(random, length, kind);
                reference::ContentHasher expected;
                expected.put(text.data(), text.size());
                ContentHasher whole;
                whole.put(text.data(), text.size());
                ContentHasher pieces;
                // The same text, once in a single put and once in random pieces; both must finish
                // like the reference that took it whole.
                put_in_pieces(pieces, text, random);
                SCOPED_TRACE(testing::Message() << "length " << length << " kind "
                                                << static_cast<int>(kind) << " round " << round);
                EXPECT_EQ(finish(whole), finish(expected));
                EXPECT_EQ(finish(pieces), finish(expected));
            }
        }
    }
}

// Pieces of every length a writer may put, each gathered before it is hashed.
TEST(ContentHash, EveryPieceLength) {
    Random random{5};
    // 1100 * 1101 / 2 is the sum of 0 to 1100, so the loop below uses the text up exactly, putting
    // each length from 0 to 1100 once, the empty one included.
    const std::string text = make_bytes(random, 1100 * 1101 / 2, Bytes::ANY_BUT_ZERO);
    reference::ContentHasher expected;
    expected.put(text.data(), text.size());
    ContentHasher pieces;
    std::size_t at = 0;
    for (std::size_t length = 0; length <= 1100; ++length) {
        pieces.put(text.data() + at, length);
        at += length;
    }
    EXPECT_EQ(finish(pieces), finish(expected));
}

// Any running state, indexes past 2^24 and round 2^32 among them, as a long text would reach.
TEST(ContentHash, MatchesBytewiseFromAnyState) {
    // Starting indexes near 2^16, 2^24, 2^31 and 2^32, with one at 0xFFFFFFFF itself.
    const uint32_t indexes[] = {0,          1,          (1u << 16) - 5, (1u << 24) - 100,
                                (1u << 24), 0x7FFFFFF0, 0xFFFFFF00,     0xFFFFFFFF};
    Random random{11};
    for (const uint32_t index : indexes) {
        for (int round = 0; round < 4; ++round) {
            const std::size_t length = random.next(9000);
            const std::string text =
                make_bytes(random, length, round % 2 ? Bytes::HIGH : Bytes::ANY_BUT_ZERO);
            // The other fields are drawn at random; expected and got start as copies of one state,
            // so only the adding function differs.
            ContentHashState start;
            start.products = random.next(1u << 31);
            start.bytes = random.next(256);
            start.h3 = random.next(1u << 31);
            start.index = index;
            ContentHashState expected = start, got = start;
            const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
            content_hash_add_bytewise(expected, bytes, text.size());
            content_hash_add(got, bytes, text.size());
            SCOPED_TRACE(testing::Message() << "index " << index << " length " << length);
            EXPECT_EQ(finish(got), finish(expected));
            // The index must come out the same too, not only the finished bytes.
            EXPECT_EQ(got.index, expected.index);
        }
    }
}

// A text longer than 2^24 bytes put through the hasher in writer-sized pieces.
TEST(ContentHash, LongTextInPieces) {
    Random random{3};
    // 2^24 + 5000 bytes, so the text is 5000 bytes longer than 2^24; the reference takes it in one
    // put.
    const std::string text = make_bytes(random, (1u << 24) + 5000, Bytes::TEXT);
    reference::ContentHasher expected;
    expected.put(text.data(), text.size());
    ContentHasher pieces;
    put_in_pieces(pieces, text, random);
    EXPECT_EQ(finish(pieces), finish(expected));
}

// Each path against the bytewise one, from any running state, whole and in pieces of any
// length: every length round the block, group and chunk sizes, each kind of bytes.
class ContentHashPaths : public testing::TestWithParam<ContentHashPath> {};

TEST_P(ContentHashPaths, MatchesBytewise) {
    const ContentHashPath path = GetParam();
    // A path this processor cannot run is reported as skipped rather than failed.
    if (!content_hash_path_available(path)) GTEST_SKIP() << "this processor lacks the path";
    // Lengths around 64, 128, 256, 512, 4096 and 8192, plus 3583, 4159 and 4608 between them.
    const std::size_t lengths[] = {1,    2,    63,   64,   65,   127,   128,  255,  256,
                                   257,  511,  512,  513,  1000, 3583,  4095, 4096, 4097,
                                   4159, 4608, 8191, 8192, 8193, 12345, 20000};
    const Bytes kinds[] = {Bytes::ANY_BUT_ZERO, Bytes::HIGH, Bytes::ALL_FF, Bytes::TEXT,
                           Bytes::WITH_ZEROS};
    const uint32_t indexes[] = {0, 5, (1u << 24) - 3000, 0xFFFFFFFF - 4000};
    Random random{13};
    for (const std::size_t length : lengths) {
        for (const Bytes kind : kinds) {
            for (const uint32_t index : indexes) {
                const std::string text = make_bytes(random, length, kind);
                const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
                ContentHashState start;
                start.products = random.next(1u << 31);
                start.bytes = random.next(256);
                start.h3 = random.next(1u << 31);
                // Adding next(64) shifts the start so each table index meets the text at different
                // offsets; from 0xFFFFFFFF - 4000 the longer texts go past the 2^32 mark.
                start.index = index + random.next(64);
                ContentHashState expected = start, whole = start, pieces = start;
                content_hash_add_bytewise(expected, bytes, length);
                // Only the whole add is required to report success; the piece adds' results are
                // not checked.
                ASSERT_TRUE(content_hash_add_by(path, whole, bytes, length));
                // Pieces are drawn below 600 or below 6000 with equal chance and cut to what is
                // left; a zero draw adds nothing and the loop draws again.
                for (std::size_t at = 0; at < length;) {
                    const std::size_t piece = std::min<std::size_t>(
                        length - at, random.next(2) ? random.next(600) : random.next(6000));
                    content_hash_add_by(path, pieces, bytes + at, piece);
                    at += piece;
                }
                SCOPED_TRACE(testing::Message()
                             << "length " << length << " kind " << static_cast<int>(kind)
                             << " index " << start.index);
                EXPECT_EQ(finish(whole), finish(expected));
                EXPECT_EQ(whole.index, expected.index);
                EXPECT_EQ(finish(pieces), finish(expected));
                EXPECT_EQ(pieces.index, expected.index);
            }
        }
    }
}

// Nothing to add leaves the state as it was.
TEST_P(ContentHashPaths, NoBytes) {
    const ContentHashPath path = GetParam();
    if (!content_hash_path_available(path)) GTEST_SKIP() << "this processor lacks the path";
    ContentHashState state;
    state.products = 0x12345678;
    state.bytes = 0x9A;
    state.h3 = 0x1BC;
    state.index = 77;
    const unsigned char byte = 1;
    ASSERT_TRUE(content_hash_add_by(path, state, &byte, 0));
    // finish on this state gives the low two bytes of products, its third byte xored with bytes,
    // then the low byte of h3, so an empty add that touched nothing yields exactly these four.
    EXPECT_EQ(finish(state), (std::vector<unsigned char>{0x78, 0x56, 0x34 ^ 0x9A, 0xBC}));
    EXPECT_EQ(state.index, 77u);
}

// Names each instance by its path; any value other than AVX2 and AVX512 is named Bytewise.
std::string path_name(const testing::TestParamInfo<ContentHashPath>& param) {
    switch (param.param) {
        case ContentHashPath::AVX2:
            return "Avx2";
        case ContentHashPath::AVX512:
            return "Avx512";
        default:
            return "Bytewise";
    }
}

// All three paths are instantiated on every machine; MatchesBytewise and NoBytes skip the ones
// content_hash_path_available rejects.
INSTANTIATE_TEST_SUITE_P(EveryPath, ContentHashPaths,
                         testing::Values(ContentHashPath::BYTEWISE, ContentHashPath::AVX2,
                                         ContentHashPath::AVX512),
                         path_name);

}  // namespace
