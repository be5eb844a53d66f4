/*
 * Lays out FLTK widgets. measure_widget_run sums the preferred sizes of the visible widgets in a
 * row or column, plus spacing and margins. pack_widget_run uses that measure to place each widget
 * along the run and across it according to the BP_ flags. BodyPack applies these to its children
 * on every resize, and a grid of three visible widgets per column is built on the same functions.
 */
#include "widgets/body_pack.h"

#include <FL/Fl_Widget.H>

#include <algorithm>

#include "widgets/widget_brain.h"

BodyLayout::BodyLayout(int x, int y, int w, int h, const char* label)
    : Fl_Group(x, y, w, h, label) {}

BodyLayout::~BodyLayout() {
    // The brains of the children are released before this group's own brain is cleared.
    release_brains_within(this);
    set_widget_brain(this, nullptr);
}

void BodyLayout::resize(int x, int y, int w, int h) {
    // Calling Fl_Widget::resize sets only the group's box and skips Fl_Group's own resizing of the
    // children, which arrange then places.
    Fl_Widget::resize(x, y, w, h);
    arrange();
}

void BodyLayout::arrange() {}

void BodyLayout::measure(int& w, int& h) {
    w = 0;
    h = 0;
}

BodyPack::BodyPack(bool horiz) : BodyLayout(0, 0, 0, 0, nullptr), horizontal(horiz) {
    set_widget_brain(this, new BodyLayoutBrain(this));
}

void BodyPack::arrange() {
    pack_widget_run(x(), y(), w(), h(), array(), children(), horizontal, margin_left, margin_right,
                    margin_top, margin_bottom, spacing, flags);
}

void BodyPack::measure(int& w, int& h) {
    // Zeroed first because measure_widget_run leaves w and h untouched when there are no children.
    w = 0;
    h = 0;
    measure_widget_run(array(), children(), horizontal, margin_left, margin_right, margin_top,
                       margin_bottom, spacing, w, h);
}

int measure_widget_run(Fl_Widget* const* widgets, int count, bool horizontal, int margin_left,
                       int margin_right, int margin_top, int margin_bottom, int spacing, int& w,
                       int& h) {
    if (!widgets || count < 1) return 0;
    int n = 0, along = 0, across = 0;
    for (int i = 0; i < count; ++i) {
        Fl_Widget* wd = widgets[i];
        if (!wd || !wd->visible()) continue;
        int pw = 0, ph = 0;
        widget_preferred_size(wd, pw, ph);
        ++n;
        if (horizontal) {
            along += pw;
            across = std::max(across, ph);
        } else {
            along += ph;
            across = std::max(across, pw);
        }
    }
    // For example, horizontal, preferred sizes 30x20 and 40x25, spacing 5 and margins 2 give along
    // 75 and across 25, so w is 79 and h is 29.
    along += std::max(n - 1, 0) * spacing;
    w = horizontal ? along : across;
    h = horizontal ? across : along;
    w += margin_left + margin_right;
    h += margin_top + margin_bottom;
    return n;
}

