#include "model/paint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/medit.h"

namespace {

Paint run_at(int position, int color) {
    Paint p;
    p.position = position;
    p.mask = PAINT_COLOR;
    p.color = color;
    return p;
}

std::vector<int> positions(const PaintList& runs) {
    std::vector<int> out;
    for (const Paint& p : runs) out.push_back(p.position);
    return out;
}

TEST(Paint, MergeInto) {
    struct Case {
        Paint style, run;
        int mask, values, color;
    };
    const Case cases[] = {
        // A run with nothing in its mask changes nothing.
        {{0, PAINT_BOLD, PAINT_BOLD, 3}, {9, PAINT_ALL, 0, 7}, PAINT_BOLD, PAINT_BOLD, 3},
        // Bold off over a bold style: not bold, but the bit stays decided.
        {{0, PAINT_BOLD, PAINT_BOLD, 3}, {0, 0, PAINT_BOLD, 7}, PAINT_BOLD, 0, 3},
        // Values outside the run's mask are ignored; colour only with PAINT_COLOR.
        {{0, PAINT_ITALIC, PAINT_ITALIC, 255},
         {0, PAINT_BOLD | PAINT_UNDERLINE, PAINT_BOLD, 1},
         PAINT_BOLD | PAINT_ITALIC,
         PAINT_BOLD | PAINT_ITALIC,
         255},
        {{0, 0, 0, 255}, {0, 0, PAINT_COLOR, 4}, PAINT_COLOR, 0, 4},
        {{0, PAINT_ALL, PAINT_ALL, 2},
         {0, PAINT_STRIKE, PAINT_STRIKE | PAINT_ITALIC, 5},
         PAINT_ALL,
         PAINT_BOLD | PAINT_UNDERLINE | PAINT_STRIKE | PAINT_COLOR,
         2},
    };
    for (const Case& c : cases) {
        Paint style = c.style;
        Paint::merge_into(style, c.run);
        EXPECT_EQ(style.mask, c.mask);
        EXPECT_EQ(style.values, c.values);
        EXPECT_EQ(style.color, c.color);
        EXPECT_EQ(style.position, c.style.position);
    }
}

TEST(Paint, Complete) {
    Paint defaults{0, PAINT_BOLD, PAINT_ALL, 5};
    Paint style{0, PAINT_ITALIC, PAINT_ITALIC, 255};
    Paint::complete(defaults, style);
    EXPECT_EQ(style.mask, PAINT_ALL);
    EXPECT_EQ(style.values, PAINT_BOLD | PAINT_ITALIC);
    EXPECT_EQ(style.color, 255);  // never copied

    Paint decided{0, 0, PAINT_BOLD, 1};
    Paint::complete(Paint{0, PAINT_BOLD, PAINT_BOLD | 0x20, 0}, decided);
    EXPECT_EQ(decided.mask, PAINT_BOLD);  // bits beyond the five are not taken over
    EXPECT_EQ(decided.values, 0);
}

TEST(Paint, ShiftForCut) {
    struct Case {
        std::vector<int> before;
        int position, length;
        int result;
        std::vector<int> after;
    };
    const Case cases[] = {
        {{2, 5, 6, 9}, 5, 3, 1, {2, 5, 6}},
        {{}, 0, 3, 0, {}},
        {{0, 1}, 4, 2, 2, {0, 1}},
        {{1, 2}, 0, 3, 0, {0}},           // both inside: only the last is kept
        {{0, 3, 7}, 0, 3, 0, {0, 0, 4}},  // a run at the cut end moves to the cut start
        {{3, 4}, 1, 1, 0, {2, 3}},
    };
    for (const Case& c : cases) {
        PaintList runs;
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            runs.push_back(run_at(c.before[i], static_cast<int>(i)));
        }
        EXPECT_EQ(shift_paints_for_cut(runs, c.position, c.length), c.result);
        EXPECT_EQ(positions(runs), c.after);
    }
    // The survivor of a cut range is its last run.
    PaintList runs{run_at(2, 0), run_at(5, 1), run_at(6, 2), run_at(9, 3)};
    shift_paints_for_cut(runs, 5, 3);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].color, 2);
    EXPECT_EQ(runs[2].color, 3);
}

TEST(MEdit, SimpleEdits) {
    struct Case {
        int position, length;
        std::string replacement;
        std::string text;
        std::vector<int> runs;
        std::string edited;
        std::vector<int> moved;
    };
    const Case cases[] = {
        {0, 3, "", "(*)Hello", {1, 3, 5}, "Hello", {1, 0, 2}},  // runs inside do not move
        {2, 1, "-", "ab*cd", {2, 3}, "ab-cd", {2, 3}},
        {1, 0, "xy", "ab", {0, 1, 2}, "axyb", {0, 3, 4}},
        {5, 1, "", "abcde", {4}, "abcde", {4}},  // beyond the end: the text is kept
    };
    for (const Case& c : cases) {
        SimpleMEdit edit(c.position, c.length, c.replacement);
        EXPECT_EQ(edit.kind, MEDIT_SIMPLE);
        std::string text = c.text;
        edit.apply(text);
        EXPECT_EQ(text, c.edited);
        PaintList runs;
        for (int p : c.runs) runs.push_back(run_at(p, 0));
        edit.shift_paints(runs);
        EXPECT_EQ(positions(runs), c.moved) << c.text;
    }
}

