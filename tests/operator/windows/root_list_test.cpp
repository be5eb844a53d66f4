// The controller joined to the list view of a real root panel: clicks, the wheel and the
// scrollbar on the list run the controller's operations, and the list follows the cursor,
// the marks and the document.
#include "tests/widgets/gui_helpers.h"

#include <FL/Fl_Double_Window.H>

#include <memory>
#include <string>

#include "model/subtitle_doc.h"
#include "operator/control/heart.h"
#include "operator/panels/panel_tree.h"
#include "operator/panels/sub_list_numbered_button.h"
#include "operator/panels/sub_list_panel.h"
#include "operator/panels/title_panel.h"
#include "operator/settings/locale_name.h"
#include "operator/settings/prefs.h"
#include "operator/windows/main_window.h"
#include "operator/windows/root_parts.h"
#include "tests/operator/temp_home.h"
#include "widgets/drag_line.h"
#include "widgets/skin.h"

namespace {

class ListJoinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fl_open_display(); }
    void SetUp() override {
        h.prefs->with_spaces = 0;
        const std::string path = std::string(LUMO_FIXTURES) + "/list/show.srt";
        ASSERT_EQ(h.doc->load_file(path.c_str(), ParseOptions{FORMAT_GUESS, CANDY_ALWAYS}), 5);
        Fl_Group::current(nullptr);
        win = new Fl_Double_Window(800, 600);
        root = new TotalPanel(make_panel_context(h, &skin), 800, 600);
        win->end();
        parts = std::make_unique<RootParts>(h, *root, h.lang);
        root->relayout();
        lumo_test::show_and_draw(win);
        list = root->list;
    }
    void TearDown() override {
        parts.reset();
        delete win;
    }
    // A push with a mouse button on row slot i of the list, through the window.
    void push_row(int i, int button, int state = 0) {
        const SubListNumberedButton* r = list->rows.at(i);
        lumo_test::set_mouse(win, 200, r->y() + r->h() / 2);
        Fl::e_keysym = FL_Button + button;
        Fl::e_state = state | (FL_BUTTON1 << (button - 1));
        Fl::handle(FL_PUSH, win);
        lumo_test::release(win, 200, r->y() + r->h() / 2);
    }
    int wheel(int dy) {
        lumo_test::set_mouse(win, 200, list->y() + 5);
        Fl::e_dy = dy;
        Fl::e_dx = 0;
        return Fl::handle(FL_MOUSEWHEEL, win);
    }
    std::string title() const {
        const char* l = root->title->button->label();
        return l ? l : "";
    }

    TempHome home;
    FakeLocaleName locale{"C"};
    Heart h{&locale};
    Skin skin{SkinSettings{}};
    Fl_Double_Window* win = nullptr;
    TotalPanel* root = nullptr;
    std::unique_ptr<RootParts> parts;
    SubListPanel* list = nullptr;
};

TEST_F(ListJoinTest, TheListShowsTheDocumentFromTheCursor) {
    EXPECT_EQ(list->list, h.doc->subs);
    EXPECT_EQ(list->first_index, 0);
    ASSERT_EQ(list->rows_shown, 5);
    EXPECT_EQ(list->rows[4]->number, "5");
    // Between the title display and the controls.
    EXPECT_GE(list->y(), root->title->y() + root->title->h());
    EXPECT_LE(list->y() + list->h(), root->main->y());
    // Showing moves the top row behind the shown subtitle.
    h.show_next();
    EXPECT_EQ(list->first_index, 1);
    EXPECT_EQ(list->rows[0]->number, "2");
}

TEST_F(ListJoinTest, RowClicksMarkShowAndEdit) {
    // A click marks the row's subtitle, and the row shows it at once.
    push_row(2, FL_LEFT_MOUSE);
    EXPECT_TRUE(h.doc->subs->at(2)->is_marked());
    EXPECT_TRUE(list->rows[2]->subtitle.is_marked());
    push_row(2, FL_LEFT_MOUSE);
    EXPECT_FALSE(h.doc->subs->at(2)->is_marked());
    // Ctrl + click shows it and puts the cursor behind it.
    push_row(2, FL_LEFT_MOUSE, FL_CTRL);
    EXPECT_EQ(h.shown, 2);
    EXPECT_EQ(h.cursor, 3);
    EXPECT_EQ(list->first_index, 3);
    EXPECT_EQ(title(), h.doc->subs->at(2)->display_text());
    // The first row (now subtitle 4) is edited with a right click.
    push_row(0, FL_RIGHT_MOUSE);
    EXPECT_EQ(h.edit_index, 3);
    // A click on a row leaves the keys with the root panel, wherever they were before.
    Fl::focus(nullptr);
    push_row(1, FL_LEFT_MOUSE);
    EXPECT_EQ(Fl::focus(), root);
}

TEST_F(ListJoinTest, CtrlClickShowsTheRowEvenWhileABlankIsPending) {
    h.prefs->with_spaces = 1;
    h.show_next();  // shows subtitle 0; the next "next" would only blank
    ASSERT_TRUE(h.blank_pending);
    push_row(1, FL_LEFT_MOUSE, FL_CTRL);  // the top row is subtitle 1 now: show subtitle 2
    EXPECT_EQ(h.shown, 2);
    EXPECT_EQ(h.cursor, 3);
}

