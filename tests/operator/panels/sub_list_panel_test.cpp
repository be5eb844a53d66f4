#include "operator/panels/sub_list_panel.h"

#include "tests/widgets/gui_helpers.h"

#include <FL/Fl_Double_Window.H>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/subtitle_doc.h"
#include "operator/panels/sub_list_numbered_button.h"
#include "widgets/skin.h"

namespace {

using lumo_test::Rgb;

std::string fixture(const char* name) {
    return std::string(LUMO_FIXTURES) + "/list/" + name;
}

// What the view asked of the controller, one line per call.
struct Calls {
    std::vector<std::string> log;
    void connect(SubListCommands& c) {
        c.show_row = [this](int i) { log.push_back("show " + std::to_string(i)); };
        c.toggle_mark = [this](int i) { log.push_back("mark " + std::to_string(i)); };
        c.edit_row = [this](int i) { log.push_back("edit " + std::to_string(i)); };
        c.move_cursor = [this](int s) { log.push_back("move " + std::to_string(s)); };
        c.set_cursor = [this](int i) { log.push_back("cursor " + std::to_string(i)); };
    }
};

SubList numbered_list(int n) {
    SubList l;
    for (int i = 0; i < n; ++i) {
        Subtitle s;
        s.open().source_text = s.open().display_text = "line " + std::to_string(i + 1);
        l.append(s);
    }
    return l;
}

class ListViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fl_open_display(); }
    static SkinSettings settings() {
        SkinSettings s;
        s.list_font_size = 24;
        s.list_font_color = FL_GREEN;
        s.title_font_color = 0x00FFFF00;  // the indicator's star: cyan, unlike the yellow row star
        return s;
    }
    void SetUp() override { Fl_Group::current(nullptr); }
    void TearDown() override { delete win; }

    // A window filled by the view.
    SubListPanel* open(int w, int h) {
        win = new Fl_Double_Window(w, h);
        view = new SubListPanel(&skin, candy, w, h);
        win->end();
        calls.connect(view->commands);
        view->restyle();
        lumo_test::show_and_draw(win);
        return view;
    }
    void show_list(SubList* l, int first = 0) {
        view->set_document(l, first);
        view->set_first(first);
        view->relayout();
        lumo_test::redraw_now(win);
    }
    int visible_rows() const {
        return static_cast<int>(std::count_if(view->rows.begin(), view->rows.end(),
                                              [](Fl_Widget* r) { return r->visible() != 0; }));
    }

    Skin skin{settings()};
    Fl_Color candy[8] = {0xFF000000, 0x4060FF00, 0xFFA00000, 0x00FFFF00,
                         0xFFFFFF00, 0x80808000, 0xFF800000, 0x8000FF00};
    Fl_Double_Window* win = nullptr;
    SubListPanel* view = nullptr;
    Calls calls;
};

TEST_F(ListViewTest, BuildsItsScrollbarIndicatorAndColumns) {
    open(400, 300);
    EXPECT_STREQ(view->name, "ANONYMOUS");
    ASSERT_EQ(view->children(), 2);
    EXPECT_EQ(view->first_index, 0);
    EXPECT_EQ(view->rows_shown, 0);
    EXPECT_EQ(view->row_gap, 16);  // 24 * 2 / 3
    EXPECT_EQ(view->margin, 0);
    EXPECT_EQ(view->clip_children(), 0u);
    EXPECT_FALSE(view->mark_indicator->visible());
    EXPECT_EQ(view->mark_indicator->w(), 30);
    EXPECT_EQ(view->mark_indicator->h(), 30);
    EXPECT_EQ(view->mark_indicator->image(), skin.list_star);
    EXPECT_EQ(view->scrollbar->min_knob, 25);
    EXPECT_EQ(view->scrollbar->color(), 0x55555500u);
    EXPECT_EQ(view->scrollbar->box(), FL_NO_BOX);
    EXPECT_EQ(view->scrollbar->visible_focus(), 0u);
    // The columns are measured in the row font: the start is the widest, the number the
    // narrowest, and all of them take room.
    EXPECT_GT(view->number_width, 20);
    EXPECT_GT(view->duration_width, view->number_width);
    EXPECT_GT(view->start_width, view->duration_width);
    ASSERT_EQ(view->colors.size(), 8u);
    EXPECT_EQ(view->colors[1], 0x4060FF00u);
    // Placed at the right edge, the indicator left of the scrollbar.
    view->resize(0, 0, 400, 300);
    EXPECT_EQ(view->scrollbar->x(), 390);
    EXPECT_EQ(view->scrollbar->h(), 300);
    EXPECT_EQ(view->mark_indicator->x(), 400 - 10 - 30 - 10);
    EXPECT_EQ(view->mark_indicator->y(), 5);
}

