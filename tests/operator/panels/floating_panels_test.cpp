// The keyboard-help and About windows inside a main window: their sizes and places, dragging,
// keys passed on to the show, and closing through "Ok" or the close button; the help text
// parser and the placement rule without a display.
#include "tests/operator/panels/panel_test_util.h"  // first: the test framework before X11

#include "operator/panels/floating_panels.h"

#include <FL/Fl_Box.H>

#include <string>
#include <vector>

#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "operator/panels/about_panel.h"
#include "operator/panels/help_panel.h"
#include "operator/panels/panel_window.h"
#include "operator/settings/lang_table.h"
#include "operator/settings/prefs.h"
#include "tests/operator/control/fake_parts.h"
#include "widgets/skin.h"

namespace {

using Keys = std::vector<std::string>;

TEST(HelpText, ParsesKeysAndDescriptionsInPairs) {
    const struct {
        const char* text;
        std::vector<HelpRow> rows;
    } cases[] = {
        {"", {}},
        {"no bars at all", {}},
        {"A|first", {{{"A"}, "first"}}},
        {"A|first|", {{{"A"}, "first"}}},
        {"A|first|dangling", {{{"A"}, "first"}}},
        {"A;B; C |both|D|last", {{{"A", "B", " C "}, "both"}, {{"D"}, "last"}}},
        {"|empty keys", {{{""}, "empty keys"}}},
    };
    for (const auto& c : cases) {
        const std::vector<HelpRow> rows = HelpPanel::parse(c.text);
        ASSERT_EQ(rows.size(), c.rows.size()) << c.text;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].keys, c.rows[i].keys) << c.text;
            EXPECT_EQ(rows[i].description, c.rows[i].description) << c.text;
        }
    }
    // The program's own table.
    const std::vector<HelpRow> rows = HelpPanel::parse(KEYBOARD_HELP_TEXT);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0].keys, Keys{"@->"});
    EXPECT_EQ(rows[0].description, "Show next subtitle");
    EXPECT_EQ(rows[2].keys, (Keys{" 0 ", " C ", "Backspace", "@<-"}));
    EXPECT_EQ(rows[5].keys, (Keys{"Enter", " * "}));
    EXPECT_EQ(rows[8].description, "Display subtitle immediately");
}

TEST(PanelWindowPlace, CentresOnTheAnchorAndStaysInside) {
    const struct {
        int ax, ay, aw, ah;
        float fx, fy;
        int flags, w, h, bound_w, bound_h;
        int x, y;
    } cases[] = {
        {0, 100, 800, 400, 0.5f, 0.5f, 12, 600, 420, 0, 0, 100, 90},
        {10, 10, 100, 100, 0.5f, 0.5f, 12, 600, 420, 0, 0, 0, 0},   // clamped at 0
        {0, 0, 800, 600, 0.5f, 0.5f, 0, 100, 100, 0, 0, 400, 300},  // no centring
        {0, 0, 800, 600, 30.0f, -1.0f, 0, 100, 100, 0, 0, 30, 0},   // pixels (y -1 clamped)
        {0, 0, 800, 600, 0.0f, 0.0f, 3, 100, 100, 0, 0, 700, 500},  // right and bottom edges
        {500, 400, 300, 200, 0.5f, 0.5f, 12, 600, 420, 800, 600, 200, 180},  // kept inside
    };
    for (const auto& c : cases) {
        int x = -99, y = -99;
        PanelWindow::placement(c.ax, c.ay, c.aw, c.ah, c.fx, c.fy, c.flags, c.w, c.h, c.bound_w,
                               c.bound_h, x, y);
        EXPECT_EQ(x, c.x) << c.ax << "," << c.ay << " flags " << c.flags;
        EXPECT_EQ(y, c.y) << c.ax << "," << c.ay << " flags " << c.flags;
    }
}

class FloatingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fl_open_display(); }
    void SetUp() override {
        h.doc->set_from_utf8("One\n\nTwo\n", "f.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
        h.on_document_changed();
        parts.install(h);
        h.prefs->with_spaces = 0;  // every press shows the next subtitle
        Fl_Group::current(nullptr);
        win = new Fl_Double_Window(800, 600);
        list = new Fl_Box(0, 100, 800, 400);
        win->end();
        floating = std::make_unique<FloatingPanels>(
            win, &skin, h.lang, [this]() -> Fl_Widget* { return list; },
            [this](int event) { return h.handle_key(event); }, "<h1>About</h1><p>words</p>");
        lumo_test::show_and_draw(win);
    }
    void TearDown() override {
        floating.reset();
        delete win;
    }
    TempHome home;
    FakeLocaleName locale{"C"};
    Heart h{&locale};
    lumo_test::FakeParts parts;
    Skin skin{SkinSettings{}};
    Fl_Double_Window* win = nullptr;
    Fl_Box* list = nullptr;
    std::unique_ptr<FloatingPanels> floating;
};

