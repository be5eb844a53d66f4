// The language switch: choosing "Česky" in the options panel ends the window's loop with the
// rebuild flag; the main window built again shows Czech labels and keeps the document, the
// cursor, what is shown and the panels' visibility, with the options panel shown.
#include "tests/operator/panels/panel_test_util.h"  // first: the test framework before X11

#include <FL/fl_draw.H>

#include <string>

#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "operator/app/ui_loop.h"
#include "operator/panels/file_panel.h"
#include "operator/panels/options_panel.h"
#include "operator/panels/panel_tree.h"
#include "operator/panels/search_panel.h"
#include "operator/panels/sub_click_panel.h"
#include "operator/panels/title_panel.h"
#include "operator/settings/lang_table.h"
#include "operator/settings/prefs.h"
#include "operator/windows/billboard_window.h"
#include "operator/windows/main_window.h"
#include "tests/widgets/render_helpers.h"
#include "widgets/skin.h"

namespace {

DashPanel* dash_of(MainWindow& m) {
    return m.root->main->dash;
}

TEST(LanguageSwitch, RebuildShowsCzechAndKeepsTheShow) {
    fl_open_display();
    TempHome home;
    FakeLocaleName locale("C");
    Heart h(&locale);
    Skin skin{SkinSettings{}};
    h.doc->set_from_utf8("One\n\nTwo\n\nThree\n", "l.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
    auto* main = new MainWindow(h, &skin);
    h.prefs->with_spaces = 0;
    lumo_test::show_and_draw(main->window);
    h.show_next();
    h.show_next();
    ASSERT_EQ(h.cursor, 2);
    h.toggle_billboard_panel(Toggle::SHOW);
    h.toggle_options_panel(Toggle::SHOW);
    auto* file = dynamic_cast<FilePanel*>(dash_of(*main)->panel(DashSlot::FILES));
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->open->label(), "Open Subtitles");
    auto* options = dynamic_cast<OptionsPanel*>(dash_of(*main)->panel(DashSlot::OPTIONS));
    ASSERT_NE(options, nullptr);
    h.relayout_dash(true);
    Fl::flush();
    panel_test::click_on(options->languages->buttons.at(1));
    EXPECT_TRUE(h.rebuild);
    EXPECT_FALSE(main->window->visible()) << "the event loop returns";
    EXPECT_EQ(h.prefs->language, "Česky");

    // What the user-interface loop does next.
    delete main;
    main = new MainWindow(h, &skin);
    h.toggle_options_panel(Toggle::SHOW);
    h.rebuild = false;
    lumo_test::show_and_draw(main->window);
    file = dynamic_cast<FilePanel*>(dash_of(*main)->panel(DashSlot::FILES));
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->open->label(), "Otevřít titulky");
    EXPECT_STREQ(file->open->label(), h.lang->translate("Open Subtitles"));
    auto* search = dynamic_cast<SearchPanel*>(dash_of(*main)->panel(DashSlot::SEARCH));
    ASSERT_NE(search, nullptr);
    EXPECT_STRNE(search->show_text->label(), "Show");
    options = dynamic_cast<OptionsPanel*>(dash_of(*main)->panel(DashSlot::OPTIONS));
    EXPECT_EQ(options->languages->buttons.at(1)->value(), 1);
    EXPECT_TRUE(options->visible()) << "the switch is shown again";
    EXPECT_TRUE(dash_of(*main)->panel(DashSlot::BILLBOARD)->visible());
    ASSERT_EQ(h.doc->subs->count(), 3) << "the document is kept";
    EXPECT_EQ(h.doc->subs->at(1)->source_text(), "Two");
    EXPECT_EQ(h.cursor, 2) << "the cursor is kept";
    EXPECT_EQ(h.shown, 1) << "what was shown stays shown";
    EXPECT_STREQ(main->root->title->button->label(), "Two");
    // The show goes on where it was.
    h.show_next();
    EXPECT_EQ(h.shown, 2);
    delete main;
}