TEST_F(ListViewTest, AnEmptyDocumentHasNoTopRowAndNoScrollbar) {
    open(400, 300);
    SubList full = numbered_list(30);
    show_list(&full);
    ASSERT_GT(view->rows_shown, 0);
    ASSERT_TRUE(view->scrollbar->visible());
    // The rows shown before stay counted; an empty list must still not be divided by.
    SubList empty;
    struct Case {
        SubList* list;
        int first;
    };
    const Case cases[] = {{&empty, 0}, {&empty, 5}, {nullptr, 0}, {&empty, -1}};
    for (const Case& c : cases) {
        view->set_document(c.list, c.first);
        EXPECT_EQ(view->first_index, -1);
        view->set_first(0);  // browsing in an empty document puts the cursor at 0
        EXPECT_EQ(view->first_index, -1);
        view->relayout();
        EXPECT_EQ(visible_rows(), 0);
        EXPECT_FALSE(view->scrollbar->visible());
        lumo_test::redraw_now(win);
    }
    EXPECT_TRUE(calls.log.empty());
}

TEST_F(ListViewTest, RowsAreCreatedWhenNeededAndReusedAfterwards) {
    open(400, 200);
    SubList l = numbered_list(40);
    show_list(&l);
    const int n = view->rows_shown;
    ASSERT_GE(n, 3);
    ASSERT_EQ(static_cast<int>(view->rows.size()), n);  // no row beyond the bottom was made
    const std::vector<SubListNumberedButton*> made = view->rows;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(made[i]->index, i);
        EXPECT_EQ(made[i]->number, std::to_string(i + 1));
        EXPECT_EQ(made[i]->subtitle.display_text(), "line " + std::to_string(i + 1));
        EXPECT_EQ(made[i]->parent(), view);
        EXPECT_EQ(made[i]->w(), 390);  // the scrollbar keeps its strip
    }
    EXPECT_LT(made[n - 1]->y(), 200);  // the last row starts inside, perhaps cut off
    // Browsing refills the same rows.
    view->set_first(10);
    EXPECT_EQ(view->rows, made);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(made[i]->index, 10 + i);
        EXPECT_EQ(made[i]->number, std::to_string(11 + i));
        EXPECT_EQ(made[i]->subtitle.display_text(), "line " + std::to_string(11 + i));
    }
    // Rows hold copies: a changed document shows only after the next layout.
    l.at(10)->open().display_text = "changed";
    EXPECT_EQ(made[0]->subtitle.display_text(), "line 11");
    view->relayout();
    EXPECT_EQ(made[0]->subtitle.display_text(), "changed");
    // A taller panel makes more rows and keeps the old ones in front.
    view->resize(0, 0, 400, 400);
    const int more = view->rows_shown;
    EXPECT_GT(more, n);
    ASSERT_EQ(static_cast<int>(view->rows.size()), more);
    EXPECT_TRUE(std::equal(made.begin(), made.end(), view->rows.begin()));
    // A lower one hides what no longer fits, without deleting it.
    view->resize(0, 0, 400, 60);
    EXPECT_LT(view->rows_shown, n);
    EXPECT_EQ(static_cast<int>(view->rows.size()), more);
    EXPECT_EQ(visible_rows(), view->rows_shown);
    // Near the end only the subtitles left fill rows.
    view->resize(0, 0, 400, 400);
    view->set_first(38);
    EXPECT_EQ(view->rows_shown, 2);
    EXPECT_EQ(visible_rows(), 2);
    EXPECT_EQ(view->rows[1]->number, "40");
}

