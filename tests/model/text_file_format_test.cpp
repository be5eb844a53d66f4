/*
 * Tests how raw file bytes become editor text with "\n" line ends plus a TextFileFormat (is_utf8,
 * convertible, plain_newlines, newline), and how that text is written back from the format. It
 * covers the newline helpers, whole-file decode_text_file and encode_text_file under a UTF-8 and a
 * Windows-1250 code page, the is_valid_utf8 check, and the piecewise TextFileDecoder. Many tests
 * decode a fixture and then encode with the format found, expecting the original bytes back.
 * Failing calls return ERR_UNKNOWN_ENCODING, leave their output arguments as they were and write a
 * message to stderr, which the tests capture and inspect. The randomized tests use fixed seeds, so
 * a failing round can be repeated exactly.
 */
#include "model/text_file_format.h"

#include <FL/fl_utf8.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "model/code_page.h"
#include "reference_text_decoder.h"
#include "test_random.h"

namespace {

// Reads the whole fixture in binary mode so carriage returns reach the decoder unchanged. EXPECT
// is used instead of ASSERT because the helper returns a value; a missing file records a failure
// and yields an empty string.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(LUMO_FIXTURES) + "/text/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// SetUp asserts that one page is UTF-8 and the other is not, so a test that loops over both pages
// covers each kind.
class TextForm : public testing::Test {
protected:
    void SetUp() override {
        utf8 = CodePage::open("UTF-8");
        cp1250 = CodePage::open("WINDOWS-1250");
        ASSERT_TRUE(utf8);
        ASSERT_TRUE(cp1250);
        ASSERT_TRUE(utf8->is_utf8());
        ASSERT_FALSE(cp1250->is_utf8());
    }
    std::unique_ptr<CodePage> utf8, cp1250;
};

// The expected decoded text of both the cp1250_crlf and bom_crlf fixtures: UTF-8 with "\n" line
// ends.
const std::string kCzech =
    "P\xc5\x99\xc3\xadli\xc5\xa1 \xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd k\xc5\xaf\xc5\x88\n"
    "\xc3\xbap\xc4\x9bl \xc4\x8f\xc3\xa1\x62\x65lsk\xc3\xa9 \xc3\xb3\x64y\n";

// detect_newline reports plain (true, with newline set to "") when no carriage return is found.
// Otherwise newline is the first carriage return together with a line feed directly before or
// after it. For example, in "a\rb\r\n" the first CR has no LF beside it, so the result is "\r". A
// length of 0 stops at the first zero byte, which is why "ab\0\r\n" counts as plain unless its
// length of 5 is given.
TEST(DetectNewline, FirstCarriageReturnDecides) {
    struct Case {
        std::string bytes;
        std::size_t length;  // 0: up to the first zero byte
        bool plain;
        std::string newline;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", 0, false, "\r\n"},
        {"a\n\rb", 0, false, "\n\r"},
        {"a\rb", 0, false, "\r"},
        {"x\r", 0, false, "\r"},
        {"\r", 0, false, "\r"},
        {"\r\n", 0, false, "\r\n"},
        {"x", 0, true, ""},
        {"a\nb\n", 0, true, ""},
        {"a\rb\r\n", 0, false, "\r"},  // only the first one counts
        {std::string("ab\0\r\n", 5), 0, true, ""},
        {std::string("ab\0\r\n", 5), 5, false, "\r\n"},
        {"a\r\nb", 2, false, "\r"},  // the "\n" lies beyond the length
    };
    for (const Case& c : cases) {
        // The "junk" start value shows that the function overwrites newline in every case,
        // including the plain ones.
        std::string newline = "junk";
        EXPECT_EQ(detect_newline(c.bytes.data(), c.length, newline), c.plain);
        EXPECT_EQ(newline, c.newline);
    }
}

// Each "\r\n", "\n\r" or lone "\r" becomes one "\n". Pairs are taken from left to right, so
// "\n\r\n\r" gives two line ends, not three, and "a\r\rb" gives two because the CRs do not pair
// with each other. Two LFs never pair, so "\n\nx" stays as it is.
TEST(NormalizeNewlines, EachLineEndByItsNeighbours) {
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\n\rb", "a\nb"},
        {"a\rb", "a\nb"},
        {"x\r", "x\n"},
        {"x", "x"},
        {"\r\n\r", "\n\n"},
        {"\n\r\n\r", "\n\n"},
        {"a\r\rb", "a\n\nb"},
        {"a\r\n\r\nb", "a\n\nb"},
        {"a\n\r\n\rb", "a\n\nb"},
        {"a\r\nb\rc\nd\n\re\r\n", "a\nb\nc\nd\ne\n"},
        {"\n\nx", "\n\nx"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalize_newlines(c.bytes.data(), c.bytes.size()), c.text);
}

// Each "\n" is replaced in place by the newline string, and the inserted characters are not
// scanned again. With "\n\r" this means "a\n\nb\n" becomes "a\n\r\n\rb\n\r" rather than growing
// without end.
TEST(ReplaceNewlines, InsertedCharactersStay) {
    struct Case {
        std::string text, newline, bytes;
    };
    const Case cases[] = {
        {"a\nb\nc", "\r\n", "a\r\nb\r\nc"},
        {"a\n\nb\n", "\n\r", "a\n\r\n\rb\n\r"},
        {"a\nb", "\r", "a\rb"},
        {"a\nb", "\n", "a\nb"},
        {"", "\r\n", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        replace_newlines(text, c.newline);
        EXPECT_EQ(text, c.bytes);
    }
}

// The three fixtures hold the same lines, each with one kind of line end. Because their bytes are
// ASCII, both code pages report is_utf8, and encoding with the found format reproduces each file
// byte for byte.
TEST_F(TextForm, LineEndFormsBothWays) {
    struct Case {
        const char* file;
        std::string text;
        std::string newline;
    };
    const Case cases[] = {
        {"crlf.txt", "first\nsecond line\n\nthird\n", "\r\n"},
        {"lfcr.txt", "first\nsecond line\n\nthird\n", "\n\r"},
        {"cr.txt", "first\nsecond line\n\nthird\n", "\r"},
    };
    for (const Case& c : cases) {
        const std::string bytes = fixture(c.file);
        for (const CodePage* page : {utf8.get(), cp1250.get()}) {
            TextFileFormat format;
            std::string text;
            ASSERT_EQ(decode_text_file(bytes.data(), bytes.size(), format, text, *page), ERR_OK);
            EXPECT_EQ(text, c.text) << c.file;
            EXPECT_TRUE(format.is_utf8);
            EXPECT_TRUE(format.convertible);
            EXPECT_FALSE(format.plain_newlines);
            EXPECT_EQ(format.newline, c.newline);
            std::string saved;
            ASSERT_EQ(encode_text_file(text, format, saved, *page), ERR_OK);
            EXPECT_EQ(saved, bytes) << c.file;
        }
    }
}

TEST_F(TextForm, SmallCases) {
    struct Case {
        std::string bytes;
        std::string text;
        bool plain;
        std::string newline;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n", false, "\r\n"},
        {"a\n\rb", "a\nb", false, "\n\r"},
        {"a\rb", "a\nb", false, "\r"},
        {"x\r", "x\n", false, "\r"},
        {"x", "x", true, ""},
        {"", "", true, ""},
        {"a\nb\n", "a\nb\n", true, ""},
    };
    for (const Case& c : cases) {
        TextFileFormat format;
        // Starting from "old" shows that decoding replaces the text instead of appending to it.
        std::string text = "old";
        ASSERT_EQ(decode_text_file(c.bytes.data(), c.bytes.size(), format, text, *utf8), ERR_OK);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(format.plain_newlines, c.plain);
        EXPECT_EQ(format.newline, c.newline);
        EXPECT_TRUE(format.is_utf8);
    }
    // A format built by hand needs only plain_newlines and newline for encoding. Empty text gives
    // empty output, and a default format writes "\n" unchanged.
    TextFileFormat crlf;
    crlf.plain_newlines = false;
    crlf.newline = "\r\n";
    std::string saved;
    ASSERT_EQ(encode_text_file("a\nb\nc", crlf, saved, *utf8), ERR_OK);
    EXPECT_EQ(saved, "a\r\nb\r\nc");
    ASSERT_EQ(encode_text_file("", crlf, saved, *utf8), ERR_OK);
    EXPECT_EQ(saved, "");
    // A new document's form writes the text as it is.
    ASSERT_EQ(encode_text_file("a\nb", TextFileFormat(), saved, *utf8), ERR_OK);
    EXPECT_EQ(saved, "a\nb");
}

// The file's line ends are mixed. The format keeps the first one found, "\r\n", so saving rewrites
// every line end in that form.
TEST_F(TextForm, MixedLineEndsSaveAsTheFirst) {
    const std::string bytes = fixture("mixed.txt");
    TextFileFormat format;
    std::string text;
    ASSERT_EQ(decode_text_file(bytes.data(), bytes.size(), format, text, *utf8), ERR_OK);
    EXPECT_EQ(text, "a\nb\nc\nd\ne\n");
    EXPECT_EQ(format.newline, "\r\n");
    std::string saved;
    ASSERT_EQ(encode_text_file(text, format, saved, *utf8), ERR_OK);
    EXPECT_EQ(saved, "a\r\nb\r\nc\r\nd\r\ne\r\n");
}

// Decoding keeps the three byte-order-mark bytes at the front of the text. The test therefore
// encodes the text without them and expects the file minus its first three bytes.
TEST_F(TextForm, ByteOrderMarkIsNeverWritten) {
    const std::string bytes = fixture("bom_crlf.txt");
    TextFileFormat format;
    std::string text;
    ASSERT_EQ(decode_text_file(bytes.data(), bytes.size(), format, text, *utf8), ERR_OK);
    EXPECT_TRUE(format.is_utf8);
    ASSERT_EQ(text.substr(0, 3), "\xef\xbb\xbf");  // the document parser drops it
    EXPECT_EQ(text.substr(3), kCzech);
    std::string saved;
    ASSERT_EQ(encode_text_file(text.substr(3), format, saved, *utf8), ERR_OK);
    EXPECT_EQ(saved, bytes.substr(3));
}

// Under Windows-1250 the bytes are converted to UTF-8 text (is_utf8 false, convertible true), and
// encoding converts them back with "\r\n" restored. The added two-byte UTF-8 characters each come
// out as one code page byte, and the added "\n" comes out as "\r\n".
TEST_F(TextForm, OneByteCodePageRoundTrip) {
    const std::string bytes = fixture("cp1250_crlf.txt");
    TextFileFormat format;
    std::string text;
    ASSERT_EQ(decode_text_file(bytes.data(), bytes.size(), format, text, *cp1250), ERR_OK);
    EXPECT_EQ(text, kCzech);
    EXPECT_FALSE(format.is_utf8);
    EXPECT_TRUE(format.convertible);
    EXPECT_EQ(format.newline, "\r\n");
    std::string saved;
    ASSERT_EQ(encode_text_file(text, format, saved, *cp1250), ERR_OK);
    EXPECT_EQ(saved, bytes);
    // Text typed later in characters the code page has is saved the same way.
    ASSERT_EQ(encode_text_file(text + "\xc5\x98"
                                      "e\xc5\x99icha\n",
                               format, saved, *cp1250),
              ERR_OK);
    EXPECT_EQ(saved, bytes +
                         "\xd8"
                         "e\xf8icha\r\n");
}

// Under the UTF-8 page, bytes that are not UTF-8 are refused with a "Not UTF-8" message. The
// preset "keep" values show that neither the text nor format.newline is written on failure.
TEST_F(TextForm, NotUtf8OnUtf8System) {
    for (const char* file : {"cp1250_crlf.txt", "truncated_utf8.txt"}) {
        const std::string bytes = fixture(file);
        TextFileFormat format;
        format.newline = "keep";
        std::string text = "keep";
        testing::internal::CaptureStderr();
        EXPECT_EQ(decode_text_file(bytes.data(), bytes.size(), format, text, *utf8),
                  ERR_UNKNOWN_ENCODING)
            << file;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Not UTF-8"), std::string::npos);
        EXPECT_EQ(text, "keep");
        EXPECT_EQ(format.newline, "keep");
    }
}

TEST_F(TextForm, InvalidUtf8Forms) {
    // Each is not UTF-8: refused under a UTF-8 code page, never passed through.
    const std::string cases[] = {
        "a\xed\xa0\x80"
        "b",                 // an encoded UTF-16 surrogate
        "\xc0\x80",          // overlong zero
        "\xe0\x80\x80",      // overlong
        "\xf4\x90\x80\x80",  // beyond U+10FFFF
        "ok\xc3",            // cut short
        "\x80"
        "a",  // stray continuation byte
    };
    for (const std::string& bytes : cases) {
        TextFileFormat format;
        std::string text = "keep";
        testing::internal::CaptureStderr();
        EXPECT_EQ(decode_text_file(bytes.data(), bytes.size(), format, text, *utf8),
                  ERR_UNKNOWN_ENCODING)
            << bytes;
        // The captured output is read only to end the capture before the next CaptureStderr; its
        // contents are not checked here.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(text, "keep");
    }
    // U+D7FF and U+E000, the neighbours of the surrogates, are fine.
    const std::string fine = "\xed\x9f\xbf\xee\x80\x80";
    TextFileFormat format;
    std::string text;
    ASSERT_EQ(decode_text_file(fine.data(), fine.size(), format, text, *utf8), ERR_OK);
    EXPECT_TRUE(format.is_utf8);
    EXPECT_EQ(text, fine);
}

// The UTF-8 test first used: the toolkit's, which lets encoded surrogates through, plus a
// search for them.
bool reference_utf8(const std::string& bytes) {
    // Empty input counts as valid. fl_utf8test returns 0 for invalid bytes; the loop then rejects
    // 0xED followed by 0xA0 or more, which is how surrogates are encoded. The bound i + 1 < size
    // keeps bytes[i + 1] in range, so a final 0xED is left to the toolkit's check.
    if (bytes.empty()) return true;
    if (fl_utf8test(bytes.data(), static_cast<unsigned>(bytes.size())) == 0) return false;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) == 0xED &&
            static_cast<unsigned char>(bytes[i + 1]) >= 0xA0)
            return false;
    return true;
}

