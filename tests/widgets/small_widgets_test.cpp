// The drag line, the list slider and the font list.
#include "gui_helpers.h"

#include <FL/Fl_Group.H>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "widgets/drag_line.h"
#include "widgets/font_chooser.h"
#include "widgets/lumo_slider.h"

using namespace lumo_test;

namespace {

// A NaN and the infinities are fed in as positions, to check that they are clamped or refused and
// never stored.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A window at the origin holding a 600 x 600 parent group, as the program's drag line has.
class DragLineTest : public ::testing::Test {
protected:
    // The window sits at the origin, so window and parent coordinates match, and the black parent
    // shows only what the line itself draws.
    void SetUp() override {
        win = new Fl_Double_Window(0, 0, 600, 600);
        parent = new Fl_Group(0, 0, 600, 600);
        parent->box(FL_FLAT_BOX);
        parent->color(FL_BLACK);
    }
    DragLine* make(double pos) {
        // The new line becomes a child of parent; both groups are then closed, so later widgets
        // are not added to them.
        Fl_Group::current(parent);
        auto* line = new DragLine(pos);
        parent->end();
        win->end();
        return line;
    }
    // Deleting the window also deletes the parent and the line.
    void TearDown() override { delete win; }
    Fl_Double_Window* win = nullptr;
    Fl_Group* parent = nullptr;
};

TEST_F(DragLineTest, ConstructorDefaultsAndClamping) {
    // 0.4 of the 600 pixel parent puts the line's top at 240; a horizontal line spans the parent's
    // width and is thickness pixels high.
    DragLine* line = make(0.4);
    EXPECT_EQ(line->thickness, 20);
    EXPECT_TRUE(line->horizontal);
    EXPECT_EQ(line->min_px, 0);
    EXPECT_EQ(line->max_px, -1);
    EXPECT_EQ(line->hover_color, FL_RED);
    EXPECT_EQ(line->labelcolor(), 0x55555500u);
    EXPECT_EQ(line->labeltype(), FL_NO_LABEL);
    EXPECT_DOUBLE_EQ(line->pos, 0.4);
    EXPECT_EQ(line->y(), 240);
    EXPECT_EQ(line->h(), 20);
    EXPECT_EQ(line->w(), 600);

    // A stored position that the limits refuse is clamped; NaN gives the default.
    struct Case {
        double in, out;
    };
    for (const Case& c : {Case{kNaN, 0.3}, Case{1.5, 1.0}, Case{-2, 0.0}, Case{kInf, 1.0},
                          Case{-kInf, 0.0}, Case{0.75, 0.75}}) {
        Fl_Group::current(parent);
        DragLine l(c.in);
        Fl_Group::current(nullptr);
        EXPECT_DOUBLE_EQ(l.pos, c.out) << c.in;
        EXPECT_TRUE(std::isfinite(l.pos));
        // The line on the stack is removed before it is destroyed, so the parent keeps no pointer
        // to it.
        parent->remove(l);
    }
}

TEST_F(DragLineTest, SetPosHonoursEveryLimit) {
    DragLine* line = make(0.5);
    line->max_px = 400;
    line->min_px = 50;
    line->min_frac = 0.05;
    line->max_frac = 0.9;
    struct Case {
        double x;
        bool ok;
    };
    // The pixel is trunc(x * 600). It must be at least min_px, the pixel plus thickness must be at
    // most max_px, and x must lie within min_frac..max_frac. For example, 0.0834 gives pixel 50
    // and 0.0833 gives 49.
    const Case cases[] = {
        {0.6, true},      // 360 + 20 <= 400
        {0.65, false},    // 390 + 20 > 400
        {0.63, true},     // 378 + 20 = 398
        {0.64, false},    // 384 + 20 = 404
        {0.0834, true},   // pixel 50
        {0.0833, false},  // pixel 49 < min_px
        {0.04, false},    // below min_frac
        {0.95, false},    // above max_frac
        {kNaN, false},   {kInf, false}, {-kInf, false},
    };
    double last = line->pos;
    for (const Case& c : cases) {
        EXPECT_EQ(line->set_pos(c.x), c.ok) << c.x;
        if (c.ok) last = c.x;
        EXPECT_DOUBLE_EQ(line->pos, last) << c.x;
        // A refused position leaves both pos and y where the last accepted one put them.
        EXPECT_EQ(line->y(), static_cast<int>(std::trunc(last * 600))) << c.x;
    }
    line->set_pos(0.25);
    EXPECT_EQ(line->pixel_pos(), 150);
}

TEST_F(DragLineTest, FlipMirrorsLimitsAndPosition) {
    DragLine* line = make(0.25);
    line->max_frac = 0.8;
    line->max_px = 600;
    // Flipping mirrors everything: pos 0.25 becomes 0.75 (pixel 450), the fractions become 1 - max
    // and 1 - min, and the pixel limits become 600 - max_px and 600 - min_px, here 0 and 600.
    EXPECT_TRUE(line->flip());
    EXPECT_DOUBLE_EQ(line->min_frac, 1 - 0.8);
    EXPECT_DOUBLE_EQ(line->max_frac, 1.0);
    EXPECT_EQ(line->min_px, 0);
    EXPECT_EQ(line->max_px, 600);
    EXPECT_DOUBLE_EQ(line->pos, 0.75);
    EXPECT_EQ(line->y(), 450);

    // Without an upper limit the lower limit becomes 0, and the line still moves.
    line->min_frac = 0;
    line->max_frac = 1;
    line->min_px = 10;
    line->max_px = -1;
    line->set_pos(0.5);
    // With max_px at -1 the flipped min_px is 0, and min_px 10 flips to a max_px of 590.
    EXPECT_TRUE(line->flip());
    EXPECT_EQ(line->min_px, 0);
    EXPECT_EQ(line->max_px, 590);
    EXPECT_DOUBLE_EQ(line->pos, 0.5);
    EXPECT_TRUE(line->set_pos(0.1));

    // A flipped position the new limits refuse is clamped into them.
    line->thickness = 40;
    line->min_px = 0;
    line->max_px = 600;
    line->set_pos(0.05);  // flipped: 570 + 40 > 600
    EXPECT_TRUE(line->flip());
    // 0.05 flips to 0.95, which is pixel 570, but 570 + 40 passes 600, so the line is clamped to
    // 560.
    EXPECT_EQ(line->pixel_pos(), 560);
    EXPECT_EQ(line->y(), 560);
    EXPECT_EQ(line->pixel_pos() + line->thickness, 600);

    // Limits that no position meets: false, and the line stays where it was.
    line->thickness = 20;
    line->min_frac = 0.5;
    line->max_frac = 0.6;
    line->min_px = 0;
    line->max_px = 100;  // flipped min_px 500 is beyond the flipped max_frac 0.5
    line->pos = 0.55;
    EXPECT_FALSE(line->flip());
    EXPECT_DOUBLE_EQ(line->pos, 0.55);
}

TEST_F(DragLineTest, UprightGeometry) {
    DragLine* line = make(0.5);
    line->horizontal = false;
    line->thickness = 10;
    // An upright line is placed from pos and the parent: x is 0.5 * 600, the width is thickness
    // and the height is the parent's full height.
    line->resize(1, 2, 3, 4);  // arguments ignored
    EXPECT_EQ(line->x(), 300);
    EXPECT_EQ(line->y(), 0);
    EXPECT_EQ(line->w(), 10);
    EXPECT_EQ(line->h(), 600);
    line->max_px = 305;
    EXPECT_FALSE(line->set_pos(0.5));  // 300 + 10 > 305
    EXPECT_TRUE(line->set_pos(0.25));
    EXPECT_EQ(line->x(), 150);
}

int moved_calls = 0;
void on_moved(DragLine*) {
    ++moved_calls;
}

TEST_F(DragLineTest, DraggingHoverAndColours) {
    DragLine* line = make(0.5);
    line->moved = on_moved;
    line->max_px = 400;
    line->set_pos(0.25);  // strip 150 .. 170, line at 160
    show_and_draw(win);

    // Of the 20 pixel strip, only the middle line is drawn, in the label colour; the rest of the
    // strip stays black.
    EXPECT_EQ(pixel(win, 300, 160), rgb_of(0x55555500));
    EXPECT_EQ(pixel(win, 300, 155), rgb_of(FL_BLACK));  // the box is not drawn

    moved_calls = 0;
    // The press on the line is taken, which lets the drags that follow move it.
    ASSERT_EQ(push(win, 300, 160), 1);
    drag(win, 300, 300);  // 0.5: 300 + 20 <= 400
    EXPECT_DOUBLE_EQ(line->pos, 0.5);
    EXPECT_EQ(moved_calls, 1);
    drag(win, 300, 590);  // beyond max_px: stays, no call
    EXPECT_DOUBLE_EQ(line->pos, 0.5);
    EXPECT_EQ(moved_calls, 1);
    release(win, 300, 590);

    // Entering sets hover, and the line then draws in hover_color; leaving restores the label
    // colour. At pos 0.5 the strip covers 300..320, so its line is at 310.
    line->handle(FL_ENTER);
    EXPECT_TRUE(line->hover);
    redraw_now(win);
    EXPECT_EQ(pixel(win, 300, 310), rgb_of(FL_RED));
    line->handle(FL_LEAVE);
    EXPECT_FALSE(line->hover);
    redraw_now(win);
    EXPECT_EQ(pixel(win, 300, 310), rgb_of(0x55555500));
}

TEST_F(DragLineTest, DragInAParentOfNoSizeIsRefused) {
    DragLine* line = make(0.5);
    // A parent of zero height gives no position to compute, so the drag is taken but leaves pos
    // unchanged and calls nothing.
    parent->resize(0, 0, 600, 0);
    moved_calls = 0;
    line->moved = on_moved;
    set_mouse(win, 10, 10);
    EXPECT_EQ(line->handle(FL_DRAG), 1);
    EXPECT_DOUBLE_EQ(line->pos, 0.5);
    EXPECT_EQ(moved_calls, 0);
}

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The slider is 200 pixels high at y 10 on a white window; with no box, only the knob and
        // its line are drawn, in blue.
        win = new Fl_Double_Window(0, 0, 100, 220);
        win->color(FL_WHITE);
        slider = new LumoSlider(10, 10, 10, 200);
        slider->color(FL_BLUE);
        slider->box(FL_NO_BOX);
        win->end();
    }
    void TearDown() override { delete win; }
    Fl_Double_Window* win = nullptr;
    LumoSlider* slider = nullptr;
};

