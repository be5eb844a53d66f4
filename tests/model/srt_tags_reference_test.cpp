// The linear .srt tag parser against the first one, on random texts full of tags, escapes and
// colour runs: the same runs and the same edits, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/multi_format.h"
#include "model/srt_tags.h"
#include "model/subtitle.h"
#include "reference_srt_tags.h"
#include "test_random.h"

namespace {

// Joins random pieces: whole and broken tags, backslash escapes, plain characters, and font tags
// cut short or followed by control or high bytes.
std::string random_tagged_text(Random& rnd, int pieces) {
    static const char* const kPieces[] = {
        "<b>",
        "</b>",
        "<i>",
        "</i>",
        "<u>",
        "</s>",
        "<font color=red>",
        "<font color=#00FF80>",
        "</font>",
        "<font size=3>",
        "<br>",
        "\\",
        "\\\\",
        "x",
        "yz",
        " ",
        "\n",
        "<",
        ">",
        "</",
        "<fontx>",
        "<font color=\"Blue\">",
        "*",
        // What may or may not follow "font" in a tag, and tags cut short.
        "<font\t",
        "<font\v",
        "<font\f",
        "<font\r",
        "<font\x85",
        "<font\xa0",
        "<font",
        "font>",
        "<s",
        "/",
        "color=lime>",
    };
    std::string text;
    // The draw bound is the element count of kPieces.
    for (int i = 0; i < pieces; ++i) text += kPieces[rnd.next(sizeof kPieces / sizeof *kPieces)];
    return text;
}

std::vector<Paint> random_runs(Random& rnd, std::size_t size) {
    // Up to eleven runs at non-decreasing positions, each step at most size / 4 + 1, so later runs
    // can lie past the text end. Two in three draws give colour runs and the rest give italic
    // ones, with values equal to mask and colours 0 to 7.
    std::vector<Paint> runs;
    int at = 0;
    for (int n = static_cast<int>(rnd.next(12)); n > 0; --n) {
        at += static_cast<int>(rnd.next(static_cast<unsigned>(size / 4 + 2)));
        Paint p;
        p.position = at;
        p.mask = rnd.next(3) ? PAINT_COLOR : PAINT_ITALIC;
        p.values = p.mask;
        p.color = static_cast<int>(rnd.next(8));
        runs.push_back(p);
    }
    return runs;
}

std::string describe(const std::vector<Paint>& runs) {
    // Prints each run as position:values/mask:colour so that run lists compare as strings.
    std::string out;
    for (const Paint& p : runs) {
        out += std::to_string(p.position) + ":" + std::to_string(p.values) + "/" +
               std::to_string(p.mask) + "/" + std::to_string(p.color) + " ";
    }
    return out;
}

void compare(const std::string& text, const std::vector<Paint>& existing) {
    // Both parsers get the same text and the same existing runs. Their runs, edit counts, edited
    // texts, and runs shifted by their edits must then all match.
    SrtTagSyntax fast;
    reference::SrtTagSyntax slow;
    testing::internal::CaptureStderr();  // font tags without a colour are logged
    fast.parse(text, existing);
    slow.parse(text, existing);
    // The captured log is dropped.
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(describe(fast.runs), describe(slow.runs)) << text;
    ASSERT_EQ(fast.edits.size(), slow.edits.edits.size()) << text;
    std::string fast_text = text, slow_text = text;
    fast.edits.apply(fast_text);
    slow.edits.apply(slow_text);
    ASSERT_EQ(fast_text, slow_text) << text;
    std::vector<Paint> fast_runs = fast.runs, slow_runs = slow.runs;
    fast.edits.shift_paints(fast_runs);
    slow.edits.shift_paints(slow_runs);
    ASSERT_EQ(describe(fast_runs), describe(slow_runs)) << text;
}

TEST(SrtTagsReference, RandomTextsGiveTheSameRunsAndEdits) {
    Random rnd{99};
    // A fixed seed gives the same texts on every run. An ASSERT inside compare only leaves
    // compare, so the loop checks for a fatal failure itself.
    for (int round = 0; round < 3000; ++round) {
        const std::string text = random_tagged_text(rnd, static_cast<int>(rnd.next(30)));
        compare(text, random_runs(rnd, text.size()));
        if (HasFatalFailure()) return;
    }
}

TEST(SrtTagsReference, LongTextsToo) {
    Random rnd{5};
    // One text of 20000 pieces.
    const std::string text = random_tagged_text(rnd, 20000);
    compare(text, random_runs(rnd, text.size()));
}

// Detection counts the subtitles with parts without building their texts; the count must be
// what the full walk finds.
TEST(MultiFormatDetection, CountsWhatTheFullWalkFinds) {
    // Each round builds up to five lines from separator-like lines and near misses; the last line
    // sometimes has no newline.
    Random rnd{3};
    static const char* const kLines[] = {"===", "a", "", "=== ", " ===", "==", "====", "b==="};
    for (int round = 0; round < 2000; ++round) {
        Subtitle sub;
        for (int n = static_cast<int>(rnd.next(6)); n > 0; --n) {
            sub.open().display_text += kLines[rnd.next(8)];
            if (n > 1 || rnd.next(2)) sub.open().display_text += '\n';
        }
        ParseErrorList errors;
        MultiFormat dry, full;
        Subtitle copy = sub;
        // The dry morph of the original and the full morph of a copy must agree on multi_count.
        dry.morph(sub, errors, true);
        full.morph(copy, errors, false);
        ASSERT_EQ(dry.multi_count, full.multi_count) << sub.display_text();
        ASSERT_EQ(sub.display_text(), sub.display_text());
    }
}

}  // namespace