bool pack_widget_run(int x, int y, int w, int h, Fl_Widget* const* widgets, int count,
                     bool horizontal, int margin_left, int margin_right, int margin_top,
                     int margin_bottom, int spacing, int flags) {
    int mw = 0, mh = 0;
    int n = measure_widget_run(widgets, count, horizontal, margin_left, margin_right, margin_top,
                               margin_bottom, spacing, mw, mh);
    if (n == 0) return false;

    // Along the run: origin, extent and start margin; across: the same for the other axis.
    const int along_o = horizontal ? x : y;
    const int along_start_margin = horizontal ? margin_left : margin_top;
    // With w 100 and the 79 measured above, free is 21; it is negative in an area smaller than the
    // measure.
    const int free = horizontal ? w - mw : h - mh;
    const int across_o = horizontal ? y : x;
    const int across_e = horizontal ? h : w;
    const int s = horizontal ? margin_top : margin_left;
    const int e = horizontal ? margin_bottom : margin_right;

    // The margins are already inside the measured size, so the end and centre placements
    // do not add the start margin again.
    int pos;
    if (flags & BP_END)
        pos = along_o + free;
    else if (flags & BP_CENTER)
        pos = along_o + free / 2;
    else
        pos = along_o + along_start_margin;
    // With BP_SPREAD the free space goes into the gaps: 21 over two widgets puts 21 more pixels
    // between them, and the integer remainder stays at the end.
    const int extra = ((flags & BP_SPREAD) && n > 1) ? free / (n - 1) : 0;

    for (int i = 0; i < count; ++i) {
        Fl_Widget* wd = widgets[i];
        if (!wd || !wd->visible()) continue;
        int pw = 0, ph = 0;
        widget_preferred_size(wd, pw, ph);
        const int a = horizontal ? pw : ph;
        const int c = horizontal ? ph : pw;
        int cpos, csize = c;
        // BP_CROSS_FILL stretches each widget to the cross extent less both margins; the other
        // cross placements keep the widget's preferred cross size.
        if (flags & BP_CROSS_END) {
            cpos = across_o + across_e - c - e;
        } else if (flags & BP_CROSS_CENTER) {
            cpos = across_o + s + (across_e - c - e - s) / 2;
        } else if (flags & BP_CROSS_FILL) {
            cpos = across_o + s;
            csize = across_e - s - e;
        } else {
            cpos = across_o + s;
        }
        if (horizontal)
            wd->resize(pos, cpos, a, csize);
        else
            wd->resize(cpos, pos, csize, a);
        pos += a + extra + spacing;
    }
    return true;
}

// Returns the index of the n-th visible widget, which equals the number of widgets before it. With
// n 4 and visibility yes, no, yes, yes, yes, it returns 4. With fewer than n visible widgets it
// returns count, or 0 when none is visible.
int visible_group_end(int n, Fl_Widget* const* widgets, int count) {
    if (!widgets || count < 1 || n < 1) return 0;
    int seen = 0;
    for (int i = 0; i < count; ++i) {
        if (widgets[i] && widgets[i]->visible()) {
            if (++seen == n) return i;
        }
    }
    return seen == 0 ? 0 : count;
}

namespace {

constexpr int kGridGap = 10;
constexpr int kGridSpacing = 2;

// Walks the columns of the grid (three visible widgets each); calls f(start, length, w, h)
// per column. Returns the number of columns. A remainder without a visible widget ends the
// walk instead of being cut again and again.
template <class F>
int for_each_grid_column(Fl_Widget* const* widgets, int count, F f) {
    int columns = 0;
    int start = 0;
    while (start < count) {
        // Asking for the fourth visible widget cuts a column that holds three visible widgets plus
        // any hidden ones among them.
        int len = visible_group_end(4, widgets + start, count - start);
        if (len <= 0) break;
        int cw = 0, ch = 0;
        if (measure_widget_run(widgets + start, len, false, 0, 0, 0, 0, kGridSpacing, cw, ch) == 0)
            break;
        f(start, len, cw, ch);
        ++columns;
        start += len;
    }
    return columns;
}

}  // namespace

bool measure_column_grid(Fl_Widget* const* widgets, int count, int& w, int& h) {
    if (!widgets) return false;
    int sum = 0, tallest = 0;
    int columns = for_each_grid_column(widgets, count, [&](int, int, int cw, int ch) {
        sum += cw;
        tallest = std::max(tallest, ch);
    });
    if (columns == 0) return false;
    // There is a gap of 10 before, between and after the columns, so widths 50 and 60 give 110
    // plus 30, which is 140.
    w = sum + kGridGap * (columns + 1);
    // The 15 matches the top margin of 5 and the bottom margin of 10 that pack_column_grid gives
    // each column.
    h = tallest + 15;
    return true;
}

bool pack_column_grid(Fl_Widget* const* widgets, int count, int x, int y, int h) {
    if (!widgets) return false;
    int col_x = x + kGridGap;
    int columns = for_each_grid_column(widgets, count, [&](int start, int len, int cw, int) {
        // Each column is as wide as its widest widget and spans the full height h, with its
        // widgets stretched to that width.
        pack_widget_run(col_x, y, cw, h, widgets + start, len, false, 0, 0, 5, 10, kGridSpacing,
                        BP_CROSS_FILL);
        col_x += cw + kGridGap;
    });
    return columns > 0;
}
