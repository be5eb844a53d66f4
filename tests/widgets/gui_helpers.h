// Small helpers for the widget tests: real windows under the test display, toolkit events
// sent through Fl::handle, and pixels read back from the window.
#pragma once

#include <gtest/gtest.h>  // before the toolkit: its X11 headers define None

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>

namespace lumo_test {

using Rgb = std::array<int, 3>;

inline Rgb rgb_of(Fl_Color c) {
    uchar r, g, b;
    Fl::get_color(c, r, g, b);
    return {r, g, b};
}

// Shows the window and waits (bounded) until it is mapped and drawn.
inline void show_and_draw(Fl_Window* win) {
    win->show();
    // The server maps the window asynchronously and what is drawn before that is lost: wait
    // (at most two seconds) until the server reports it viewable.
    for (int i = 0; i < 200; ++i) {
        XSync(fl_display, False);
        XWindowAttributes attrs;
        if (XGetWindowAttributes(fl_display, fl_xid(win), &attrs) && attrs.map_state == IsViewable)
            break;
        Fl::wait(0.01);
    }
    Fl::wait(0.0);
    win->redraw();
    Fl::flush();
}

// Redraws everything now.
inline void redraw_now(Fl_Window* win) {
    win->redraw();
    Fl::flush();
}

inline Rgb pixel(Fl_Window* win, int x, int y) {
    win->make_current();
    uchar p[3] = {0, 0, 0};
    fl_read_image(p, x, y, 1, 1);
    return {p[0], p[1], p[2]};
}

inline void set_mouse(Fl_Window* win, int x, int y) {
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = win->x() + x;
    Fl::e_y_root = win->y() + y;
}

inline int push(Fl_Window* win, int x, int y, int state = 0) {
    set_mouse(win, x, y);
    Fl::e_keysym = FL_Button + 1;
    Fl::e_state = FL_BUTTON1 | state;
    Fl::e_is_click = 0;
    Fl::e_clicks = 0;
    return Fl::handle(FL_PUSH, win);
}

inline int drag(Fl_Window* win, int x, int y, int state = 0) {
    set_mouse(win, x, y);
    Fl::e_state = FL_BUTTON1 | state;
    return Fl::handle(FL_DRAG, win);
}

inline int release(Fl_Window* win, int x, int y) {
    set_mouse(win, x, y);
    Fl::e_keysym = FL_Button + 1;
    Fl::e_state = 0;
    return Fl::handle(FL_RELEASE, win);
}

inline void click(Fl_Window* win, int x, int y) {
    push(win, x, y);
    release(win, x, y);
}

inline int key(Fl_Window* win, int keysym) {
    Fl::e_keysym = keysym;
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
    Fl::e_state = 0;
    return Fl::handle(FL_KEYBOARD, win);
}

// Runs the event loop until done holds or ms have passed; false when time ran out.
inline bool loop_until(const std::function<bool()>& done, int ms = 8000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        Fl::wait(0.01);
    }
    return true;
}

}  // namespace lumo_test
