// Preferred sizes, packed rows and columns, and the three-per-column grid.
// gtest before the toolkit: its X11 headers define None.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <memory>
#include <string>
#include <vector>

#include "widgets/body_pack.h"
#include "widgets/widget_brain.h"

namespace {

// A brain of a fixed preferred size; counts its destruction.
struct FixedBrain : WidgetBrain {
    // Returned unchanged by preferred_size, so a pack sees exactly these numbers whatever the
    // widget's own size.
    int pw, ph;
    // Optional counter that the destructor bumps, letting tests observe which code path freed the
    // brain; null means no counting.
    int* deleted;
    FixedBrain(Fl_Widget* w, int bw, int bh, int* del = nullptr)
        : WidgetBrain(w), pw(bw), ph(bh), deleted(del) {}
    ~FixedBrain() override {
        if (deleted) ++*deleted;
    }
    bool preferred_size(int& w, int& h) override {
        w = pw;
        h = ph;
        return true;
    }
};

// The box is created at 1 x 1 so that any other size seen later comes from layout, not
// construction; the caller owns and deletes it.
Fl_Box* fixed_box(int w, int h) {
    auto* b = new Fl_Box(0, 0, 1, 1);
    set_widget_brain(b, new FixedBrain(b, w, h));
    return b;
}

// Computes the expected label extent the same way the brains are assumed to, so the tests compare
// against the active font rather than fixed pixel counts.
void measure_text(const char* text, Fl_Font font, Fl_Fontsize size, int& w, int& h) {
    fl_font(font, size);
    // fl_measure wraps to a nonzero incoming width, so both values are zeroed first to get the
    // unwrapped single-line extent.
    w = h = 0;
    fl_measure(text, w, h, 1);
}

// Compared as a whole so one EXPECT_EQ checks a widget's full geometry; operator<< below lets
// gtest print both sides on failure.
struct Rect {
    int x, y, w, h;
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.x << "," << r.y << "," << r.w << "," << r.h << ")";
}
Rect rect_of(const Fl_Widget* w) {
    return {w->x(), w->y(), w->w(), w->h()};
}

class PackTest : public ::testing::Test {
protected:
    // A display must be open before fl_font and fl_measure can report real text extents.
    void SetUp() override {
        fl_open_display();
        win = new Fl_Window(0, 0, 400, 300);
        // Ending the window right away keeps widgets created later in the tests out of it unless a
        // test calls begin() again.
        win->end();
    }
    // Deleting the window also deletes any children a test added to it, such as the nested packs.
    void TearDown() override { delete win; }
    Fl_Window* win = nullptr;
};

TEST_F(PackTest, WidgetBrainPreferredSizes) {
    struct Case {
        const char* label;
        Fl_Boxtype box;
        bool check;
        int bw, bh;  // expected border widths
    };
    // Expected borders come from Fl::box_dw and Fl::box_dh for named box types, while the three
    // raw box values carry their expected borders as plain numbers.
    const Case cases[] = {
        {"OK", FL_UP_BOX, false, Fl::box_dw(FL_UP_BOX), Fl::box_dh(FL_UP_BOX)},
        {"OK", FL_UP_BOX, true, Fl::box_dw(FL_UP_BOX), Fl::box_dh(FL_UP_BOX)},
        {"Connect", FL_PLASTIC_UP_FRAME, false, Fl::box_dw(FL_PLASTIC_UP_FRAME),
         Fl::box_dh(FL_PLASTIC_UP_FRAME)},
        {"OK", static_cast<Fl_Boxtype>(48), false, 11, 11},
        {"OK", static_cast<Fl_Boxtype>(49), false, 11, 11},
        {"OK", static_cast<Fl_Boxtype>(50), false, 0, 0},
        {nullptr, FL_UP_BOX, false, Fl::box_dw(FL_UP_BOX), Fl::box_dh(FL_UP_BOX)},
    };
    for (const Case& c : cases) {
        Fl_Button b(0, 0, 10, 10, c.label);
        b.box(c.box);
        b.labelsize(17);
        int lw = 0, lh = 0;
        if (c.label) measure_text(c.label, b.labelfont(), 17, lw, lh);
        // The check-button brain is expected to add exactly 30 to the plain brain's width and
        // nothing to its height.
        std::unique_ptr<WidgetBrain> brain(c.check ? new CheckButtonBrain(&b)
                                                   : new WidgetBrain(&b));
        int w = -1, h = -1;
        ASSERT_TRUE(brain->preferred_size(w, h));
        // Width is label width plus horizontal border plus 20; with no label the label terms stay
        // 0, so only border and padding remain.
        EXPECT_EQ(w, lw + c.bw + 20 + (c.check ? 30 : 0))
            << (c.label ? c.label : "(none)") << " box " << c.box;
        EXPECT_EQ(h, lh + c.bh + 6) << (c.label ? c.label : "(none)");
    }
    // A brain with no widget reports failure and must leave the caller's values untouched, which
    // the preset 7 detects.
    WidgetBrain orphan(nullptr);
    int w = 7, h = 7;
    EXPECT_FALSE(orphan.preferred_size(w, h));
    EXPECT_EQ(w, 7);
}

TEST_F(PackTest, InputAndSpinnerBrainsMeasureInTheirTextFont) {
    Fl_Input in(0, 0, 10, 10);
    in.textfont(FL_COURIER);
    in.textsize(14);
    struct Case {
        int chars, lines;
        int measured;  // letters actually measured
    };
    // Only the third case exceeds 100: it measures 100 letters and expects the width scaled by
    // 150/100.
    const Case cases[] = {{10, 1, 10}, {100, 2, 100}, {150, 1, 100}, {7, 3, 7}};
    for (const Case& c : cases) {
        MLInputBrain brain(&in, c.chars, c.lines);
        int mw, mh;
        measure_text(std::string(c.measured, 'W').c_str(), FL_COURIER, 14, mw, mh);
        int w = 0, h = 0;
        ASSERT_TRUE(brain.preferred_size(w, h));
        // Integer scaling as written here, for example 150 * mw / 100, so rounding must match the
        // brain's own arithmetic exactly.
        EXPECT_EQ(w, c.measured == c.chars ? mw : c.chars * mw / c.measured) << c.chars;
        EXPECT_EQ(h, c.lines * mh) << c.chars;
    }
    {
        // Zero characters is valid and yields 0 x 0 even with two lines, while negative counts are
        // rejected.
        MLInputBrain zero(&in, 0, 2);
        int w = 5, h = 5;
        EXPECT_TRUE(zero.preferred_size(w, h));
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        MLInputBrain neg_chars(&in, -1, 1), neg_lines(&in, 3, -1);
        EXPECT_FALSE(neg_chars.preferred_size(w, h));
        EXPECT_FALSE(neg_lines.preferred_size(w, h));
    }

    Fl_Spinner sp(0, 0, 50, 20);
    sp.textfont(FL_TIMES);
    sp.textsize(12);
    struct SCase {
        int chars, measured;
    };
    // The measured digit count is chars + 3 up to 64 chars; for 70 the test measures 64 digits and
    // expects mw * 73 / 64.
    for (const SCase& c : {SCase{4, 7}, SCase{0, 3}, SCase{64, 67}, SCase{70, 64}}) {
        SpinnerBrain brain(&sp, c.chars);
        int mw, mh;
        measure_text(std::string(c.measured, '0').c_str(), FL_TIMES, 12, mw, mh);
        int w = 0, h = 0;
        ASSERT_TRUE(brain.preferred_size(w, h));
        EXPECT_EQ(w, c.measured == c.chars + 3 ? mw : mw * (c.chars + 3) / c.measured) << c.chars;
        EXPECT_EQ(h, mh);
    }
    SpinnerBrain neg(&sp, -1);
    int w, h;
    EXPECT_FALSE(neg.preferred_size(w, h));
}

TEST_F(PackTest, BrainOwnershipAndPanelLink) {
    Fl_Box box(0, 0, 30, 40);
    int deleted = 0;
    Fl_Group panel_group(0, 0, 10, 10);
    panel_group.end();
    Fl_Group* panel = &panel_group;

    // Before any brain is set there is no panel, and linking one fails because there is no brain
    // to hold it.
    EXPECT_EQ(brain_panel(&box), nullptr);
    EXPECT_FALSE(link_brain_panel(&box, panel));

    set_widget_brain(&box, new FixedBrain(&box, 1, 2, &deleted));
    EXPECT_TRUE(link_brain_panel(&box, panel));
    EXPECT_EQ(brain_panel(&box), panel);

    // Replacing deletes the old brain; setting null deletes the current one.
    set_widget_brain(&box, new FixedBrain(&box, 3, 4, &deleted));
    EXPECT_EQ(deleted, 1);
    // The link lives on the brain, so the replacement brain starts without a panel.
    EXPECT_EQ(brain_panel(&box), nullptr);
    set_widget_brain(&box, nullptr);
    EXPECT_EQ(deleted, 2);
    // Clearing the brain also clears user_data, so no dangling pointer is left behind.
    EXPECT_EQ(box.user_data(), nullptr);

    // Callback data that is not a brain is never taken for one, nor deleted.
    int data = 0;
    box.user_data(&data);
    // Foreign user_data is not read as a brain, so widget_preferred_size falls back to the
    // widget's current 30 x 40.
    EXPECT_EQ(widget_brain(&box), nullptr);
    int w = 0, h = 0;
    widget_preferred_size(&box, w, h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 40);
    // With foreign data in place, clearing still resets user_data; the stack int is left for its
    // own scope to release.
    set_widget_brain(&box, nullptr);
    EXPECT_EQ(box.user_data(), nullptr);

    // Destroying a plain widget frees its brain too (the toolkit has no hook of its own for it).
    {
        auto* plain = new Fl_Box(0, 0, 1, 1);
        set_widget_brain(plain, new FixedBrain(plain, 1, 1, &deleted));
        delete plain;
        // Brains of plain widgets are freed only once collect_orphan_brains runs after the widget
        // is gone, which is what brings the counter to 3.
        collect_orphan_brains();
    }
    EXPECT_EQ(deleted, 3);

    // A pack deletes the brains below it when it is destroyed.
    {
        auto* outer = new BodyPack(true);
        auto* inner = new BodyPack(false);
        auto* leaf = new Fl_Box(0, 0, 1, 1);
        set_widget_brain(leaf, new FixedBrain(leaf, 1, 1, &deleted));
        inner->end();
        outer->end();
        // Deleting the outer pack reaches the leaf two levels down; the packs' own brains are not
        // counted, so only the leaf adds to the counter.
        delete outer;
    }
    EXPECT_EQ(deleted, 4);
}

TEST_F(PackTest, MeasureRuns) {
    std::vector<Fl_Widget*> w3 = {fixed_box(40, 20), fixed_box(40, 20), fixed_box(40, 20)};
    std::vector<Fl_Widget*> mixed = {fixed_box(10, 30), fixed_box(50, 5), fixed_box(99, 99)};
    mixed[2]->hide();
    std::vector<Fl_Widget*> hidden = {fixed_box(10, 10), fixed_box(20, 20)};
    for (auto* h : hidden) h->hide();
    struct Case {
        const char* name;
        std::vector<Fl_Widget*>* widgets;
        bool horizontal;
        int ml, mr, mt, mb, spacing;
        int n, w, h;
    };
    // Row of three: 2 + 40 + 5 + 40 + 5 + 40 + 2 = 134 wide and 2 + 20 + 2 = 24 tall; with hidden
    // widgets only the visible ones count, giving 1 + 10 + 4 + 50 + 3 = 68 for the mixed row.
    const Case cases[] = {
        {"row of three", &w3, true, 2, 2, 2, 2, 5, 3, 134, 24},
        {"column of three", &w3, false, 2, 2, 2, 2, 5, 3, 44, 74},
        {"hidden skipped, row", &mixed, true, 1, 3, 5, 7, 4, 2, 68, 42},
        {"hidden skipped, column", &mixed, false, 1, 3, 5, 7, 4, 2, 54, 51},
        {"all hidden: margins only", &hidden, true, 1, 2, 3, 4, 9, 0, 3, 7},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        int n = measure_widget_run(c.widgets->data(), static_cast<int>(c.widgets->size()),
                                   c.horizontal, c.ml, c.mr, c.mt, c.mb, c.spacing, w, h);
        EXPECT_EQ(n, c.n) << c.name;
        EXPECT_EQ(w, c.w) << c.name;
        EXPECT_EQ(h, c.h) << c.name;
    }
    int w = -5, h = -6;
    // A null array or a zero count returns 0 and leaves w and h at their preset values.
    EXPECT_EQ(measure_widget_run(nullptr, 3, true, 1, 1, 1, 1, 1, w, h), 0);
    EXPECT_EQ(measure_widget_run(w3.data(), 0, true, 1, 1, 1, 1, 1, w, h), 0);
    EXPECT_EQ(w, -5);
    EXPECT_EQ(h, -6);
    for (auto* v : {&w3, &mixed, &hidden})
        for (auto* x : *v) delete x;
}

TEST_F(PackTest, PackRunsAlongAndAcross) {
    // Three 40 x 20 children, spacing 5, margins 2 on every side: natural size 134 x 24.
    struct Case {
        const char* name;
        bool horizontal;
        int x, y, w, h, flags;
        std::vector<Rect> expect;
    };
    // Along the run, spread shares free space among the gaps: 200 - 134 = 66 split over two gaps
    // gives 33 each, so x goes 102, 180, 258. Across, end places y at 10 + 50 - 2 - 20 = 38 and
    // fill makes height 50 - 4 = 46.
    const Case cases[] = {
        {"row, start",
         true,
         100,
         50,
         200,
         40,
         0,
         {{102, 52, 40, 20}, {147, 52, 40, 20}, {192, 52, 40, 20}}},
        {"row, spread: free 66, extra 33",
         true,
         100,
         50,
         200,
         24,
         BP_SPREAD,
         {{102, 52, 40, 20}, {180, 52, 40, 20}, {258, 52, 40, 20}}},
        {"row, end: first at x + free, last ends 4 before x + w",
         true,
         100,
         50,
         144,
         24,
         BP_END,
         {{110, 52, 40, 20}, {155, 52, 40, 20}, {200, 52, 40, 20}}},
        {"row, centre",
         true,
         100,
         50,
         144,
         24,
         BP_CENTER,
         {{105, 52, 40, 20}, {150, 52, 40, 20}, {195, 52, 40, 20}}},
        {"row, end beats centre",
         true,
         100,
         50,
         144,
         24,
         BP_END | BP_CENTER,
         {{110, 52, 40, 20}, {155, 52, 40, 20}, {200, 52, 40, 20}}},
        {"row, across end",
         true,
         0,
         10,
         134,
         50,
         BP_CROSS_END,
         {{2, 38, 40, 20}, {47, 38, 40, 20}, {92, 38, 40, 20}}},
        {"row, across centre",
         true,
         0,
         10,
         134,
         50,
         BP_CROSS_CENTER,
         {{2, 25, 40, 20}, {47, 25, 40, 20}, {92, 25, 40, 20}}},
        {"row, across fill",
         true,
         0,
         10,
         134,
         50,
         BP_CROSS_FILL,
         {{2, 12, 40, 46}, {47, 12, 40, 46}, {92, 12, 40, 46}}},
        {"row, across end beats centre and fill",
         true,
         0,
         10,
         134,
         50,
         BP_CROSS_END | BP_CROSS_CENTER | BP_CROSS_FILL,
         {{2, 38, 40, 20}, {47, 38, 40, 20}, {92, 38, 40, 20}}},
        {"row, too narrow: free is negative",
         true,
         0,
         0,
         100,
         24,
         BP_END,
         {{-34, 2, 40, 20}, {11, 2, 40, 20}, {56, 2, 40, 20}}},
        {"column, start",
         false,
         10,
         20,
         100,
         200,
         0,
         {{12, 22, 40, 20}, {12, 47, 40, 20}, {12, 72, 40, 20}}},
        {"column, spread",
         false,
         10,
         20,
         44,
         100,
         BP_SPREAD,
         {{12, 22, 40, 20}, {12, 60, 40, 20}, {12, 98, 40, 20}}},
        {"column, end and across fill",
         false,
         10,
         20,
         60,
         84,
         BP_END | BP_CROSS_FILL,
         {{12, 30, 56, 20}, {12, 55, 56, 20}, {12, 80, 56, 20}}},
        {"column, across end",
         false,
         10,
         20,
         60,
         74,
         BP_CROSS_END,
         {{28, 22, 40, 20}, {28, 47, 40, 20}, {28, 72, 40, 20}}},
        {"column, across centre",
         false,
         10,
         20,
         60,
         74,
         BP_CROSS_CENTER,
         {{20, 22, 40, 20}, {20, 47, 40, 20}, {20, 72, 40, 20}}},
    };
    for (const Case& c : cases) {
        // Fresh boxes for each case, since packing moves them and a previous case's positions must
        // not leak into the next.
        std::vector<Fl_Widget*> ws = {fixed_box(40, 20), fixed_box(40, 20), fixed_box(40, 20)};
        ASSERT_TRUE(
            pack_widget_run(c.x, c.y, c.w, c.h, ws.data(), 3, c.horizontal, 2, 2, 2, 2, 5, c.flags))
            << c.name;
        for (size_t i = 0; i < ws.size(); ++i)
            EXPECT_EQ(rect_of(ws[i]), c.expect[i]) << c.name << " #" << i;
        for (auto* x : ws) delete x;
    }
}

TEST_F(PackTest, PackSkipsHiddenAndRefusesAnEmptyRun) {
    std::vector<Fl_Widget*> ws = {fixed_box(40, 20), fixed_box(30, 10), fixed_box(40, 20)};
    ws[1]->hide();
    // The hidden child gets an odd position so the test can prove packing never touches it.
    ws[1]->resize(7, 8, 9, 10);
    ASSERT_TRUE(pack_widget_run(0, 0, 300, 30, ws.data(), 3, true, 0, 0, 0, 0, 5, 0));
    EXPECT_EQ(rect_of(ws[0]), (Rect{0, 0, 40, 20}));
    EXPECT_EQ(rect_of(ws[1]), (Rect{7, 8, 9, 10}));
    // The hidden child takes no slot and adds no spacing, so the third box follows the first at 40
    // + 5 = 45.
    EXPECT_EQ(rect_of(ws[2]), (Rect{45, 0, 40, 20}));
    // A single child with spreading gets no extra.
    ws[2]->hide();
    // With one visible child there are no gaps to share the spread among, so it sits at the left
    // margin of 3.
    ASSERT_TRUE(pack_widget_run(0, 0, 300, 30, ws.data(), 3, true, 3, 0, 0, 0, 5, BP_SPREAD));
    EXPECT_EQ(rect_of(ws[0]), (Rect{3, 0, 40, 20}));
    ws[0]->hide();
    // With no visible child, or a null array, packing reports failure.
    EXPECT_FALSE(pack_widget_run(0, 0, 300, 30, ws.data(), 3, true, 0, 0, 0, 0, 5, 0));
    EXPECT_FALSE(pack_widget_run(0, 0, 300, 30, nullptr, 3, true, 0, 0, 0, 0, 5, 0));
    for (auto* x : ws) delete x;
}

TEST_F(PackTest, BodyPackArrangesNestedPacksOnResize) {
    win->begin();
    auto* outer = new BodyPack(false);
    // Margins of 4, spacing 6 and across-fill make the vertical pack stretch every child to the
    // inner width.
    outer->margin_left = outer->margin_right = outer->margin_top = outer->margin_bottom = 4;
    outer->spacing = 6;
    outer->flags = BP_CROSS_FILL;
    auto* row = new BodyPack(true);
    row->spacing = 3;
    Fl_Widget* a = fixed_box(50, 10);
    Fl_Widget* b = fixed_box(20, 30);
    row->end();
    Fl_Widget* c = fixed_box(80, 15);
    // A large hidden child that would dominate the measurement if hidden widgets were counted.
    Fl_Widget* gone = fixed_box(500, 500);
    gone->hide();
    outer->end();
    win->end();

    EXPECT_EQ(outer->parent(), win);
    EXPECT_EQ(row->parent(), outer);
    EXPECT_EQ(a->parent(), row);

    int w = 0, h = 0;
    outer->measure(w, h);
    // The row measures 50 + 3 + 20 = 73, narrower than the 80-wide box, so the box sets the width.
    EXPECT_EQ(w, 4 + 80 + 4);           // widest child: the row is 73 wide
    EXPECT_EQ(h, 4 + 30 + 6 + 15 + 4);  // the row is as tall as its tallest child
    int bw = 0, bh = 0;
    widget_preferred_size(outer, bw, bh);  // through its brain
    EXPECT_EQ(bw, w);
    EXPECT_EQ(bh, h);

    outer->resize(10, 20, 200, 100);
    EXPECT_EQ(rect_of(outer), (Rect{10, 20, 200, 100}));
    // The row is stretched across to 200 - 4 - 4 = 192 but keeps its measured height of 30.
    EXPECT_EQ(rect_of(row), (Rect{14, 24, 192, 30}));
    EXPECT_EQ(rect_of(a), (Rect{14, 24, 50, 10}));  // the row places its own children
    // Nested packing follows from the outer resize: b lands at 14 + 50 + 3 = 67.
    EXPECT_EQ(rect_of(b), (Rect{67, 24, 20, 30}));
    // The box follows the row at 24 + 30 + 6 = 60 and is also filled to 192 wide.
    EXPECT_EQ(rect_of(c), (Rect{14, 60, 192, 15}));

    // No children: 0 x 0 whatever the margins. All hidden: just the margins, and arrange
    // leaves them where they are.
    auto* empty = new BodyPack(true);
    // Created after the window was ended, so this pack and the next have no parent and are deleted
    // at the end of the test.
    empty->end();
    empty->margin_left = 3;
    empty->margin_top = 9;
    empty->measure(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    auto* all_hidden = new BodyPack(true);
    Fl_Widget* h1 = fixed_box(10, 10);
    all_hidden->end();
    h1->hide();
    h1->resize(1, 2, 3, 4);
    all_hidden->margin_left = 3;
    all_hidden->margin_bottom = 5;
    all_hidden->measure(w, h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 5);
    // Arranging a pack whose only child is hidden must leave that child at its preset geometry.
    all_hidden->resize(0, 0, 100, 100);
    EXPECT_EQ(rect_of(h1), (Rect{1, 2, 3, 4}));
    delete empty;
    delete all_hidden;
}

TEST_F(PackTest, VisibleGroupEnd) {
    std::vector<Fl_Widget*> ws;
    for (int i = 0; i < 8; ++i) ws.push_back(fixed_box(10, 10));
    ws[1]->hide();
    ws[5]->hide();
    // visible: 0 2 3 4 6 7
    struct Case {
        int n, count, expect;
    };
    // Visible indices are 0 2 3 4 6 7; the result is the index of the n-th visible widget, such as
    // 7 for n = 6, or one past the last visible one when fewer exist, such as 8 for n = 7 and 3
    // when count is 3.
    for (const Case& c : {Case{4, 8, 4}, Case{1, 8, 0}, Case{2, 8, 2}, Case{6, 8, 7}, Case{7, 8, 8},
                          Case{4, 3, 3}, Case{4, 0, 0}}) {
        EXPECT_EQ(visible_group_end(c.n, ws.data(), c.count), c.expect) << c.n << " of " << c.count;
    }
    for (auto* w : ws) w->hide();
    // With no visible widget the result is 0.
    EXPECT_EQ(visible_group_end(4, ws.data(), 8), 0);
    for (auto* w : ws) delete w;
}

TEST_F(PackTest, ColumnGrid) {
    struct Case {
        int visible;
        int columns;
    };
    for (const Case& c : {Case{1, 1}, Case{3, 1}, Case{4, 2}, Case{5, 2}, Case{9, 3}}) {
        std::vector<Fl_Widget*> ws;
        // Widths 30, 37, 44 and heights 20, 21, 22 grow with i, so the widest and tallest in each
        // column are easy to predict.
        for (int i = 0; i < c.visible; ++i) ws.push_back(fixed_box(30 + 7 * i, 20 + i));
        int w = 0, h = 0;
        ASSERT_TRUE(measure_column_grid(ws.data(), c.visible, w, h));
        int sum = 0, tallest = 0;
        for (int col = 0; col < c.columns; ++col) {
            int widest = 0, height = 0, n = 0;
            for (int i = col * 3; i < c.visible && i < col * 3 + 3; ++i, ++n) {
                widest = std::max(widest, 30 + 7 * i);
                height += 20 + i;
            }
            // Rows in a column are 2 apart; with 4 visible, column 0 is 20 + 21 + 22 + 4 = 67 tall
            // and 44 wide and column 1 is 51 wide, giving 125 x 82.
            height += 2 * (n - 1);
            sum += widest;
            tallest = std::max(tallest, height);
        }
        // Each column adds 10, plus one more 10, so three columns cost 40 on top of the widths.
        EXPECT_EQ(w, sum + 10 * (c.columns + 1)) << c.visible;
        EXPECT_EQ(h, tallest + 15) << c.visible;
        for (auto* x : ws) delete x;
    }

    // Five visible (one hidden among them): columns of three and two; the hidden widget stays
    // where it was; each widget is as wide as the widest of its column.
    std::vector<Fl_Widget*> ws = {fixed_box(50, 20), fixed_box(70, 20), fixed_box(999, 999),
                                  fixed_box(40, 20), fixed_box(30, 25), fixed_box(60, 20)};
    ws[2]->hide();
    ws[2]->resize(1, 1, 1, 1);
    // The grid starts 10 right and 5 below the given origin, and the hidden widget is skipped when
    // the columns of three are filled.
    ASSERT_TRUE(pack_column_grid(ws.data(), 6, 100, 50, 300));
    EXPECT_EQ(rect_of(ws[0]), (Rect{110, 55, 70, 20}));
    EXPECT_EQ(rect_of(ws[1]), (Rect{110, 77, 70, 20}));
    EXPECT_EQ(rect_of(ws[2]), (Rect{1, 1, 1, 1}));
    EXPECT_EQ(rect_of(ws[3]), (Rect{110, 99, 70, 20}));
    // The second column starts after the first column's 70 width and a 10 gap: 110 + 70 + 10 =
    // 190.
    EXPECT_EQ(rect_of(ws[4]), (Rect{190, 55, 60, 25}));
    EXPECT_EQ(rect_of(ws[5]), (Rect{190, 82, 60, 20}));
    int w = 0, h = 0;
    ASSERT_TRUE(measure_column_grid(ws.data(), 6, w, h));
    EXPECT_EQ(w, 70 + 60 + 30);
    // Column 0 is 20 + 20 + 20 + 2 + 2 = 64 tall and column 1 is 25 + 20 + 2 = 47, so the tallest
    // gives 64 + 15.
    EXPECT_EQ(h, 64 + 15);

    // Every widget hidden: nothing is placed, false, and the walk ends.
    for (auto* x : ws) {
        x->hide();
        x->resize(3, 4, 5, 6);
    }
    // With everything hidden, packing and measuring both return false, and the preset rectangles
    // show that nothing was moved.
    EXPECT_FALSE(pack_column_grid(ws.data(), 6, 0, 0, 100));
    EXPECT_FALSE(measure_column_grid(ws.data(), 6, w, h));
    for (auto* x : ws) EXPECT_EQ(rect_of(x), (Rect{3, 4, 5, 6}));
    EXPECT_FALSE(pack_column_grid(nullptr, 6, 0, 0, 100));
    EXPECT_FALSE(pack_column_grid(ws.data(), 0, 0, 0, 100));
    for (auto* x : ws) delete x;
}

}  // namespace
