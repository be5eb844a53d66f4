// The splitter line between the title display and the subtitle list: a thin strip that the
// operator drags; its position is a fraction of the parent's height (or width, upright).
#pragma once

#include <FL/Fl_Widget.H>

// Position used when a stored one is not a number.
constexpr double DRAG_LINE_DEFAULT_POS = 0.3;

class DragLine : public Fl_Widget {
public:
    void (*moved)(DragLine*) = nullptr;  // called after a drag moved the line
    int thickness = 20;
    bool horizontal = true;  // lies across the parent and moves along its height
    double pos;
    double min_frac = 0;
    double max_frac = 1;
    int min_px = 0;
    int max_px = -1;  // the strip must end at or before this pixel; -1: no limit
    bool hover = false;
    Fl_Color hover_color = FL_RED;

    // Built while its parent is the current group. A position outside the limits (it may come
    // from a settings file) is clamped into them; NaN gives DRAG_LINE_DEFAULT_POS.
    explicit DragLine(double pos);

    // False, and nothing changes, for a non-finite fraction or one the limits refuse.
    bool set_pos(double x);
    int pixel_pos() const;
    // Mirrors the limits and the position for a layout turned upside down. A position the new
    // limits refuse is clamped into them; false only when no position satisfies them.
    bool flip();

    int handle(int event) override;
    // Ignores its arguments: the line places itself from its parent and position.
    void resize(int x, int y, int w, int h) override;

    // Parent extent along the moving direction (0 without a parent).
    int extent() const;

protected:
    void draw() override;

private:
    bool accepts(double x) const;
    // Nearest fraction to x that the limits accept; false when there is none.
    bool clamp_into_limits(double x, double& out) const;
    void place();
};