// The whole user-interface loop across a language switch, driven from toolkit timeouts: the
// operator shows subtitles with "Show Next" (and maybe hides with "Clear Screen"), opens the
// options panel from the file panel and clicks "Česky"; in the rebuilt Czech window the main
// title and the reopened billboard go on showing what they showed, and one press of the hide
// key changes both. Checked by the titles' texts and pixels (pictures in test-out/).
// What the controller holds and both titles show at one moment.
struct Seen {
    int shown = 0;
    std::string title, bb;
    int title_ink = -1, bb_ink = -1;
};

struct SwitchRun {
    std::string name;         // of the pictures
    bool hide_first = false;  // "Clear Screen" before the switch
    int phase = 0;            // 0 operate in English, 1 look at the Czech windows, 2 done
    int ticks = 0;
    Heart* h = nullptr;
    std::string title_before;
    int title_ink_before = -1;
    Seen after, after_key;
    bool czech = false, key_pressed = false;
};

using panel_test::shown_root;

BBWindow* shown_billboard() {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (auto* bb = dynamic_cast<BBWindow*>(w); bb && bb->shown()) return bb;
    return nullptr;
}

// Mapped, and its first expose handled: the toolkit draws a window only once that came, so
// pixels read before it would be black whatever the window shows.
bool viewable(Fl_Window* w) {
    XSync(fl_display, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(fl_display, fl_xid(w), &a) || a.map_state != IsViewable) return false;
    w->wait_for_expose();  // at once when it came already
    return true;
}

std::string label_of(const TitlePanel* t) {
    const char* l = t->button->label();
    return l ? l : "";
}

// Pixels of the title's text colour inside the title display as the window shows it now.
int ink(Fl_Window* win, TitlePanel* t, Fl_Color colour, const std::string& picture) {
    lumo_test::redraw_now(win);
    XSync(fl_display, False);
    Canvas c = read_window(win, t->x(), t->y(), t->w(), t->h());
    c.save(picture);
    return c.count(toolkit_rgb(colour));
}

// Both titles now; the pictures are named after the run and the moment.
Seen seen(Heart& h, TotalPanel* root, BBWindow* bb, const std::string& run,
          const std::string& moment) {
    Seen s;
    s.shown = h.shown;
    s.title = label_of(root->title);
    s.title_ink = ink(root->window(), root->title, h.prefs->title_font_color,
                      run + "_language_switch_" + moment);
    s.bb = label_of(bb->title);
    s.bb_ink = ink(bb, bb->title, h.prefs->bb_title_font_color,
                   run + "_language_switch_billboard_" + moment);
    return s;
}

// Every window goes, so that the loop returns and the test reports what went wrong.
void abandon(const char* what) {
    ADD_FAILURE() << what;
    while (Fl_Window* w = Fl::first_window()) w->hide();
}

void operate_switch(void* data) {
    auto* run = static_cast<SwitchRun*>(data);
    Heart& h = *run->h;
    TotalPanel* root = shown_root();
    auto* file =
        root ? dynamic_cast<FilePanel*>(root->main->dash->panel(DashSlot::FILES)) : nullptr;
    BBWindow* bb = shown_billboard();
    const bool ready = file && file->visible_r() && viewable(root->window()) && bb && viewable(bb);
    if (ready && run->phase == 0) {
        run->ticks = 0;
        auto* click = dynamic_cast<SubClickPanel*>(root->main->dash->panel(DashSlot::CLICK));
        if (!click || !click->visible_r()) return abandon("no clicking panel");
        panel_test::click_on(click->show_next);
        panel_test::click_on(click->show_next);
        if (run->hide_first) panel_test::click_on(click->clear);
        run->title_before = label_of(root->title);
        run->title_ink_before = ink(root->window(), root->title, h.prefs->title_font_color,
                                    run->name + "_language_switch_before");
        panel_test::click_on(file->options);
        auto* options = dynamic_cast<OptionsPanel*>(root->main->dash->panel(DashSlot::OPTIONS));
        if (!options || !options->visible_r()) return abandon("no options panel");
        run->phase = 1;
        panel_test::click_on(options->languages->buttons.at(1));  // the loop builds again
    } else if (ready && run->phase == 1 && !h.rebuild) {
        run->ticks = 0;
        run->phase = 2;
        run->czech = std::string(file->open->label()) == "Otevřít titulky";
        run->after = seen(h, root, bb, run->name, "after");
        // One press of the hide key, for real.
        const int before = h.shown;
        run->key_pressed = panel_test::press_key_for_real(root->window(), "BackSpace",
                                                          [&] { return h.shown != before; });
        run->after_key = seen(h, root, bb, run->name, "after_key");
        // The windows go as at the end of a show: the loop returns.
        bb->hide();
        root->window()->hide();
        return;
    }
    // Bounded: ten seconds for the windows to come up.
    if (++run->ticks > 200) return abandon("the windows did not come up");
    Fl::repeat_timeout(0.05, operate_switch, data);
}

