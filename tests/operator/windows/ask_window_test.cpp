/*
 * Tests for the question dialog. parse_ask_spec turns a "|"-separated spec into items with a
 * result number, colour and label. AskDialog lays those items out as a row of buttons under a
 * message. AskWindow::run shows the dialog and blocks in its own event loop until a button is
 * pressed. During that loop the caller's root group is inactive and the main window cannot close.
 * Test scripts run inside that loop through toolkit timeouts, with a rescue timeout that ends a
 * dialog left unanswered.
 */
#include "operator/windows/ask_window.h"

#include "tests/widgets/gui_helpers.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

#include <functional>
#include <string>
#include <vector>

#include "operator/settings/lang_table.h"
#include "widgets/skin.h"

namespace {

// One expected parsed item: its result number, colour and label.
struct Want {
    int result;
    Fl_Color color;
    const char* label;
};

TEST(AskSpec, ItemsPrefixesAndLabels) {
    struct Case {
        const char* spec;
        std::vector<Want> want;
    };
    // K is the colour an item has when no usable "#c" prefix was given.
    const Fl_Color K = ASK_KEEP_COLOR;
    // The cases show these rules. Items split at "|", and each result defaults to the item's
    // index. A leading "#number" sets the result and "#cnumber" sets the colour. Numbers accept 0x
    // hex, a leading 0 for octal, and a sign, so "#0x10" gives 16 and "#010" gives 8. A result too
    // large for int is held at 2147483647. A prefix that does not parse leaves the whole text as
    // the label.
    const Case cases[] = {
        {"Uh huh.", {{0, K, "Uh huh."}}},
        {"#5 #c0xff000000 Stop", {{5, 0xff000000, "Stop"}}},
        {"a||b", {{0, K, "a"}, {1, K, ""}, {2, K, "b"}}},
        {"#1 #0 Twice", {{0, K, "Twice"}}},       // the last number wins
        {"#c0x00ff0000", {{0, 0x00ff0000, ""}}},  // colour alone: empty label
        {"#0 #c0xff000000 Discard|#1 #c0x00ff0000 Save|#2 #c0x0000ff00 Cancel",
         {{0, 0xff000000, "Discard"}, {1, 0x00ff0000, "Save"}, {2, 0x0000ff00, "Cancel"}}},
        {"#0 #c0xff000000 Quit and lose changes|#2 #c0x0000ff00 Save subtitles|#1 #c0x0000ff00 Do "
         "nothing",
         {{0, 0xff000000, "Quit and lose changes"},
          {2, 0x0000ff00, "Save subtitles"},
          {1, 0x0000ff00, "Do nothing"}}},
        {"#0x10 Hex|#010 Oct|#-3 Neg|#+4 Pos",
         {{16, K, "Hex"}, {8, K, "Oct"}, {-3, K, "Neg"}, {4, K, "Pos"}}},
        {"#7Tight", {{7, K, "Tight"}}},    // blanks after a prefix are optional
        {"#   3 x", {{0, K, "#   3 x"}}},  // no blanks between "#" and its number
        {"#c1#2  y", {{2, 1, "y"}}},
        {"#", {{0, K, "#"}}},  // shorter than two: a label as it stands
        {"|", {{0, K, ""}, {1, K, ""}}},
        {"", {{0, K, ""}}},
        {"#hashtag|#c-5 neg colour", {{0, K, "#hashtag"}, {1, K, "#c-5 neg colour"}}},
        {"#c0xFFFFFFFF keep", {{0, K, "keep"}}},
        {"#c0x1FFFFFFFF big", {{0, K, "big"}}},  // beyond 32 bits: the style's colour
        {"#99999999999 huge", {{2147483647, K, "huge"}}},
        {"# tab\there", {{0, K, "# tab\there"}}},
        {"#4\tT", {{4, K, "\tT"}}},  // only spaces are skipped
    };
    for (const Case& c : cases) {
        const std::vector<AskItem> got = parse_ask_spec(c.spec);
        ASSERT_EQ(got.size(), c.want.size()) << c.spec;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].result, c.want[i].result) << c.spec << " #" << i;
            EXPECT_EQ(got[i].color, c.want[i].color) << c.spec << " #" << i;
            EXPECT_EQ(got[i].label, c.want[i].label) << c.spec << " #" << i;
        }
    }
    // A null spec yields no items, whereas "" yields one empty item.
    EXPECT_TRUE(parse_ask_spec(nullptr).empty());
}

