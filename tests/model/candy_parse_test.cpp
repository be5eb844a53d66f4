// The colour-mark grammar: speaker marks, brackets, colour numbers, escapes and the colour
// carried out of a text.
#include <gtest/gtest.h>

#include "marks_util.h"
#include "model/candy_parse.h"
#include "model/run_fixup.h"

namespace {

// One parse as the chain would show it: the final text, its colour runs as position:colour pairs,
// and the colour the parser carries out.
struct Shown {
    std::string text;
    std::string runs;
    int end_color;
};

// What the chain shows for one text: the parser's edits, then the backslash collapse.
Shown show(const std::string& text, int carried) {
    CandyParseResult r = CandyParse(text, carried);
    Subtitle sub = make_sub(text);
    // The parser reports runs at positions of the input text. shift_paints moves them to where
    // they land once the same edits are applied to the display text.
    r.edits.shift_paints(r.runs);
    r.edits.apply(sub.open().display_text);
    sub.open().paints = r.runs;
    ParseErrorList errors;
    // The collapse comes last and halves backslash pairs. Two backslashes followed by "*x" show as
    // one backslash and "*x", with the mark not turned into a dash.
    BSlashCollapser().morph(sub, errors, false);
    return {sub.display_text().str(), color_runs(sub.paints()), r.end_color};
}

struct Case {
    const char* name;
    int carried;
    const char* in;
    const char* shown;
    const char* runs;
    int end_color;
};
// gtest calls this to print a parameter, so a failing case is reported by its name instead of a
// byte dump of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Take "round and curly groups" starting from colour 2. "Yes. " is positions 0 to 4 in 2.
// "(laughs)" keeps its brackets and is 5 to 12 in 4. The space at 13 is 2 again. "{sighs}" loses
// its braces, so "sighs" is 14 to 18 in 4. From 19 the colour is 2, and the text ends in 2.
const Case kCases[] = {
    {"marks on two lines", 0, "*Hello\n@Hi there", "-Hello\n-Hi there", "0:0 7:1", 1},
    {"round and curly groups", 2, "Yes. (laughs) {sighs} ok", "Yes. (laughs) sighs ok",
     "0:2 5:4 13:2 14:4 19:2", 2},
    {"mark after colon and bang", 0, "+Ann: Hi! ~Tom: Yo", "-Ann: Hi! -Tom: Yo", "0:2 10:5", 5},
    {"mark then paren", 0, "*(whispers) hi", "(whispers) hi", "0:0", 0},
    {"space ends mark position", 0, "* (text)", "- (text)", "0:0", 0},
    {"group right after mark", 1, "*[note] text", "-[note] text", "0:0 1:4 7:0", 0},
    {"dialogue dashes", 0, "-Where? -Here.", "-Where? -Here.", "0:3 8:3", 3},
    {"toolkit colour number", 0, "|88|red text", "red text", "0:88", 88},
    {"groups do not nest", 0, "(a (b) c) d", "(a (b) c) d", "0:4 6:0", 0},
    {"colour number in group", 0, "(a |3|b) c", "(a b) c", "0:4 3:3 5:0", 3},
    {"unclosed curly group", 5, "{unclosed text", "unclosed text", "0:4", 5},
    {"escaped mark after full stop", 0, "Hi. \\*star", "Hi. *star", "0:0", 0},
    {"empty line ends mark position", 0, "A\n\n*B", "A\n\n*B", "0:0", 0},
    {"empty text", 7, "", "", "0:7", 7},
    {"colour number eats start", 0, "|2|*Bob", "*Bob", "0:2", 2},
    {"colour number after line end", 0, "x\n|2|*Bob", "x\n-Bob", "0:0 2:2 2:0", 0},
    {"two backslashes at start", 0, "\\\\*x", "\\*x", "0:0", 0},
    {"two backslashes after line end", 3, "y\n\\\\*x", "y\n\\-x", "0:3 3:0", 0},
    {"line end after group", 0, "(x)\n*y", "(x)\n*y", "0:4 3:0", 0},
    {"mark after group", 0, "(x) *y", "(x) -y", "0:4 3:0 4:0", 0},
    {"escaped bracket", 2, "a\n\\(x", "a\n(x", "0:2", 2},
    {"escaped colour number", 1, "\\|5|", "|5|", "0:1", 1},
    {"ellipsis and space", 0, "Hello\xE2\x80\xA6 @Bob", "Hello\xE2\x80\xA6 -Bob", "0:0 9:1", 1},
    {"ellipsis without space", 0, "Hello\xE2\x80\xA6@Bob", "Hello\xE2\x80\xA6@Bob", "0:0", 0},
    {"two spaces after colon", 1, "Wait:  *two spaces", "Wait:  -two spaces", "0:1 7:0", 0},
    {"group across a line end", 0, "(a\n*b)\nc", "(a\n*b)\nc", "0:4 6:0", 0},
    {"empty colour number", 4, "||x", "x", "0:0", 0},
    {"default colour number", 2, "a |255|b", "a b", "0:2 2:255", 255},
    {"huge colour number", 2, "|99999999999|x", "x", "0:255", 255},
    {"no-break space at mark position", 0, "\xC2\xA0@x", "\xC2\xA0-x", "0:0 2:1", 1},
    {"odd backslash run escapes mark", 0, "a\n\\\\\\*b", "a\n\\*b", "0:0", 0},
    {"escaped closing bracket", 0, "(a\\)b) c", "(a)b) c", "0:4 5:0", 0},
    {"stray bytes", 1, "\xFF\x80*\xE2\x80", "\xFF\x80*\xE2\x80", "0:1", 1},
};

class CandyParseTable : public ::testing::TestWithParam<Case> {};

TEST_P(CandyParseTable, ShowsTextRunsAndEndColour) {
    const Case& c = GetParam();
    const Shown s = show(c.in, c.carried);
    EXPECT_EQ(s.text, c.shown);
    EXPECT_EQ(s.runs, c.runs);
    EXPECT_EQ(s.end_color, c.end_color);
}

// gtest test names may hold only letters, digits and underscores, so every other character becomes
// '_'; "marks on two lines" becomes marks_on_two_lines. Two case names that differ only in
// punctuation would map to the same name.
INSTANTIATE_TEST_SUITE_P(Grammar, CandyParseTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param_info) {
                             std::string n = param_info.param.name;
                             for (char& ch : n) {
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return n;
                         });

// Every speaker mark: shown as a dash, or swallowed before "(".
TEST(CandyParse, EverySpeakerMark) {
    const struct {
        char mark;
        int slot;
    } marks[] = {{'*', 0}, {'@', 1}, {'+', 2}, {'-', 3}, {'~', 5}, {'^', 6}, {'`', 7}};
    for (const auto& m : marks) {
        SCOPED_TRACE(std::string(1, m.mark));
        // Carried colour 255 is one no mark gives, so the single run must come from the mark
        // itself.
        Shown s = show(std::string(1, m.mark) + "a", 255);
        EXPECT_EQ(s.text, "-a");
        EXPECT_EQ(s.runs, "0:" + std::to_string(m.slot));
        EXPECT_EQ(s.end_color, m.slot);
        // After ". " a mark before "(" is removed. The carried 255 covers "x. ", and position 3,
        // where "(" now stands, takes the mark's slot rather than a group colour.
        s = show(std::string("x. ") + m.mark + "(a) b", 255);
        EXPECT_EQ(s.text, "x. (a) b");
        EXPECT_EQ(s.runs, "0:255 3:" + std::to_string(m.slot));
        EXPECT_EQ(speaker_mark_slot(static_cast<unsigned char>(m.mark)), m.slot);
    }
    // '#' is no speaker mark, so the lookup answers -1.
    EXPECT_EQ(speaker_mark_slot('#'), -1);
}

// The parser's consistency checks log and go on with the character as plain text.
TEST(CandyParse, InternalErrorsLogAndContinue) {
    PHSet bare;
    testing::internal::CaptureStderr();
    // A default-constructed PHSet matches nothing. "\xC3\xA9" is é, two bytes in UTF-8, and skip 2
    // shows that the whole character is passed over as plain text, with no handler set pushed or
    // popped.
    ActionResult r = bare.step("\xC3\xA9z", 0);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.skip, 2);
    EXPECT_FALSE(r.pop);
    EXPECT_EQ(r.push, nullptr);
    EXPECT_NE(log.find("(PHSet::fallback) no handler matches.\n"), std::string::npos) << log;

