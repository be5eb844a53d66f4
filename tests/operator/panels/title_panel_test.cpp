/*
 * Exercises the title panel, a group holding one button that is styled from the skin. The panel
 * lays the button out with a border read from a shared int, copies its text and optional paint
 * runs, and hands mouse pushes to a callback. Its drawing is checked by reading pixels back from a
 * shown window, and the last test checks that the panel leaves the style book when destroyed.
 * Every test clears the current group first so a new panel is not added to whatever group is still
 * open.
 */
#include "operator/panels/title_panel.h"

#include "tests/widgets/gui_helpers.h"

#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <cstdint>
#include <vector>

#include "widgets/skin.h"

namespace {

class TitleTest : public ::testing::Test {
protected:
    // The display is opened once for the whole suite, before any window is shown, drawn or read
    // back.
    static void SetUpTestSuite() { fl_open_display(); }
    SkinSettings settings() {
        SkinSettings s;
        s.title_font_size = 40;
        s.title_font_color = 0xFFFF0000;  // yellow
        return s;
    }
    // The tests check the button's label size and colour against these settings: size 40 in
    // yellow.
    Skin skin{settings()};
    // Paint run colours are indexes into this table, so run colour 2 draws in palette[2], which is
    // blue. Entries are 0xRRGGBB00.
    Fl_Color palette[8] = {0xFF000000, 0x00FF0000, 0x0000FF00, 0xFF00FF00,
                           0x00FFFF00, 0x80808000, 0xFF800000, 0x8000FF00};
};

TEST_F(TitleTest, BuildsAStyledUnfocusableButton) {
    Fl_Group::current(nullptr);
    int border = 0;
    // The arguments are the style, a pointer to the border setting, the skin, the palette, the
    // width, the height and the top-alignment flag.
    TitlePanel p(STYLE_TITLE, &border, &skin, palette, 300, 200, true);
    EXPECT_STREQ(p.name, "TITLE");
    ASSERT_EQ(p.children(), 1);
    // The single child must be the button member itself, since the other tests reach the button
    // through that member.
    EXPECT_EQ(p.child(0), p.button);
    EXPECT_EQ(p.button->visible_focus(), 0u);
    EXPECT_EQ(p.button->labelsize(), 40);
    EXPECT_EQ(p.button->labelcolor(), 0xFFFF0000u);
    EXPECT_NE(p.clip_children(), 0u);
    EXPECT_EQ(p.button->align(), FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    p.set_top(false);
    EXPECT_EQ(p.button->align(), FL_ALIGN_BOTTOM | FL_ALIGN_INSIDE);
}

// With top alignment the button moves down by the border and shrinks by it; with bottom alignment
// it keeps its y and shrinks. The border is clamped to the range 0 to h - 10. For example, with h
// 200 and border 195 the border becomes 190, so y is 30 + 190 = 220 and the height is 10. A panel
// lower than 10 gets no border at all.
TEST_F(TitleTest, BorderKeepsTheTextOffItsEdge) {
    struct Case {
        int h, border;
        bool top;
        int by, bh;  // button y (panel at y 30) and height
    };
    const Case cases[] = {
        {200, 20, true, 50, 180},  {200, 20, false, 30, 180},
        {200, 195, true, 220, 10}, {200, 195, false, 30, 10},  // at most h - 10: a 10-pixel area
        {200, -7, true, 30, 200},  {200, -7, false, 30, 200},  // negative counts as 0
        {200, 0, true, 30, 200},   {6, 3, true, 30, 6},        // lower than 10: no border at all
    };
    for (const Case& c : cases) {
        Fl_Group::current(nullptr);
        int border = c.border;
        TitlePanel p(STYLE_TITLE, &border, &skin, palette, 300, 100, c.top);
        // Layout happens on resize, and the button always takes the panel's x and width.
        p.resize(10, 30, 300, c.h);
        EXPECT_EQ(p.button->x(), 10);
        EXPECT_EQ(p.button->w(), 300);
        EXPECT_EQ(p.button->y(), c.by) << c.h << " " << c.border << " " << c.top;
        EXPECT_EQ(p.button->h(), c.bh) << c.h << " " << c.border << " " << c.top;
    }
    // The setting is read at each layout; flipping the alignment moves the border to the other
    // edge.
    Fl_Group::current(nullptr);
    int border = 15;
    TitlePanel p(STYLE_TITLE, &border, &skin, palette, 300, 100, true);
    p.resize(0, 0, 300, 100);
    EXPECT_EQ(p.button->y(), 15);
    p.set_top(false);
    // The new border only takes effect at the next relayout. Bottom aligned, the button keeps y 0
    // and its height becomes 100 - 25 = 75.
    border = 25;
    p.relayout();
    EXPECT_EQ(p.button->y(), 0);
    EXPECT_EQ(p.button->h(), 75);
}

// The source string and runs are changed after the call, which shows set_text keeps copies of
// both. Passing null runs drops the old runs, and passing null text also clears the label.
TEST_F(TitleTest, TextAndRunsAreCopiedAndReplaced) {
    Fl_Group::current(nullptr);
    int border = 0;
    TitlePanel p(STYLE_TITLE, &border, &skin, palette, 300, 100, true);
    std::vector<Paint> runs(1);
    runs[0].mask = PAINT_COLOR;
    runs[0].color = 2;
    std::string text = "Hello";
    p.set_text(text.c_str(), &runs);
    text = "gone!";
    runs[0].color = 5;
    EXPECT_STREQ(p.button->label(), "Hello");
    EXPECT_TRUE(p.button->has_runs);
    ASSERT_EQ(p.button->runs.size(), 1u);
    EXPECT_EQ(p.button->runs[0].color, 2);
    p.set_text("Plain", nullptr);
    EXPECT_STREQ(p.button->label(), "Plain");
    EXPECT_FALSE(p.button->has_runs);
    EXPECT_TRUE(p.button->runs.empty());
    p.set_text("Again", &runs);
    p.set_text(nullptr, nullptr);
    EXPECT_EQ(p.button->label(), nullptr);
    EXPECT_FALSE(p.button->has_runs);
    EXPECT_TRUE(p.button->runs.empty());
}

// A push with button 1 or 3 calls clicked with that button number and is consumed. Button 2 is not
// consumed. Enter and leave are consumed without a call. Keys and releases return 0 so other
// widgets can act on them.
TEST_F(TitleTest, ClicksGoToTheControllerAndKeysPassOn) {
    Fl_Group::current(nullptr);
    auto* win = new Fl_Double_Window(300, 200);
    int border = 0;
    auto* p = new TitlePanel(STYLE_TITLE, &border, &skin, palette, 300, 200, true);
    win->end();
    std::vector<int> calls;
    p->clicked = [&](int b) { calls.push_back(b); };
    lumo_test::show_and_draw(win);
    struct Case {
        int event, button;
        int consumed;
        int called;  // 0: no call
    };
    const Case cases[] = {
        {FL_PUSH, 1, 1, 1},  {FL_PUSH, 3, 1, 3},     {FL_PUSH, 2, 0, 0},     {FL_ENTER, 0, 1, 0},
        {FL_LEAVE, 0, 1, 0}, {FL_KEYBOARD, 0, 0, 0}, {FL_SHORTCUT, 0, 0, 0}, {FL_RELEASE, 1, 0, 0},
    };
    for (const Case& c : cases) {
        calls.clear();
        lumo_test::set_mouse(win, 150, 100);
        // FLTK's Fl::event_button() is e_keysym - FL_Button, so setting e_keysym stands in for
        // pressing a given mouse button.
        Fl::e_keysym =
            c.event == FL_KEYBOARD || c.event == FL_SHORTCUT ? FL_Right : FL_Button + c.button;
        EXPECT_EQ(p->handle(c.event), c.consumed) << c.event << " " << c.button;
        if (c.called) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0], c.called);
        } else {
            EXPECT_TRUE(calls.empty()) << c.event << " " << c.button;
        }
    }
    // Without a receiver, clicks are still taken (nothing else acts on them).
    p->clicked = nullptr;
    Fl::e_keysym = FL_Button + 1;
    EXPECT_EQ(p->handle(FL_PUSH), 1);
    // The real event path reaches the panel, not its button.
    p->clicked = [&](int b) { calls.push_back(b); };
    calls.clear();
    // A click delivered through the window calls the callback once, and the button's value stays
    // 0, so the button itself never goes down.
    lumo_test::click(win, 150, 100);
    EXPECT_EQ(calls, std::vector<int>{1});
    EXPECT_EQ(p->button->value(), 0);
    delete win;
}

