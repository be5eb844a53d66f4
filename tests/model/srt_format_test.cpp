/*
 * Checks the .srt time code parser, the timing line parser, the decimal reader and the millisecond
 * splitter, then the block header writer and the ReadSrt and WriteSrt pair built on them. Table
 * texts go through exact_copy, so a read past the terminating zero shows up under the sanitizer.
 * The reader cases cover blank lines, error reports with their result codes and the subtitle
 * limit. The writer cases cover untimed and empty subtitles, stopping at a time it cannot write,
 * and block numbers of every digit count. Written output is read back to show that the two
 * directions agree.
 */
#include "model/srt_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>

#include "formats_test_util.h"
#include "model/subtitle_formats.h"

namespace {

// A heap copy of exactly the text and its zero, so that the sanitizer build catches any read
// behind the end.
std::unique_ptr<char[]> exact_copy(const char* text) {
    // The length counts the terminator, so the copy ends with it and nothing past it can be read.
    const size_t n = std::strlen(text) + 1;
    std::unique_ptr<char[]> p(new char[n]);
    std::memcpy(p.get(), text, n);
    return p;
}

// A time code has exactly two digits each for hours, minutes and seconds and three for
// milliseconds: 01:02:03,004 gives 1*3600000 + 2*60000 + 3*1000 + 4 = 3723004. Minutes or seconds
// of 60, a dot for the comma, or a short field give UNTIMED, and text after the twelve characters
// is not read.
TEST(SrtTime, ParsesTimeCodesAndStopsAtTheTextEnd) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"00:00:01,000", 1000},
        {"01:02:03,004", 3723004},
        {"99:59:59,999", 359999999},
        {"00:00:00,000 trailing", 0},
        {"00:60:00,000", UNTIMED},
        {"00:00:60,000", UNTIMED},
        {"00:00:01.000", UNTIMED},
        {"0:00:01,000", UNTIMED},
        {"00:00:01,00", UNTIMED},  // short: the zero ends the test
        {"00:00:0", UNTIMED},
        {"00", UNTIMED},
        {"", UNTIMED},
    };
    for (const Case& c : cases) {
        auto text = exact_copy(c.text);
        EXPECT_EQ(parse_srt_time(text.get()), c.value) << c.text;
    }
    // A null text is accepted and reads as UNTIMED.
    EXPECT_EQ(parse_srt_time(nullptr), UNTIMED);
}

TEST(SrtTime, ParsesTimingLines) {
    struct Case {
        const char* line;
        int result;
        int start;
        int duration;
    };
    const int KEEP = 12345;  // duration is left alone on failure
    // On success the result is the number of characters consumed, 29 for two twelve-character
    // times and the five-character arrow, and a following newline is left unread. Duration is end
    // minus start and may be negative. Two equal maximal times give UNTIMED with duration 0, while
    // a different end keeps the start. Any failure returns -1 and sets start to UNTIMED.
    const Case cases[] = {
        {"00:00:01,000 --> 00:00:02,500", 29, 1000, 1500},
        {"00:00:01,000 --> 00:00:02,500\nnext", 29, 1000, 1500},
        {"00:00:05,000 --> 00:00:04,000", 29, 5000, -1000},
        {"99:59:59,999 --> 99:59:59,999", 29, UNTIMED, 0},
        {"99:59:59,999 --> 99:59:59,998", 29, 359999999, -1},
        {"00:00:01.000 --> 00:00:02,500", -1, UNTIMED, KEEP},
        {"0:00:01,000 --> 00:00:02,500", -1, UNTIMED, KEEP},
        {"00:00:01,000 --> 00:00:02,500 x", -1, UNTIMED, KEEP},
        {"00:00:01,000 -> 00:00:02,500", -1, UNTIMED, KEEP},
        {"00:00:01,000 --> 00:00:02,5", -1, UNTIMED, KEEP},
        {"00:00:01,000 --", -1, UNTIMED, KEEP},
        {"00:00:01,000", -1, UNTIMED, KEEP},
        {"", -1, UNTIMED, KEEP},
    };
    for (const Case& c : cases) {
        auto line = exact_copy(c.line);
        // Start is seeded with a value no case expects, so every case proves the parser writes it;
        // duration holds KEEP to show that failures leave it alone.
        int start = 7, duration = KEEP;
        EXPECT_EQ(parse_srt_timing(line.get(), start, duration), c.result) << c.line;
        EXPECT_EQ(start, c.start) << c.line;
        EXPECT_EQ(duration, c.duration) << c.line;
    }
}