// Every lead byte with every following byte, behind ASCII runs of each length the word-wise
// skip can leave, whole and cut short; then random mixtures.
TEST(IsValidUtf8, AgreesWithTheToolkitTest) {
    // Byte values on both sides of the limits of the continuation range and of the narrower
    // second-byte ranges, plus ASCII and bytes that never continue a sequence.
    static const int tails[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    int mismatches = 0;
    // Counts every disagreement but reports only the first four, so a broken validator does not
    // flood the output; the final check requires the count to be zero.
    auto check = [&](const std::string& bytes) {
        if (is_valid_utf8(bytes.data(), bytes.size()) != reference_utf8(bytes) && ++mismatches < 5)
            ADD_FAILURE() << testing::PrintToString(bytes);
    };
    // A single filler used when the lead byte needs no third or fourth byte, so that inner loop
    // runs exactly once.
    static const int none[] = {0x41};
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int second = 0; second < 0x100; ++second) {
            for (int third : lead >= 0xE0 ? std::vector<int>(tails, tails + 11)
                                          : std::vector<int>(none, none + 1)) {
                for (int fourth : lead >= 0xF0 ? std::vector<int>(tails, tails + 11)
                                               : std::vector<int>(none, none + 1)) {
                    const char seq[] = {static_cast<char>(lead), static_cast<char>(second),
                                        static_cast<char>(third), static_cast<char>(fourth)};
                    for (std::size_t prefix : {0u, 9u}) {
                        const std::string ascii(prefix, 'a');
                        // Taking only the first cut bytes tests every sequence both whole and cut
                        // short. Each is checked alone and with text after it.
                        for (std::size_t cut = 1; cut <= 4; ++cut) {
                            std::string bytes = ascii + std::string(seq, cut);
                            // Zero bytes never reach the test; stand a letter in for them.
                            for (char& c : bytes)
                                if (c == 0) c = 'z';
                            check(bytes);
                            check(bytes + "tail of text");
                        }
                    }
                }
            }
        }
    }
    // Seed 3 makes the mixtures the same on every run.
    std::mt19937 random(3);
    static const char* pieces[] = {"a",
                                   "plain words ",
                                   "\xc5\xbe",
                                   "\xe2\x80\x8b",
                                   "\xf0\x9f\x98\x80",
                                   "\xed\x9f\xbf",
                                   "\xed\xa0\x80",
                                   "\x80",
                                   "\xc0\xaf",
                                   "\xf4\x90\x80\x80"};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int count = static_cast<int>(random() % 40);
        // On every seventh piece (k % 7 == 6) all ten pieces can be drawn, including the invalid
        // ones; otherwise only the first five, all of them valid. Most mixtures are therefore
        // largely valid, with occasional faults.
        for (int k = 0; k < count; ++k) bytes += pieces[random() % (k % 7 == 6 ? 10 : 5)];
        check(bytes);
    }
    EXPECT_EQ(mismatches, 0);
}

