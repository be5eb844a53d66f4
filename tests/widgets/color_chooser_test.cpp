// The hue-saturation-value colour chooser.
#include "gui_helpers.h"

#include <FL/Fl_Input.H>

#include <cmath>

#include "widgets/color_chooser.h"

using namespace lumo_test;

namespace {

int callbacks = 0;
void count_cb(Fl_Widget*, void*) {
    ++callbacks;
}

class ColorChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        win = new Fl_Double_Window(0, 0, 300, 200);
        other = new Fl_Input(0, 150, 100, 30);
        cc = new lumo::Fl_Color_Chooser();
        win->end();
        cc->callback(count_cb);
        callbacks = 0;
    }
    void TearDown() override {
        delete win;
        Fl::visible_focus(1);
    }
    Fl_Double_Window* win = nullptr;
    Fl_Input* other = nullptr;
    lumo::Fl_Color_Chooser* cc = nullptr;
};

TEST_F(ColorChooserTest, SizeAndHiddenFields) {
    EXPECT_EQ(cc->x(), 0);
    EXPECT_EQ(cc->y(), 0);
    EXPECT_EQ(cc->w(), 200);
    EXPECT_EQ(cc->h(), 100);
    // The circle takes most of the width, the value bar stands at its right.
    EXPECT_EQ(cc->huebox.x(), 0);
    EXPECT_EQ(cc->huebox.w(), 175);
    EXPECT_EQ(cc->huebox.h(), 100);
    EXPECT_EQ(cc->valuebox.x(), 175);
    EXPECT_EQ(cc->valuebox.w(), 20);
    EXPECT_EQ(cc->valuebox.h(), 100);
    EXPECT_EQ(cc->huebox.box(), FL_DOWN_FRAME);
    for (Fl_Widget* w :
         {static_cast<Fl_Widget*>(&cc->choice), static_cast<Fl_Widget*>(&cc->rvalue),
          static_cast<Fl_Widget*>(&cc->gvalue), static_cast<Fl_Widget*>(&cc->bvalue)}) {
        EXPECT_EQ(w->w(), 0);
        EXPECT_EQ(w->h(), 0);
    }
    EXPECT_EQ(cc->choice.size(), 5);  // four modes and the end
    EXPECT_EQ(cc->r() + cc->g() + cc->b() + cc->hue() + cc->saturation() + cc->value(), 0.0);
}

TEST_F(ColorChooserTest, RgbAndHsvSetTheColour) {
    EXPECT_EQ(cc->rgb(0, 0, 0), 0);  // unchanged
    EXPECT_EQ(callbacks, 0);
    struct Case {
        double r, g, b, h, s, v;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1}, {0, 1, 0, 2, 1, 1},         {0, 0, 1, 4, 1, 1},
        {1, 1, 0, 1, 1, 1}, {0.5, 0.5, 0.5, 1, 0, 0.5}, {1, 0, 0.5, 5.5, 1, 1},
    };
    for (const Case& c : cases) {
        cc->clear_changed();
        EXPECT_EQ(cc->rgb(c.r, c.g, c.b), 1);
        EXPECT_TRUE(cc->changed());
        // A grey keeps the previous hue.
        if (c.s > 0) {
            EXPECT_NEAR(cc->hue(), c.h, 1e-9) << c.r << c.g << c.b;
        }
        EXPECT_NEAR(cc->saturation(), c.s, 1e-9);
        EXPECT_NEAR(cc->value(), c.v, 1e-9);
        EXPECT_EQ(cc->rgb(c.r, c.g, c.b), 0);
    }
    // hsv takes the hue modulo 6 and clamps the rest.
    EXPECT_EQ(cc->hsv(8, 2, -1), 1);
    EXPECT_DOUBLE_EQ(cc->hue(), 2);
    EXPECT_DOUBLE_EQ(cc->saturation(), 1);
    EXPECT_DOUBLE_EQ(cc->value(), 0);
    EXPECT_EQ(cc->hsv(-4, 1, 0), 0);  // the same colour
    EXPECT_EQ(cc->hsv(2, 1, 1), 1);
    EXPECT_DOUBLE_EQ(cc->g(), 1);
    EXPECT_DOUBLE_EQ(cc->r(), 0);
    EXPECT_EQ(callbacks, 0);  // setting by code runs nothing

    // The hidden fields follow the mode.
    cc->mode(lumo::Fl_Color_Chooser::M_HEX);
    char buf[32];
    cc->rvalue.format(buf);
    EXPECT_STREQ(buf, "0x00");
    cc->gvalue.format(buf);
    EXPECT_STREQ(buf, "0xFF");
}