    CandyParseContext ctx(0);
    HSMarks marks(&ctx);
    phDudeMark dude;
    phDudeParenthMark dude_paren;
    testing::internal::CaptureStderr();
    // Both handlers are given text that holds no mark. Each must log, skip one byte and add no run
    // or edit to ctx, which the marks set refers to.
    r = dude.action("x", 0, 1, marks);
    EXPECT_EQ(r.skip, 1);
    r = dude_paren.action("xy", 0, 2, marks);
    EXPECT_EQ(r.skip, 1);
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("phDudeMark::action called on something weird!"), std::string::npos);
    EXPECT_NE(log.find("phDudeParenthMark::action called on something weird!"), std::string::npos);
    EXPECT_TRUE(ctx.runs.empty());
    EXPECT_TRUE(ctx.edits.empty());
}

}  // namespace

namespace {

// A counting pass parses without edits; its runs and end colour must be the full parse's.
TEST(CandyParse, WithoutEditsGivesTheSameRunsAndColour) {
    static const char* const kPieces[] = {"*",   "@",  "(",  ")",  "{",  "}", "[", "]",
                                          "|3|", "||", "\\", ". ", "\n", "x", " ", "\xe2\x80\xa6 ",
                                          "-"};
    std::uint64_t state = 17;
    auto next = [&state](unsigned n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>((state >> 33) % n);
    };
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // next(17) must equal the size of kPieces; a piece added without raising it is never
        // drawn.
        for (int n = static_cast<int>(next(30)); n > 0; --n) text += kPieces[next(17)];
        const int carried = static_cast<int>(next(8));
        const CandyParseResult full = CandyParse(text, carried);
        // The third argument false asks for the counting pass. Its runs are compared raw, at input
        // positions, as both parses report them.
        const CandyParseResult bare = CandyParse(text, carried, false);
        ASSERT_EQ(bare.end_color, full.end_color) << text;
        ASSERT_EQ(bare.runs.size(), full.runs.size()) << text;
        for (std::size_t i = 0; i < full.runs.size(); ++i) {
            ASSERT_EQ(bare.runs[i].position, full.runs[i].position) << text;
            ASSERT_EQ(bare.runs[i].color, full.runs[i].color) << text;
        }
        EXPECT_TRUE(bare.edits.edits.empty());
    }
}

}  // namespace