// The display is opened once for the suite because dialogs measure their labels with the display's
// fonts.
class AskTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fl_open_display(); }
    Skin skin{SkinSettings{}};
};

// measure_label fills both sizes; only the width is returned.
int label_w(Fl_Widget* w) {
    int mw = 0, mh = 0;
    w->measure_label(mw, mh);
    return mw;
}

TEST_F(AskTest, DialogBuildsButtonsAndLaysThemOut) {
    Fl_Group::current(nullptr);
    // The results are 5, 1 and 2: an item without "#" keeps its index instead of continuing from
    // the previous number. The trailing "|" adds a third, empty button.
    AskDialog d(&skin, nullptr, "Short", "#5 #c0xff000000 Stop|Go on|");
    ASSERT_EQ(d.buttons.size(), 3u);
    EXPECT_STREQ(d.name, "ANONYMOUS");
    // -1 means no button has been pressed yet.
    EXPECT_EQ(d.result, -1);
    EXPECT_STREQ(d.buttons[0]->label(), "Stop");
    EXPECT_EQ(d.buttons[0]->result_number(), 5);
    EXPECT_EQ(d.buttons[0]->color(), 0xff000000u);
    EXPECT_EQ(d.buttons[1]->result_number(), 1);
    EXPECT_EQ(d.buttons[1]->color(), skin.ask_button->color);
    EXPECT_EQ(d.buttons[2]->result_number(), 2);
    EXPECT_STREQ(d.buttons[2]->label(), "");
    EXPECT_EQ(d.resizable(), nullptr);
    EXPECT_EQ(d.message->labelcolor(), skin.ask_message->label_color);
    EXPECT_EQ(d.color(), skin.ask_frame->color);

    // The row: from x 5, each button label + 40 wide, 5 apart, at y = message height + 35.
    int mw = 0, mh = 0;
    d.message->measure_label(mw, mh);
    int x = 5, tallest = 0;
    for (AskButton* b : d.buttons) {
        int bw = 0, bh = 0;
        b->measure_label(bw, bh);
        EXPECT_EQ(b->x(), x);
        EXPECT_EQ(b->y(), mh + 35);
        EXPECT_EQ(b->w(), bw + 40);
        EXPECT_EQ(b->h(), bh + 20);
        // The next button starts 5 pixels after this one's bw + 40 width.
        x += bw + 45;
        tallest = std::max(tallest, bh + 20);
    }
    // Makes sure this case takes the branch where the button row, not the message, sets the dialog
    // width. That width is x, which already includes the 5-pixel right margin.
    ASSERT_GT(x, mw + 50);  // the buttons are wider than the message here
    EXPECT_EQ(d.w(), x);
    // The buttons start at mh + 35 and a 5-pixel margin follows the tallest one: mh + 35 + tallest
    // + 5.
    EXPECT_EQ(d.h(), tallest + mh + 40);
    // The message is centred in the width. For example, x = 300 and mw = 100 give (300 - 140) / 2
    // = 80.
    EXPECT_EQ(d.message->x(), (x - (mw + 40)) / 2);
    EXPECT_EQ(d.message->y(), 5);
    EXPECT_EQ(d.message->w(), mw + 40);
    EXPECT_EQ(d.message->h(), mh + 20);
}

TEST_F(AskTest, WideMessageWidensAndCentres) {
    Fl_Group::current(nullptr);
    const std::string msg(
        "The projector will make the controls invisible!\nDo you want to make it fullscreen "
        "anyway?");
    AskDialog d(&skin, nullptr, msg.c_str(), "Uh huh.");
    const int mw = label_w(d.message);
    ASSERT_GT(mw + 50, d.buttons[0]->x() + d.buttons[0]->w() + 5);
    // The message box (mw + 40) plus 5 pixels on each side sets the width.
    EXPECT_EQ(d.w(), mw + 50);
    EXPECT_EQ(d.message->x(), 5);  // (mw + 50 - (mw + 40)) / 2
    EXPECT_EQ(d.buttons[0]->result_number(), 0);
}