TEST_F(ListJoinTest, TheMarkIndicatorFollowsTheShownSubtitle) {
    h.show_next();  // the first subtitle is marked in the file
    EXPECT_TRUE(list->mark_indicator->visible());
    h.show_next();
    EXPECT_FALSE(list->mark_indicator->visible());
    h.toggle_mark_displayed();
    EXPECT_TRUE(list->mark_indicator->visible());
}

TEST_F(ListJoinTest, TheWheelAndTheScrollbarBrowse) {
    // More subtitles than rows, so that the knob has room to move.
    std::string text;
    for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\n\n";
    h.doc->set_from_utf8(text.c_str(), "many.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
    h.on_document_changed();
    ASSERT_EQ(h.doc->subs->count(), 40);
    ASSERT_LT(list->rows_shown, 40);
    h.show_next();
    ASSERT_EQ(title(), "line 1");
    struct Case {
        int dy, cursor;
    };
    const Case cases[] = {
        {1, 2},   // one notch down
        {-1, 1},  // one up
        {3, 6},   // a fast turn moves by five
        {-2, 1},  // also upward
        {-4, 0},  // never above the first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wheel(c.dy), 1);
        EXPECT_EQ(h.cursor, c.cursor) << c.dy;
        EXPECT_EQ(list->first_index, c.cursor) << c.dy;
        EXPECT_EQ(title(), "") << "browsing hides what was shown";
    }
    for (int i = 0; i < 10; ++i) wheel(3);
    EXPECT_EQ(h.cursor, 39);  // nor below the last
    // Dragging the knob to the top and back to the bottom moves the cursor along.
    const int sx = list->scrollbar->x() + 5;
    const int bottom = list->y() + list->h() - 1;
    lumo_test::push(win, sx, bottom);
    lumo_test::drag(win, sx, list->y());
    lumo_test::release(win, sx, list->y());
    EXPECT_EQ(h.cursor, 0);
    EXPECT_EQ(list->first_index, 0);
    lumo_test::push(win, sx, list->y() + 2);
    lumo_test::drag(win, sx, bottom);
    lumo_test::release(win, sx, bottom);
    EXPECT_EQ(h.cursor, 39);
    EXPECT_EQ(list->first_index, 39);
    EXPECT_EQ(list->scrollbar->value(), 39);
}

TEST_F(ListJoinTest, AnEmptyDocumentShowsNoRowsAndNoScrollbar) {
    ASSERT_TRUE(list->scrollbar->visible());
    h.replace_document(nullptr);
    h.on_document_changed();
    EXPECT_EQ(list->first_index, -1);
    EXPECT_FALSE(list->scrollbar->visible());
    for (const SubListNumberedButton* r : list->rows) EXPECT_FALSE(r->visible());
    // Browsing an empty document puts the cursor at 0, the count: still nothing to show.
    EXPECT_EQ(wheel(1), 1);
    EXPECT_EQ(h.cursor, 0);
    EXPECT_EQ(list->first_index, -1);
    EXPECT_FALSE(list->scrollbar->visible());
    lumo_test::redraw_now(win);
}

TEST_F(ListJoinTest, CandyColoursAreReloadedAfterAReset) {
    h.prefs->candy_colors[0] = 0x12345600;
    list->colors_changed();
    ASSERT_EQ(list->colors[0], 0x12345600u);
    h.reset_candy_colors();
    EXPECT_EQ(list->colors[0], 0x00FF0000u);  // FL_GREEN as its RGB value
}

TEST_F(ListJoinTest, TheDragLineAtItsExtremesLeavesNoNegativeSize) {
    for (int on_top : {1, 0}) {
        h.prefs->on_top = on_top;
        root->relayout();
        for (double pos : {root->drag->min_frac, root->drag->max_frac}) {
            root->drag->pos = pos;
            root->relayout();
            EXPECT_GE(list->h(), 0) << on_top << " " << pos;
            EXPECT_GE(root->title->h(), 0) << on_top << " " << pos;
            for (const SubListNumberedButton* r : list->rows) {
                EXPECT_GE(r->w(), 0);
                EXPECT_GE(r->h(), 0);
            }
            if (list->h() == 0) {
                EXPECT_EQ(list->rows_shown, 0);
                EXPECT_FALSE(list->scrollbar->visible());
                for (const SubListNumberedButton* r : list->rows) EXPECT_FALSE(r->visible());
            }
            lumo_test::redraw_now(win);
        }
    }
}

TEST_F(ListJoinTest, LeavingTakesBackOnlyTheList) {
    parts.reset();
    EXPECT_FALSE(list->commands.toggle_mark);
    push_row(1, FL_LEFT_MOUSE);
    EXPECT_FALSE(h.doc->subs->at(1)->is_marked());
    // The controller goes on without a list.
    h.show_next();
    h.move_cursor(1);
    EXPECT_EQ(h.cursor, 2);
}

}  // namespace