TEST_F(SliderTest, KnobLengthAndTop) {
    EXPECT_EQ(slider->min_knob, 10);
    struct Case {
        double min, max, value, size;
        int knob, top;
    };
    // The knob length is size * 200, but never below min_knob. The top is 10 + t * (200 - length),
    // where t is (value - min) / (max - min) held to 0..1. Value 50 at size 0.25 gives length 50
    // and top 10 + 0.5 * 150 = 85. The reversed range 100..0 with value 25 gives t = 0.75, so also
    // 85.
    const Case cases[] = {
        {0, 100, 0, 0.5, 100, 10},
        {0, 100, 100, 0.5, 100, 110},
        {0, 100, 50, 0.25, 50, 85},
        {0, 100, 50, 0.0, 10, 105},   // never shorter than min_knob
        {0, 100, 50, 0.01, 10, 105},  // 2 pixels asked, 10 given
        {5, 5, 5, 0.3, 60, 10},       // an empty range: knob at the top
        {0, 0, 3, 0.0, 10, 10},
        {0, 100, 150, 0.5, 100, 110},  // a value outside the range
                                       // stays at the end
        {0, 100, -20, 0.5, 100, 10},
        {100, 0, 25, 0.5, 100, 85},  // reversed range
    };
    for (const Case& c : cases) {
        slider->range(c.min, c.max);
        slider->value(c.value);
        slider->slider_size(c.size);
        EXPECT_EQ(slider->knob_length(), c.knob) << c.min << ".." << c.max << " v " << c.value;
        EXPECT_EQ(slider->knob_top(), c.top) << c.min << ".." << c.max << " v " << c.value;
    }
    slider->min_knob = 25;
    slider->slider_size(0.0);
    EXPECT_EQ(slider->knob_length(), 25);
}