// Pixels of the drawn title that are close to a colour, and their vertical extent.
struct Found {
    int count = 0;
    int min_y = 1 << 30;
    int max_y = -1;
};

// Reads the whole window back and counts the pixels within 40 per channel of the wanted colour.
// The tolerance lets the smoothed edges of glyphs still count. Found also keeps the smallest and
// largest matching row.
Found find_colour(Fl_Window* win, Fl_Color c) {
    lumo_test::Rgb want = lumo_test::rgb_of(c);
    win->make_current();
    // The buffer holds 3 bytes per pixel in rows, which is the layout fl_read_image fills by
    // default.
    std::vector<uchar> img(static_cast<size_t>(win->w()) * win->h() * 3);
    fl_read_image(img.data(), 0, 0, win->w(), win->h());
    Found f;
    for (int y = 0; y < win->h(); ++y)
        for (int x = 0; x < win->w(); ++x) {
            const uchar* p = &img[(static_cast<size_t>(y) * win->w() + x) * 3];
            if (std::abs(p[0] - want[0]) < 40 && std::abs(p[1] - want[1]) < 40 &&
                std::abs(p[2] - want[2]) < 40) {
                ++f.count;
                f.min_y = std::min(f.min_y, y);
                f.max_y = std::max(f.max_y, y);
            }
        }
    return f;
}