// Under Windows-1250 the cut UTF-8 file is read as code page text. It has no carriage return, so
// plain_newlines is true. Encoding restores every byte.
TEST_F(TextForm, TruncatedUtf8ReadAsOneByteCodePage) {
    const std::string bytes = fixture("truncated_utf8.txt");
    TextFileFormat format;
    std::string text;
    ASSERT_EQ(decode_text_file(bytes.data(), bytes.size(), format, text, *cp1250), ERR_OK);
    EXPECT_FALSE(format.is_utf8);
    EXPECT_TRUE(format.plain_newlines);
    std::string saved;
    ASSERT_EQ(encode_text_file(text, format, saved, *cp1250), ERR_OK);
    EXPECT_EQ(saved, bytes);  // nothing lost
}

// The log names the offset of the undefined byte, which is the last one in both inputs. For
// "ok\x81", with size 3, it must contain "at offset 2".
TEST_F(TextForm, UnconvertibleBytesFail) {
    // 0x81 and 0x98 are undefined in Windows-1250: never copied through as invalid UTF-8.
    for (std::string bytes : {std::string("ok\x81"), std::string("a\r\n\x98")}) {
        TextFileFormat format;
        std::string text = "keep";
        testing::internal::CaptureStderr();
        EXPECT_EQ(decode_text_file(bytes.data(), bytes.size(), format, text, *cp1250),
                  ERR_UNKNOWN_ENCODING);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(text, "keep");
        EXPECT_NE(log.find("at offset " + std::to_string(bytes.size() - 1)), std::string::npos)
            << log;
    }
}