TEST_F(ListViewTest, BehindTheLastSubtitleNoRowsAndTheKnobAtTheEnd) {
    open(400, 300);
    SubList l = numbered_list(12);
    show_list(&l);
    const int shown = view->rows_shown;
    ASSERT_GT(shown, 0);
    view->set_first(12);
    EXPECT_EQ(view->first_index, 12);
    EXPECT_EQ(visible_rows(), 0);
    EXPECT_EQ(view->rows_shown, shown);  // kept from the last layout that found rows
    ASSERT_TRUE(view->scrollbar->visible());
    EXPECT_EQ(view->scrollbar->value(), 12);
    EXPECT_EQ(view->scrollbar->knob_top() + view->scrollbar->knob_length(), 300);
    view->set_first(0);
    EXPECT_EQ(view->scrollbar->knob_top(), 0);
}

TEST_F(ListViewTest, AnEmptySubtitleIsOneLineHigh) {
    open(400, 300);
    SubList l;
    Subtitle a, empty;
    a.open().display_text = "A";
    l.append(a);
    l.append(empty);
    show_list(&l);
    ASSERT_EQ(view->rows_shown, 2);
    EXPECT_GT(view->rows[0]->h(), 10);
    EXPECT_EQ(view->rows[1]->h(), view->rows[0]->h());
    EXPECT_EQ(view->rows[1]->y(), view->rows[0]->h() + view->row_gap);
}

// A push with a mouse button (1..3) and keys held, through the window's own event path.
int push_button(Fl_Window* win, int x, int y, int button, int state) {
    lumo_test::set_mouse(win, x, y);
    Fl::e_keysym = FL_Button + button;
    Fl::e_state = state | (FL_BUTTON1 << (button - 1));
    Fl::e_is_click = 0;
    Fl::e_clicks = 0;
    const int used = Fl::handle(FL_PUSH, win);
    lumo_test::release(win, x, y);
    return used;
}

TEST_F(ListViewTest, ClicksOnARowGoToTheController) {
    open(400, 300);
    SubList l = numbered_list(20);
    show_list(&l, 4);
    ASSERT_GE(view->rows_shown, 3);
    const SubListNumberedButton* third = view->rows[2];
    const int cx = 100, cy = third->y() + third->h() / 2;
    struct Case {
        int button, state;
        const char* call;  // null: none, and the push is not taken by the row
    };
    const Case cases[] = {
        {1, 0, "mark 6"},       {1, FL_CTRL, "show 6"},  {3, 0, "edit 6"},
        {3, FL_CTRL, "edit 6"}, {1, FL_SHIFT, "mark 6"}, {2, 0, nullptr},
    };
    for (const Case& c : cases) {
        calls.log.clear();
        push_button(win, cx, cy, c.button, c.state);
        if (c.call) {
            EXPECT_EQ(calls.log, std::vector<std::string>{c.call}) << c.button << " " << c.state;
        } else {
            EXPECT_TRUE(calls.log.empty()) << c.button;
            Fl::e_keysym = FL_Button + c.button;
            EXPECT_EQ(const_cast<SubListNumberedButton*>(third)->handle(FL_PUSH), 0);
        }
    }
    // The gap between two rows belongs to no row.
    calls.log.clear();
    push_button(win, cx, third->y() - view->row_gap / 2, 1, 0);
    EXPECT_TRUE(calls.log.empty());
    // A row without an owner takes nothing.
    SubListNumberedButton lone(nullptr, nullptr, 3);
    Fl::e_keysym = FL_Button + 1;
    EXPECT_EQ(lone.handle(FL_PUSH), 0);
    EXPECT_EQ(lone.handle(FL_ENTER), 0);
    EXPECT_EQ(lone.number, "4");
}

