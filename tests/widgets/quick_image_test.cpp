// gtest comes first: the toolkit's drawing header pulls in X11 macros such as None.
#include <gtest/gtest.h>

#include "widgets/quick_image.h"

#include "render_helpers.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace {

using Seg = std::tuple<int, int, int, int>;

std::vector<Seg> segs(const QuickImage& img) {
    std::vector<Seg> out;
    for (const QuickLine& l : img.lines) {
        EXPECT_EQ(l.kind, 1);
        out.emplace_back(l.x1, l.y1, l.x2, l.y2);
    }
    return out;
}

struct IconCase {
    const char* name;
    int icon, inner_w, inner_h, flags, orientation, pad_x, pad_y;
    int want_w, want_h;
    std::vector<Seg> want;
};

class StockIconSegments : public ::testing::TestWithParam<IconCase> {};

TEST_P(StockIconSegments, BuildsTheExpectedPixelSegments) {
    const IconCase& c = GetParam();
    StockImage img(c.icon, c.inner_w, c.inner_h, FL_RED, c.flags, c.orientation, c.pad_x, c.pad_y);
    EXPECT_EQ(img.w(), c.want_w);
    EXPECT_EQ(img.h(), c.want_h);
    EXPECT_EQ(img.d(), 4);
    EXPECT_EQ(img.count(), 0);
    EXPECT_EQ(segs(img), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StockIconSegments,
    ::testing::Values(
        IconCase{"star_padded_left",
                 0,
                 11,
                 11,
                 QUICK_PAD_LEFT,
                 0,
                 10,
                 0,
                 21,
                 11,
                 {{11, 1, 19, 9}, {19, 1, 11, 9}, {15, 0, 15, 11}, {10, 5, 21, 5}}},
        IconCase{"cross_plain", 1, 10, 10, 0, 0, 0, 0, 10, 10, {{1, 1, 9, 9}, {9, 1, 1, 9}}},
        // Half padding on both axes (flags 8 | 2).
        IconCase{"cross_half_pad",
                 1,
                 10,
                 10,
                 QUICK_PAD_LEFT_HALF | QUICK_PAD_TOP_HALF,
                 0,
                 5,
                 7,
                 15,
                 17,
                 {{3, 4, 11, 12}, {11, 4, 3, 12}}},
        // Full padding wins over half padding (4 over 8, 1 over 2).
        IconCase{"cross_full_pad_wins",
                 1,
                 10,
                 10,
                 15,
                 0,
                 6,
                 4,
                 16,
                 14,
                 {{7, 5, 15, 13}, {15, 5, 7, 13}}},
        // Padding without a flag only grows the image.
        IconCase{"cross_pad_no_flag", 1, 10, 10, 0, 0, 6, 4, 16, 14, {{1, 1, 9, 9}, {9, 1, 1, 9}}},
        // A quarter turn: (u, v) -> (1 - v, u). In doubles 1 - 0.9 lies just below 0.1, so
        // it truncates to pixel 0 where a stored 0.1 gives pixel 1.
        IconCase{"play_quarter_turn",
                 9,
                 10,
                 10,
                 0,
                 1,
                 0,
                 0,
                 10,
                 10,
                 {{9, 1, 5, 9}, {5, 9, 0, 1}, {0, 1, 9, 1}}},
        // A half turn points the play triangle left.
        IconCase{"play_half_turn",
                 9,
                 10,
                 10,
                 0,
                 2,
                 0,
                 0,
                 10,
                 10,
                 {{9, 9, 0, 5}, {0, 5, 9, 0}, {9, 0, 9, 9}}},
        // An unknown orientation acts as 0.
        IconCase{"play_unknown_orientation",
                 9,
                 10,
                 10,
                 0,
                 7,
                 0,
                 0,
                 10,
                 10,
                 {{1, 1, 9, 5}, {9, 5, 1, 9}, {1, 9, 1, 1}}},
        // Mirror left-right follows each stored segment.
        IconCase{"pause_mirrored",
                 10,
                 10,
                 10,
                 0,
                 0,
                 0,
                 0,
                 10,
                 10,
                 {{2, 1, 2, 9},
                  {8, 1, 8, 9},
                  {4, 1, 4, 9},
                  {6, 1, 6, 9},
                  {2, 1, 4, 1},
                  {8, 1, 6, 1},
                  {2, 9, 4, 9},
                  {8, 9, 6, 9}}}),
    [](const ::testing::TestParamInfo<IconCase>& i) { return std::string(i.param.name); });

// The tip of the block arrow (stored at (0.9, 0.5)) for each orientation: the end point that
// lies farthest in the arrow's direction.
TEST(StockIcon, ArrowPointsWhereItsOrientationSays) {
    struct {
        int orientation;
        int tip_x, tip_y;
        int dx, dy;  // the direction it points in
    } cases[] = {{0, 18, 10, 1, 0}, {3, 10, 1, 0, -1}, {1, 10, 18, 0, 1}, {2, 1, 10, -1, 0}};
    for (const auto& c : cases) {
        StockImage img(ICON_ARROW, 20, 20, FL_WHITE, 0, c.orientation, 0, 0);
        ASSERT_EQ(img.lines.size(), 8u) << c.orientation;
        std::map<std::pair<int, int>, int> ends;
        for (const QuickLine& l : img.lines) {
            ++ends[{l.x1, l.y1}];
            ++ends[{l.x2, l.y2}];
        }
        ASSERT_EQ(ends.count({c.tip_x, c.tip_y}), 1u) << c.orientation;
        const int tip = c.tip_x * c.dx + c.tip_y * c.dy;
        for (const auto& e : ends) {
            if (e.first == std::make_pair(c.tip_x, c.tip_y)) continue;
            EXPECT_LT(e.first.first * c.dx + e.first.second * c.dy, tip) << c.orientation;
        }
    }
}

TEST(StockIcon, RecordIsOneClosedOctagonOfTwelveSegments) {
    StockImage img(ICON_RECORD, 10, 10, FL_RED);
    ASSERT_EQ(img.lines.size(), 12u);
    std::map<std::pair<int, int>, int> ends;
    for (const QuickLine& l : img.lines) {
        ++ends[{l.x1, l.y1}];
        ++ends[{l.x2, l.y2}];
    }
    // Eight corners and four side midpoints where the quarters meet, each met twice.
    EXPECT_EQ(ends.size(), 12u);
    for (const auto& e : ends) EXPECT_EQ(e.second, 2) << e.first.first << "," << e.first.second;
    // The first three are the stored quarter; the fourth is its top-bottom reflection.
    EXPECT_EQ(segs(img)[0], Seg(1, 5, 1, 3));
    EXPECT_EQ(segs(img)[1], Seg(1, 5, 1, 7));
    EXPECT_EQ(segs(img)[2], Seg(9, 5, 9, 3));
    EXPECT_EQ(segs(img)[3], Seg(5, 9, 7, 9));  // anti-diagonal: (1 - v, 1 - u)
}

// The traced drawings are fitted: they touch the left and top edges and fill the longer side.
TEST(StockIcon, TracedDrawingsFitTheUnitSquare) {
    struct {
        int icon;
        size_t segments;
    } cases[] = {{ICON_PLUG_CONNECTED, 9},
                 {ICON_PLUG_CONNECTING, 9},
                 {ICON_PLUG_DISCONNECTED, 10},
                 {ICON_PLUG_DISCONNECTING, 10},
                 {ICON_HAND, 19}};
    for (const auto& c : cases) {
        for (int size : {16, 32, 100}) {
            StockImage img(c.icon, size, size, FL_GREEN, 0, 0, 0, 0);
            ASSERT_EQ(img.lines.size(), c.segments) << c.icon;
            int min_x = 1 << 20, min_y = 1 << 20, max_x = -1, max_y = -1;
            for (const QuickLine& l : img.lines) {
                min_x = std::min({min_x, l.x1, l.x2});
                min_y = std::min({min_y, l.y1, l.y2});
                max_x = std::max({max_x, l.x1, l.x2});
                max_y = std::max({max_y, l.y1, l.y2});
            }
            EXPECT_EQ(min_x, 0) << c.icon << " at " << size;
            EXPECT_EQ(min_y, 0) << c.icon << " at " << size;
            EXPECT_LE(max_x, size) << c.icon;
            EXPECT_LE(max_y, size) << c.icon;
            EXPECT_GE(std::max(max_x, max_y), size - 1) << c.icon << " at " << size;
        }
    }
    // The hand is one closed outline.
    StockImage hand(ICON_HAND, 64, 64, FL_WHITE);
    for (size_t i = 0; i < hand.lines.size(); ++i) {
        const QuickLine& a = hand.lines[i];
        const QuickLine& b = hand.lines[(i + 1) % hand.lines.size()];
        EXPECT_EQ(a.x2, b.x1) << i;
        EXPECT_EQ(a.y2, b.y1) << i;
    }
}

// Transform, diagonal mirror, and a fit that skips other records.
TEST(StockIcon, ProgramRecordsTransformMirrorAndFit) {
    const IconOp transformed[] = {{3, 0.5, 0.25, 0.5, 0.5},
                                  {1, 0, 0, 1, 1},
                                  {2, 0, 0, 0, 1},
                                  {1, 0.2, 0, 0.2, 0.4},
                                  {0, 0, 0, 0, 0}};
    std::vector<QuickLine> out;
    build_icon_lines(transformed, 100, 100, 0, 0, 0, 0, out);
    std::vector<Seg> got;
    for (const QuickLine& l : out) got.emplace_back(l.x1, l.y1, l.x2, l.y2);
    // (0,0)-(1,1) -> (0.5,0.25)-(1,0.75); (0.2,0)-(0.2,0.4) -> (0.6,0.25)-(0.6,0.45) and its
    // diagonal reflection (v, u).
    EXPECT_EQ(got, (std::vector<Seg>{{50, 25, 100, 75}, {60, 25, 60, 45}, {25, 60, 45, 60}}));

    const IconOp fitted[] = {{4, 0, 0, 0, 0},
                             {1, 100, 300, 300, 300},
                             {2, 0, 0, 0, 0},  // not a segment: skipped by the fit
                             {1, 200, 200, 200, 400},
                             {0, 0, 0, 0, 0}};
    out.clear();
    build_icon_lines(fitted, 40, 40, 0, 0, 0, 0, out);
    got.clear();
    for (const QuickLine& l : out) got.emplace_back(l.x1, l.y1, l.x2, l.y2);
    // Spans 200 x 200 from (100, 200): scale 1/200, offset (-0.5, -1).
    EXPECT_EQ(got, (std::vector<Seg>{{0, 20, 40, 20}, {20, 0, 20, 40}}));
}

TEST(StockIcon, IndexOutsideTheTableGivesAnEmptyImageAndOneDiagnosticLine) {
    for (int icon : {-1, STOCK_ICON_COUNT, 1000}) {
        ::testing::internal::CaptureStderr();
        StockImage img(icon, 10, 12, FL_RED, 0, 0, 2, 3);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(img.lines.empty());
        EXPECT_EQ(img.w(), 12);
        EXPECT_EQ(img.h(), 15);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("StockImage::StockImage"), std::string::npos) << err;
    }
}