// A zero byte anywhere makes both pages refuse the input, whether in the UTF-16LE fixture, at the
// start, or after a complete line.
TEST_F(TextForm, ZeroByteIsNotText) {
    const std::string utf16 = fixture("utf16le.txt");
    const std::string cases[] = {utf16, std::string("ab\0cd", 5), std::string("\0", 1),
                                 std::string("x\r\n\0", 4)};
    for (const std::string& bytes : cases) {
        for (const CodePage* page : {utf8.get(), cp1250.get()}) {
            TextFileFormat format;
            std::string text = "keep";
            testing::internal::CaptureStderr();
            EXPECT_EQ(decode_text_file(bytes.data(), bytes.size(), format, text, *page),
                      ERR_UNKNOWN_ENCODING);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(text, "keep");
        }
    }
}

TEST_F(TextForm, MissingCharacterFailsWithItsPosition) {
    TextFileFormat format;
    format.is_utf8 = false;
    format.plain_newlines = false;
    format.newline = "\r\n";
    std::string saved = "keep";
    testing::internal::CaptureStderr();
    // U+2713 (check mark) has no Windows-1250 byte; the euro sign has one.
    EXPECT_EQ(encode_text_file("\xe2\x82\xac ok\nab \xe2\x9c\x93 x\n", format, saved, *cp1250),
              ERR_UNKNOWN_ENCODING);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(saved, "keep");
    EXPECT_NE(log.find("U+2713 at line 2, column 4 (byte 10)"), std::string::npos) << log;
    EXPECT_EQ(log.find('?'), std::string::npos);

    ASSERT_EQ(encode_text_file("\xe2\x82\xac ok\n", format, saved, *cp1250), ERR_OK);
    EXPECT_EQ(saved, "\x80 ok\r\n");
}

