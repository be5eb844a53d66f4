#include "model/plain_text_format.h"

#include <gtest/gtest.h>

#include <FL/fl_utf8.h>

#include "formats_test_util.h"
#include "model/string_helpers.h"
#include "model/subtitle_formats.h"

namespace {

std::vector<std::string> lines_of(const char* text) {
    std::vector<std::string> out;
    for (LineReader r(text); !r.at_end(); r.next()) out.push_back(r.line());
    return out;
}

TEST(LineReader, SplitsAtLineEndsAndAFinalLineEndAddsNoLine) {
    struct Case {
        const char* text;
        Texts lines;
    };
    const Case cases[] = {
        {"a\n", {"a"}}, {"a\n\n", {"a", ""}}, {"\n", {""}},
        {"", {""}},     {"a\nb", {"a", "b"}}, {"a\n\n\nb\n", {"a", "", "", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines_of(c.text), c.lines) << "text: " << c.text;
    EXPECT_TRUE(LineReader(nullptr).at_end());
}

TEST(LineReader, EqualityAndEnd) {
    const char* text = "x\ny";
    LineReader a(text), b(text);
    EXPECT_TRUE(a == b);
    b.next();
    EXPECT_FALSE(a == b);
    EXPECT_EQ(b.offset(), 2);
    b.next();
    EXPECT_TRUE(b == LineReader());
    EXPECT_EQ(b.line(), "");
}

TEST(PlainTextTrim, TrimsUnicodeSpacesButKeepsTheEscapes) {
    struct Case {
        const char* in;
        const char* start;
        const char* end;
        const char* cont;
    };
    const Case cases[] = {
        {"   Hello  ", "Hello  ", "   Hello", "Hello"},
        {"\t\xe2\x80\x83x\xe3\x80\x80", "x\xe3\x80\x80", "\t\xe2\x80\x83x",
         "x"},                                                           // em space, ideographic
        {"\xc2\xa0 Hi ", "\xc2\xa0 Hi ", "\xc2\xa0 Hi", "\xc2\xa0 Hi"},  // no-break space stays
        {"\xe2\x80\x8bHi", "\xe2\x80\x8bHi", "\xe2\x80\x8bHi", "Hi"},    // zero-width space
        {"Hi \xc2\xa0 ", "Hi \xc2\xa0 ", "Hi \xc2\xa0", "Hi \xc2\xa0"},
        {"   ", "", " ", ""},  // the end trim never removes the first character
        {"\xe2\x80\x8b", "\xe2\x80\x8b", "\xe2\x80\x8b", ""},
        {"", "", "", ""},
        {"a\xe2\x80", "a\xe2\x80", "a\xe2\x80", "a\xe2\x80"},  // a cut character is not a space
    };
    for (const Case& c : cases) {
        std::string s = c.in, e = c.in, k = c.in;
        EXPECT_EQ(trim_line_start(s), c.start) << c.in;
        EXPECT_EQ(trim_line_end(e), c.end) << c.in;
        EXPECT_EQ(trim_continuation_line(k), c.cont) << c.in;
    }
}

// The reader skips the trimming of a line whose first and last characters begin with other
// bytes; a space character added to the helpers must begin with one of them too.
TEST(PlainTextTrim, EverySpaceBeginsWithAByteThatMayBeginASpace) {
    int spaces = 0;
    for (unsigned cp = 0; cp <= 0x10FFFF; ++cp) {
        if (!is_unicode_space(cp)) continue;
        char bytes[8] = {};
        ASSERT_GT(fl_utf8encode(cp, bytes), 0);
        EXPECT_TRUE(may_begin_space(static_cast<unsigned char>(bytes[0]))) << std::hex << cp;
        ++spaces;
    }
    EXPECT_GT(spaces, 10);
    // A byte that cannot begin a character is not read as a space on its own either.
    for (unsigned b = 0x80; b < 0x100; ++b) {
        if (may_begin_space(static_cast<unsigned char>(b))) continue;
        const std::string line = std::string(1, static_cast<char>(b)) + "x";
        std::string start = line, end = line;
        EXPECT_EQ(trim_line_start(start), line) << std::hex << b;
        EXPECT_EQ(trim_line_end(end), line) << std::hex << b;
    }
}

TEST(PlainTextRead, BlankLinesSeparateAndFurtherBlankLinesAreEmptySubtitles) {
    struct Case {
        const char* text;
        Texts subs;
    };
    const Case cases[] = {
        {"A\nB\n\nC\n", {"A\nB", "C"}},
        {"A\n\n\n\nB", {"A", "", "", "B"}},
        {"\n\nA", {"", "", "A"}},
        {"A\nx\n\nB", {"A\nx", "B"}},
        {"   Hello  \n  world  ", {"Hello\nworld"}},
        {"\xc2\xa0 Hi", {"\xc2\xa0 Hi"}},
        {"\xe2\x80\x8bHi\n\xe2\x80\x8bthere", {"\xe2\x80\x8bHi\nthere"}},
        {"\xc2\xa0\nA", {"\xc2\xa0\nA"}},  // starts a subtitle between subtitles
        {"A\n\xc2\xa0\nB", {"A", "B"}},    // ends it inside one
        {"A\n \t\nB", {"A", "B"}},
        {"\xe2\x80\x8b", {"\xe2\x80\x8b"}},
        {"", {}},
        {"\n", {""}},
        {"A\n\n\n", {"A", ""}},
    };
    for (const Case& c : cases) {
        SubList list;
        EXPECT_EQ(SubtitleFormats::ReadTxt(c.text, list), 0);
        EXPECT_EQ(source_texts(list), c.subs) << "text: " << c.text;
        for (const Subtitle& s : list) {
            EXPECT_EQ(s.start, UNTIMED);
            EXPECT_EQ(s.flags, 0u);
        }
    }
}

TEST(PlainTextWrite, WritesWhatReadsBackAsTheSameSubtitles) {
    struct Case {
        Texts subs;
        const char* text;
    };
    const Case cases[] = {
        {{"A", "", "", "B"}, "A\n\n\n\nB\n"},
        {{"A\nB", "C"}, "A\nB\n\nC\n"},
        {{}, ""},
        // A final blank screen keeps its blank line, so that it survives a reload.
        {{"A", ""}, "A\n\n\n"},
        {{"A", "", ""}, "A\n\n\n\n"},
        {{""}, "\n"},
        {{"", "A"}, "\nA\n"},
    };
    for (const Case& c : cases) {
        SubList list = list_of(c.subs);
        std::string out = "keep:";
        EXPECT_EQ(SubtitleFormats::WriteTxt(list, out), 0);
        EXPECT_EQ(out, std::string("keep:") + c.text);
        SubList again;
        SubtitleFormats::ReadTxt(out.c_str() + 5, again);
        EXPECT_EQ(source_texts(again), c.subs) << "written: " << c.text;
    }
}

}  // namespace
