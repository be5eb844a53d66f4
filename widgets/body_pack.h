// Packing groups: rows and columns laid out from their children's preferred sizes
// (not from the toolkit's proportional resizing), and the three-per-column button grid.
#pragma once

#include <FL/Fl_Group.H>

// Alignment flags of a packed run. "Along" is the packing direction, "across" the other.
constexpr int BP_END = 1;              // along: children end at the far side
constexpr int BP_CENTER = 2;           // along: children centred (when BP_END is not set)
constexpr int BP_SPREAD = 4;           // along: free space shared out between the children
constexpr int BP_CROSS_END = 8;        // across: each child at the far edge
constexpr int BP_CROSS_CENTER = 0x10;  // across: each child centred
constexpr int BP_CROSS_FILL = 0x20;    // across: each child stretched between the margins

// A group that places its own children whenever it is resized.
class BodyLayout : public Fl_Group {
public:
    BodyLayout(int x, int y, int w, int h, const char* label = nullptr);
    // Deletes the brains of the whole subtree and its own before the toolkit deletes the children.
    ~BodyLayout() override;
    // Moves and sizes the group alone (children are not scaled), then arranges them.
    void resize(int x, int y, int w, int h) override;
    virtual void arrange();
    virtual void measure(int& w, int& h);
};

// A row or a column with margins, spacing and alignment flags; the owner sets the fields.
class BodyPack : public BodyLayout {
public:
    bool horizontal;
    int flags = 0;
    int margin_left = 0;
    int margin_right = 0;
    int margin_top = 0;
    int margin_bottom = 0;
    int spacing = 0;

    // At (0, 0), 0 x 0, no label; becomes the current group until its owner ends it.
    explicit BodyPack(bool horizontal);
    void arrange() override;
    void measure(int& w, int& h) override;
};

// Natural size of a run of widgets (hidden ones skipped), margins included. Returns the
// number of visible widgets; with no array or count < 1 returns 0 and leaves w, h alone.
int measure_widget_run(Fl_Widget* const* widgets, int count, bool horizontal, int margin_left,
                       int margin_right, int margin_top, int margin_bottom, int spacing, int& w,
                       int& h);

// Places the visible widgets of a run inside (x, y, w, h); false when none is visible.
bool pack_widget_run(int x, int y, int w, int h, Fl_Widget* const* widgets, int count,
                     bool horizontal, int margin_left, int margin_right, int margin_top,
                     int margin_bottom, int spacing, int flags);

// Index of the n-th visible widget; count when fewer than n are visible; 0 when none is.
int visible_group_end(int n, Fl_Widget* const* widgets, int count);

// Columns of three visible widgets each. Measure: false when nothing is visible.
bool measure_column_grid(Fl_Widget* const* widgets, int count, int& w, int& h);
// Places the columns from x + 10 at y, each h high; false when widgets is null or nothing
// is visible.
bool pack_column_grid(Fl_Widget* const* widgets, int count, int x, int y, int h);