// ASCII-only bytes under Windows-1250 are still marked is_utf8. Text added later is therefore
// written as UTF-8 bytes, not converted to the code page.
TEST_F(TextForm, AsciiStaysUtf8) {
    const std::string bytes = "plain ascii\n";
    TextFileFormat format;
    std::string text;
    ASSERT_EQ(decode_text_file(bytes.data(), bytes.size(), format, text, *cp1250), ERR_OK);
    EXPECT_TRUE(format.is_utf8);
    std::string saved;
    ASSERT_EQ(encode_text_file(text + "\xc5\x99\n", format, saved, *cp1250), ERR_OK);
    EXPECT_EQ(saved, "plain ascii\n\xc5\x99\n");
}

// open returns nullptr for an unknown or empty name. from_utf8 and to_utf8 convert in both
// directions; on input that is not UTF-8, from_utf8 fails and reports the offset of the cut byte,
// which is 1 in "a\xc5". system_code_page returns the same object on every call.
TEST(CodePage, OpenAndSystem) {
    EXPECT_EQ(CodePage::open("NO-SUCH-CHARSET-X"), nullptr);
    EXPECT_EQ(CodePage::open(""), nullptr);
    auto latin2 = CodePage::open("ISO-8859-2");
    ASSERT_TRUE(latin2);
    std::string out;
    // The preset 99 makes the later check show that bad was written when from_utf8 failed.
    std::size_t bad = 99;
    EXPECT_EQ(latin2->from_utf8("\xc5\x99", out, &bad), ERR_OK);
    EXPECT_EQ(out, "\xf8");
    EXPECT_EQ(latin2->to_utf8("\xf8", 1, out, &bad), ERR_OK);
    EXPECT_EQ(out, "\xc5\x99");
    // Invalid UTF-8 input is refused too.
    EXPECT_EQ(latin2->from_utf8("a\xc5", out, &bad), ERR_UNKNOWN_ENCODING);
    EXPECT_EQ(bad, 1u);

    const CodePage& system = system_code_page();
    EXPECT_FALSE(system.name().empty());
    EXPECT_EQ(&system, &system_code_page());
}