TEST_F(ColorChooserTest, PickingHueSaturationAndValue) {
    Fl::visible_focus(1);
    cc->hsv(0, 0, 1);
    show_and_draw(win);
    other->take_focus();
    ASSERT_EQ(Fl::focus(), other);

    // The hue circle's inner area is 171 x 96 (a 2-pixel frame). Its right edge, middle height:
    // hue 0 (red), full saturation.
    ASSERT_EQ(push(win, 2 + 170, 2 + 48), 1);
    release(win, 172, 50);
    EXPECT_NEAR(cc->saturation(), 1.0, 0.03);
    EXPECT_TRUE(cc->hue() < 0.1 || cc->hue() > 5.9) << cc->hue();
    EXPECT_NEAR(cc->r(), 1.0, 1e-9);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(Fl::focus(), other);  // the circle does not take the focus

    // The top of the circle: hue 1.5 (90 degrees).
    push(win, 2 + 85, 3);
    release(win, 87, 3);
    EXPECT_NEAR(cc->hue(), 1.5, 0.1);
    EXPECT_EQ(callbacks, 2);

    // Pushing the same point again changes nothing and runs nothing.
    push(win, 2 + 85, 3);
    release(win, 87, 3);
    EXPECT_EQ(callbacks, 2);

    // Ctrl keeps the hue while dragging.
    const double hue = cc->hue();
    push(win, 2 + 85, 48, FL_CTRL);
    drag(win, 2 + 20, 48, FL_CTRL);
    release(win, 22, 48);
    EXPECT_DOUBLE_EQ(cc->hue(), hue);

    // The value bar: its lower quarter; it takes the focus (visible focus is on).
    push(win, 185, 2 + 72);
    release(win, 185, 74);
    EXPECT_NEAR(cc->value(), 0.25, 0.02);
    EXPECT_EQ(Fl::focus(), &cc->valuebox);
    const int before = callbacks;
    key(win, FL_Up);
    EXPECT_GT(cc->value(), 0.25);
    EXPECT_EQ(callbacks, before + 1);

    // Without visible focus the value bar leaves the focus alone too.
    Fl::visible_focus(0);
    other->take_focus();
    push(win, 185, 10);
    release(win, 185, 10);
    EXPECT_EQ(Fl::focus(), other);
}

TEST_F(ColorChooserTest, CircleColoursFollowTheValue) {
    cc->hsv(0, 1, 1);  // the marker sits at the right edge, away from the samples
    show_and_draw(win);
    // Centre of the circle: no saturation, so the value's grey.
    const Rgb centre = pixel(win, 2 + 85, 2 + 47);
    EXPECT_NEAR(centre[0], 255, 8);
    EXPECT_NEAR(centre[1], 255, 8);
    // Near the left edge: cyan (hue 3).
    const Rgb left = pixel(win, 2 + 8, 2 + 48);
    EXPECT_LT(left[0], 60);
    EXPECT_GT(left[1], 200);
    EXPECT_GT(left[2], 200);
    // Right of the centre, left of the marker: a fairly saturated red.
    const Rgb right = pixel(win, 2 + 150, 2 + 48);
    EXPECT_GT(right[0], 240);
    EXPECT_LT(right[1], 80);
    EXPECT_NEAR(right[1], right[2], 4);
    // The value bar: full hue colour at the top, black at the bottom.
    cc->hsv(4, 1, 0.5);  // blue at half value; the circle's marker moves to the lower left
    redraw_now(win);
    const Rgb dim_centre = pixel(win, 2 + 85, 2 + 47);
    EXPECT_NEAR(dim_centre[0], 128, 8);
    const Rgb top = pixel(win, 185, 3);
    EXPECT_GT(top[2], 240);
    EXPECT_LT(top[0], 20);
    const Rgb bottom = pixel(win, 185, 96);
    EXPECT_LT(bottom[2], 20);
}

}  // namespace
