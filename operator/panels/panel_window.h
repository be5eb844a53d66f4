// A small floating window inside the main window that holds one panel, with a title strip to
// drag it by (DragBar) and a close button; it sizes itself from the panel's preferred size and
// places itself centred on an anchor widget. Keys reach the show first. GUI thread only.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include <functional>

#include "widgets/lumo_button.h"

class ControlPanel;
class Skin;

// The title strip: two dotted lines; dragging it moves its window.
class DragBar : public Fl_Widget {
public:
    static constexpr int HEIGHT = 20;

    Fl_Window* window;
    Fl_Color line_color = 49;
    int grab_x = 0, grab_y = 0;  // window coordinates of the last push

    DragBar(Fl_Window* window, int x, int y, int w, int h);
    int handle(int event) override;

protected:
    void draw() override;
};

class PanelWindow : public Fl_Window {
public:
    // Placement flags: 1 bottom edges aligned, 2 right edges, 4 centred vertically, 8
    // centred horizontally.
    static constexpr int PLACE_CENTRED = 12;

    ControlPanel* panel;  // child
    float fx, fy;       // offsets from the anchor: fractions of its size in (-1, 1) but 0, else px
    Fl_Widget* anchor;  // null: not placed
    int flags = PLACE_CENTRED;
    DragBar* drag_bar;
    LumoButton* close_button;
    Fl_Box* frame;
    // Every event but pushes goes here first; 1 uses it.
    std::function<int(int event)> key_handler;

    // Built at (0, 0) inside the current group (the caller adds it to the main window), laid
    // out around the panel's preferred size and placed on the anchor.
    PanelWindow(ControlPanel* panel, Fl_Widget* anchor, float fx, float fy, const char* title,
                Skin* skin, std::function<int(int event)> key_handler);

    // Moves the window to its place on the anchor again (the anchor may have moved).
    void place();
    // Where a w x h window goes against the anchor rectangle, clamped at 0 and, where it fits,
    // inside a bound_w x bound_h parent (a bound of 0: none).
    static void placement(int ax, int ay, int aw, int ah, float fx, float fy, int flags, int w,
                          int h, int bound_w, int bound_h, int& x, int& y);

    int handle(int event) override;

private:
    void lay_out();
    static void close_cb(Fl_Widget* w, void*);
};