TEST_F(AskTest, NullSpecificationIsTheTranslatedCancelOk) {
    Fl_Group::current(nullptr);
    // Without a language table the null spec becomes "CANCEL|OK" with labels as they stand.
    AskDialog english(&skin, nullptr, "m", nullptr);
    ASSERT_EQ(english.buttons.size(), 2u);
    EXPECT_STREQ(english.buttons[0]->label(), "CANCEL");
    EXPECT_EQ(english.buttons[0]->result_number(), 0);
    EXPECT_STREQ(english.buttons[1]->label(), "OK");
    EXPECT_EQ(english.buttons[1]->result_number(), 1);

    LangTable lang(LANG_NAMES, LANG_ROWS);
    // Selects the table's second language. The expected labels come from translating the same
    // spec, not from fixed strings.
    lang.set_current(1);
    const std::vector<AskItem> want = parse_ask_spec(lang.translate("CANCEL|OK"));
    AskDialog czech(&skin, &lang, "m", nullptr);
    ASSERT_EQ(czech.buttons.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(czech.buttons[i]->label(), want[i].label);
}

TEST_F(AskTest, CopyOfAButtonKeepsRectLabelAndResult) {
    Fl_Group::current(nullptr);
    AskButton a(3, 4, 50, 20, "Label", 7);
    std::string label = "temp";
    AskButton b(1, 2, 3, 4, label.c_str(), 1);
    label = "gone";
    EXPECT_STREQ(b.label(), "temp");  // the label is copied
    AskButton c(a);
    EXPECT_EQ(c.x(), 3);
    EXPECT_EQ(c.y(), 4);
    EXPECT_EQ(c.w(), 50);
    EXPECT_EQ(c.h(), 20);
    EXPECT_STREQ(c.label(), "Label");
    // Distinct pointers: the copy owns its own label text.
    EXPECT_NE(c.label(), a.label());
    EXPECT_EQ(c.result_number(), 7);
}

// A main window with a root group and, at its bottom, the anchor row.
struct MainScene {
    Fl_Double_Window* win;
    Fl_Group* root;
    Fl_Box* anchor;
    MainScene() {
        Fl_Group::current(nullptr);
        // A 700x500 window whose anchor fills the bottom 100 rows, from y 400 to 500.
        win = new Fl_Double_Window(100, 100, 700, 500, "main");
        root = new Fl_Group(0, 0, 700, 500);
        anchor = new Fl_Box(0, 400, 700, 100);
        root->end();
        win->end();
        lumo_test::show_and_draw(win);
    }
    // Deleting the window also deletes the group and box it holds.
    ~MainScene() { delete win; }
};

// What runs inside the question's own event loop.
struct Script {
    std::function<void(AskWindow*)> step;
    AskWindow* seen = nullptr;
    Fl_Window* main = nullptr;
    // Overwritten by run_script with the root's state while the question is shown.
    bool root_was_active = true;
    Fl_Widget* root = nullptr;
    bool ran = false;
};

// Checks top-level windows first, then the main window's direct children, because the question is
// a child of a shown main window and stands alone otherwise.
AskWindow* find_ask(Fl_Window* main) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (auto* a = dynamic_cast<AskWindow*>(w)) return a;
    if (main)
        for (int i = 0; i < main->children(); ++i)
            if (auto* a = dynamic_cast<AskWindow*>(main->child(i))) return a;
    return nullptr;
}

// Runs from a timeout inside AskWindow::run's own loop. It records what was visible at that
// moment, then lets the step answer the question.
void run_script(void* p) {
    auto* s = static_cast<Script*>(p);
    s->ran = true;
    s->seen = find_ask(s->main);
    if (s->root) s->root_was_active = s->root->active() != 0;
    if (s->seen) s->step(s->seen);
}

// Ends a question that the test failed to answer, so that a fault cannot hang the suite.
void rescue(void* p) {
    auto* s = static_cast<Script*>(p);
    if (AskWindow* a = find_ask(s->main)) a->hide();
}

