// Candy colouring over a list: the carried colour, comments, detection and the modes.
#include <gtest/gtest.h>

#include "marks_util.h"
#include "model/candy_format.h"
#include "model/run_fixup.h"
#include "model/sub_list.h"
#include "model/subtitle_formats.h"
#include "reference_candy_format.h"

namespace {

// Each text becomes one subtitle. t.rfind('#', 0) == 0 matches only a '#' at position 0, so only
// texts that begin with '#' carry SUB_COMMENT.
SubList plain_list(const std::vector<std::string>& texts) {
    SubList list;
    for (const std::string& t : texts)
        list.append(make_sub(t, t.rfind('#', 0) == 0 ? SUB_COMMENT : 0));
    return list;
}

// Subtitles alternating between "*" and "@" lines, then plain ones. Starting with "*" the
// first mark repeats the carried colour 0 and counts nothing.
std::vector<std::string> alternating(int marked, int plain, bool star_first = true) {
    std::vector<std::string> out;
    // Index i gets the "*" line when its parity agrees with star_first. alternating(4, 0) gives *,
    // @, *, @ and alternating(4, 0, false) gives @, *, @, *, so with "@" first every mark changes
    // the colour and counts.
    for (int i = 0; i < marked; ++i)
        out.push_back((i % 2 == 0) == star_first ? "*Ann: yes" : "@Bob: no");
    for (int i = 0; i < plain; ++i) out.push_back("and so on");
    return out;
}

// Every call uses a fresh list, error list and CandyFormat, so no carried colour or count leaks
// from one case into the next.
bool detects(const std::vector<std::string>& texts) {
    SubList list = plain_list(texts);
    ParseErrorList errors;
    CandyFormat candy;
    return candy.detect(list, errors);
}

TEST(CandyFormat, CarriesColourAcrossSubtitlesPastComments) {
    SubList list = plain_list({"@Bob: hi", "#a comment *x", "and then", "*Ann: so", "(aside)"});
    ParseErrorList errors;
    CandyFormat candy;
    ASSERT_EQ(candy.apply(list, errors, false, false), 0);
    // Runs read as position:colour. The comment keeps its text and gets no runs. "and then" starts
    // in 1, carried from "@Bob" past the comment. "(aside)" is painted 4 from 0 and returns to 0
    // at 7, its length, which is why carried_color ends at 0.
    const struct {
        const char* text;
        const char* runs;
    } want[] = {{"-Bob: hi", "0:1"},
                {"#a comment *x", ""},
                {"and then", "0:1"},
                {"-Ann: so", "0:0"},
                {"(aside)", "0:4 7:0"}};
    for (int i = 0; i < list.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.at(i)->display_text(), want[i].text);
        EXPECT_EQ(color_runs(list.at(i)->paints()), want[i].runs);
    }
    EXPECT_EQ(candy.carried_color, 0);
}

TEST(CandyFormat, ReplacesEarlierRunsAndKeepsThemInOrder) {
    // Position 5 lies inside the source "{a}|9|b" but past the shown "ab". The count of three
    // paints below shows that this bold run is not kept beside the three colour runs.
    Subtitle sub = make_sub("{a}|9|b");
    Paint bold;
    bold.position = 5;
    bold.mask = bold.values = PAINT_BOLD;
    sub.open().paints = {bold};
    ParseErrorList errors;
    CandyFormat().morph(sub, errors, false);
    EXPECT_EQ(sub.display_text(), "ab");
    // "a" is in the curly group's colour 4. At position 1 the group closes back to 0 and "|9|"
    // switches to 9 at the same place, and both runs stay in that order.
    EXPECT_EQ(color_runs(sub.paints()), "0:4 1:0 1:9");
    EXPECT_EQ(sub.paints().size(), 3u);
}

// These cases follow the rule computed in the random-list test below: two of slots 0 to 2 must
// each reach max(n/20, 10), and their sum must reach max(n/10, 10). 40 star-first lines count 19
// "*" and 20 "@" against 10, so true. 20 lines give 9 and 10, so false. 1000 lines with 50 and 50
// need 50 each and 100 in all, so true. 1019 lines need 101, so false. Star-first 1000 has only 49
// "*", so false.
TEST(CandyFormat, DetectionThresholds) {
    const struct {
        const char* name;
        std::vector<std::string> texts;
        bool expected;
    } cases[] = {
        {"40 alternating", alternating(40, 0), true},
        {"20 alternating: one slot short", alternating(20, 0), false},
        {"1000 with counters 50 and 50", alternating(100, 900, false), true},
        {"1019 with counters 50 and 50", alternating(100, 919, false), false},
        {"1000 with counters 49 and 50", alternating(100, 900), false},
        {"only star marks", std::vector<std::string>(50, "*Ann: hi"), false},
        {"only brackets", std::vector<std::string>(50, "(laughs) hi"), false},
        {"colour numbers above 7", std::vector<std::string>(50, "|9|a |0|b"), false},
        {"empty list", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detects(c.texts), c.expected);
    }
}