TEST_F(ListViewTest, TheWheelBrowsesAndTheScrollbarMovesTheCursor) {
    open(400, 300);
    SubList l = numbered_list(50);
    show_list(&l, 0);
    struct Case {
        int x, dy;
        int used;
        const char* call;
    };
    const Case cases[] = {
        {100, 1, 1, "move 1"},
        {100, -1, 1, "move -1"},
        {100, 3, 1, "move 3"},
        {100, 0, 0, nullptr},  // a sideways swipe
    };
    for (const Case& c : cases) {
        calls.log.clear();
        lumo_test::set_mouse(win, c.x, 150);
        Fl::e_dy = c.dy;
        Fl::e_dx = c.dy == 0 ? 1 : 0;
        EXPECT_EQ(Fl::handle(FL_MOUSEWHEEL, win), c.used) << c.dy;
        if (c.call)
            EXPECT_EQ(calls.log, std::vector<std::string>{c.call});
        else
            EXPECT_TRUE(calls.log.empty());
    }
    // Outside the view the wheel is not ours.
    calls.log.clear();
    lumo_test::set_mouse(win, 100, 150);
    view->resize(0, 0, 400, 100);
    Fl::e_dy = 1;
    EXPECT_EQ(view->handle(FL_MOUSEWHEEL), 0);
    EXPECT_TRUE(calls.log.empty());
    view->resize(0, 0, 400, 300);

    // Dragging the knob to the bottom asks for the last subtitle; the list follows only when
    // the controller sets the first index.
    calls.log.clear();
    lumo_test::push(win, 395, 5);
    lumo_test::drag(win, 395, 299);
    lumo_test::release(win, 395, 299);
    ASSERT_FALSE(calls.log.empty());
    EXPECT_EQ(calls.log.back(), "cursor 49");
    EXPECT_EQ(view->first_index, 0);
    // Setting the first index moves the knob without asking again.
    calls.log.clear();
    view->set_first(20);
    EXPECT_EQ(view->scrollbar->value(), 20);
    EXPECT_TRUE(calls.log.empty());
}

TEST_F(ListViewTest, CandyColourTable) {
    open(200, 100);
    view->set_candy_color(3, FL_YELLOW);
    EXPECT_EQ(view->colors[3], 0xFFFF0000u);  // a palette index becomes its RGB value
    view->set_candy_color(7, 0x12345600);
    EXPECT_EQ(view->colors[7], 0x12345600u);
    const std::vector<Fl_Color> before = view->colors;
    view->set_candy_color(8, FL_RED);
    view->set_candy_color(-1, FL_RED);
    EXPECT_EQ(view->colors, before);
    // The settings changed: reloading takes them again.
    candy[0] = FL_BLUE;
    view->colors_changed();
    EXPECT_EQ(view->colors[0], 0x0000FF00u);
    EXPECT_EQ(view->colors[3], 0x00FFFF00u);
}

// Pixels near a colour inside a rectangle of the window, read back from the screen.
struct Shot {
    int w = 0, h = 0;
    std::vector<uchar> rgb;
    explicit Shot(Fl_Window* win) : w(win->w()), h(win->h()), rgb(static_cast<size_t>(w) * h * 3) {
        win->make_current();
        fl_read_image(rgb.data(), 0, 0, w, h);
    }
    int count(Fl_Color c, int x0, int y0, int x1, int y1, int tolerance = 40) const {
        const Rgb want = lumo_test::rgb_of(c);
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
                const uchar* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                n += std::abs(p[0] - want[0]) < tolerance && std::abs(p[1] - want[1]) < tolerance &&
                     std::abs(p[2] - want[2]) < tolerance;
            }
        return n;
    }
    // The leftmost column from x0 on holding the colour in the rows [y0, y1), or -1.
    int first_x(Fl_Color c, int x0, int y0, int y1) const {
        for (int x = x0; x < w; ++x)
            if (count(c, x, y0, x + 1, y1) > 0) return x;
        return -1;
    }
    void save(const std::string& name) const {
        const std::string path = std::string(LUMO_TEST_OUT) + "/" + name + ".ppm";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fprintf(f, "P6\n%d %d\n255\n", w, h);
            std::fwrite(rgb.data(), 1, rgb.size(), f);
            std::fclose(f);
        }
    }
};