namespace {

// The chain's parse walks the automaton in a loop of its own; on any text it must give what
// the handler tables give: the same runs, edits and end colour.
TEST(CandyParser, DirectWalkMatchesTheTables) {
    static const char* const kPieces[] = {"*",
                                          "@",
                                          "+",
                                          "-",
                                          "~",
                                          "^",
                                          "`",
                                          "(",
                                          ")",
                                          "{",
                                          "}",
                                          "[",
                                          "]",
                                          "|3|",
                                          "||",
                                          "|12",
                                          "\\",
                                          "\\\\",
                                          ". ",
                                          "? ",
                                          "! ",
                                          ": ",
                                          ".",
                                          "\n",
                                          "x",
                                          " ",
                                          "\t",
                                          "\xe2\x80\xa6 ",
                                          "\xe2\x80\xa6",
                                          "\xc2\xa0",
                                          "\xe2\x80\x8b",
                                          "\xe3\x80\x80",
                                          "\xa0",
                                          "\xe2",
                                          "\x85",
                                          "\xc3\xa9",
                                          "|99999999999|",
                                          "ab"};
    const unsigned piece_count = sizeof kPieces / sizeof kPieces[0];
    std::uint64_t state = 2026;
    auto next = [&state](unsigned n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>((state >> 33) % n);
    };
    // Both parsers are kept across all rounds, so any state left over from one text that changed
    // the next result would show as a mismatch.
    CandyParser direct, tables;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int pieces = round % 1000 == 0 ? 3000 : static_cast<int>(next(40));
        for (int n = pieces; n > 0; --n) text += kPieces[next(piece_count)];
        const int carried = static_cast<int>(next(9));
        // Three rounds in four parse with edits and the rest as a counting pass.
        const bool with_edits = next(4) != 0;
        direct.parse(text, carried, with_edits);
        tables.parse_by_tables(text, carried, with_edits);
        const CandyParseContext& a = direct.context();
        const CandyParseContext& b = tables.context();
        ASSERT_EQ(a.current_color, b.current_color) << text;
        ASSERT_EQ(a.restore_color, b.restore_color) << text;
        ASSERT_EQ(a.escape_position, b.escape_position) << text;
        ASSERT_EQ(a.runs.size(), b.runs.size()) << text;
        for (std::size_t i = 0; i < a.runs.size(); ++i) {
            ASSERT_EQ(a.runs[i].position, b.runs[i].position) << text << " run " << i;
            ASSERT_EQ(a.runs[i].color, b.runs[i].color) << text << " run " << i;
            ASSERT_EQ(a.runs[i].mask, b.runs[i].mask) << text << " run " << i;
            ASSERT_EQ(a.runs[i].values, b.runs[i].values) << text << " run " << i;
        }
        // Only the edit counts are compared directly. Their effect is checked by applying each set
        // to the text and by shifting each run list, which must give the same shown text and the
        // same run positions.
        ASSERT_EQ(a.edits.size(), b.edits.size()) << text;
        std::string shown_a = text, shown_b = text;
        a.edits.apply(shown_a);
        b.edits.apply(shown_b);
        ASSERT_EQ(shown_a, shown_b) << text;
        PaintList runs_a = a.runs, runs_b = b.runs;
        a.edits.shift_paints(runs_a);
        b.edits.shift_paints(runs_b);
        for (std::size_t i = 0; i < runs_a.size(); ++i)
            ASSERT_EQ(runs_a[i].position, runs_b[i].position) << text << " run " << i;
        // Rendering performs the same edits as it walks, and puts the runs where they land.
        if (!with_edits) continue;
        // The tables' shifted runs are normalised to the shown length before they are compared
        // with the runs render leaves in the context.
        normalize_runs(runs_b, shown_b.size());
        const std::string_view rendered = direct.render(text.c_str(), text.size(), carried);
        ASSERT_EQ(rendered, shown_b) << text;
        ASSERT_EQ(direct.context().current_color, b.current_color) << text;
        const PaintList& rendered_runs = direct.context().runs;
        ASSERT_EQ(rendered_runs.size(), runs_b.size()) << text;
        for (std::size_t i = 0; i < runs_b.size(); ++i) {
            ASSERT_EQ(rendered_runs[i].position, runs_b[i].position) << text << " run " << i;
            ASSERT_EQ(rendered_runs[i].color, runs_b[i].color) << text << " run " << i;
        }
    }
}

}  // namespace

namespace {

// A parser kept for many texts keeps the room of ordinary ones and gives up that of a huge one.
TEST(CandyParser, GivesUpTheRoomOfAHugeText) {
    CandyParser parser;
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "a. *b ";
    parser.parse(text, 0, true);
    // Each "a. *b " puts one mark after a full stop, so 5000 copies give 5000 dash edits and 5001
    // runs.
    EXPECT_EQ(parser.context().runs.size(), 5001u);  // the start run and one per mark
    EXPECT_EQ(parser.context().edits.size(), 5000u);
    // 1 << 16 is 65536, above what this parse needs, so the room stays. A bound of 100 is
    // exceeded, so the runs lose all capacity and the edits are emptied.
    parser.release_room_above(1 << 16);
    EXPECT_GE(parser.context().runs.capacity(), 5001u);
    parser.release_room_above(100);
    EXPECT_EQ(parser.context().runs.capacity(), 0u);
    EXPECT_TRUE(parser.context().edits.empty());
    // Still usable afterwards.
    parser.parse("*x", 3, true);
    EXPECT_EQ(parser.context().current_color, 0);
    EXPECT_EQ(parser.context().edits.size(), 1u);
}

}  // namespace