// The script fires after 0.05 s and the rescue after 5 s. Both are removed once run returns, so
// neither fires later with a pointer to this stack Script.
int ask_with(MainScene* scene, bool on_top, const char* spec, Script& script) {
    script.main = scene ? scene->win : nullptr;
    script.root = scene ? scene->root : nullptr;
    Fl::add_timeout(0.05, run_script, &script);
    Fl::add_timeout(5.0, rescue, &script);
    const int r =
        AskWindow::run(nullptr, nullptr, scene ? scene->win : nullptr,
                       scene ? scene->anchor : nullptr, on_top, scene ? scene->root : nullptr,
                       "Attention!", "There are unsaved changes in the subtitles!", spec);
    Fl::remove_timeout(run_script, &script);
    Fl::remove_timeout(rescue, &script);
    return r;
}

// Clicks the centre of the button with real toolkit events, sent to the top-level window as
// the display would (a child window's rectangle is in its parent's coordinates).
void click_button(AskWindow* a, AskButton* b) {
    int x = b->x() + b->w() / 2, y = b->y() + b->h() / 2;
    Fl_Window* top = a;
    // A child window's position is relative to its parent, so the click goes to the parent at the
    // offset point.
    if (Fl_Window* parent = a->window()) {
        x += a->x();
        y += a->y();
        top = parent;
    }
    lumo_test::click(top, x, y);
}

TEST_F(AskTest, PressedButtonAnswersItsNumber) {
    struct Case {
        const char* spec;
        int press;
        int want;
    };
    // The pressed index differs from the answer. Index 1 of the first spec is "#2 Save subtitles",
    // so the result is 2.
    const Case cases[] = {
        {"#0 #c0xff000000 Quit and lose changes|#2 #c0x0000ff00 Save subtitles|#1 #c0x0000ff00 Do "
         "nothing",
         1, 2},
        {"#0 #c0xff000000 Quit and lose changes|#2 #c0x0000ff00 Save subtitles|#1 #c0x0000ff00 Do "
         "nothing",
         2, 1},
        {"#0 #c0xff000000 Quit|#1 #c0x0000ff00 Don't Quit", 0, 0},
        {"a||c", 1, 1},
        {"#-7 Minus", 0, -7},
    };
    MainScene scene;
    for (const Case& c : cases) {
        Script s;
        s.step = [&](AskWindow* a) {
            // A failure here returns only from the lambda; the rescue timeout then ends the
            // question.
            ASSERT_LT(static_cast<size_t>(c.press), a->dialog->buttons.size());
            EXPECT_EQ(a->dialog->result, -1);
            click_button(a, a->dialog->buttons[c.press]);
        };
        EXPECT_EQ(ask_with(&scene, false, c.spec, s), c.want) << c.spec;
        EXPECT_TRUE(s.ran);
        EXPECT_NE(s.seen, nullptr);
        EXPECT_FALSE(s.root_was_active);          // the rest of the window was inactive meanwhile
        EXPECT_TRUE(scene.root->active());        // and is active again
        EXPECT_EQ(find_ask(scene.win), nullptr);  // the window is gone
    }
}

// Neither Escape nor the close callback ends the question. The result stays -1 until a button is
// clicked.
TEST_F(AskTest, ClosesOnlyThroughItsButtons) {
    MainScene scene;
    Script s;
    bool still_shown_after_escape = false, still_shown_after_close = false;
    s.step = [&](AskWindow* a) {
        lumo_test::key(a, FL_Escape);
        Fl::wait(0.0);
        still_shown_after_escape = a->shown() && a->visible();
        a->do_callback();  // what the window manager's close button does
        Fl::wait(0.0);
        still_shown_after_close = a->shown() && a->visible();
        EXPECT_EQ(a->dialog->result, -1);
        click_button(a, a->dialog->buttons[1]);
    };
    EXPECT_EQ(ask_with(&scene, false, "#0 #c0xff000000 Quit|#1 #c0x0000ff00 Don't Quit", s), 1);
    EXPECT_TRUE(still_shown_after_escape);
    EXPECT_TRUE(still_shown_after_close);
}

// A plain counter, because the window callback is a function pointer without its own state.
int main_closes = 0;
void count_close(Fl_Widget*, void*) {
    ++main_closes;
}