TEST(MEdit, MoveByAndUnshift) {
    SimpleMEdit edit(4, 1);
    edit.move_by(5, -1);
    EXPECT_EQ(edit.position, 4);
    edit.move_by(4, 2);  // at the threshold moves too
    EXPECT_EQ(edit.position, 6);

    SimpleMEdit deletion(2, 2);
    PaintList runs{run_at(0, 0), run_at(3, 0), run_at(4, 0)};
    deletion.unshift_paints(runs);
    EXPECT_EQ(positions(runs), (std::vector<int>{0, 3, 6}));
    ComposedMEdit both;
    both.add(std::make_shared<SimpleMEdit>(0, 1, "ab"));  // threshold 0 + 1 - 2, delta -1
    both.add(std::make_shared<SimpleMEdit>(5, 1));        // at 6: threshold 7, delta +1
    PaintList more{run_at(0, 0), run_at(7, 0)};
    both.unshift_paints(more);  // last member first
    EXPECT_EQ(positions(more), (std::vector<int>{-1, 7}));
}

TEST(MEdit, ComposedWorkedExample) {
    // "x{yz}w": the braces go, the colours follow their text.
    std::string text = "x{yz}w";
    PaintList runs{run_at(1, 4), run_at(5, 2)};
    ComposedMEdit composed;
    EXPECT_EQ(composed.kind, MEDIT_COMPOSED);
    composed.add(std::make_shared<SimpleMEdit>(1, 1));
    composed.add(std::make_shared<SimpleMEdit>(4, 1));
    ASSERT_EQ(composed.edits.size(), 2u);
    EXPECT_EQ(static_cast<SimpleMEdit&>(*composed.edits[1]).position, 3);
    composed.apply(text);
    composed.shift_paints(runs);
    EXPECT_EQ(text, "xyzw");
    EXPECT_EQ(positions(runs), (std::vector<int>{1, 3}));
    EXPECT_EQ(runs[0].color, 4);
    EXPECT_EQ(runs[1].color, 2);

    // Either order of the two calls gives the same.
    std::string text2 = "x{yz}w";
    PaintList runs2{run_at(1, 4), run_at(5, 2)};
    composed.shift_paints(runs2);
    composed.apply(text2);
    EXPECT_EQ(text2, text);
    EXPECT_EQ(positions(runs2), positions(runs));
}

TEST(MEdit, ComposedMixedGrowth) {
    // "a*b#c": replace "*" by "-", delete "#"; the second edit is recorded at scanned position 3.
    std::string text = "a*b#cde";
    PaintList runs{run_at(2, 1), run_at(4, 2), run_at(6, 3)};
    ComposedMEdit composed;
    composed.add(std::make_shared<SimpleMEdit>(1, 1, "-"));
    composed.add(std::make_shared<SimpleMEdit>(3, 1));
    composed.add(std::make_shared<SimpleMEdit>(5, 1, "<>"));
    composed.apply(text);
    composed.shift_paints(runs);
    EXPECT_EQ(text, "a-bc<>e");
    EXPECT_EQ(positions(runs), (std::vector<int>{2, 3, 6}));
}

TEST(MEdit, ComposedFlattensAndEmpty) {
    ComposedMEdit empty;
    std::string text = "abc";
    PaintList runs{run_at(1, 0)};
    empty.apply(text);
    empty.shift_paints(runs);
    empty.unshift_paints(runs);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(positions(runs), (std::vector<int>{1}));

    ComposedMEdit outer;
    outer.add(std::make_shared<SimpleMEdit>(0, 2));  // growth -2
    auto inner = std::make_shared<ComposedMEdit>();
    inner->add(std::make_shared<SimpleMEdit>(4, 1));
    inner->add(std::make_shared<SimpleMEdit>(6, 1));
    outer.add(inner);
    ASSERT_EQ(outer.edits.size(), 3u);
    for (const auto& e : outer.edits) EXPECT_EQ(e->kind, MEDIT_SIMPLE);
    // The inner members (at 4 and 5) are added like freshly recorded edits: each is moved by
    // every member the outer edit already holds, the earlier inner one included.
    EXPECT_EQ(static_cast<SimpleMEdit&>(*outer.edits[1]).position, 2);
    EXPECT_EQ(static_cast<SimpleMEdit&>(*outer.edits[2]).position, 2);

    // Copies share their members.
    ComposedMEdit copy = outer;
    EXPECT_EQ(copy.edits[0].get(), outer.edits[0].get());
}

}  // namespace
