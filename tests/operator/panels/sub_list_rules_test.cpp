/*
 * Checks the pure rules behind the subtitle list panel: how start times and durations are written,
 * which action a mouse button or wheel turn on a row takes, where each column of a row begins, how
 * rows are planned from the top row down, when the first index means none, how the scrollbar is
 * set up and how candy colours become RGB values. Every test is a table of cases, and each case
 * prints its inputs when an expectation fails so the failing row can be found.
 */
#include "operator/panels/sub_list_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "model/subtitle.h"

namespace {

// Start times are in milliseconds, written as hours:minutes:seconds with a comma before the
// milliseconds. For example, 3723456 splits into 3600000 + 120000 + 3456, giving 01:02:03,456.
// UNTIMED gives dashes in place of every digit.
TEST(ListTimeTexts, StartTimes) {
    struct Case {
        std::int32_t start;
        const char* text;
    };
    // INT32_MIN + 1 is the most negative value whose size still fits in a 32-bit int, so it is the
    // negative counterpart of the INT32_MAX case.
    const Case cases[] = {
        {UNTIMED, "--:--:--.---"},
        {0, "00:00:00,000"},
        {1000, "00:00:01,000"},
        {3723456, "01:02:03,456"},  // 1 h 2 min 3.456 s
        {59999, "00:00:59,999"},
        {359999999, "99:59:59,999"},   // the largest time code
        {360000000, "100:00:00,000"},  // hours are not cut to two digits
        {INT32_MAX, "596:31:23,647"},
        // After a time shift: the sign goes in front, not on every part.
        {-1500, "-00:00:01,500"},
        {-3723456, "-01:02:03,456"},
        {INT32_MIN + 1, "-596:31:23,647"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_start_time(c.start), c.text) << c.start;
}

// A duration below 100000 ms is written as two-digit seconds, a colon and three-digit
// milliseconds. From 100 s on it is capped at 99.999, with a dot in place of the colon, and the
// same cap holds for negative values. The start only matters when it is UNTIMED.
TEST(ListTimeTexts, Durations) {
    struct Case {
        std::int32_t start, duration;
        const char* text;
    };
    const Case cases[] = {
        {UNTIMED, 500, "--.---"},  // an untimed subtitle, whatever its duration says
        {UNTIMED, 0, "--.---"},
        {1000, 2500, "02:500"},
        {0, 65000, "65:000"},
        {0, 7, "00:007"},
        {0, 0, "00:000"},
        {0, 99999, "99:999"},
        {0, 100000, "99.999"},  // from 100 s on
        {0, INT32_MAX, "99.999"},
        // A SubRip block whose end is before its start.
        {5000, -1000, "-01:000"},
        {5000, -1, "-00:001"},
        {0, -100000, "-99.999"},
        {0, INT32_MIN, "-99.999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_duration(c.start, c.duration), c.text) << c.start << " " << c.duration;
}

// Button 1 marks a row, or shows it when Ctrl is held. Button 3 edits whether or not Ctrl is held.
// Buttons 0, 2 and 4 do nothing.
TEST(ListRowRules, MouseButtonsOnARow) {
    struct Case {
        int button;
        bool ctrl;
        RowAction action;
    };
    const Case cases[] = {
        {1, false, RowAction::MARK}, {1, true, RowAction::SHOW},  {3, false, RowAction::EDIT},
        {3, true, RowAction::EDIT},  {2, false, RowAction::NONE}, {2, true, RowAction::NONE},
        {0, false, RowAction::NONE}, {4, false, RowAction::NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(row_action(c.button, c.ctrl), c.action) << c.button << " " << c.ctrl;
}

// The first argument is the vertical wheel amount and the second is whether the pointer is over
// the view; only a nonzero amount over the view returns true.
TEST(ListRowRules, OnlyAVerticalWheelTurnOverTheViewBrowses) {
    EXPECT_TRUE(wheel_moves(1, true));
    EXPECT_TRUE(wheel_moves(-3, true));
    EXPECT_FALSE(wheel_moves(1, false));
    EXPECT_FALSE(wheel_moves(0, true));  // sideways: nothing to browse, nothing to hide
}

// RowColumns holds the x offset where each column begins. The text starts one and a half star
// widths (rounded down) past the star. For example, with a 21-pixel star 21 * 3 / 2 = 31, so 200 +
// 31 = 231. An untimed row has -1 for both time columns, so its star comes right after the number.
TEST(ListRowRules, ColumnsOfTimedAndUntimedRows) {
    struct Case {
        bool timed;
        int number_w, start_w, duration_w, star_w;
        RowColumns want;
    };
    const Case cases[] = {
        {true, 40, 100, 60, 21, {0, 40, 140, 200, 231}},
        {false, 40, 100, 60, 21, {0, -1, -1, 40, 71}},   // the star follows the number at once
        {true, 40, 100, 60, 0, {0, 40, 140, 200, 200}},  // no star image
        {false, 0, 0, 0, 3, {0, -1, -1, 0, 4}},          // 3 * 3 / 2 rounds down
    };
    for (const Case& c : cases) {
        const RowColumns got = row_columns(c.timed, c.number_w, c.start_w, c.duration_w, c.star_w);
        EXPECT_EQ(got.number, c.want.number);
        EXPECT_EQ(got.start, c.want.start) << c.timed;
        EXPECT_EQ(got.duration, c.want.duration) << c.timed;
        EXPECT_EQ(got.star, c.want.star) << c.timed << " " << c.star_w;
        EXPECT_EQ(got.text, c.want.text) << c.timed << " " << c.star_w;
    }
    // The time columns never count toward the width a row asks for.
    EXPECT_EQ(row_preferred_width(300, 40, 21), 371);
    EXPECT_EQ(row_preferred_width(0, 40, 0), 40);
}

// Records the fills asked for: (slot, index).
struct Filler {
    // Heights are given per subtitle index, and an index past the end of the vector falls back to
    // 20.
    std::vector<int> heights;  // by index; missing indices are 20 high
    std::vector<std::pair<int, int>> calls;
    // Each call is logged so the test can check both the fill order and the slot-to-index pairing.
    // The returned value becomes that row's height.
    int operator()(int slot, int index) {
        calls.emplace_back(slot, index);
        return index < static_cast<int>(heights.size()) ? heights[index] : 20;
    }
};

// Each row's y is the previous y plus the previous height plus the gap, and a row is placed only
// while its y is still above the bottom. With bottom 100 and gap 10, rows land at 0, 30, 60 and
// 90, and the next one at 120 is not placed. Placing stops at count whatever the heights are,
// which is why zero-height rows still end.
TEST(ListRowRules, RowsFillFromTheTopRowDownToTheBottom) {
    struct Case {
        const char* what;
        int first, count, top, bottom, gap;
        std::vector<int> heights;
        std::vector<RowPlace> want;
    };
    const Case cases[] = {
        {"the last row is placed while its top is above the bottom",
         3,
         30,
         0,
         100,
         10,
         {},
         {{3, 0, 20}, {4, 30, 20}, {5, 60, 20}, {6, 90, 20}}},
        {"a row whose top is at the bottom is not",
         0,
         30,
         0,
         90,
         10,
         {},
         {{0, 0, 20}, {1, 30, 20}, {2, 60, 20}}},
        {"from the panel's top", 0, 30, 50, 100, 0, {}, {{0, 50, 20}, {1, 70, 20}, {2, 90, 20}}},
        {"fewer subtitles than room", 1, 3, 0, 500, 10, {}, {{1, 0, 20}, {2, 30, 20}}},
        {"rows of their own heights",
         0,
         3,
         0,
         500,
         5,
         {10, 40, 0},
         {{0, 0, 10}, {1, 15, 40}, {2, 60, 0}}},
        {"a panel of no height", 0, 30, 40, 40, 10, {}, {}},
        {"a panel turned upside down", 0, 30, 40, 10, 10, {}, {}},
        {"an empty list", 0, 0, 0, 100, 10, {}, {}},
        {"no top row", -1, 30, 0, 100, 10, {}, {}},
        {"behind the last subtitle", 30, 30, 0, 100, 10, {}, {}},
        {"beyond it", 31, 30, 0, 100, 10, {}, {}},
        {"rows without height end with the list",
         0,
         4,
         0,
         100,
         0,
         {0, 0, 0, 0, 0},
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        {"a negative height counts as none", 0, 2, 0, 100, 1, {-50, 10}, {{0, 0, 0}, {1, 1, 10}}},
    };
    for (const Case& c : cases) {
        Filler f;
        f.heights = c.heights;
        const std::vector<RowPlace> got =
            plan_rows(c.first, c.count, c.top, c.bottom, c.gap, std::ref(f));
        // The filler is called exactly once per placed row, so no row is filled without also being
        // placed.
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        ASSERT_EQ(f.calls.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].index, c.want[i].index) << c.what << " row " << i;
            EXPECT_EQ(got[i].y, c.want[i].y) << c.what << " row " << i;
            EXPECT_EQ(got[i].h, c.want[i].h) << c.what << " row " << i;
            // Slot i always gets the i-th subtitle from the top: rows are reused in order.
            EXPECT_EQ(f.calls[i].first, static_cast<int>(i)) << c.what;
            EXPECT_EQ(f.calls[i].second, c.want[i].index) << c.what;
        }
    }
}

// Any negative first index or an empty list gives -1. Otherwise first is returned unchanged, even
// when it equals count.
TEST(ListRowRules, FirstIndexOfAnEmptyListIsNone) {
    struct Case {
        int first, count, want;
    };
    const Case cases[] = {
        {0, 0, -1}, {5, 0, -1}, {-1, 0, -1}, {-1, 5, -1}, {-7, 5, -1},
        {0, 5, 0},  {3, 5, 3},  {5, 5, 5},  // behind the last subtitle stays: the cursor is there
    };
    for (const Case& c : cases) EXPECT_EQ(visible_first(c.first, c.count), c.want);
}

// When shown, the range runs from 0 to count - 1 and the value is the first index. The knob is
// rows_shown / count capped at 1.0: for example 4 / 10 = 0.4, while 8 / 4 gives 1.0. The scrollbar
// is hidden when there is no first row, no rows have been shown, or the list is empty.
TEST(ListRowRules, Scrollbar) {
    struct Case {
        const char* what;
        int first, rows_shown, count;
        bool visible;
        double maximum, knob, value;
    };
    const Case cases[] = {
        {"no top row", -1, 5, 10, false, 0, 0, 0},
        {"no rows shown yet", 0, 0, 10, false, 0, 0, 0},
        {"an empty list, rows shown before", 0, 5, 0, false, 0, 0, 0},
        {"at the top", 0, 4, 10, true, 9, 0.4, 0},
        {"in the middle", 6, 4, 10, true, 9, 0.4, 6},
        {"behind the last: the knob at the end", 10, 4, 10, true, 9, 0.4, 10},
        {"every row fits", 0, 3, 3, true, 2, 1.0, 0},
        {"rows shown for a longer list before an edit", 0, 8, 4, true, 3, 1.0, 0},
        {"one subtitle", 0, 1, 1, true, 0, 1.0, 0},
    };
    for (const Case& c : cases) {
        const ScrollbarPlan p = plan_scrollbar(c.first, c.rows_shown, c.count);
        EXPECT_EQ(p.visible, c.visible) << c.what;
        if (!c.visible) continue;
        EXPECT_DOUBLE_EQ(p.minimum, 0) << c.what;
        EXPECT_DOUBLE_EQ(p.maximum, c.maximum) << c.what;
        EXPECT_DOUBLE_EQ(p.knob, c.knob) << c.what;
        EXPECT_DOUBLE_EQ(p.value, c.value) << c.what;
    }
}

// FLTK palette colours turn into 0xRRGGBB00 values, and a value already in that RGB form comes
// back unchanged.
TEST(ListRowRules, CandyColoursBecomeRgbValues) {
    EXPECT_EQ(candy_rgb(FL_GREEN), 0x00FF0000u);
    EXPECT_EQ(candy_rgb(FL_YELLOW), 0xFFFF0000u);
    EXPECT_EQ(candy_rgb(FL_BLACK), 0x00000000u);
    EXPECT_EQ(candy_rgb(0xFF000000), 0xFF000000u);  // already RGB
    EXPECT_EQ(candy_rgb(0x0094A1FD), 0x0094A1FDu);
}

}  // namespace