TEST(QuickImageCopy, IsAPlainGreyableCopyThatLeavesTheOriginal) {
    StockImage img(ICON_STAR, 11, 11, FL_YELLOW, QUICK_PAD_LEFT, 2, 10, 0);
    std::unique_ptr<QuickImage> copy(img.copy(5, 5));
    ASSERT_TRUE(copy);
    EXPECT_EQ(dynamic_cast<StockImage*>(copy.get()), nullptr);
    EXPECT_EQ(copy->w(), 21);  // never rescaled
    EXPECT_EQ(copy->h(), 11);
    EXPECT_EQ(segs(*copy), segs(img));
    EXPECT_EQ(copy->pad_x, 10);
    EXPECT_EQ(copy->flags, QUICK_PAD_LEFT);
    EXPECT_EQ(copy->orientation, 2);
    copy->desaturate();
    EXPECT_EQ(copy->color, FL_BACKGROUND_COLOR);
    EXPECT_EQ(img.color, FL_YELLOW);
    // The plain copy() of the toolkit reaches the same override.
    std::unique_ptr<Fl_Image> again(static_cast<Fl_Image&>(img).copy());
    EXPECT_NE(dynamic_cast<QuickImage*>(again.get()), nullptr);
}

TEST(QuickImageDraw, DrawsTheSegmentsInItsColourAndRestoresThePen) {
    StockImage cross(ICON_CROSS, 10, 10, FL_RED);
    Fl_Color after = 0;
    Canvas c = render(30, 20, FL_BLACK, [&] {
        fl_color(FL_GREEN);
        cross.draw(5, 4, 100, 100);  // W and H do not clip
        after = fl_color();
    });
    c.save("quick_image_cross");
    EXPECT_EQ(after, FL_GREEN);
    const unsigned red = toolkit_rgb(FL_RED), black = toolkit_rgb(FL_BLACK);
    for (int i = 1; i <= 9; ++i) {
        EXPECT_TRUE(c.is(5 + i, 4 + i, red)) << i;       // the red diagonal
        EXPECT_TRUE(c.is(5 + 10 - i, 4 + i, red)) << i;  // and its partner
    }
    EXPECT_TRUE(c.is(5, 4, black));
    EXPECT_EQ(c.count(red, 0, 0, 5, 20), 0);  // nothing left of the image
    // Changing the colour of an existing image shows at the next drawing.
    cross.color = FL_BLUE;
    Canvas b = render(30, 20, FL_BLACK, [&] { cross.draw(5, 4, 10, 10, 0, 0); });
    EXPECT_TRUE(b.is(10, 9, toolkit_rgb(FL_BLUE)));
    EXPECT_EQ(b.count(red), 0);
}

}  // namespace
