/*
 * Keeps a splitter strip at a fraction of its parent's extent, within fraction limits and pixel
 * limits that every new position must pass. Positions come from the constructor, set_pos, flip and
 * pointer drags. Each accepted one calls place(), which recomputes the strip's geometry from the
 * parent. resize() also just calls place(), so parent resizes keep the fraction rather than the
 * pixel.
 */
#include "widgets/drag_line.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

#include <cmath>

// pos starts at the default so the line still has a position when both p and its clamped value are
// refused.
DragLine::DragLine(double p) : Fl_Widget(0, 0, 0, 0, ""), pos(DRAG_LINE_DEFAULT_POS) {
    color(FL_BLACK);
    // Colour of the line when not hovered: draw uses labelcolor, and no label is shown.
    labelcolor(0x55555500);
    labeltype(FL_NO_LABEL);
    box(FL_FLAT_BOX);
    if (!set_pos(p)) {
        double c = DRAG_LINE_DEFAULT_POS;
        if (clamp_into_limits(p, c)) set_pos(c);
    }
    place();
}

int DragLine::extent() const {
    const Fl_Group* p = parent();
    if (!p) return 0;
    return horizontal ? p->h() : p->w();
}

bool DragLine::accepts(double x) const {
    if (!std::isfinite(x)) return false;
    if (x < min_frac || x > max_frac) return false;
    // In doubles so that a huge fraction cannot overflow the pixel.
    const double pixel = std::trunc(extent() * x);
    if (pixel < min_px) return false;
    // The strip's far end, pixel + thickness, must not pass max_px. With extent 400, x = 0.3 and
    // thickness 20, the strip covers 120..140.
    if (max_px >= 0 && pixel + thickness > max_px) return false;
    return true;
}

bool DragLine::set_pos(double x) {
    if (!accepts(x)) return false;
    pos = x;
    place();
    return true;
}

int DragLine::pixel_pos() const {
    return static_cast<int>(std::trunc(extent() * pos));
}

bool DragLine::clamp_into_limits(double x, double& out) const {
    if (std::isnan(x)) x = DRAG_LINE_DEFAULT_POS;
    double lo = min_frac, hi = max_frac;
    if (!std::isfinite(lo)) lo = 0;
    if (!std::isfinite(hi)) hi = 1;
    if (x < lo) x = lo;
    if (x > hi) x = hi;
    const int ext = extent();
    if (ext > 0) {
        // Aim at the middle of a pixel so that truncation lands on the intended one.
        const double pixel = std::trunc(ext * x);
        // With extent 400 and min_px 150, x = 0.3 gives pixel 120 and becomes 150.5 / 400 =
        // 0.37625, which truncates to 150.
        if (pixel < min_px) x = (min_px + 0.5) / ext;
        if (max_px >= 0 && std::trunc(ext * x) + thickness > max_px)
            x = (max_px - thickness + 0.5) / ext;
    }
    // The pixel step can push x out of the fraction limits, and with no parent the pixel checks
    // use 0, so the result is checked again.
    if (!accepts(x)) return false;
    out = x;
    return true;
}

bool DragLine::flip() {
    const int ext = extent();
    const double old_min_frac = min_frac, old_max_frac = max_frac;
    const int old_min_px = min_px, old_max_px = max_px;
    min_frac = 1 - old_max_frac;
    max_frac = 1 - old_min_frac;
    // Without an upper limit there is nothing to mirror into a lower one.
    min_px = old_max_px < 0 ? 0 : ext - old_max_px;
    // For extent 400, max_px 300 becomes min_px 100, and min_px 0 becomes max_px 400. The limits
    // stay mirrored even when false is returned, and pos is then unchanged.
    max_px = ext - old_min_px;
    const double flipped = 1 - pos;
    if (set_pos(flipped)) return true;
    double c = flipped;
    if (!clamp_into_limits(flipped, c)) return false;
    return set_pos(c);
}

void DragLine::place() {
    const Fl_Group* p = parent();
    const int px = p ? p->x() : 0, py = p ? p->y() : 0;
    const int pw = p ? p->w() : 0, ph = p ? p->h() : 0;
    // Along the moving direction the strip starts at the parent's origin plus trunc(pos * extent);
    // across it, the strip takes the parent's full width or height.
    if (horizontal)
        Fl_Widget::resize(0, static_cast<int>(std::trunc(pos * ph)) + py, pw, thickness);
    else
        Fl_Widget::resize(static_cast<int>(std::trunc(pw * pos)) + px, 0, thickness, ph);
}

void DragLine::resize(int, int, int, int) {
    place();
}

int DragLine::handle(int event) {
    switch (event) {
        // Taking the push is what makes the following drags arrive here.
        case FL_PUSH:
        case FL_RELEASE:
            return 1;
        case FL_ENTER:
            hover = true;
            redraw();
            return 1;
        case FL_LEAVE:
            hover = false;
            redraw();
            return 1;
        case FL_DRAG: {
            const Fl_Group* p = parent();
            if (!p) return 1;
            // A parent of no size gives a non-finite fraction, which set_pos refuses.
            double x = horizontal ? double(Fl::event_y() - p->y()) / p->h()
                                  : double(Fl::event_x() - p->x()) / p->w();
            // A refused position leaves the line where it was; moved is called only after an
            // accepted one.
            if (set_pos(x) && moved) moved(this);
            return 1;
        }
        default:
            return Fl_Widget::handle(event);
    }
}

void DragLine::draw() {
    const Fl_Color old = fl_color();
    fl_color(hover ? hover_color : labelcolor());
    // Only a one-pixel line through the middle of the strip is drawn, e.g. 10 pixels in for
    // thickness 20, and the previous colour is restored afterwards.
    if (horizontal)
        fl_line(x(), y() + thickness / 2, x() + w(), y() + thickness / 2);
    else
        fl_line(x() + thickness / 2, y(), x() + thickness / 2, y() + h());
    fl_color(old);
    fl_line_style(0);
}