// The piecewise decoder against the whole-text decoding, on random bytes (line ends of every
// kind, characters good, cut and bad, zero bytes) handed over in random pieces: the same text
// and form for UTF-8 text, and a refusal for everything else.
TEST_F(TextForm, DecoderInPiecesMatchesTheWholeDecoding) {
    // The first GOOD pieces are UTF-8 text; the others are cut, overlong, surrogate or stray.
    static const char* const pieces[] = {"\r",
                                         "\r",
                                         "\n",
                                         "\n",
                                         "\r\n",
                                         "\n\r",
                                         "a",
                                         "xyz12345",
                                         "\xc5\x99",
                                         "\xe2\x80\xa6",
                                         "\xf0\x9f\x98\x80",
                                         "\xc5",
                                         "\xe2\x80",
                                         "\x80",
                                         "\xc0\xaf",
                                         "\xed\xa0\x80",
                                         "\xf4\x90",
                                         "\xff",
                                         ""};
    // The first 11 pieces are valid text; ALL counts all 19, including the empty piece, which
    // stands for a zero byte.
    const unsigned GOOD = 11, ALL = sizeof pieces / sizeof pieces[0];
    std::mt19937 rnd(23);
    int decoded = 0;
    for (int round = 0; round < 6000; ++round) {
        // Mostly text; every third round with the bad pieces and zero bytes (the empty piece).
        const unsigned kinds = round % 3 == 0 ? ALL : GOOD;
        // Now and then a long text in long pieces, as a file is read.
        const bool longer = round % 50 == 1;
        std::string bytes;
        // Each round joins 1 to 40 pieces, or up to 40000 in the long rounds.
        const int count = 1 + static_cast<int>(rnd() % (longer ? 40000 : 40));
        for (int i = 0; i < count; ++i) {
            const unsigned k = rnd() % kinds;
            bytes += *pieces[k] ? std::string(pieces[k]) : std::string(1, '\0');
        }
        std::string whole = bytes;
        TextFileFormat expected;
        // Decoding a copy as a whole under the UTF-8 page gives the expected text and format to
        // compare against.
        const ErrorCode code = decode_text_in_place(whole, expected, *utf8);
        std::string text;
        TextFileDecoder decoder(text);
        // The same bytes are fed in chunks of 1 to 9 bytes (up to 70000 in long rounds), each
        // clipped to what remains.
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t n =
                std::min<std::size_t>(1 + rnd() % (longer ? 70000 : 9), bytes.size() - at);
            decoder.put(bytes.data() + at, n);
            at += n;
        }
        TextFileFormat form;
        const bool ok = decoder.finish(form);
        // Results are compared only when the whole decoding succeeded as UTF-8; any other outcome
        // must make finish return false.
        if (code == ERR_OK && expected.is_utf8) {
            ++decoded;
            ASSERT_TRUE(ok) << bytes;
            EXPECT_EQ(text, whole) << bytes;
            EXPECT_EQ(form.is_utf8, expected.is_utf8);
            EXPECT_EQ(form.convertible, expected.convertible);
            EXPECT_EQ(form.plain_newlines, expected.plain_newlines) << bytes;
            EXPECT_EQ(form.newline, expected.newline) << bytes;
        } else {
            EXPECT_FALSE(ok) << bytes;
        }
    }
    // Two rounds in three use only valid pieces, so more than 3000 successes show the comparison
    // did not pass by refusing everything.
    EXPECT_GT(decoded, 3000);
}

