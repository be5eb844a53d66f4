// Going full screen, or leaving it, with the keyboard-help or About window open: the window is
// closed rather than stretched over the row of control panels, and one press of its button
// opens it again. The program's own main window, clicked as the operator does.
#include "tests/operator/panels/panel_test_util.h"  // first: the test framework before X11

#include <string>

#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "operator/panels/floating_panels.h"
#include "operator/panels/info_panel.h"
#include "operator/panels/options_panel.h"
#include "operator/panels/panel_tree.h"
#include "operator/panels/panel_window.h"
#include "operator/settings/prefs.h"
#include "operator/windows/main_window.h"
#include "tests/widgets/render_helpers.h"
#include "widgets/skin.h"

namespace {

// The floating windows inside the main window that the X server shows.
int shown_panel_windows(Fl_Window* main) {
    int n = 0;
    for (int i = 0; i < main->children(); ++i) {
        auto* w = dynamic_cast<PanelWindow*>(main->child(i));
        if (w && w->shown() && w->visible()) ++n;
    }
    return n;
}

TEST(FullScreen, ClosesTheHelpAndAboutWindowsWhichOpenAgainAtOnePress) {
    fl_open_display();
    TempHome home;
    FakeLocaleName locale("C");
    Heart h(&locale);
    Skin skin{SkinSettings{}};
    h.doc->set_from_utf8("One\n\nTwo\n", "f.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
    h.on_document_changed();
    MainWindow main(h, &skin);
    h.set_fullscreen(false);  // as started with --no-fullscreen
    main.window->resize(0, 0, 1240, 1000);
    lumo_test::show_and_draw(main.window);
    // The whole row in the window: files, options, search, then the info panel.
    h.toggle_click_panel(Toggle::HIDE);
    h.toggle_options_panel(Toggle::SHOW);
    h.relayout_dash(true);
    auto* options = dynamic_cast<OptionsPanel*>(main.root->main->dash->panel(DashSlot::OPTIONS));
    auto* info = dynamic_cast<InfoPanel*>(main.root->main->dash->panel(DashSlot::INFO));
    ASSERT_NE(options, nullptr);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(options->visible() && info->visible());

    struct Case {
        const char* name;
        Fl_Widget* button;
        PanelWindow* FloatingPanels::*slot;
    };
    const Case cases[] = {
        {"Controls", info->controls, &FloatingPanels::help},
        {"About", info->about, &FloatingPanels::about},
    };
    for (bool going_full : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (going_full ? ", going full screen" : ", leaving it"));
            if ((h.prefs->fullscreen != 0) == going_full) h.set_fullscreen(!going_full);
            Fl::flush();
            panel_test::click_on(c.button);
            ASSERT_TRUE(lumo_test::loop_until([&] {
                return shown_panel_windows(main.window) == 1;
            })) << "the window opens";
            PanelWindow* opened = main.floating->*c.slot;
            ASSERT_NE(opened, nullptr);
            ASSERT_FALSE(opened->y() + opened->h() > options->fullscreen->y() &&
                         opened->x() < options->fullscreen->x() + options->fullscreen->w() &&
                         opened->x() + opened->w() > options->fullscreen->x())
                << "the window leaves the check free";

            panel_test::click_on(options->fullscreen);
            EXPECT_EQ(options->fullscreen->value(), going_full ? 1 : 0);
            EXPECT_EQ(h.prefs->fullscreen, going_full ? 1 : 0);
            EXPECT_TRUE(lumo_test::loop_until([&] {
                return shown_panel_windows(main.window) == 0;
            })) << "the window is closed";
            EXPECT_EQ(main.floating->*c.slot, nullptr) << "and deleted";
            for (int i = 0; i < main.window->children(); ++i)
                EXPECT_EQ(dynamic_cast<PanelWindow*>(main.window->child(i)), nullptr);

            Fl::flush();
            panel_test::click_on(c.button);
            EXPECT_TRUE(lumo_test::loop_until([&] {
                return shown_panel_windows(main.window) == 1;
            })) << "one press opens it again";
            panel_test::click_on(c.button);  // closed by its button for the next case
            EXPECT_TRUE(
                lumo_test::loop_until([&] { return shown_panel_windows(main.window) == 0; }));
        }
    }
}

}  // namespace