TEST_F(AskTest, MainWindowCannotCloseWhileAsking) {
    MainScene scene;
    scene.win->callback(count_close);
    main_closes = 0;
    Script s;
    s.step = [&](AskWindow* a) {
        lumo_test::key(scene.win, FL_Escape);  // keys arrive at the top-level window
        scene.win->do_callback();              // its close button
        Fl::wait(0.0);
        EXPECT_TRUE(a->shown() && a->visible());
        click_button(a, a->dialog->buttons[0]);
    };
    // The answer is 4 from "#4 Ok". The close count is checked as still 0 after the question
    // ended.
    EXPECT_EQ(ask_with(&scene, false, "#4 Ok", s), 4);
    EXPECT_EQ(main_closes, 0);
    // Afterwards the main window's own callback is back.
    scene.win->do_callback();
    EXPECT_EQ(main_closes, 1);
}

TEST_F(AskTest, PlacedAgainstTheAnchor) {
    MainScene scene;
    for (bool on_top : {false, true}) {
        Script s;
        int x = -1, y = -1, h = 0;
        Fl_Window* parent = nullptr;
        s.step = [&](AskWindow* a) {
            x = a->x();
            y = a->y();
            h = a->h();
            parent = a->window();
            click_button(a, a->dialog->buttons[0]);
        };
        ask_with(&scene, on_top, "Uh huh.", s);
        EXPECT_EQ(parent, scene.win);  // a child window of the main window
        // The anchor's x is 0, so the question sits 50 pixels in.
        EXPECT_EQ(x, 0 + 50);
        // The bottom edge lies 50 below (or above, with the title on top) the anchor's bottom.
        EXPECT_EQ(y, 400 + (on_top ? -50 : 50) + 100 - h) << on_top;
    }
    // Clamped at 0.
    scene.anchor->resize(-200, -300, 10, 10);
    Script s;
    int x = -1, y = -1;
    s.step = [&](AskWindow* a) {
        x = a->x();
        y = a->y();
        click_button(a, a->dialog->buttons[0]);
    };
    ask_with(&scene, true, "Uh huh.", s);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(AskTest, FrameColourIsDrawn) {
    Fl_Group::current(nullptr);
    // Built directly, without run, so the frames can be read back without an event loop.
    auto* win = new AskWindow(&skin, nullptr, nullptr, 0, "t", "Attention!",
                              "#0 #c0xff000000 Red|#1 #c0x0000ff00 Blue");
    lumo_test::show_and_draw(win);
    win->make_current();
    std::vector<uchar> img(static_cast<size_t>(win->w()) * win->h() * 3);
    fl_read_image(img.data(), 0, 0, win->w(), win->h());
    // Counts pixels in the button where the wanted channel is above 150 and every other channel is
    // below 90. Channel 0 is red and channel 2 is blue.
    auto count = [&](AskButton* b, int want_channel) {
        int n = 0;
        for (int yy = b->y(); yy < b->y() + b->h(); ++yy)
            for (int xx = b->x(); xx < b->x() + b->w(); ++xx) {
                const uchar* p = &img[(static_cast<size_t>(yy) * win->w() + xx) * 3];
                int other = 0;
                for (int ch = 0; ch < 3; ++ch)
                    if (ch != want_channel) other = std::max(other, int(p[ch]));
                if (p[want_channel] > 150 && other < 90) ++n;
            }
        return n;
    };
    EXPECT_GT(count(win->dialog->buttons[0], 0), 20);  // red frame
    EXPECT_EQ(count(win->dialog->buttons[0], 2), 0);
    EXPECT_GT(count(win->dialog->buttons[1], 2), 20);  // blue frame
    EXPECT_EQ(count(win->dialog->buttons[1], 0), 0);
    delete win;
}

TEST_F(AskTest, WithoutAShownMainWindowItStandsAlone) {
    Script s;
    // A non-null marker, so the check can tell that the step ran and found no parent.
    Fl_Window* parent = reinterpret_cast<Fl_Window*>(1);
    s.step = [&](AskWindow* a) {
        parent = a->window();
        click_button(a, a->dialog->buttons[0]);
    };
    EXPECT_EQ(ask_with(nullptr, false, "#3 Fine", s), 3);
    EXPECT_EQ(parent, nullptr);
}

}  // namespace