// The window is 400 by 300 with a 20-pixel border and top alignment, so the text should lie
// between y 20 and the middle of the window.
TEST_F(TitleTest, DrawsRunsOnBlackAlignedToItsEdge) {
    Fl_Group::current(nullptr);
    auto* win = new Fl_Double_Window(400, 300);
    int border = 20;
    auto* p = new TitlePanel(STYLE_TITLE, &border, &skin, palette, 400, 300, true);
    win->end();
    lumo_test::show_and_draw(win);

    // Nothing shown: black everywhere.
    p->set_text(nullptr, nullptr);
    lumo_test::redraw_now(win);
    EXPECT_EQ(find_colour(win, FL_BLACK).count, 400 * 300);

    // "AB" with B in candy slot 2 (blue): both colours, the text below the top border.
    std::vector<Paint> runs(1);
    runs[0].position = 1;
    runs[0].mask = PAINT_COLOR;
    runs[0].color = 2;
    p->set_text("AB", &runs);
    lumo_test::redraw_now(win);
    Found yellow = find_colour(win, 0xFFFF0000);
    Found blue = find_colour(win, palette[2]);
    EXPECT_GT(yellow.count, 20);
    EXPECT_GT(blue.count, 20);
    EXPECT_GE(yellow.min_y, 20);
    EXPECT_LT(yellow.max_y, 150);

    // The same text without runs: the label colour alone (the old runs are gone).
    p->set_text("AB", nullptr);
    lumo_test::redraw_now(win);
    // Without runs, B is drawn in the label colour too, so more pixels are yellow than before and
    // none are blue.
    EXPECT_GT(find_colour(win, 0xFFFF0000).count, yellow.count);
    EXPECT_EQ(find_colour(win, palette[2]).count, 0);

    // Bottom aligned: the text sits just above the bottom border.
    p->set_top(false);
    p->relayout();
    lumo_test::redraw_now(win);
    Found low = find_colour(win, 0xFFFF0000);
    EXPECT_GT(low.count, 20);
    // Bottom aligned, the text must lie in the lower half and no lower than the 20-pixel bottom
    // border.
    EXPECT_GT(low.min_y, 150);
    EXPECT_LE(low.max_y, 300 - 20);
    delete win;
}

// The panel registers its button under its own style slot and itself under STYLE_PANEL_BACKGROUND.
// Deleting it must remove both entries. Addresses are kept as integers so the deleted pointers are
// never dereferenced. apply_all then runs over the book that remains after the delete.
TEST_F(TitleTest, DestroyedTitleLeavesTheStyleBook) {
    Fl_Group::current(nullptr);
    int border = 0;
    auto* p = new TitlePanel(STYLE_BILLBOARD_TITLE, &border, &skin, palette, 10, 10, false);
    const auto button_at = reinterpret_cast<std::uintptr_t>(p->button);
    const auto panel_at = reinterpret_cast<std::uintptr_t>(p);
    auto has = [&](int id, std::uintptr_t w) {
        for (const Fl_Widget* x : skin.book->slots.at(id)->widgets)
            if (reinterpret_cast<std::uintptr_t>(x) == w) return true;
        return false;
    };
    EXPECT_TRUE(has(STYLE_BILLBOARD_TITLE, button_at));
    EXPECT_TRUE(has(STYLE_PANEL_BACKGROUND, panel_at));
    delete p;
    EXPECT_FALSE(has(STYLE_BILLBOARD_TITLE, button_at));
    EXPECT_FALSE(has(STYLE_PANEL_BACKGROUND, panel_at));
    skin.book->apply_all();
}

}  // namespace