TEST(SrtTime, ParsesDecimalsAndSplitsMilliseconds) {
    struct Case {
        const char* text;
        int value;
        int digits;
    };
    // parse_decimal reads at most ten digits and reports how many it took: 12345678901 stops after
    // ten, at 1234567890. A value above 2147483647, or no digit at all, gives UNTIMED.
    const Case cases[] = {
        {"007", 7, 3},
        {"2147483647", 2147483647, 10},
        {"2147483648", UNTIMED, 10},
        {"12345678901", 1234567890, 10},
        {"12a", 12, 2},
        {"x", UNTIMED, 0},
        {"", UNTIMED, 0},
    };
    for (const Case& c : cases) {
        // Seeded with -1 so that a text without digits shows the count is written as 0.
        int digits = -1;
        EXPECT_EQ(parse_decimal(c.text, &digits), c.value) << c.text;
        EXPECT_EQ(digits, c.digits) << c.text;
    }
    // The expected parts match truncating division by 3600000, 60000 and 1000, so -61001 gives 0
    // hours and -1 for each smaller part. The result is 303 once the hours need three digits:
    // 360000000 is exactly 100 hours, one millisecond past the largest writable time, 359999999.
    int h, m, s, ms;
    EXPECT_EQ(split_ms(3723004, h, m, s, ms), 0);
    EXPECT_EQ((std::vector<int>{h, m, s, ms}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(split_ms(-61001, h, m, s, ms), 0);
    EXPECT_EQ((std::vector<int>{h, m, s, ms}), (std::vector<int>{0, -1, -1, -1}));
    EXPECT_EQ(split_ms(360000000, h, m, s, ms), 303);
    EXPECT_EQ(split_ms(359999999, h, m, s, ms), 0);
}

TEST(SrtHeader, WritesBlocksAndRefusesTimesItCannotWrite) {
    struct Case {
        int start;
        int duration;
        int result;
        const char* text;
    };
    // format_srt_header appends the number line and the timing line, or nothing together with 303.
    // UNTIMED writes the maximal time on both sides whatever the duration. A negative start is
    // refused, and so are an end below zero (1000 - 2000), an end past the range (359999000 +
    // 1000) and a sum that overflows int (2147483000 * 2).
    const Case cases[] = {
        {1000, 1500, 0, "3\n00:00:01,000 --> 00:00:02,500\n"},
        {UNTIMED, 99, 0, "3\n99:59:59,999 --> 99:59:59,999\n"},
        {5000, -1000, 0, "3\n00:00:05,000 --> 00:00:04,000\n"},
        {-1, 10, 303, ""},
        {1000, -2000, 303, ""},
        {360000000, 0, 303, ""},
        {359999000, 1000, 303, ""},
        {2147483000, 2147483000, 303, ""},
    };
    for (const Case& c : cases) {
        // Starting with x shows that the header is appended, not assigned.
        std::string out = "x";
        EXPECT_EQ(format_srt_header(out, c.start, c.duration, 3), c.result) << c.start;
        EXPECT_EQ(out, std::string("x") + c.text);
    }
}

// Builds a list flagged LIST_TIMED from (text, start, duration) triples, setting each subtitle's
// source text.
SubList timed(const std::vector<std::tuple<std::string, int, int>>& subs) {
    SubList list;
    list.flags = LIST_TIMED;
    for (const auto& t : subs) {
        Subtitle s;
        s.open().source_text = std::get<0>(t);
        s.start = std::get<1>(t);
        s.duration = std::get<2>(t);
        list.append(s);
    }
    return list;
}

TEST(SrtRead, ReadsBlocksAndWritesThemBack) {
    const char* text =
        "1\n00:00:01,000 --> 00:00:02,500\nHello\nworld\n\n2\n00:00:03,000 --> 00:00:04,000\nBye\n";
    SubList list;
    ParseErrorList errors;
    // The last argument is the subtitle limit, and 2147483647 lets the whole text through. The
    // text lines of one block are joined with newlines, without the blank separator.
    EXPECT_EQ(SubtitleFormats::ReadSrt(text, errors, list, 2147483647), 0);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0)->source_text(), "Hello\nworld");
    EXPECT_EQ(list.at(0)->start, 1000);
    EXPECT_EQ(list.at(0)->duration, 1500);
    EXPECT_EQ(list.at(1)->source_text(), "Bye");
    EXPECT_EQ(list.at(1)->start, 3000);
    EXPECT_EQ(list.at(1)->duration, 1000);
    std::string out;
    EXPECT_EQ(SubtitleFormats::WriteSrt(list, out), 0);
    // Writing back gives the input byte for byte: blocks are numbered from 1 and separated by one
    // blank line, and the last block ends with its text line.
    EXPECT_EQ(out, text);
}