TEST_F(SliderTest, DrawsKnobAndLine) {
    slider->range(0, 100);
    slider->value(50);
    slider->slider_size(0.25);  // knob 50 high at 85
    show_and_draw(win);
    const Rgb blue = rgb_of(FL_BLUE), white = rgb_of(FL_WHITE);
    // The knob fills x 10..19 and y 85..134, and a one-pixel line at x 15 runs above and below it.
    EXPECT_EQ(pixel(win, 10, 85), blue);
    EXPECT_EQ(pixel(win, 19, 134), blue);
    EXPECT_EQ(pixel(win, 10, 84), white);
    EXPECT_EQ(pixel(win, 15, 30), blue);  // the line above the knob, at x + w / 2
    EXPECT_EQ(pixel(win, 14, 30), white);
    EXPECT_EQ(pixel(win, 15, 180), blue);  // and below it
    EXPECT_EQ(pixel(win, 10, 180), white);

    slider->range(7, 7);  // must draw, knob at the top
    redraw_now(win);
    EXPECT_EQ(pixel(win, 10, 10), blue);
}

TEST(FontChooserTest, ListsOnlyReportedFontsAndStopsAtAnEmptyName) {
    fl_open_display();
    // These are static, so the lambda needs no capture.
    static std::vector<int> asked;
    static const char* names[] = {"Sans", "Sans Bold", "", "Mono", "Serif"};
    auto fake = [](Fl_Font f, int* attrs) -> const char* {
        asked.push_back(f);
        *attrs = (f == 1) ? FL_BOLD : 0;
        return names[f];
    };
    struct Case {
        int count;
        int lines;
        int max_asked;
    };
    // The empty third name stops the listing. With count 5, fonts 0..2 are asked and 2 lines are
    // made; smaller counts stop earlier, and count 0 asks nothing, which leaves max_asked at -1.
    for (const Case& c : {Case{5, 2, 2}, Case{2, 2, 1}, Case{1, 1, 0}, Case{0, 0, -1}}) {
        asked.clear();
        Fl_Group::current(nullptr);
        FontChooser fc;
        fc.clear();
        EXPECT_EQ(fc.list_fonts(c.count, fake), c.lines) << c.count;
        EXPECT_EQ(fc.size(), c.lines);
        int max_asked = -1;
        for (int a : asked) max_asked = std::max(max_asked, a);
        EXPECT_EQ(max_asked, c.max_asked) << c.count;
        // No font at or beyond count is ever asked.
        EXPECT_LT(max_asked, std::max(c.count, 1));
        if (c.lines >= 2) {
            EXPECT_STREQ(fc.text(2), "@b@.Sans Bold");
        }
    }

    struct Line {
        const char* name;
        int attrs;
        const char* text;
    };
    for (const Line& l : {Line{"Sans", 0, "@.Sans"}, Line{"Sans", FL_BOLD, "@b@.Sans"},
                          Line{"Sans", FL_ITALIC, "@i@.Sans"},
                          Line{"@c odd", FL_BOLD | FL_ITALIC, "@b@i@.@c odd"}}) {
        // Attributes become @b and @i placed before @., after which the browser reads no more @
        // codes, so a name starting with @ shows as written.
        EXPECT_EQ(FontChooser::font_line(l.name, l.attrs), l.text);
    }

    // The real system fonts: line i + 1 is font i.
    Fl_Group::current(nullptr);
    FontChooser real;
    EXPECT_GT(real.font_count, 0);
    EXPECT_GT(real.size(), 0);
    EXPECT_LE(real.size(), real.font_count);
    for (int i = 0; i < real.size(); i += 3) {
        int attrs = 0;
        const char* name = Fl::get_font_name(static_cast<Fl_Font>(i), &attrs);
        EXPECT_EQ(real.text(i + 1), FontChooser::font_line(name, attrs)) << i;
    }
}

}  // namespace