TEST_F(ListViewTest, ATimedListShowsNumbersTimesStarsAndCandyColours) {
    SubtitleDoc doc;
    ParseOptions options;
    options.candy_mode = CANDY_ALWAYS;
    ASSERT_EQ(doc.load_file(fixture("show.srt").c_str(), options), 5);
    ASSERT_TRUE(doc.subs->flags & LIST_TIMED);
    open(760, 300);
    show_list(doc.subs);
    ASSERT_EQ(view->rows_shown, 5);
    const Shot shot(win);
    shot.save("list_view_timed");
    const RowColumns col = row_columns(true, view->number_width, view->start_width,
                                       view->duration_width, view->star_width());
    auto row_y = [&](int i) {
        return std::make_pair(view->rows[i]->y(), view->rows[i]->y() + view->rows[i]->h());
    };
    const Fl_Color grey = SubListPanel::NUMBER_COLOR, magenta = SubListPanel::COMMENT_COLOR;
    for (int i = 0; i < 5; ++i) {
        const auto [y0, y1] = row_y(i);
        const bool comment = i == 1;
        // Number: grey, or magenta on the comment line.
        EXPECT_GT(shot.count(comment ? magenta : grey, col.number, y0, col.start, y1), 5) << i;
        EXPECT_EQ(shot.count(comment ? grey : magenta, col.number, y0, col.start, y1), 0) << i;
        // Start and duration in grey on every timed row, the comment line's too.
        EXPECT_GT(shot.count(grey, col.start, y0, col.duration, y1), 20) << i;
        EXPECT_GT(shot.count(grey, col.duration, y0, col.star, y1), 10) << i;
        // The yellow star only on the marked first row.
        EXPECT_EQ(shot.count(FL_YELLOW, col.star, y0, col.text, y1) > 5, i == 0) << i;
    }
    // Texts in their candy colours; the comment line wholly magenta; the empty row none.
    const int text_x = col.text, end_x = 750;
    auto text_count = [&](int i, Fl_Color c) {
        const auto [y0, y1] = row_y(i);
        return shot.count(c, text_x, y0, end_x, y1);
    };
    EXPECT_GT(text_count(0, candy[0]), 30);
    EXPECT_GT(text_count(1, magenta), 30);
    EXPECT_EQ(text_count(1, FL_GREEN), 0);
    EXPECT_GT(text_count(2, candy[1]), 30);
    EXPECT_EQ(text_count(3, candy[1]) + text_count(3, FL_GREEN), 0);
    EXPECT_GT(text_count(4, candy[2]), 30);
    // Black between the rows and under the scrollbar's knob strip's left.
    const auto [g0, g1] =
        std::make_pair(view->rows[0]->y() + view->rows[0]->h(), view->rows[1]->y());
    EXPECT_EQ(shot.count(FL_BLACK, 0, g0, 750, g1, 1), 750 * (g1 - g0));
    // Every row fits: the knob fills the scrollbar's strip.
    EXPECT_GT(shot.count(0x55555500, 750, 0, 760, 300, 8), 10 * 250);
    // The mark indicator: hidden, then the title-coloured star in the top right corner.
    const int ix = 760 - 10 - 30 - 10;
    EXPECT_EQ(shot.count(0x00FFFF00, ix, 5, ix + 30, 35), 0);
    view->show_mark_indicator(true);
    lumo_test::redraw_now(win);
    EXPECT_GT(Shot(win).count(0x00FFFF00, ix, 5, ix + 30, 35), 20);
    Shot(win).save("list_view_timed_indicator");
    view->show_mark_indicator(false);
    lumo_test::redraw_now(win);
    EXPECT_EQ(Shot(win).count(0x00FFFF00, ix, 5, ix + 30, 35), 0);
}