TEST(SrtRead, SkipsBlankLinesAndKeepsTextLinesAsTheyAre) {
    struct Case {
        const char* text;
        Texts subs;
    };
    // Blank lines around blocks are skipped and text lines keep their spaces, including a trailing
    // line of one blank. A block number with no timing line after it is dropped without an error.
    // 007 is taken as a block number, and a line of digits after a block's text stays text.
    const Case cases[] = {
        {"\n\n1\n00:00:01,000 --> 00:00:02,000\nA\n\n\n\n2\n00:00:03,000 --> 00:00:04,000\nB",
         {"A", "B"}},
        {"\n\n\n", {}},
        {"", {}},
        {"1\n00:00:01,000 --> 00:00:02,000\n  spaced  \n \n", {"  spaced  \n "}},
        {"1\n00:00:01,000 --> 00:00:02,000\n\n", {""}},            // empty text
        {"1\n00:00:01,000 --> 00:00:02,000", {""}},                // ends after the timing
        {"1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n", {"A"}},     // number without timing
        {"007\n00:00:01,000 --> 00:00:02,000\nA\n3\n", {"A\n3"}},  // a text line of digits
    };
    for (const Case& c : cases) {
        SubList list;
        ParseErrorList errors;
        EXPECT_EQ(SubtitleFormats::ReadSrt(c.text, errors, list, 2147483647), 0) << c.text;
        EXPECT_TRUE(errors.empty()) << c.text;
        EXPECT_EQ(source_texts(list), c.subs) << c.text;
    }
    SubList list;
    ParseErrorList errors;
    // A null text is refused with 4.
    EXPECT_EQ(SubtitleFormats::ReadSrt(nullptr, errors, list, 10), 4);
}

TEST(SrtRead, ReportsEveryBadLineAndKeepsTheGoodBlocks) {
    struct Case {
        const char* text;
        int code;
        const char* report;
        Texts subs;
    };
    // Report line numbers count from 0. A bad timing line gives 302, each text line of its block
    // is reported as making no sense, and later good blocks are still read. A stray line alone
    // gives 301. A letter, a leading blank or eleven digits make a line unusable as a block
    // number, and a lone blank after the last block is reported.
    const Case cases[] = {
        {"x", 301, "line 0: This makes no sense: \"x\"", {}},
        {"1\n00:00:01.000 --> 00:00:02,000\nA\nB\n\n2\n00:00:03,000 --> 00:00:04,000\nC\n",
         302,
         "line 1: Timing not understood: \"00:00:01.000 --> 00:00:02,000\"\n"
         "line 2: This makes no sense: \"A\"\n"
         "line 3: This makes no sense: \"B\"",
         {"C"}},
        {"1\n0:00:01,000 --> 00:00:02,000\n",
         302,
         "line 1: Timing not understood: \"0:00:01,000 --> 00:00:02,000\"",
         {}},
        {"1\n00:00:01,000 --> 00:00:02,000 x\n",
         302,
         "line 1: Timing not understood: \"00:00:01,000 --> 00:00:02,000 x\"",
         {}},
        {"12a\n 1\n12345678901\n",
         301,
         "line 0: This makes no sense: \"12a\"\n"
         "line 1: This makes no sense: \" 1\"\n"
         "line 2: This makes no sense: \"12345678901\"",
         {}},
        {"1\n00:00:01,000 --> 00:00:02,000\nA\n\n \n",
         301,
         "line 4: This makes no sense: \" \"",
         {"A"}},
    };
    for (const Case& c : cases) {
        SubList list;
        ParseErrorList errors;
        EXPECT_EQ(SubtitleFormats::ReadSrt(c.text, errors, list, 2147483647), c.code) << c.text;
        EXPECT_EQ(parse_errors_to_text(errors), c.report) << c.text;
        EXPECT_EQ(source_texts(list), c.subs) << c.text;
    }
}