TEST_F(FloatingTest, HelpWindowShowsTheTableAndPassesKeysToTheShow) {
    floating->toggle_help();
    PanelWindow* w = floating->help;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->visible());
    EXPECT_EQ(w->parent(), win);
    auto* panel = dynamic_cast<HelpPanel*>(w->panel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->texts.size(), 9u);
    EXPECT_EQ(panel->keys.size(), 13u);
    EXPECT_STREQ(panel->title->label(), "Keyboard Controls");
    EXPECT_STREQ(panel->keys[2]->label(), " 0 ");
    // The keys of one row right-aligned in one column, each description right of them.
    EXPECT_GT(panel->keys[2]->x(), panel->keys[3]->x());
    EXPECT_EQ(panel->keys[0]->x() + panel->keys[0]->w(), panel->keys[2]->x() + panel->keys[2]->w());
    EXPECT_GT(panel->texts[0]->x(), panel->keys[0]->x() + panel->keys[0]->w());
    EXPECT_EQ(w->w(), panel->width);
    EXPECT_EQ(w->h(), panel->height + 20);
    EXPECT_EQ(w->close_button->x(), w->w() - 20);
    EXPECT_EQ(w->close_button->y(), 0);
    EXPECT_EQ(w->drag_bar->w(), w->w() - 20);
    // Centred on the list.
    EXPECT_EQ(w->x(), std::max(0, 400 - w->w() / 2));
    EXPECT_EQ(w->y(), std::max(0, 300 - w->h() / 2));

    // The right arrow with the focus in the help window still shows the next subtitle.
    panel_test::click_on(panel->texts[0]);
    EXPECT_EQ(Fl::focus(), w);
    EXPECT_TRUE(panel_test::press_key_for_real(win, "Right", [&] { return h.shown == 0; }));
    EXPECT_EQ(Fl::focus(), w);
    EXPECT_TRUE(panel_test::press_key_for_real(win, "Right", [&] { return h.shown == 1; }));

    // Dragging the bar by 30 pixels moves the window 30 pixels.
    const int x0 = w->x(), y0 = w->y();
    lumo_test::push(win, x0 + 40, y0 + 10);
    lumo_test::drag(win, x0 + 70, y0 + 10);
    lumo_test::release(win, x0 + 70, y0 + 10);
    EXPECT_EQ(w->x(), x0 + 30);
    EXPECT_EQ(w->y(), y0);
}

TEST_F(FloatingTest, OkOrTheCloseButtonCountsAsClosed) {
    for (int round = 0; round < 2; ++round) {
        floating->toggle_help();
        PanelWindow* w = floating->help;
        ASSERT_NE(w, nullptr);
        auto* panel = dynamic_cast<HelpPanel*>(w->panel);
        if (round == 0)
            panel_test::click_on(panel->ok_button);
        else
            panel_test::click_on(w->close_button);
        EXPECT_FALSE(w->visible()) << round;
        // The next press opens it again rather than only deleting the hidden one.
        floating->toggle_help();
        ASSERT_NE(floating->help, nullptr) << round;
        EXPECT_TRUE(floating->help->visible()) << round;
        // And the one after closes it.
        floating->toggle_help();
        EXPECT_EQ(floating->help, nullptr) << round;
    }
    floating->toggle_about();
    auto* about = dynamic_cast<AboutPanel*>(floating->about->panel);
    panel_test::click_on(about->ok_button);
    floating->toggle_about();
    ASSERT_NE(floating->about, nullptr);
    EXPECT_TRUE(floating->about->visible());
}

TEST_F(FloatingTest, AboutIs600By420CentredOnTheListAndNeverOff) {
    floating->toggle_about();
    PanelWindow* w = floating->about;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->w(), 600);
    EXPECT_EQ(w->h(), 420);
    EXPECT_EQ(w->x(), 100);
    EXPECT_EQ(w->y(), 90);
    auto* about = dynamic_cast<AboutPanel*>(w->panel);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->view->textcolor(), FL_WHITE);
    EXPECT_EQ(about->view->color(), FL_BLACK);
    EXPECT_EQ(about->view->textsize(), 16);
    EXPECT_EQ(about->view->x(), 5);
    EXPECT_EQ(about->view->w(), 590);
    EXPECT_EQ(about->view->h(), 400 - 49);
    EXPECT_EQ(about->ok_button->w(), 50);
    EXPECT_EQ(about->ok_button->y(), 20 + 400 - 39);
    floating->toggle_about();
    EXPECT_EQ(floating->about, nullptr);

    // A list in the top-left corner: clamped at 0, never above or left of the main window.
    list->resize(0, 0, 200, 100);
    floating->toggle_about();
    EXPECT_EQ(floating->about->x(), 0);
    EXPECT_EQ(floating->about->y(), 0);
    floating->toggle_about();
    // A list in the bottom-right corner: inside the main window where it fits.
    list->resize(600, 500, 200, 100);
    floating->toggle_about();
    EXPECT_EQ(floating->about->x(), 800 - 600);
    EXPECT_EQ(floating->about->y(), 600 - 420);
}

}  // namespace
