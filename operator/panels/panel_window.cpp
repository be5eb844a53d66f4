/*
 * A small window that holds one control panel under a top row made of a drag bar and a close
 * button, with a frame box behind them all. The constructor builds the children, sizes the window
 * with lay_out and only then positions it with place, since placement needs the window's final
 * width and height. place puts the window at an offset from an anchor widget, kept inside the
 * anchor's window. handle moves the focus to the window on clicks that land on nothing focusable,
 * offers every other event to the key handler first, and reports each event as used.
 */
#include "operator/panels/panel_window.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "operator/panels/control_panel.h"
#include "widgets/skin.h"

DragBar::DragBar(Fl_Window* w, int x, int y, int width, int h)
    : Fl_Widget(x, y, width, h), window(w) {
    color(FL_BLACK);
}

int DragBar::handle(int event) {
    switch (event) {
        case FL_PUSH:
            // The press point is in window coordinates; the drag below shifts the window so this
            // point stays under the pointer, e.g. grabbed at (30,5), now at (50,9): the window
            // moves by (20,4).
            grab_x = Fl::event_x();
            grab_y = Fl::event_y();
            return 1;
        case FL_DRAG:
            window->position(window->x() - grab_x + Fl::event_x(),
                             window->y() - grab_y + Fl::event_y());
            return 1;
        case FL_RELEASE:
            window->redraw();
            return 1;
        case FL_ENTER:
        case FL_LEAVE:
            return 1;
        default:
            return Fl_Widget::handle(event);
    }
}

void DragBar::draw() {
    fl_color(line_color);
    // Dots one pixel long and five apart; the zero ends the dash list.
    char dashes[] = {1, 5, 0};
    fl_line_style(FL_DOT, 1, dashes);
    const int y1 = y() + (h() - 6) / 2, y2 = y() + (h() + 6) / 2;
    fl_line(x() + 10, y1, x() + w() - 10, y1);
    fl_line(x() + 10, y2, x() + w() - 10, y2);
    // Back to the solid default, so later drawing is not dotted.
    fl_line_style(0);
}

PanelWindow::PanelWindow(ControlPanel* p, Fl_Widget* a, float offset_x, float offset_y,
                         const char* title, Skin* skin, std::function<int(int)> keys)
    : Fl_Window(0, 0, 0, 0, title),
      panel(p),
      fx(offset_x),
      fy(offset_y),
      anchor(a),
      drag_bar(nullptr),
      close_button(nullptr),
      frame(nullptr),
      key_handler(std::move(keys)) {
    color(FL_BLACK);
    labeltype(FL_NO_LABEL);
    frame = new Fl_Box(FL_PLASTIC_UP_FRAME, 0, 0, 0, 0, nullptr);
    frame->color(49);
    // The frame is the first child and so is drawn beneath the panel, close button and drag bar,
    // which are added after it.
    end();
    if (panel) {
        add(panel);
        // A click on the panel's bare area then moves the focus to this window in handle.
        panel->clear_visible_focus();
    }
    close_button = new LumoButton(20, 20, nullptr);
    add(close_button);
    if (skin) skin->panel_close->apply(close_button);
    close_button->callback(close_cb, this);
    close_button->clear_visible_focus();
    drag_bar = new DragBar(this, 0, 0, 0, DragBar::HEIGHT);
    drag_bar->line_color = 49;
    add(drag_bar);
    lay_out();
    place();
}

void PanelWindow::close_cb(Fl_Widget*, void* data) {
    static_cast<PanelWindow*>(data)->hide();
}

void PanelWindow::lay_out() {
    // The top row is as tall as the taller of the drag bar and the close button; the panel sits
    // below it.
    const int top = std::max(drag_bar->h(), close_button->h());
    // Without a panel the window gets a 40 by 40 body.
    int pw = 40, ph = 40;
    if (panel) panel->preferred_size(&pw, &ph);
    if (panel) panel->resize(0, top, pw, ph);
    size(pw, ph + top);
    frame->resize(0, 0, pw, ph + top);
    // The drag bar covers the width left of the close button at the right end.
    drag_bar->resize(0, 0, pw - close_button->w(), drag_bar->h());
    close_button->resize(pw - close_button->w(), 0, close_button->w(), close_button->h());
}

namespace {

int offset(int size, float f) {
    // Values strictly between -1 and 1, except 0, are fractions of size; others are pixels: size
    // 200, f 0.25 gives 50, f -0.5 gives -100, f 30 gives 30.
    const bool fraction = f > -1.0f && f < 1.0f && f != 0.0f;
    return fraction ? static_cast<int>(size * f) : static_cast<int>(f);
}

}  // namespace

void PanelWindow::placement(int ax, int ay, int aw, int ah, float fx, float fy, int flags, int w,
                            int h, int bound_w, int bound_h, int& x, int& y) {
    x = ax + offset(aw, fx);
    y = ay + offset(ah, fy);
    // Flag 4 centres the window vertically on the offset point, 8 horizontally; 1 lines its bottom
    // up with the anchor's bottom, 2 its right edge with the anchor's right.
    if (flags & 4) y -= h / 2;
    if (flags & 8) x -= w / 2;
    if (flags & 1) y += ah - h;
    if (flags & 2) x += aw - w;
    // Kept inside the main window where it fits, and never above or left of it.
    if (bound_w > 0) x = std::min(x, bound_w - w);
    if (bound_h > 0) y = std::min(y, bound_h - h);
    // The zero clamp comes last, so a window wider than the bound starts at 0: bound 800, w 900
    // gives -100, then 0.
    x = std::max(x, 0);
    y = std::max(y, 0);
}

void PanelWindow::place() {
    // Without an anchor the window keeps its position; without an anchor window the bounds are 0,
    // meaning none.
    if (!anchor) return;
    const Fl_Window* top = anchor->window();
    int x = 0, y = 0;
    placement(anchor->x(), anchor->y(), anchor->w(), anchor->h(), fx, fy, flags, w(), h(),
              top ? top->w() : 0, top ? top->h() : 0, x, y);
    position(x, y);
}

namespace {

// The deepest visible widget under the mouse in g (g itself when none).
Fl_Widget* under_mouse(Fl_Group* g) {
    for (int i = g->children() - 1; i >= 0; --i) {
        Fl_Widget* c = g->child(i);
        if (!c->visible() || !Fl::event_inside(c)) continue;
        if (Fl_Group* cg = c->as_group(); cg && !c->as_window()) return under_mouse(cg);
        return c;
    }
    return g;
}

}  // namespace

// Every event is reported as used, so none goes on past this window; the key handler sees each one
// but pushes first.
int PanelWindow::handle(int event) {
    if (event == FL_PUSH) {
        Fl_Widget* under = under_mouse(this);
        if (under == this || !under->visible_focus()) Fl::focus(this);
        Fl_Window::handle(event);
        return 1;
    }
    if (key_handler && key_handler(event) == 1) return 1;
    Fl_Window::handle(event);
    return 1;
}
