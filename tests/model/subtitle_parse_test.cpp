/*
 * Tests SubtitleFormats on its own with in-memory text: choosing a format from a file name or from
 * the content, parsing each format and the timing flags it sets, the codes and stderr report of
 * failed parses, recognising the candy header, and mapping candy preference values. Format numbers
 * appear raw in the cases: 0 guesses, 1 is plain text and 2 is SubRip.
 */
#include <gtest/gtest.h>

#include "formats_test_util.h"
#include "model/subtitle_formats.h"

namespace {

// Builds count valid SubRip blocks; each time uses i%10 as its second, so blocks numbered 10 and
// up repeat earlier times.
std::string srt_blocks(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += std::to_string(i) + "\n00:00:0" + std::to_string(i % 10) + ",000 --> 00:00:0" +
                std::to_string(i % 10) + ",500\nLine " + std::to_string(i) + "\n\n";
    return text;
}

TEST(FormatChoice, ByExtension) {
    struct Case {
        const char* name;
        int format;
    };
    const Case cases[] = {
        {"talk.txt", 1}, {"talk.TXT", 1}, {"a/b/talk.srt", 2}, {"talk.SRT", 2},     {"talk.Srt", 0},
        {"talk.Txt", 0}, {"talk", 0},     {"dir.srt/talk", 0}, {"talk.srt.bak", 0}, {"talk.", 0},
        {"", 0},         {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubtitleFormats::FormatFromExtension(c.name), c.format)
            << (c.name ? c.name : "null");
}

TEST(FormatChoice, ByContentJudgesTheFirstSixSubtitles) {
    // The two texts differ in which block has the bad timing: the seventh, beyond what the guess
    // reads, or the sixth, the last it reads.
    std::string seventh_broken = srt_blocks(6) + "7\n00:00:07.000 --> 00:00:08,000\nbroken\n";
    std::string sixth_broken = srt_blocks(5) + "6\n00:00:07.000 --> 00:00:08,000\nbroken\n";
    struct Case {
        std::string text;
        int format;
    };
    // Empty or blank text counts as SubRip, while a number line followed by ordinary text is
    // plain.
    const Case cases[] = {
        {srt_blocks(2), 2},
        {"1\n00:00:01,000 --> 00:00:02,000\n", 2},  // a plain text that looks timed
        {"", 2},
        {"\n\n\n", 2},
        {"Hello\n\nworld\n", 1},
        {"1\nHello\n", 1},
        {seventh_broken, 2},
        {sixth_broken, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubtitleFormats::GuessFormat(c.text.c_str()), c.format) << c.text;

    // Guessed as SubRip, the broken seventh block then fails the whole parse.
    SubList list;
    // 302 is the parse error, and the six blocks read before it stay in the list with the timed
    // flag set.
    EXPECT_EQ(SubtitleFormats::Parse(seventh_broken.c_str(), list, ParseOptions{}), 302);
    EXPECT_EQ(list.count(), 6);  // what was read stays
    EXPECT_TRUE(list.flags & LIST_TIMED);
}

TEST(Parse, ReadsEachFormatAndSetsTheTimingFlags) {
    struct Case {
        const char* text;
        int format;
        int code;
        Texts display;
        uint32_t flags;
    };
    // Plain format keeps SubRip-like text as one subtitle, SubRip strips the (*) from the display
    // text, and a time of 99:59:59,999 sets LIST_TIMED without LIST_ALL_TIMED.
    const Case cases[] = {
        {"(*)A\n\n#c\n", 1, 0, {"A", "#c"}, 0},
        {"1\n00:00:01,000 --> 00:00:02,000\nx\n", 1, 0, {"1\n00:00:01,000 --> 00:00:02,000\nx"}, 0},
        {"1\n00:00:01,000 --> 00:00:02,000\n(*)x\n", 2, 0, {"x"}, LIST_TIMED | LIST_ALL_TIMED},
        {"1\n99:59:59,999 --> 99:59:59,999\nx\n", 2, 0, {"x"}, LIST_TIMED},
        {"", 2, 0, {}, LIST_TIMED | LIST_ALL_TIMED},
        {"A\n\nB\n", 0, 0, {"A", "B"}, 0},
        {"1\n00:00:01,000 --> 00:00:02,000\nA\n", 0, 0, {"A"}, LIST_TIMED | LIST_ALL_TIMED},
    };
    for (const Case& c : cases) {
        SubList list;
        list.flags = LIST_TIMED | LIST_ALL_TIMED;  // cleared unless the text is SubRip
        EXPECT_EQ(SubtitleFormats::Parse(c.text, list, ParseOptions{c.format, CANDY_OFF}), c.code)
            << c.text;
        EXPECT_EQ(display_texts(list), c.display) << c.text;
        EXPECT_EQ(list.flags & (LIST_TIMED | LIST_ALL_TIMED), c.flags) << c.text;
    }
}

TEST(Parse, FailuresGiveTheirCodesAndReportLines) {
    SubList list;
    testing::internal::CaptureStderr();
    // Null text gives 4 and the unknown format number 7 gives 300.
    EXPECT_EQ(SubtitleFormats::Parse(nullptr, list, ParseOptions{}), 4);
    EXPECT_EQ(SubtitleFormats::Parse("A", list, ParseOptions{7, 0}), 300);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // neither is logged

    testing::internal::CaptureStderr();
    EXPECT_EQ(SubtitleFormats::Parse("1\n00:00:01,000 -> 00:00:02,000\nA\n\nB\n", list,
                                     ParseOptions{FORMAT_SRT, 0}),
              302);
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string report =
        "(SubtitleFormats::Parse) File parser error: \"Timing not understood\",\n"
        "line 1: Timing not understood: \"00:00:01,000 -> 00:00:02,000\"\n"
        "line 2: This makes no sense: \"A\"\n"
        "line 4: This makes no sense: \"B\"\n";
    ASSERT_GE(log.size(), report.size());
    EXPECT_EQ(log.substr(log.size() - report.size()), report);
    // The captured log begins with an F: prefix ahead of the report.
    EXPECT_EQ(log.substr(0, 3), "F: ");
}

TEST(CandyHeader, IsAnExactFirstCommentLine) {
    struct Case {
        const char* text;
        bool header;
    };
    const Case cases[] = {
        {"#*@+-\n\nA\n", true},     {"#*@+-  \n\nA\n", true},  // trimmed in plain text
        {"(*)#*@+-\n\nA\n", false}, {"#*@+-x\n\nA\n", false}, {"A\n\n#*@+-\n", false}, {"", false},
    };
    for (const Case& c : cases) {
        SubList list;
        // Under CANDY_STRICT, LIST_CANDY is set exactly when the header is found.
        ASSERT_EQ(SubtitleFormats::Parse(c.text, list, ParseOptions{FORMAT_TXT, CANDY_STRICT}), 0);
        EXPECT_EQ(SubtitleFormats::HasCandyHeader(list), c.header) << c.text;
        EXPECT_EQ((list.flags & LIST_CANDY) != 0, c.header) << c.text;
    }
    // Before the chain has marked it a comment, the text alone is not the header.
    SubList raw = list_of({"#*@+-"});
    EXPECT_FALSE(SubtitleFormats::HasCandyHeader(raw));
}

TEST(CandyHeader, PreferenceValuesMapToModes) {
    for (int v = 0; v <= 3; ++v) {
        testing::internal::CaptureStderr();
        // Values 0 to 3 come back unchanged and log nothing.
        EXPECT_EQ(SubtitleFormats::CandyParseFromPrefs(v), v);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    for (int v : {4, -1}) {
        testing::internal::CaptureStderr();
        // Out-of-range values fall back to CANDY_STRICT and log one line that begins with a " : "
        // prefix.
        EXPECT_EQ(SubtitleFormats::CandyParseFromPrefs(v), CANDY_STRICT);
        const std::string log = testing::internal::GetCapturedStderr();
        const std::string tail = "(SubtitleFormats::CandyParseFromPrefs) BAD candy pref (" +
                                 std::to_string(v) + "). Defaulting to STRICT.\n";
        EXPECT_EQ(log.substr(0, 3), " : ");
        ASSERT_GE(log.size(), tail.size());
        EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    }
}

}  // namespace