// Detection runs dry, then leaves the carried colour where a colouring pass must start.
TEST(CandyFormat, DetectionLeavesNoCarriedColour) {
    std::vector<std::string> texts = {"before any mark"};
    for (const std::string& t : alternating(40, 0)) texts.push_back(t);
    texts.push_back("@Bob: last");  // the list ends in slot 1
    SubList list = plain_list(texts);
    ParseErrorList errors;
    CandyFormat candy;
    // detect must leave the subtitles untouched and carried_color at 0, although the last mark,
    // "@", is slot 1. The apply that follows then paints the unmarked first subtitle from colour 0
    // rather than from where detection stopped.
    ASSERT_TRUE(candy.detect(list, errors));
    EXPECT_EQ(candy.carried_color, 0);
    EXPECT_EQ(list.at(0)->display_text(), "before any mark");
    EXPECT_TRUE(list.at(0)->paints().empty());
    ASSERT_EQ(candy.apply(list, errors, false, false), 0);
    EXPECT_EQ(color_runs(list.at(0)->paints()), "0:0");
}

// Each text is followed by an empty line, so the TXT parse below is given one block per text,
// which list.at(1) relies on.
std::string chain_text(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += t + "\n\n";
    return out;
}

// Each mode over three lists: with the candy header, detectable marks, and no marks.
TEST(CandyFormat, ModesDecideTheCandyFlag) {
    std::vector<std::string> header = {"#*@+-", "*Ann: hi", "@Bob: yo"};
    std::vector<std::string> detected = alternating(40, 0);
    detected.insert(detected.begin(), "first");
    std::vector<std::string> unmarked = {"one (two)", "three"};
    // on[] is indexed by the same number that is passed as candy_mode. The header list is coloured
    // in every mode but off, the detectable list in always and auto only, and the unmarked list
    // only in always.
    const struct {
        const std::vector<std::string>* texts;
        bool on[4];  // off, always, auto, strict
    } cases[] = {{&header, {false, true, true, true}},
                 {&detected, {false, true, true, false}},
                 {&unmarked, {false, true, false, false}}};
    for (const auto& c : cases) {
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(c.texts->front() + " mode " + std::to_string(mode));
            SubList list;
            // Only mode 0 starts with LIST_CANDY set. A pass that merely kept the incoming flag
            // would therefore fail both in off and in the modes that must turn the flag on.
            list.flags = mode == 0 ? LIST_CANDY : 0;  // the flag is decided, not kept
            ParseOptions options;
            options.format = FORMAT_TXT;
            options.candy_mode = mode;
            ASSERT_EQ(SubtitleFormats::Parse(chain_text(*c.texts).c_str(), list, options), 0);
            EXPECT_EQ((list.flags & LIST_CANDY) != 0, c.on[mode]);
            const Subtitle* second = list.at(1);
            // When colouring is on, the second subtitle must get a first run carrying the colour
            // bit, even the unmarked "three". When it is off, the subtitle must have no runs and
            // be shown exactly as written.
            if (c.on[mode]) {
                EXPECT_FALSE(second->paints().empty());
                EXPECT_EQ(second->paints().front().mask & PAINT_COLOR, PAINT_COLOR);
            } else {
                EXPECT_TRUE(second->paints().empty());
                EXPECT_EQ(second->display_text(), second->source_text());
            }
        }
    }
}

// In the auto mode the first subtitle starts in the initial colour, not in the colour the
// detection pass ended with.
TEST(CandyFormat, AutoModeStartsInInitialColour) {
    std::vector<std::string> texts = {"opening words"};
    for (const std::string& t : alternating(40, 0)) texts.push_back(t);
    texts.push_back("@Bob: the end");
    SubList list;
    ParseOptions options;
    options.format = FORMAT_TXT;
    options.candy_mode = CANDY_AUTO;
    // Detection walks the whole list and ends in slot 1 after the final "@Bob". The first subtitle
    // must still be painted 0:0 and the last 0:1.
    ASSERT_EQ(SubtitleFormats::Parse(chain_text(texts).c_str(), list, options), 0);
    ASSERT_TRUE(list.flags & LIST_CANDY);
    EXPECT_EQ(color_runs(list.at(0)->paints()), "0:0");
    EXPECT_EQ(color_runs(list.at(list.count() - 1)->paints()), "0:1");
}

