// Shared by the control-panel tests: a controller over a throw-away home, a window holding one
// panel at its preferred size, and clicks on a widget's centre through the toolkit.
#pragma once

#include "tests/widgets/gui_helpers.h"

#include <FL/Fl_Double_Window.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "operator/control/heart.h"
#include "operator/panels/control_panel.h"
#include "operator/panels/panel_context.h"
#include "operator/panels/panel_tree.h"
#include "operator/settings/locale_name.h"
#include "operator/windows/heart_commands.h"
#include "tests/operator/temp_home.h"

namespace panel_test {

// The panels' context with every command bound to the controller.
inline PanelContext context(Heart& h, Skin* skin) {
    PanelContext ctx;
    ctx.skin = skin;
    ctx.prefs = h.prefs;
    ctx.lang = h.lang;
    bind_row_commands(ctx, h);
    return ctx;
}

// A window of the panel's preferred size (at least w x h) holding the panel at (0, 0).
inline Fl_Double_Window* window_for(ControlPanel* panel, int min_w = 0, int min_h = 0) {
    int w = 0, h = 0;
    panel->preferred_size(&w, &h);
    w = std::max(w, min_w);
    h = std::max(h, min_h);
    Fl_Group::current(nullptr);
    auto* win = new Fl_Double_Window(w, h);
    win->end();
    win->add(panel);
    panel->resize(0, 0, w, h);
    return win;
}

// Pushes and releases the left mouse button over the widget's centre, through the top-level
// window (a click inside a child window reaches it from there).
inline void click_on(Fl_Widget* w) {
    int x = w->x() + w->w() / 2, y = w->y() + w->h() / 2;
    Fl_Window* win = w->window();
    while (win->window()) {
        x += win->x();
        y += win->y();
        win = win->window();
    }
    lumo_test::click(win, x, y);
}

// A real key press from the X server (xdotool) into the window, and the events handled
// until done() holds (at most two seconds). The toolkit reads held keys such as the arrows
// from the server's key map, which only real key events fill.
template <class Done>
inline bool press_key_for_real(Fl_Window* win, const char* key, Done done) {
    const std::string cmd = "xdotool windowfocus --sync " +
                            std::to_string(static_cast<unsigned long>(fl_xid(win))) + " key " +
                            key + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return false;
    for (int i = 0; i < 200 && !done(); ++i) Fl::wait(0.01);
    return done();
}

// For steps driven from toolkit timeouts: once ticks passes limit, the test process ends with
// the failure what, rather than wait for a step that never comes. False until then.
inline bool waited_too_long(int& ticks, int limit, const char* what) {
    if (++ticks <= limit) return false;
    ADD_FAILURE() << what;
    std::fflush(nullptr);
    std::_Exit(1);
}

// Types text into the input the way the toolkit's keyboard events would leave it.
inline void type_into(Fl_Widget* input, const char* text) {
    Fl::focus(input);
    Fl::e_text = const_cast<char*>(text);
    Fl::e_length = static_cast<int>(std::strlen(text));
    Fl::e_keysym = 'a';
    Fl::e_state = 0;
    Fl::handle(FL_KEYBOARD, input->window());
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
}

// The root panel of the main window that the user-interface loop shows now, or null.
inline TotalPanel* shown_root() {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        for (int i = 0; i < w->children(); ++i)
            if (auto* root = dynamic_cast<TotalPanel*>(w->child(i)); root && w->shown())
                return root;
    return nullptr;
}

}  // namespace panel_test
