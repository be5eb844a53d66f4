/*
 * Turns per-widget proportional rules into rectangles and applies them by resizing the widgets. A
 * SimGeom keeps fractions of the parent's width and height, pixel offsets and a minimum size.
 * LayoutEngine maps each widget to one rule, and layout() asks every rule for a rectangle relative
 * to the given parent size, then shifts it by the parent's origin. SimpLE creates the rules
 * directly, as one cell of a grid, or as the rows of a column.
 */
#include "widgets/sim_layout.h"

#include <FL/Fl_Widget.H>

#include <algorithm>
#include <cmath>

namespace {
// trunc(fraction * size) with the float fraction and the size as a float, in double precision.
int part(float fraction, int size) {
    // For example, 0.25 of 801 gives 200.25, which truncates to 200; truncation is toward zero, so
    // a negative product is rounded up.
    return static_cast<int>(
        std::trunc(static_cast<double>(fraction) * static_cast<double>(static_cast<float>(size))));
}
}  // namespace

LayoutGeometry::~LayoutGeometry() = default;
LayoutGeometry* LayoutGeometry::clone() const {
    return nullptr;
}
// layout() ignores this result, so a widget with a base rule is resized to the parent's origin
// with zero width and height.
bool LayoutGeometry::compute(int, int, int&, int&, int&, int&) const {
    return false;
}

SimGeom::SimGeom(int ox_, int oy_, float fx_, float fy_, float fw_, float fh_, int ow_, int oh_,
                 int min_w_, int min_h_)
    : ox(ox_),
      oy(oy_),
      fx(fx_),
      fy(fy_),
      fw(fw_),
      fh(fh_),
      ow(ow_),
      oh(oh_),
      min_w(min_w_),
      min_h(min_h_) {}

SimGeom* SimGeom::clone() const {
    return new SimGeom(*this);
}

bool SimGeom::compute(int W, int H, int& x, int& y, int& w, int& h) const {
    x = part(fx, W) + ox;
    y = part(fy, H) + oy;
    // With fw 0.5, ow 20 and a 30-pixel-wide parent, 15 - 20 = -5, which min_w 0 raises to 0.
    w = std::max(part(fw, W) - ow, min_w);
    h = std::max(part(fh, H) - oh, min_h);
    return true;
}

LayoutEngine::~LayoutEngine() {
    clear();
}

bool LayoutEngine::layout_from(Fl_Widget* group) {
    if (!group) return false;
    return layout(group->x(), group->y(), group->w(), group->h());
}

bool LayoutEngine::layout(int x, int y, int w, int h) {
    for (auto& entry : rules) {
        int rx = 0, ry = 0, rw = 0, rh = 0;
        entry.second->compute(w, h, rx, ry, rw, rh);
        entry.first->resize(x + rx, y + ry, rw, rh);
    }
    return true;
}

void LayoutEngine::clear() {
    for (auto& entry : rules) delete entry.second;
    rules.clear();
}

bool SimpLE::add(Fl_Widget* w, int ox, int oy, float fx, float fy, float fw, float fh, int ow,
                 int oh, int min_w, int min_h) {
    // A null widget or a second registration leaves the map unchanged and still reports success.
    if (!w || rules.count(w)) return true;
    rules[w] = new SimGeom(ox, oy, fx, fy, fw, fh, ow, oh, min_w, min_h);
    return true;
}

bool SimpLE::add_cell(Fl_Widget* w, int col, int row, int colspan, int rowspan, int ncols,
                      int nrows, int offx, int offy, float fx0, float fy0, float fw, float fh,
                      int gapx, int gapy, int marx, int mary) {
    // A grid without columns or rows has no cells; guard the divisions.
    if (ncols < 1) ncols = 1;
    if (nrows < 1) nrows = 1;
    const float cw = fw / ncols;
    const float rh = fh / nrows;
    const int mx = (ncols - 1) * marx / ncols;
    const int my = (nrows - 1) * mary / nrows;
    const float fx = col * cw + fx0;
    const float fy = row * rh + fy0;
    const float cell_w = colspan * cw;
    const float cell_h = rowspan * rh;
    // The first term is nonzero only when the span runs past the last column. For col 1 of 2 with
    // gapx 10 and marx 20, mx is 10, ox is -5 and ow is 20, so in a 400-pixel parent the cell
    // lands at x 195 with width 180.
    const int ox = ((col + colspan - 1) / ncols) * mx - col * gapx / ncols + offx;
    const int oy = ((row + rowspan - 1) / nrows) * my - row * gapy / nrows + offy;
    const int ow = (col + colspan) * gapx / ncols + mx;
    const int oh = (row + rowspan) * gapy / nrows + my;
    return add(w, ox, oy, fx, fy, cell_w, cell_h, ow, oh, 0, 0);
}

bool SimpLE::add_column(Fl_Widget* const* widgets, float fx0, float fy0, float fw, float fh) {
    if (!widgets) return true;
    // An array whose first entry is null registers nothing.
    int n = 0;
    while (widgets[n]) ++n;
    for (int j = 0; j < n; ++j)
        add_cell(widgets[j], 0, j, 1, 1, 1, n, 2, 2, fx0, fy0, fw, fh, 20, 4, 0, 5);
    return true;
}
