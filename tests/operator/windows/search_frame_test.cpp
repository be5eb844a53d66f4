// The search box's frame in the running main window, as the operator sees it: whole when the
// window first comes up (nothing redrawn by the test) and after the row of control panels is
// scrolled through its scrollbar with real pointer events (xdotool). Every pixel of the frame's
// edges is compared with the same frame drawn by the toolkit alone. Also the strip of the row
// by itself, whose framed panel reaches the strip's right end and its scrollbar.
#include "tests/operator/panels/panel_test_util.h"  // first: the test framework before X11

#include <FL/Fl_Scroll.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "operator/control/timed_parts.h"
#include "operator/panels/panel_tree.h"
#include "operator/panels/search_panel.h"
#include "operator/settings/prefs.h"
#include "operator/windows/main_window.h"
#include "tests/widgets/render_helpers.h"
#include "widgets/body_pack.h"
#include "widgets/skin.h"

namespace {

// Shows the window and lets the event loop draw it as the program's loop does: no redraw of
// our own, so whatever the first drawing leaves is what is read back.
void show_as_the_program_does(Fl_Window* win) {
    win->show();
    for (int i = 0; i < 300; ++i) {
        Fl::wait(0.01);
        XSync(fl_display, False);
        XWindowAttributes a;
        if (XGetWindowAttributes(fl_display, fl_xid(win), &a) && a.map_state == IsViewable &&
            !win->damage() && i > 20)
            break;
    }
}

// The events of a few more loop passes, so that what the pointer did is drawn.
void settle() {
    for (int i = 0; i < 10; ++i) Fl::wait(0.01);
    Fl::flush();
}

// The colour round w: that of the nearest group above it that draws a box.
Fl_Color ground_of(Fl_Widget* w) {
    for (Fl_Widget* p = w->parent(); p; p = p->parent())
        if (p->box() != FL_NO_BOX) return p->color();
    return FL_BLACK;
}

// The box of w, drawn by the toolkit alone at its size over the colour round it.
Canvas reference_box(Fl_Widget* w) {
    Canvas c;
    c.w = w->w();
    c.h = w->h();
    Fl_Offscreen off = fl_create_offscreen(c.w, c.h);
    fl_begin_offscreen(off);
    fl_color(ground_of(w));
    fl_rectf(0, 0, c.w, c.h);
    fl_draw_box(w->box(), 0, 0, c.w, c.h, w->color());
    c.rgb.assign(static_cast<size_t>(c.w * c.h * 3), 0);
    fl_read_image(c.rgb.data(), 0, 0, c.w, c.h);
    fl_end_offscreen();
    fl_delete_offscreen(off);
    return c;
}

// The frame's edges (the two outer rows and columns on each side) where the strip shows
// them, compared pixel by pixel with the reference. An empty text when they are whole.
std::string frame_faults(Fl_Window* win, Fl_Widget* frame, Fl_Scroll* strip, const char* name) {
    const Canvas want = reference_box(frame);
    // Only the part inside the strip is on the screen.
    const int x0 = std::max(frame->x(), strip->x());
    const int x1 = std::min(frame->x() + frame->w(), strip->x() + strip->w());
    if (x1 - x0 < 40) return "the frame is not in view";
    const Canvas got = read_window(win, x0, frame->y(), x1 - x0, frame->h());
    got.save(name);
    std::ostringstream faults;
    int bad = 0, inked = 0;
    for (int y = 0; y < frame->h(); ++y)
        for (int x = x0; x < x1; ++x) {
            const int fx = x - frame->x();
            const bool edge = y < 2 || y >= frame->h() - 2 || fx < 2 || fx >= frame->w() - 2;
            if (!edge) continue;
            const unsigned w = want.rgb_at(fx, y), g = got.rgb_at(x - x0, y);
            inked += w != toolkit_rgb(ground_of(frame));
            if (w == g) continue;
            if (++bad <= 5)
                faults << " (" << fx << ", " << y << ") is " << std::hex << g << " for " << w
                       << std::dec;
        }
    if (inked < frame->w() + frame->h()) return "the reference frame has hardly any ink";
    if (bad == 0) return "";
    return std::to_string(bad) + " edge pixels differ:" + faults.str();
}

// Pointer steps of the operator, run on the test's display.
int xdotool(const std::string& steps) {
    return std::system(("timeout 10 xdotool " + steps + " >/dev/null 2>&1").c_str());
}

TEST(SearchFrame, WholeAtStartAndAfterTheRowIsScrolled) {
    fl_open_display();
    Fl_Group::current(nullptr);  // the window belongs to no group another test left open
    TempHome home;
    FakeLocaleName locale("C");
    Heart h(&locale);
    // Narrower than the row, so the strip scrolls and the search box reaches its right end.
    h.prefs->fullscreen = 0;
    h.prefs->main_window_x = 0;
    h.prefs->main_window_y = 0;
    h.prefs->main_window_width = 800;
    h.prefs->main_window_height = 600;
    Skin skin{SkinSettings{}};
    TimedParts timed(h);
    MainWindow m(h, &skin, &timed);
    Fl_Window* win = m.window;
    Fl_Scroll* strip = m.root->main->scroll;
    auto* search = dynamic_cast<SearchPanel*>(m.root->main->dash->panel(DashSlot::SEARCH));
    ASSERT_TRUE(search);
    Fl_Widget* frame = search->text_row;

    show_as_the_program_does(win);
    ASSERT_GT(m.root->main->dash->w(), strip->w()) << "the row must scroll";
    ASSERT_LT(frame->x() + 40, strip->x() + strip->w()) << "the search box in view at start";
    EXPECT_EQ(frame_faults(win, frame, strip, "search-frame-start"), "") << "at start";

    const std::string window = std::to_string(static_cast<unsigned long>(fl_xid(win)));
    Fl_Scrollbar& bar = strip->hscrollbar;
    ASSERT_TRUE(bar.visible());
    const int bar_y = bar.y() + bar.h() / 2;
    auto at = [&](int x, int y) {
        return "mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y);
    };
    const int right_arrow = bar.x() + bar.w() - bar.h() / 2, left_arrow = bar.x() + bar.h() / 2;
    const int knob = bar.x() + bar.h() + 60;  // inside the knob while the row is near its start
    const struct {
        const char* name;
        std::vector<std::string> steps;  // each run after the events of the one before
    } scrolls[] = {
        // The right arrow, one step at a time.
        {"arrow", {at(right_arrow, bar_y) + " click 1"}},
        {"arrow-again", {at(right_arrow, bar_y) + " click --repeat 3 1"}},
        // The knob dragged a little, then all the way to the right.
        {"knob", {at(knob, bar_y) + " mousedown 1", at(knob + 35, bar_y), "mouseup 1"}},
        {"knob-to-the-end",
         {at(knob + 40, bar_y) + " mousedown 1", at(bar.x() + bar.w() + 100, bar_y), "mouseup 1"}},
        // And back to the left by the arrow.
        {"left-arrow", {at(left_arrow, bar_y) + " click --repeat 2 1"}},
    };
    for (const auto& s : scrolls) {
        const int before = strip->xposition();
        for (const std::string& step : s.steps) {
            ASSERT_EQ(xdotool(step), 0) << s.name << ": " << step;
            settle();
        }
        for (int i = 0; i < 200 && strip->xposition() == before; ++i) Fl::wait(0.01);
        settle();
        ASSERT_NE(strip->xposition(), before) << s.name << ": the row did not scroll";
        EXPECT_EQ(frame_faults(win, frame, strip, (std::string("search-frame-") + s.name).c_str()),
                  "")
            << "after " << s.name << ", the row at " << strip->xposition();
    }
}

// A panel that is nothing but a white frame, wider than the strip and as tall as the row.
ControlPanel* make_framed(const PanelContext&) {
    auto* p = new ControlPanel("FRAMED", nullptr, 900, 80);
    p->end();
    p->box(FL_PLASTIC_UP_FRAME);
    p->color(FL_WHITE);
    return p;
}

// A frame behind the strip's right end and down to its scrollbar is whole at start too.
TEST(RowStripFrame, WholeToTheStripsRightEndAndItsBarAtStart) {
    fl_open_display();
    TempHome home;
    FakeLocaleName locale("C");
    Heart h(&locale);
    Skin skin{SkinSettings{}};
    const std::vector<DashEntry> table = {{DashSlot::FILES, make_framed, 0, nullptr}};
    Fl_Group::current(nullptr);
    auto* win = new Fl_Double_Window(600, 80 + 12);
    auto* main = new MainPanel(panel_test::context(h, &skin), &table);
    win->end();
    main->resize(0, 0, win->w(), win->h());
    show_as_the_program_does(win);
    ControlPanel* framed = main->dash->panel(DashSlot::FILES);
    ASSERT_EQ(framed->h(), main->h() - main->scrollbar_size) << "the frame reaches the bar";
    ASSERT_GT(framed->w(), main->w()) << "and goes on behind the strip's right end";
    EXPECT_EQ(frame_faults(win, framed, main->scroll, "strip-frame-start"), "");
    delete win;
}

}  // namespace
