/*
 * Tests the stages that derive a subtitle's display text and flags from its source text.
 * BaseFormat strips the mark prefix, detects comments and removes the escapes that guard both.
 * BSlashCollapser halves runs of backslashes and moves the paint runs with the text.
 * SubMorph::apply drives one stage over a list, and SubtitleFormats::Morph runs the whole chain
 * and decides LIST_CANDY. Every test compares display text, flags or run positions against fixed
 * or independently computed expectations.
 */
#include "model/sub_morph.h"

#include <memory>

#include <gtest/gtest.h>

#include "formats_test_util.h"
#include "model/medit.h"
#include "model/run_fixup.h"
#include "model/subtitle_formats.h"

namespace {

struct MorphResult {
    std::string display;
    std::string source;
    uint32_t flags;
};

// Morphs a one-subtitle TXT list with candy off and requires success with no errors. The source is
// returned so callers can confirm that morphing never edits it.
MorphResult run_chain(const std::string& source) {
    SubList list = list_of({source});
    ParseErrorList errors;
    EXPECT_EQ(SubtitleFormats::Morph(list, ParseOptions{FORMAT_TXT, CANDY_OFF}, errors), 0);
    EXPECT_TRUE(errors.empty());
    const Subtitle& s = *list.at(0);
    return {s.display_text().str(), s.source_text().str(), s.flags};
}

TEST(BaseFormat, MarkPrefixCommentsAndTheirEscapes) {
    struct Case {
        const char* source;
        const char* display;
        uint32_t flags;
    };
    // A comment needs '#' as the first character after any mark prefix. A leading backslash,
    // no-break space or zero-width space keeps a following prefix or '#' literal and is itself
    // removed. An escape that guards nothing stays.
    const Case cases[] = {
        {"(*)Hello", "Hello", SUB_MARKED},
        {"#note", "#note", SUB_COMMENT},
        {"(*)#note", "#note", SUB_MARKED | SUB_COMMENT},
        {" #x", " #x", 0},                // a space first: not a comment
        {"\\(*)x", "(*)x", 0},            // escaped mark prefix
        {"\xc2\xa0#x", "#x", 0},          // no-break space escapes the comment
        {"\xe2\x80\x8b(*)x", "(*)x", 0},  // zero-width space escapes the mark
        {"\\x", "x", 0},                  // left for the backslash collapse
        {"\xc2\xa0x", "\xc2\xa0x", 0},    // an escape before anything else stays
        {"\\", "", 0},
        {"\xc2\xa0", "\xc2\xa0", 0},
        {"(*)", "", SUB_MARKED},
        {"(*", "(*", 0},
        {"", "", 0},
        {"x(*)#y", "x(*)#y", 0},
    };
    for (const Case& c : cases) {
        MorphResult r = run_chain(c.source);
        EXPECT_EQ(r.display, c.display) << c.source;
        EXPECT_EQ(r.flags, c.flags) << c.source;
        EXPECT_EQ(r.source, c.source) << c.source;  // a marked text keeps its prefix
    }
}

TEST(BSlashCollapser, HalvesEveryRunOfBackslashes) {
    struct Case {
        const char* source;
        const char* display;
    };
    // Each run of k backslashes keeps k/2 rounded down: 1 gives 0, 2 gives 1, 3 gives 1 and 4
    // gives 2. This applies in comments too, and a lone trailing backslash disappears.
    const Case cases[] = {
        {"a\\\\b", "a\\b"},           {"a\\b", "ab"}, {"a\\\\\\b", "a\\b"},
        {"a\\\\\\\\b", "a\\\\b"},     {"\\\\", "\\"}, {"x\\", "x"},
        {"#c\\\\d", "#c\\d"},  // comments too
        {"\\a\\\\b\\\\\\", "a\\b\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(run_chain(c.source).display, c.display) << c.source;
}

TEST(BSlashCollapser, MovesTheRunsWithTheText) {
    Subtitle s;
    s.open().display_text = "a\\\\b\\c";  // a, two backslashes, b, one backslash, c
    Paint bold;
    bold.position = 3;  // "b"
    bold.mask = bold.values = PAINT_BOLD;
    Paint italic;
    italic.position = 5;  // "c"
    italic.mask = italic.values = PAINT_ITALIC;
    s.open().paints = {bold, italic};
    ParseErrorList errors;
    BSlashCollapser collapse;
    // The dry run works on a copy and must leave its display text unchanged.
    Subtitle dry = s;
    EXPECT_EQ(collapse.morph(dry, errors, true), 0);
    EXPECT_EQ(dry.display_text(), s.display_text());
    EXPECT_EQ(collapse.morph(s, errors, false), 0);
    EXPECT_EQ(s.display_text(), "a\\bc");
    ASSERT_EQ(s.paints().size(), 2u);
    // One backslash of the pair goes, so "b" moves from 3 to 2. The single backslash before "c"
    // goes too, so "c" moves from 5 to 3.
    EXPECT_EQ(s.paints()[0].position, 2);
    EXPECT_EQ(s.paints()[1].position, 3);
}

TEST(BaseFormat, CutsThePrefixWithTheRuns) {
    Subtitle s;
    s.open().source_text = s.open().display_text = "(*)Hi";
    Paint p;
    p.position = 3;
    p.mask = PAINT_COLOR;
    p.color = 2;
    s.open().paints = {p};
    ParseErrorList errors;
    BaseFormat base;
    EXPECT_EQ(base.morph(s, errors, false), 0);
    EXPECT_EQ(s.display_text(), "Hi");
    ASSERT_EQ(s.paints().size(), 1u);
    // Cutting the three-character prefix moves the run at 3 to 0.
    EXPECT_EQ(s.paints()[0].position, 0);
    SubList none;
    EXPECT_TRUE(base.detect(none, errors));
}

// The one-pass collapse must equal one deletion per run recorded in a composed edit.
TEST(BSlashCollapser, MatchesTheComposedEditOfItsDeletions) {
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        // A fixed linear congruential generator keeps each round reproducible.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const unsigned length = next(24);
        for (unsigned i = 0; i < length; ++i)
            text += next(2) ? '\\' : static_cast<char>('a' + next(3));
        PaintList runs;
        // Every third round the runs are out of order (or before the text).
        const bool in_order = round % 3 != 0;
        for (int pos = 0, n = next(6); n > 0; --n) {
            // Out-of-order positions range from -2 to 25, so some lie before the text or past its
            // end (at most 23 characters).
            pos = in_order ? pos + static_cast<int>(next(5)) : static_cast<int>(next(28)) - 2;
            Paint p;
            p.position = pos;
            p.mask = PAINT_COLOR;
            p.color = n;
            runs.push_back(p);
        }
        ComposedMEdit edits;
        for (size_t i = 0; i < text.size();) {
            if (text[i] != '\\') {
                ++i;
                continue;
            }
            size_t k = 0;
            while (i + k < text.size() && text[i + k] == '\\') ++k;
            edits.add(
                std::make_shared<SimpleMEdit>(static_cast<int>(i), static_cast<int>((k + 1) / 2)));
            i += k;
        }
        std::string expected_text = text;
        PaintList expected_runs = runs;
        edits.apply(expected_text);
        edits.shift_paints(expected_runs);
        // Runs that the deletions left out of order are put back in order.
        normalize_runs(expected_runs, expected_text.size());

        Subtitle s;
        s.open().display_text = text;
        s.open().paints = runs;
        ParseErrorList errors;
        BSlashCollapser().morph(s, errors, false);
        ASSERT_EQ(s.display_text(), expected_text) << text;
        ASSERT_EQ(s.paints().size(), expected_runs.size());
        for (size_t i = 0; i < runs.size(); ++i)
            ASSERT_EQ(s.paints()[i].position, expected_runs[i].position) << text << " run " << i;
    }
}

// A stage that counts its calls and fails on the subtitle whose source text is "fail".
class CountingMorph : public SubMorph {
public:
    // Counts each call and each dry call (a bool adds 0 or 1). It records the display text it sees
    // and fails with 7 only when the source text is "fail".
    int morph(Subtitle& sub, ParseErrorList&, bool dry) override {
        ++calls;
        dry_calls += dry;
        seen.push_back(sub.display_text().str());
        return sub.source_text() == "fail" ? 7 : 0;
    }
    int calls = 0;
    int dry_calls = 0;
    Texts seen;
};

TEST(SubMorph, ApplyResetsStopsAtTheFirstFailureAndReturnsIt) {
    SubList list = list_of({"a", "fail", "c"});
    for (Subtitle& s : list) s.open().display_text = "old";
    ParseErrorList errors;
    CountingMorph m;
    // Three display texts are "old". The stage stops at the failing second subtitle and returns
    // its 7.
    EXPECT_EQ(m.apply(list, errors, true, false), 7);
    EXPECT_EQ(m.calls, 2);
    EXPECT_EQ(m.dry_calls, 2);
    EXPECT_EQ(m.seen, (Texts{"old", "old"}));
    CountingMorph r;
    // With the fourth argument true, each display text is reset from the source before the stage
    // sees it. The third subtitle is never reached, so it stays "old".
    EXPECT_EQ(r.apply(list, errors, false, true), 7);
    EXPECT_EQ(r.seen, (Texts{"a", "fail"}));
    EXPECT_EQ(list.at(2)->display_text(), "old");
    SubList empty;
    EXPECT_EQ(CountingMorph().apply(empty, errors, false, true), 0);
    SubMorph base;
    EXPECT_FALSE(base.detect(list, errors));
}

TEST(MorphChain, CandyDecisionFollowsTheModeAndTheHeader) {
    struct Case {
        Texts subs;
        CandyMode mode;
        bool candy;
    };
    // CANDY_ALWAYS always sets the flag and CANDY_OFF never does. CANDY_AUTO and CANDY_STRICT set
    // it only when the first subtitle is exactly the header text. CANDY_AUTO leaves plain text
    // off. An empty list or an unknown mode (9) gives off.
    const Case cases[] = {
        {{"#*@+-", "*Ann: hi"}, CANDY_OFF, false},
        {{"#*@+-", "*Ann: hi"}, CANDY_ALWAYS, true},
        {{"#*@+-", "*Ann: hi"}, CANDY_AUTO, true},
        {{"#*@+-", "*Ann: hi"}, CANDY_STRICT, true},
        {{"plain", "text"}, CANDY_ALWAYS, true},
        {{"plain", "text"}, CANDY_AUTO, false},
        {{"*Ann: hi", "@Bob: ho"}, CANDY_STRICT, false},
        {{"(*)#*@+-", "x"}, CANDY_STRICT, false},  // the header must be exactly that
        {{"#*@+-x", "x"}, CANDY_STRICT, false},
        {{"x", "#*@+-"}, CANDY_STRICT, false},  // and come first
        {{}, CANDY_STRICT, false},
        {{"plain"}, 9, false},
    };
    for (const Case& c : cases) {
        // Each case starts once with LIST_CANDY clear and once with it set, so the decision must
        // replace the earlier flag.
        for (uint32_t before : {0u, LIST_CANDY}) {
            SubList list = list_of(c.subs);
            list.flags = before;
            ParseErrorList errors;
            EXPECT_EQ(SubtitleFormats::Morph(list, ParseOptions{0, c.mode}, errors), 0);
            EXPECT_EQ((list.flags & LIST_CANDY) != 0, c.candy)
                << "mode " << c.mode << ", first: " << (c.subs.empty() ? "" : c.subs[0]);
        }
    }
}

TEST(MorphChain, RunningTwiceGivesTheSameResult) {
    SubList list = list_of({"(*)Hello \\\\ there", "#comment", "\\(*)x", "", "a\\b"});
    ParseErrorList errors;
    ASSERT_EQ(SubtitleFormats::Morph(list, ParseOptions{0, CANDY_ALWAYS}, errors), 0);
    SubList first = list;
    ASSERT_EQ(SubtitleFormats::Morph(list, ParseOptions{0, CANDY_ALWAYS}, errors), 0);
    EXPECT_EQ(display_texts(list), display_texts(first));
    EXPECT_EQ(source_texts(list), source_texts(first));
    auto s = list.begin();
    for (const Subtitle& f : first) {
        EXPECT_EQ(s->flags, f.flags);
        EXPECT_EQ(s->paints().size(), f.paints().size());
        ++s;
    }
    EXPECT_EQ(display_texts(list), (Texts{"Hello \\ there", "#comment", "(*)x", "", "ab"}));
}

}  // namespace
