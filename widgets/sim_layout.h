// Proportional layout: each registered child gets a rule made of fractions of its parent's size,
// pixel offsets and a minimum size; laying out resizes every child by its rule.
#pragma once

#include <map>

class Fl_Widget;

class LayoutGeometry {
public:
    virtual ~LayoutGeometry();
    // A new copy; the base has nothing to copy and returns null.
    virtual LayoutGeometry* clone() const;
    // The widget's rectangle inside a W x H parent, relative to its origin; false when nothing
    // was written.
    virtual bool compute(int W, int H, int& x, int& y, int& w, int& h) const;
};

class SimGeom : public LayoutGeometry {
public:
    SimGeom(int ox, int oy, float fx, float fy, float fw, float fh, int ow, int oh, int min_w,
            int min_h);
    SimGeom* clone() const override;
    bool compute(int W, int H, int& x, int& y, int& w, int& h) const override;

    int ox, oy;    // pixels added to the position
    float fx, fy;  // position as fractions of the parent's size
    float fw, fh;  // size as fractions of the parent's size
    int ow, oh;    // pixels taken off the size
    int min_w, min_h;
};

// Owns the rules, never the widgets.
class LayoutEngine {
public:
    LayoutEngine() = default;
    LayoutEngine(const LayoutEngine&) = delete;
    LayoutEngine& operator=(const LayoutEngine&) = delete;
    virtual ~LayoutEngine();

    // layout() with the group's own rectangle.
    virtual bool layout_from(Fl_Widget* group);
    // Resizes every registered widget to (x + rule x, y + rule y, rule w, rule h).
    virtual bool layout(int x, int y, int w, int h);
    void clear();

    std::map<Fl_Widget*, LayoutGeometry*> rules;
};

class SimpLE : public LayoutEngine {
public:
    // Registers the widget with a new SimGeom; a widget already registered keeps its first rule.
    bool add(Fl_Widget* w, int ox, int oy, float fx, float fy, float fw, float fh, int ow, int oh,
             int min_w, int min_h);
    // Registers the widget for a cell (col, row, spans) of an ncols x nrows grid laid over the
    // fractional rectangle (fx0, fy0, fw, fh) of the parent, with gaps and margins in pixels.
    bool add_cell(Fl_Widget* w, int col, int row, int colspan, int rowspan, int ncols, int nrows,
                  int offx, int offy, float fx0, float fy0, float fw, float fh, int gapx, int gapy,
                  int marx, int mary);
    // Registers the widgets of a null-terminated array as the rows of one column.
    bool add_column(Fl_Widget* const* widgets, float fx0, float fy0, float fw, float fh);
};