// Eight good blocks followed by one bad line, read once with a limit and once without.
TEST(SrtRead, TheLimitStopsAfterMoreThanThatManySubtitles) {
    std::string text;
    for (int i = 1; i <= 8; ++i)
        text += std::to_string(i) + "\n00:00:01,000 --> 00:00:02,000\nT\n\n";
    text += "broken\n";
    SubList list;
    ParseErrorList errors;
    // With limit 5, reading stops after six subtitles, before the broken line, so no error is
    // returned.
    EXPECT_EQ(SubtitleFormats::ReadSrt(text.c_str(), errors, list, 5), 0);
    EXPECT_EQ(list.count(), 6);
    SubList all;
    // Without the limit all eight blocks are kept, and the broken line turns the result into 301.
    EXPECT_EQ(SubtitleFormats::ReadSrt(text.c_str(), errors, all, 2147483647), 301);
    EXPECT_EQ(all.count(), 8);
}

TEST(SrtWrite, WritesUntimedAndEmptySubtitlesAndStopsAtATimeOutOfRange) {
    // An UNTIMED subtitle is written with the maximal time on both sides. An empty text leaves an
    // empty line before the separator, which gives three newlines in a row.
    SubList list = timed({{"A", UNTIMED, 0}, {"", 1000, 500}, {"B\nC", 2000, 0}});
    std::string out;
    EXPECT_EQ(SubtitleFormats::WriteSrt(list, out), 0);
    EXPECT_EQ(out,
              "1\n99:59:59,999 --> 99:59:59,999\nA\n\n"
              "2\n00:00:01,000 --> 00:00:01,500\n\n\n"
              "3\n00:00:02,000 --> 00:00:02,000\nB\nC\n");
    SubList again;
    ParseErrorList errors;
    // Reading the output back restores the texts, turns the maximal timing back into UNTIMED and
    // keeps the duration.
    EXPECT_EQ(SubtitleFormats::ReadSrt(out.c_str(), errors, again, 2147483647), 0);
    EXPECT_EQ(source_texts(again), (Texts{"A", "", "B\nC"}));
    EXPECT_EQ(again.at(0)->start, UNTIMED);
    EXPECT_EQ(again.at(1)->duration, 500);

    // A start past the writable range, or below zero, stops writing at the second block with 303.
    // The first block stays in the output.
    for (int bad : {360000000, -5}) {
        SubList broken = timed({{"A", 0, 1}, {"B", bad, 0}, {"C", 0, 1}});
        std::string partial;
        EXPECT_EQ(SubtitleFormats::WriteSrt(broken, partial), 303);
        EXPECT_EQ(partial, "1\n00:00:00,000 --> 00:00:00,001\nA\n\n");
    }
    std::string empty;
    EXPECT_EQ(SubtitleFormats::WriteSrt(SubList(), empty), 0);
    EXPECT_EQ(empty, "");
}

TEST(SrtWrite, NumbersBlocksPastEveryNewDigit) {
    SubList list;
    for (int i = 0; i < 10001; ++i) {
        Subtitle s;
        s.replace_texts("x", "x", PaintSpan());
        list.append(std::move(s));
    }
    std::string out;
    ASSERT_EQ(SubtitleFormats::WriteSrt(list, out), 0);
    std::size_t at = 0;
    // Walks the output block by block through numbers of one to five digits, checking that each
    // block starts with its number. The step after the last block must land on the end, which
    // proves there are exactly 10001 blocks.
    for (int number = 1; number <= 10001; ++number) {
        const std::string line = std::to_string(number) + "\n";
        ASSERT_EQ(out.compare(at, line.size(), line), 0) << "block " << number;
        // The next block begins after the blank separator; the last block has none, so the walk
        // jumps to the end.
        at = out.find("\n\n", at);
        at = at == std::string::npos ? out.size() : at + 2;
    }
    EXPECT_EQ(at, out.size());
}

}  // namespace
