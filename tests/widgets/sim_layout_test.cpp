#include <gtest/gtest.h>

#include "widgets/sim_layout.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>

#include <array>
#include <memory>
#include <vector>

namespace {

using Rect = std::array<int, 4>;

Rect rect_of(const Fl_Widget& w) {
    return {w.x(), w.y(), w.w(), w.h()};
}

class SimLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fl_Group::current(nullptr);
        for (auto& b : boxes) b.reset(new Fl_Box(0, 0, 1, 1));
    }
    std::unique_ptr<Fl_Box> boxes[4];
};

TEST_F(SimLayoutTest, ColumnOfThree) {
    SimpLE le;
    Fl_Widget* col[] = {boxes[0].get(), boxes[1].get(), boxes[2].get(), nullptr};
    EXPECT_TRUE(le.add_column(col, 0, 0, 1, 1));
    EXPECT_TRUE(le.layout(0, 0, 200, 100));
    EXPECT_EQ(rect_of(*boxes[0]), (Rect{2, 2, 180, 29}));
    EXPECT_EQ(rect_of(*boxes[1]), (Rect{2, 34, 180, 28}));
    EXPECT_EQ(rect_of(*boxes[2]), (Rect{2, 66, 180, 26}));
    // The parent's origin is added.
    le.layout(10, 300, 200, 100);
    EXPECT_EQ(rect_of(*boxes[1]), (Rect{12, 334, 180, 28}));

    Fl_Widget* none[] = {nullptr};
    EXPECT_TRUE(le.add_column(none, 0, 0, 1, 1));
    EXPECT_TRUE(le.add_column(nullptr, 0, 0, 1, 1));
    EXPECT_EQ(le.rules.size(), 3u);
}

TEST_F(SimLayoutTest, GridCellsWithGapsAndMargins) {
    struct {
        int col, row, colspan, rowspan;
        Rect want;
    } cases[] = {
        {0, 0, 1, 1, {0, 0, 92, 42}},
        {1, 0, 1, 1, {95, 0, 87, 42}},
        {0, 1, 1, 1, {0, 45, 92, 37}},
        {1, 1, 1, 1, {95, 45, 87, 37}},
    };
    SimpLE le;
    for (int i = 0; i < 4; ++i) {
        const auto& c = cases[i];
        le.add_cell(boxes[i].get(), c.col, c.row, c.colspan, c.rowspan, 2, 2, 0, 0, 0, 0, 1, 1, 10,
                    10, 6, 6);
    }
    le.layout(0, 0, 200, 100);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rect_of(*boxes[i]), cases[i].want) << i;
}

TEST_F(SimLayoutTest, SpansAndSubRectangles) {
    struct {
        int col, row, colspan, rowspan, ncols, nrows, offx, offy;
        float fx0, fy0, fw, fh;
        int gapx, gapy, marx, mary;
        Rect want;
    } cases[] = {
        // A cell spanning the whole top row of a 2 x 2 grid.
        {0, 0, 2, 1, 2, 2, 0, 0, 0, 0, 1, 1, 10, 10, 6, 6, {0, 0, 187, 42}},
        // A cell spanning the right column: the last cell reaches the grid's far edge, so the
        // margin term moves it.
        {1, 0, 1, 2, 2, 2, 0, 0, 0, 0, 1, 1, 10, 10, 6, 6, {95, 0, 87, 87}},
        // The right half of the parent split in four columns, with offsets.
        {2, 0, 1, 1, 4, 1, 3, 1, 0.5f, 0.25f, 0.5f, 0.5f, 8, 0, 0, 0, {149, 26, 19, 50}},
        // A single cell: only the offsets and one gap are taken.
        {0, 0, 1, 1, 1, 1, 2, 2, 0, 0, 1, 1, 20, 4, 0, 5, {2, 2, 180, 96}},
    };
    for (const auto& c : cases) {
        SimpLE le;
        le.add_cell(boxes[0].get(), c.col, c.row, c.colspan, c.rowspan, c.ncols, c.nrows, c.offx,
                    c.offy, c.fx0, c.fy0, c.fw, c.fh, c.gapx, c.gapy, c.marx, c.mary);
        le.layout(0, 0, 200, 100);
        EXPECT_EQ(rect_of(*boxes[0]), c.want) << c.col << "," << c.row << " of " << c.ncols;
    }
}

TEST_F(SimLayoutTest, MinimumSizesAndFixedRules) {
    struct {
        SimGeom rule;
        int W, H;
        Rect want;
    } cases[] = {
        // A fixed-size button centred 39 pixels above the bottom.
        {SimGeom(-25, -39, 0.5f, 1, 0, 0, 0, 0, 50, 34), 400, 300, {175, 261, 50, 34}},
        {SimGeom(-25, -39, 0.5f, 1, 0, 0, 0, 0, 50, 34), 91, 57, {20, 18, 50, 34}},
        // A size below the minimum, also a negative one, is raised to it.
        {SimGeom(0, 0, 0, 0, 0.1f, 0.1f, 30, 30, 12, 7), 100, 100, {0, 0, 12, 7}},
        {SimGeom(0, 0, 0, 0, 1, 1, 500, 500, 0, 0), 100, 100, {0, 0, 0, 0}},
        // Products are truncated toward zero; offsets may be negative.
        {SimGeom(-3, 4, 0.333f, 0.5f, 0.333f, 0.25f, 1, -2, 0, 0), 100, 33, {30, 20, 32, 10}},
    };
    for (const auto& c : cases) {
        int x = -1, y = -1, w = -1, h = -1;
        EXPECT_TRUE(c.rule.compute(c.W, c.H, x, y, w, h));
        EXPECT_EQ((Rect{x, y, w, h}), c.want) << c.W << "x" << c.H;
        std::unique_ptr<SimGeom> copy(c.rule.clone());
        int x2, y2, w2, h2;
        copy->compute(c.W, c.H, x2, y2, w2, h2);
        EXPECT_EQ((Rect{x2, y2, w2, h2}), c.want);
    }
    // The abstract rule computes nothing and has nothing to copy.
    LayoutGeometry base;
    int x = 7, y = 7, w = 7, h = 7;
    EXPECT_FALSE(base.compute(10, 10, x, y, w, h));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(base.clone(), nullptr);
}

TEST_F(SimLayoutTest, FirstRuleWinsEmptyEngineAndLayoutFromGroup) {
    SimpLE empty;
    EXPECT_TRUE(empty.layout(0, 0, 100, 100));

    SimpLE le;
    EXPECT_TRUE(le.add(boxes[0].get(), 5, 5, 0, 0, 0.5f, 0.5f, 0, 0, 0, 0));
    EXPECT_TRUE(le.add(boxes[0].get(), 0, 0, 0, 0, 1, 1, 0, 0, 0, 0));  // ignored
    EXPECT_EQ(le.rules.size(), 1u);

    Fl_Group group(20, 30, 300, 200);
    group.end();
    EXPECT_TRUE(le.layout_from(&group));
    EXPECT_EQ(rect_of(*boxes[0]), (Rect{25, 35, 150, 100}));

    le.clear();
    EXPECT_TRUE(le.rules.empty());
    le.add(boxes[0].get(), 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);  // registers again after a clear
    le.layout_from(&group);
    EXPECT_EQ(rect_of(*boxes[0]), (Rect{20, 30, 300, 200}));
}

}  // namespace