TEST_F(ListViewTest, AnUntimedListHasNoTimeColumns) {
    SubtitleDoc doc;
    ASSERT_EQ(doc.load_file(fixture("plain.txt").c_str(), ParseOptions()), 5);
    ASSERT_FALSE(doc.subs->flags & LIST_TIMED);
    open(600, 400);
    show_list(doc.subs);
    ASSERT_EQ(view->rows_shown, 5);
    const Shot shot(win);
    shot.save("list_view_untimed");
    const RowColumns col = row_columns(false, view->number_width, 0, 0, view->star_width());
    const Fl_Color grey = SubListPanel::NUMBER_COLOR;
    for (int i = 0; i < 5; ++i) {
        const int y0 = view->rows[i]->y(), y1 = y0 + view->rows[i]->h();
        // Grey only in the number column: there are no times.
        EXPECT_GT(shot.count(grey, 0, y0, col.star, y1) +
                      shot.count(SubListPanel::COMMENT_COLOR, 0, y0, col.star, y1),
                  5)
            << i;
        EXPECT_EQ(shot.count(grey, col.star, y0, 590, y1), 0) << i;
        // Text in the list colour starts right behind the star column, where a timed list
        // would still show its start time.
        // (The comment's number is magenta too: look behind it.)
        const int tx = shot.first_x(i == 3 ? SubListPanel::COMMENT_COLOR : FL_GREEN,
                                    view->number_width, y0, y1);
        if (i == 1) {
            EXPECT_EQ(tx, -1);  // the empty subtitle
        } else {
            EXPECT_GE(tx, col.text) << i;
            EXPECT_LT(tx, view->number_width + view->start_width) << i;
        }
        EXPECT_EQ(shot.count(FL_YELLOW, col.star, y0, col.text, y1) > 5, i == 4) << i;
    }
    // The comment line is magenta, number and text.
    const int y3 = view->rows[3]->y();
    EXPECT_GT(shot.count(SubListPanel::COMMENT_COLOR, 0, y3, col.star, y3 + view->rows[3]->h()), 5);
    EXPECT_EQ(shot.count(FL_GREEN, 0, y3, 590, y3 + view->rows[3]->h()), 0);
}

// A line far wider than the view is drawn up to its row's right edge and no further: the
// scrollbar's strip beside it stays free of text.
TEST_F(ListViewTest, AWideLineStopsAtItsRowsEdge) {
    SubList l = numbered_list(3);
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += "MMMM ";
    l.at(1)->open().source_text = l.at(1)->open().display_text = wide;
    open(600, 300);
    show_list(&l);
    ASSERT_EQ(view->rows_shown, 3);
    const Shot shot(win);
    shot.save("list_view_wide_line");
    SubListNumberedButton* row = view->rows[1];
    const int y0 = row->y(), y1 = row->y() + row->h();
    EXPECT_GT(shot.count(FL_GREEN, row->x() + row->w() - 40, y0, row->x() + row->w(), y1), 20);
    EXPECT_EQ(shot.count(FL_GREEN, row->x() + row->w(), y0, 600, y1), 0);
}

TEST_F(ListViewTest, NoNegativeSizesInATinyPanel) {
    open(400, 300);
    SubList l = numbered_list(5);
    show_list(&l);
    struct Case {
        int w, h;
    };
    const Case cases[] = {{400, 0}, {5, 300}, {0, 0}, {9, 1}};
    for (const Case& c : cases) {
        view->resize(0, 0, c.w, c.h);
        for (Fl_Widget* r : view->rows) {
            EXPECT_GE(r->w(), 0) << c.w << "x" << c.h;
            EXPECT_GE(r->h(), 0) << c.w << "x" << c.h;
        }
        EXPECT_GE(view->scrollbar->h(), 0);
        if (c.h == 0) {
            EXPECT_EQ(visible_rows(), 0);
        }
        lumo_test::redraw_now(win);
    }
}

}  // namespace
