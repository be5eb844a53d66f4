// The language switch: choosing "Česky" in the options panel ends the window's loop with the
// rebuild flag; the main window built again shows Czech labels and keeps the document, the
// cursor and the panels' visibility, with the options panel shown and nothing on the title.
#include "tests/operator/panels/panel_test_util.h"  // first: the test framework before X11

#include <string>

#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "operator/panels/file_panel.h"
#include "operator/panels/options_panel.h"
#include "operator/panels/panel_tree.h"
#include "operator/panels/search_panel.h"
#include "operator/settings/lang_table.h"
#include "operator/settings/prefs.h"
#include "operator/windows/main_window.h"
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
    EXPECT_EQ(h.shown, -2) << "what was shown is hidden";
    // The show goes on where it was.
    h.show_next();
    EXPECT_EQ(h.shown, 2);
    delete main;
}

}  // namespace