TEST(LanguageSwitch, TitlesGoOnShowingAcrossTheSwitchThroughTheLoop) {
    struct Case {
        const char* name;
        bool hide_first;
        const char* after;      // on both titles after the switch
        int shown_after;        // what the controller holds as shown
        const char* after_key;  // after one press of the hide key
    };
    const Case cases[] = {
        {"shown", false, "Two", 1, ""},
        // Hidden stays hidden; the key brings the subtitle back as it would without a switch.
        {"hidden", true, "", -2, "Two"},
    };
    fl_open_display();
    for (const Case& c : cases) {
        TempHome home;
        FakeLocaleName locale("C");
        Heart h(&locale);
        h.doc->set_from_utf8("One\n\nTwo\n\nThree\n", "l.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
        Prefs& p = *h.prefs;
        p.with_spaces = 0;
        p.fullscreen = 0;
        // Side by side, so that neither window covers the other's title.
        p.main_window_x = 0;
        p.main_window_y = 0;
        p.main_window_width = 620;
        p.main_window_height = 560;
        p.bb_visible = 1;
        p.bb_screen_num = 0;
        p.bb_window_x = 650;
        p.bb_window_y = 80;
        p.bb_window_width = 360;
        p.bb_window_height = 300;
        SwitchRun run;
        run.h = &h;
        run.hide_first = c.hide_first;
        run.name = c.name;
        Fl::add_timeout(0.05, operate_switch, &run);
        EXPECT_EQ(run_user_interface(h, {}), 0) << c.name;
        Fl::remove_timeout(operate_switch, &run);
        ASSERT_EQ(run.phase, 2) << c.name;
        EXPECT_TRUE(run.czech) << c.name;
        EXPECT_EQ(run.title_before, c.hide_first ? "" : "Two") << c.name;
        EXPECT_EQ(run.after.shown, c.shown_after) << c.name;
        EXPECT_EQ(run.after.title, c.after) << c.name;
        EXPECT_EQ(run.after.bb, c.after) << c.name;
        // The text is drawn: the same ink as before the switch, none for an empty title.
        if (*c.after) {
            EXPECT_GT(run.after.title_ink, 100) << c.name;
            EXPECT_GT(run.after.bb_ink, 100) << c.name;
        } else {
            EXPECT_EQ(run.after.title_ink, 0) << c.name;
            EXPECT_EQ(run.after.bb_ink, 0) << c.name;
        }
        EXPECT_EQ(run.after.title_ink, run.title_ink_before) << c.name;
        EXPECT_TRUE(run.key_pressed) << c.name << ": one press changes what is shown";
        EXPECT_EQ(run.after_key.title, c.after_key) << c.name;
        EXPECT_EQ(run.after_key.bb, c.after_key) << c.name;
        EXPECT_EQ(run.after_key.shown, *c.after_key ? 1 : -2) << c.name;
        EXPECT_EQ(run.after_key.title_ink > 0, *c.after_key != '\0') << c.name;
        EXPECT_EQ(run.after_key.bb_ink > 0, *c.after_key != '\0') << c.name;
        EXPECT_EQ(h.cursor, 2) << c.name;
    }
}

}  // namespace