TEST(CandyFormat, RecolouringTwiceGivesTheSameResult) {
    SubList list = plain_list({"#*@+-", "*Ann: (aside) |3|x \\*y", "and {more}"});
    ParseOptions options;
    options.candy_mode = CANDY_ALWAYS;
    ParseErrorList errors;
    ASSERT_EQ(SubtitleFormats::Morph(list, options, errors), 0);
    // again is a copy of the coloured result, so the second Morph runs over the output of the
    // first and must change neither text nor runs. The expected text is "-Ann: (aside) x *y":
    // "|3|" is dropped and the escaped star shows as "*".
    SubList again = list;
    ASSERT_EQ(SubtitleFormats::Morph(again, options, errors), 0);
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.at(i)->display_text(), again.at(i)->display_text());
        EXPECT_EQ(all_runs(list.at(i)->paints()), all_runs(again.at(i)->paints()));
    }
    EXPECT_EQ(list.at(1)->display_text(), "-Ann: (aside) x *y");
}

}  // namespace

namespace {

// Runs that end up between the backslashes of one run keep their order when the run is
// halved at the end of the chain.
TEST(CandyFormat, RunsStayInOrderThroughTheBackslashCollapse) {
    // In C++ source "\\\\" is two backslash characters. Each text therefore puts backslash pairs
    // around colour numbers, tags or brackets, and the runs inside them must still be in order
    // once the pairs are halved.
    const char* texts[] = {"\\\\|3|\\\\|4|\\\\\n", "\\\\<b>\\\\<i>\\\\\n", "a\\\\(b\\\\)\\\\*c\n"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        SubList list;
        ParseOptions options;
        options.format = FORMAT_TXT;
        options.candy_mode = CANDY_ALWAYS;
        ASSERT_EQ(SubtitleFormats::Parse(text, list, options), 0);
        const Subtitle& s = *list.at(0);
        EXPECT_TRUE(runs_in_order(s.paints().to_list(), s.display_text().size()))
            << all_runs(s.paints());
    }
}

}  // namespace

namespace {

// Detection stops walking once the counts suffice for the whole list; its answer must be the
// one a walk over every subtitle gives.
TEST(CandyDetection, StoppingEarlyGivesTheFullWalksAnswer) {
    static const char* const kTexts[] = {"*Ann: hi", "@Bob: yo", "+Eve: no", "plain", "(aside)",
                                         "|3|x",     "#note",    "-dash",    "a. @b"};
    std::uint64_t state = 11;
    // A 64-bit linear congruential step with a fixed seed, so every run of the test builds the
    // same lists. state >> 33 keeps the high bits, whose period is long, and % n gives 0 to n-1.
    auto next = [&state](unsigned n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>((state >> 33) % n);
    };
    int yes = 0;
    for (int round = 0; round < 400; ++round) {
        SubList list;
        const int count = static_cast<int>(next(400));
        // 1 + next(9) is 1 to 9, and only the first kinds texts are drawn. Some lists therefore
        // hold only "*Ann: hi" and others every kind.
        const unsigned kinds = 1 + next(9);  // some lists use few kinds of text
        for (int i = 0; i < count; ++i) {
            const char* text = kTexts[next(kinds)];
            list.append(make_sub(text, text[0] == '#' ? SUB_COMMENT : 0));
        }
        ParseErrorList errors;
        CandyFormat full;
        // The full walk is set up by hand (reset, detecting on, then apply over the list), so
        // subtitle_count and color_counts cover the whole list rather than stopping once the
        // answer is settled.
        full.reset();
        full.detecting = true;
        ASSERT_EQ(full.apply(list, errors, true, false), 0);
        const std::int32_t n = full.subtitle_count;
        // For n = 400, each slot needs max(20, 10) = 20 and the sum needs max(40, 10) = 40. For n
        // = 150 the two bounds are 10 and 15. Below 200 subtitles the slot threshold stays at 10.
        const std::int32_t threshold = std::max(n / 20, 10);
        int hits = 0;
        std::int64_t sum = 0;
        for (int slot = 0; slot < 3; ++slot) {
            hits += full.color_counts[slot] >= threshold;
            sum += full.color_counts[slot];
        }
        const bool expected = hits >= 2 && sum >= std::max(n / 10, 10);
        CandyFormat early;
        // early uses the plain detect, which may stop walking early. Its answer must still be the
        // full walk's, and it must leave carried_color at 0.
        ASSERT_EQ(early.detect(list, errors), expected) << "round " << round;
        EXPECT_EQ(early.carried_color, 0);
        yes += expected;
    }
    // More than 20 and fewer than 380 of the 400 rounds must detect, so neither answer goes
    // untested.
    EXPECT_GT(yes, 20);  // both answers are exercised
    EXPECT_LT(yes, 380);
}

}  // namespace

