/*
 * Checks FixedScreens, a screen list built from given rectangles that falls back to a single 1024
 * x 768 area at 0, 0 when the list is empty, and system_screens, which under a display must agree
 * with the toolkit. An index outside the list reads screen 0.
 */
#include "operator/app/toolkit_screens.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

namespace {

TEST(Screens, FixedAreas) {
    FixedScreens fallback;
    EXPECT_EQ(fallback.count(), 1);
    ScreenRect a = fallback.work_area_under_mouse();
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.w, 1024);
    EXPECT_EQ(a.h, 768);

    FixedScreens two({{0, 0, 800, 600}, {800, 0, 1280, 1024}}, 1);
    EXPECT_EQ(two.count(), 2);
    EXPECT_EQ(two.under_mouse(), 1);
    EXPECT_EQ(two.work_area(1).w, 1280);
    EXPECT_EQ(two.work_area(7).w, 800) << "out of range gives screen 0";
    EXPECT_EQ(two.work_area(-1).w, 800);

    // A mouse index of 5 with no screens falls back to screen 0 of the default area.
    FixedScreens none({}, 5);
    EXPECT_EQ(none.count(), 1);
    EXPECT_EQ(none.under_mouse(), 0);
    EXPECT_EQ(none.work_area(0).h, 768);
}

// These tests run under a virtual display: the system's screens are the toolkit's.
TEST(Screens, SystemScreensAskTheToolkitWhenThereIsADisplay) {
    // ASSERT stops the test here, since every check below needs a display.
    ASSERT_TRUE(display_can_open());
    Screens& s = system_screens();
    EXPECT_EQ(s.count(), Fl::screen_count());
    int x, y, w, h;
    Fl::screen_work_area(x, y, w, h, 0);
    ScreenRect a = s.work_area(0);
    EXPECT_EQ(a.x, x);
    EXPECT_EQ(a.y, y);
    EXPECT_EQ(a.w, w);
    EXPECT_EQ(a.h, h);
    EXPECT_GE(s.under_mouse(), 0);
    EXPECT_LT(s.under_mouse(), s.count());
}

}  // namespace
