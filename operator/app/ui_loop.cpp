/*
 * Runs the operator's interface. The skin, billboard windows, chooser and timed parts are built
 * once and outlive each main window. Each pass builds the main window, runs the event loop, stores
 * its geometry and deletes it, repeating while the controller asks for a rebuild.
 */
#include "operator/app/ui_loop.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>

#include "operator/control/heart.h"
#include "operator/control/timed_parts.h"
#include "operator/panels/panel_tree.h"
#include "operator/settings/prefs.h"
#include "operator/windows/billboard_window.h"
#include "operator/windows/main_window.h"
#include "operator/windows/native_chooser.h"
#include "operator/windows/root_parts.h"
#include "widgets/skin.h"

namespace {

// Copies only the font sizes, faces and colours the skin draws with.
SkinSettings skin_settings(const Prefs& p) {
    SkinSettings s;
    s.ui_font_size = p.ui_font_size;
    s.title_font_size = p.title_font_size;
    s.title_font_color = p.title_font_color;
    s.title_font = p.title_font;
    s.bb_title_font_size = p.bb_title_font_size;
    s.bb_title_font_color = p.bb_title_font_color;
    s.bb_title_font = p.bb_title_font;
    s.list_font_size = p.list_font_size;
    s.list_font_color = p.list_font_color;
    return s;
}

}  // namespace

int run_user_interface(Heart& h, const std::vector<std::string>& open) {
    Skin skin(skin_settings(*h.prefs));
    BillboardWindows billboard(h, &skin);
    NativeChooser chooser(h.lang, h.prefs);
    h.set_chooser_part(&chooser);
    // The player and the recorder outlive every rebuild of the window.
    TimedParts timed(h);
    bool first = true;
    do {
        auto* main = new MainWindow(h, &skin, &timed);
        h.set_fullscreen(h.prefs->fullscreen != 0);
        // The splash and Fl::lock happen on the first pass only; Fl::lock switches on the
        // toolkit's thread support before any work is posted.
        if (first) {
            h.show_splash();
            Fl::lock();
        } else {
            // A rebuild comes from the options panel, so it is shown again and the new root laid
            // out.
            h.toggle_options_panel(Toggle::SHOW);
            main->root->relayout();
        }
        Fl_Tooltip::color(0xB0B0E000);
        Fl_Tooltip::textcolor(FL_BLACK);
        Fl::option(Fl::OPTION_SHOW_TOOLTIPS, true);
        main->window->show();
        // Cleared before the loop runs, so only a request made during this run repeats the pass.
        h.rebuild = false;
        if (h.prefs->bb_visible) {
            h.fix_billboard_prefs();
            h.leave_fullscreen_for_billboard();
            h.show_billboard(true);
            main->parts->set_check(DashCheck::PROJECTOR, h.prefs->bb_visible != 0);
            main->parts->set_check(DashCheck::BILLBOARD_FULLSCREEN, h.prefs->bb_fullscreen != 0);
        }
        if (first && !open.empty()) h.open_files(open);
        first = false;
        Fl::run();
        // Full-screen geometry is not stored, so the saved window size stays the windowed one.
        if (!main->window->fullscreen_active()) {
            h.prefs->main_window_x = main->window->x();
            h.prefs->main_window_y = main->window->y();
            h.prefs->main_window_width = main->window->w();
            h.prefs->main_window_height = main->window->h();
        }
        h.store_billboard_geometry();
        delete main;  // the root panel stores the drag line's place
        h.show_billboard(false);
        // The widgets attached to the styles are gone.
        if (h.rebuild) skin.book->detach_everything();
    } while (h.rebuild);
    // The controller lets go of the chooser before the chooser is destroyed at return.
    h.leave(static_cast<const ChooserPart*>(&chooser));
    return 0;
}