// The decoder against the first one, kept as the reference: random texts of every kind of line
// end and character, good and bad, of lengths around the sixteen-byte steps and up to 100 KB,
// each fed in random pieces. The text, the failure after every piece and the found form must
// be the same.
TEST(TextFileDecoder, MatchesTheReferenceInAnyPieces) {
    // Valid tokens, including multi-byte characters at the edges of the ranges the validator
    // checks.
    static const char* const good[] = {"\r",
                                       "\n",
                                       "\r\n",
                                       "\n\r",
                                       "\r\n\r\n",
                                       "\n\n",
                                       "a",
                                       " ",
                                       "Hello, world",
                                       "0123456789abcdef",
                                       "\xc5\x99",
                                       "\xc3\xad",
                                       "\xc2\x80",
                                       "\xdf\xbf",
                                       "\xe2\x80\xa6",
                                       "\xe0\xa0\x80",
                                       "\xed\x9f\xbf",
                                       "\xee\x80\x80",
                                       "\xef\xbf\xbf",
                                       "\xf0\x9f\x98\x80",
                                       "\xf0\x90\x80\x80",
                                       "\xf4\x8f\xbf\xbf"};
    // Stray continuation bytes, overlong forms, surrogates, past U+10FFFF, bytes that never
    // lead, cut characters; the empty entry is a zero byte.
    static const char* const bad[] = {"\x80",
                                      "\xbf",
                                      "\xc0\x80",
                                      "\xc1\xbf",
                                      "\xe0\x80\x80",
                                      "\xe0\x9f\xbf",
                                      "\xed\xa0\x80",
                                      "\xed\xbf\xbf",
                                      "\xf0\x80\x80\x80",
                                      "\xf0\x8f\xbf\xbf",
                                      "\xf4\x90\x80\x80",
                                      "\xf5\x80\x80\x80",
                                      "\xf8",
                                      "\xfe",
                                      "\xff",
                                      "\xc5",
                                      "\xe2\x80",
                                      "\xf0\x9f\x98",
                                      "\xc5\xc5",
                                      "\xe2\x28\xa1",
                                      "\xc5\x99\x80",
                                      ""};
    // token turns the empty entry into a single zero byte, which a C string cannot hold.
    const unsigned GOOD = sizeof good / sizeof good[0], BAD = sizeof bad / sizeof bad[0];
    auto token = [](const char* t) { return *t ? std::string(t) : std::string(1, '\0'); };
    // Uses the linear congruential Random from test_random.h, so seed 17 gives the same rounds on
    // every run.
    Random random{17};
    int decoded = 0, refused = 0;
    for (int round = 0; round < 12000; ++round) {
        SCOPED_TRACE(round);
        const bool large = round % 400 == 0;
        // Every 400th round builds up to 100000 bytes. Otherwise the length is 16 * k + j - 3 with
        // k in 0..8 and j in 0..6, clamped at 0. That lands within three bytes of a multiple of
        // 16; for example, k = 2 and j = 0 give 29, and the longest is 131.
        const std::size_t length = large
                                       ? 1 + random.next(100000)
                                       : std::max<int>(0, 16 * static_cast<int>(random.next(9)) +
                                                              static_cast<int>(random.next(7)) - 3);
        // Mostly text; some rounds with one bad token somewhere, some with many.
        const unsigned faults = round % 3 == 1 ? 1 : round % 7 == 2 ? 1000 : 0;
        std::string bytes;
        // Whole tokens and runs are appended, so the text can overshoot the target length by part
        // of one token.
        while (bytes.size() < length) {
            if (faults > 1 && random.next(20) == 0) {
                bytes += token(bad[random.next(BAD)]);
            } else if (random.next(4) == 0) {
                bytes.append(1 + random.next(40), static_cast<char>('a' + random.next(26)));
            } else {
                bytes += token(good[random.next(GOOD)]);
            }
        }
        // The position can be anywhere from 0 to the size, including inside a multi-byte token,
        // which splits it. A length of 0 still receives the bad token.
        if (faults == 1)
            bytes.insert(random.next(static_cast<unsigned>(bytes.size()) + 1),
                         token(bad[random.next(BAD)]));
        // The largest piece size for this round; 0 lets a single piece cover the whole text.
        static const unsigned most_piece[] = {1, 4, 17, 300, 0};
        const unsigned most = most_piece[random.next(5)];
        std::string text, expected;
        TextFileDecoder decoder(text);
        reference::TextFileDecoder reference_decoder(expected);
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t n = std::min<std::size_t>(
                1 + random.next(most ? most : static_cast<unsigned>(bytes.size())),
                bytes.size() - at);
            decoder.put(bytes.data() + at, n);
            reference_decoder.put(bytes.data() + at, n);
            // failed() is compared after every piece, so both decoders must notice a fault at the
            // same piece, not just by the end.
            ASSERT_EQ(decoder.failed(), reference_decoder.failed())
                << at << "+" << n << " of " << testing::PrintToString(bytes.substr(0, 300));
            at += n;
        }
        EXPECT_EQ(text, expected) << testing::PrintToString(bytes.substr(0, 300));
        TextFileFormat form, expected_form;
        // Both formats start from the same unusual values, so any field a decoder leaves unwritten
        // still has to match.
        form.is_utf8 = form.convertible = form.plain_newlines = false;
        form.newline = "?";
        expected_form = form;
        const bool ok = decoder.finish(form);
        ASSERT_EQ(ok, reference_decoder.finish(expected_form));
        EXPECT_EQ(decoder.failed(), reference_decoder.failed());
        EXPECT_EQ(form.is_utf8, expected_form.is_utf8);
        EXPECT_EQ(form.convertible, expected_form.convertible);
        EXPECT_EQ(form.plain_newlines, expected_form.plain_newlines);
        EXPECT_EQ(form.newline, expected_form.newline)
            << testing::PrintToString(bytes.substr(0, 300));
        // The thresholds below require many rounds of each outcome, so neither path goes untested.
        ++(ok ? decoded : refused);
    }
    EXPECT_GT(decoded, 5000);
    EXPECT_GT(refused, 3000);
}

}  // namespace