namespace {

// The chain's stage reads packed texts in place and builds each new block once; on any list it
// must leave what the first stage left: the same texts, runs, flags and carried colour, and
// the same detection answer.
TEST(CandyFormat, MatchesTheFirstStageOnRandomLists) {
    static const char* const kPieces[] = {"*",    "@",  "+",    "-",        "~",
                                          "^",    "`",  "(",    ")",        "{",
                                          "}",    "[",  "]",    "|3|",      "|0|",
                                          "||",   "\\", "\\\\", ". ",       ": ",
                                          "\n",   "x",  " ",    "\t",       "<i>",
                                          "</i>", "<",  "ab",   "Ann: ",    "\xe2\x80\xa6 ",
                                          "? ",   "! ", "\\*",  "\xc3\xa9", "\xe3\x80\x80",
                                          "|12"};
    const unsigned piece_count = sizeof kPieces / sizeof kPieces[0];
    std::uint64_t state = 7;
    auto next = [&state](unsigned n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>((state >> 33) % n);
    };
    int detected = 0;
    for (int round = 0; round < 300; ++round) {
        SubList list;
        // Every tenth round builds up to 400 subtitles and the others up to 30, so long lists
        // appear without slowing every round.
        const int count = 1 + static_cast<int>(next(round % 10 == 0 ? 400 : 30));
        for (int i = 0; i < count; ++i) {
            std::string text;
            for (int n = static_cast<int>(next(12)); n > 0; --n) text += kPieces[next(piece_count)];
            // About one text in twenty holds an embedded zero byte followed by a mark. Both
            // implementations must agree on what the zero does to the walk.
            if (next(20) == 0) text += std::string("\0*x", 3);  // the walk stops at a zero byte
            const bool comment = next(8) == 0;
            if (comment) text.insert(0, "#");
            list.append(make_sub(text, comment ? SUB_COMMENT : 0));
        }
        // Some subtitles carry runs of an earlier stage, some are open, as a stage before may
        // leave them.
        for (Subtitle& sub : list) {
            // About one subtitle in four gets a single run from Paint::color_run in place of its
            // runs, with its texts unchanged, and about one in three is opened.
            if (next(4) == 0) {
                const Paint old = Paint::color_run(static_cast<int>(next(4)), 6);
                sub.replace_texts(sub.source_text(), sub.display_text(), PaintSpan(&old, 1));
            }
            if (next(3) == 0) sub.open();
        }
        // expected_list is copied before either detection, so both implementations start from
        // identical input: the reference works on the copy and the code under test on list.
        SubList expected_list = list;
        ParseErrorList errors;
        reference::CandyFormat expected;
        CandyFormat candy;
        const bool expected_on = expected.detect(expected_list, errors);
        ASSERT_EQ(candy.detect(list, errors), expected_on) << "round " << round;
        ASSERT_EQ(candy.carried_color, expected.carried_color);
        detected += expected_on;
        // The copy is packed: open the same subtitles again.
        auto a = list.begin();
        // Both lists hold the same subtitles in the same order, so the two iterators step in pairs
        // up to the copy's end.
        for (auto b = expected_list.begin(); b != expected_list.end(); ++a, ++b) {
            if (a->is_open()) b->open();
        }
        a = list.begin();
        for (auto b = expected_list.begin(); b != expected_list.end(); ++a, ++b) {
            // Pairs are morphed in list order because the colour carried out of one subtitle
            // starts the next. carried_color, flags, both texts and all runs must match after
            // every step.
            ASSERT_EQ(candy.morph(*a, errors, false), expected.morph(*b, errors, false));
            ASSERT_EQ(candy.carried_color, expected.carried_color) << "round " << round;
            ASSERT_EQ(a->flags, b->flags);
            ASSERT_EQ(a->source_text(), b->source_text());
            ASSERT_EQ(a->display_text(), b->display_text()) << "round " << round;
            ASSERT_EQ(all_runs(a->paints()), all_runs(b->paints()))
                << "round " << round << ": " << b->source_text();
            if (next(2) == 0) a->pack();
        }
    }
    // Across 300 rounds detection must answer both yes and no at least once.
    EXPECT_GT(detected, 0);
    EXPECT_LT(detected, 300);
}

}  // namespace
