// Windows, screens, the billboard, quitting, the language switch and the screen saver.
#include <string>

#include "model/debug_log.h"
#include "model/subtitle_doc.h"
#include "operator/control/billboard_place.h"
#include "operator/control/heart.h"
#include "operator/settings/lang_table.h"
#include "operator/settings/prefs.h"
#include "operator/settings/screens.h"

// Before the main window exists, the screen under the mouse stands in; otherwise the screen
// holding the window's top-left corner counts.
int Heart::main_screen() {
    if (!window_->exists()) return screens_->under_mouse();
    const ScreenRect r = window_->rect();
    return screen_of_point(*screens_, r.x, r.y);
}

// Without an open billboard the stored screen number is reported, which may be out of range until
// fix_billboard_prefs corrects it.
int Heart::billboard_screen() {
    if (!billboard_->exists()) return prefs->bb_screen_num;
    const ScreenRect r = billboard_->rect();
    return screen_of_point(*screens_, r.x, r.y);
}

void Heart::fix_billboard_prefs() {
    const int count = screens_->count();
    const int m = main_screen();
    int s = prefs->bb_screen_num;
    // An out-of-range stored screen becomes a neighbour of the main screen: with three screens and
    // the main window on 2, s is 1; with it on 0, s is 1; with one screen, s is 0.
    if (s < 0 || s >= count) {
        if (m < 0) {
            debug_log("Heart::fix_billboard_prefs", 256, "Main window is on screen %i!\n", m);
            s = 0;
        } else if (m < count - 1) {
            s = m + 1;
        } else if (m > 0) {
            s = m - 1;
        } else {
            s = 0;
        }
        debug_log("Heart::fix_billboard_prefs", 256, "Main window: %lx, bb screen: %i\n",
                  window_->id(), s);
    }
    ScreenRect r;
    // The stored billboard geometry is passed with r, the inset work area of screen s.
    inset_billboard_area(screens_->work_area(s), r);
    fit_billboard_rect(r, prefs->bb_window_x, prefs->bb_window_y, prefs->bb_window_width,
                       prefs->bb_window_height);
    // Full screen is chosen only when the billboard is on another screen than the main window; the
    // dash check is touched only when the value changes.
    const int full = s != m ? 1 : 0;
    if (full != prefs->bb_fullscreen) dash_->set_check(DashCheck::BILLBOARD_FULLSCREEN, full != 0);
    prefs->bb_fullscreen = full;
    prefs->bb_screen_num = s;
}

bool Heart::leave_fullscreen_for_billboard() {
    // Leaves full screen only when the main window is full screen on the billboard's own screen;
    // true when it did.
    if (!window_->fullscreen() || billboard_screen() != main_screen()) return false;
    set_fullscreen(false);
    window_->show();
    return true;
}

void Heart::store_billboard_geometry() {
    if (!billboard_->exists()) {
        prefs->bb_visible = 0;
        return;
    }
    const ScreenRect r = billboard_->rect();
    prefs->bb_visible = 1;
    prefs->bb_screen_num = screen_of_point(*screens_, r.x, r.y);
    prefs->bb_fullscreen = billboard_->fullscreen() ? 1 : 0;
    prefs->bb_window_x = r.x;
    prefs->bb_window_y = r.y;
    // The size is kept only from a windowed billboard, so the windowed size survives for the next
    // opening.
    if (!billboard_->fullscreen()) {
        prefs->bb_window_width = r.w;
        prefs->bb_window_height = r.h;
    }
}

void Heart::set_billboard_shown(bool show, bool sync_check) {
    prefs->bb_visible = show ? 1 : 0;
    // Not now: the request may come from the billboard window's own callback.
    window_->defer([this] { show_billboard(prefs->bb_visible != 0); });
    // projector_checked passes false because the projector check itself started the change.
    if (sync_check) dash_->set_check(DashCheck::PROJECTOR, show);
    // The reference height follows the target: the billboard's title height when shown, else the
    // main title's.
    dash_->set_font_target(show, font_reference_height(show));
    relayout_dash(true);
}

void Heart::show_billboard(bool show) {
    if (show && !billboard_->exists()) {
        const ScreenRect r{prefs->bb_window_x, prefs->bb_window_y, prefs->bb_window_width,
                           prefs->bb_window_height};
        // Opening uses the stored geometry and the remembered text and runs, so a new billboard
        // shows what the audience saw.
        billboard_->open(r, prefs->bb_fullscreen != 0, prefs->bb_ontop != 0, billboard_text.c_str(),
                         billboard_runs.empty() ? nullptr : &billboard_runs);
    } else if (!show && billboard_->exists()) {
        billboard_->close();
    }
}

// Returns 0 when the billboard is already on another screen, -1 with only one screen, and 1 after
// choosing the screen after the main one, or before it when the main one is last (main 1 of 2
// gives 0).
int Heart::move_billboard_to_other_screen() {
    const int a = billboard_screen();
    const int b = main_screen();
    if (a != b) return 0;
    const int count = screens_->count();
    if (count < 2) return -1;
    const int target = b + 1 < count ? b + 1 : b - 1;
    ScreenRect r = billboard_->rect();
    // Only an open billboard is moved; the stored screen number changes either way.
    if (billboard_->exists() && rect_to_screen(*screens_, target, r)) billboard_->move(r);
    prefs->bb_screen_num = target;
    return 1;
}

void Heart::set_fullscreen(bool on) {
    if (on) {
        // The windowed rectangle is saved only from a windowed state, so a second full-screen
        // request cannot overwrite it with the full-screen size.
        if (!prefs->fullscreen && window_->exists()) {
            const ScreenRect r = window_->rect();
            prefs->main_window_x = r.x;
            prefs->main_window_y = r.y;
            prefs->main_window_width = r.w;
            prefs->main_window_height = r.h;
        }
        window_->set_fullscreen(true, ScreenRect{});
    } else {
        // The stored rectangle, moved and shrunk into the work area when the screens changed.
        int x = prefs->main_window_x, y = prefs->main_window_y;
        int w = prefs->main_window_width, h = prefs->main_window_height;
        fit_rect_to_work_area(x, y, w, h, *screens_);
        window_->set_fullscreen(false, ScreenRect{x, y, w, h});
    }
    prefs->fullscreen = on ? 1 : 0;
    dash_->set_check(DashCheck::FULLSCREEN, on);
    relayout_dash(true);
    // They were placed for the old size and would be stretched with the window.
    window_->close_floating();
}

void Heart::projector_checked(bool on) {
    // Showing first corrects the stored screen and frees the billboard's screen from a full-screen
    // main window; hiding first saves the geometry while the billboard still exists.
    if (on) {
        fix_billboard_prefs();
        leave_fullscreen_for_billboard();
    } else {
        store_billboard_geometry();
    }
    set_billboard_shown(on, false);
}

bool Heart::billboard_fullscreen_checked(bool on) {
    // With one screen only, the operator is asked first; any answer but 0, including -1 for none,
    // keeps the billboard windowed and returns false.
    if (on && move_billboard_to_other_screen() == -1) {
        const int answer = ask(
            lang->translate("Attention!"),
            lang->translate("The projector will make the controls invisible!\nDo you want to "
                            "make it fullscreen anyway?\n(If you do, you can close it by pressing "
                            "ESC.)"),
            lang->translate("#0 #c0xff000000 Make it fullscreen!|#1 #c0x0000ff00 Do nothing"));
        if (answer != 0) return false;
    }
    if (billboard_->exists()) billboard_->set_fullscreen(on);
    prefs->bb_fullscreen = on ? 1 : 0;
    return true;
}

void Heart::billboard_on_top_checked(bool on) {
    if (billboard_->exists()) billboard_->set_top(on);
    prefs->bb_ontop = on ? 1 : 0;
}

void Heart::escape_pressed() {
    // Escape closes the billboard only when it shares the main window's screen, and keeps the
    // projector check in step.
    if (billboard_->exists() && billboard_screen() == main_screen())
        set_billboard_shown(false, true);
}

void Heart::ask_quit() {
    // A false answer to the recorder's reset question cancels the quit before any other question.
    if (!recorder_->clicked_reset()) return;
    int answer;
    if (doc->has_unsaved_changes()) {
        answer = ask(lang->translate("Attention!"),
                     lang->translate("There are unsaved changes in the subtitles!"),
                     lang->translate("#0 #c0xff000000 Quit and lose changes|#2 #c0x0000ff00 Save "
                                     "subtitles|#1 #c0x0000ff00 Do nothing"));
    } else {
        answer = ask(lang->translate("Attention!"), lang->translate("Do you really want to quit?"),
                     lang->translate("#0 #c0xff000000 Quit|#1 #c0x0000ff00 Don't Quit"));
    }
    // Answer 2 saves and does not quit; the operator can ask to quit again afterwards.
    if (answer == 2) {
        save_subtitles();
        return;
    }
    // Only the quit answer quits: a question closed some other way must not end a show.
    if (answer != 0) return;
    // The player is stopped before the windows hide; once no window is left the event loop
    // returns.
    player_->stop_for_quit();
    billboard_->hide();
    window_->hide();
}

void Heart::set_language(int index) {
    // The current language and out-of-range indexes are ignored. The windows are hidden with
    // rebuild set, so the interface is built again for the new language.
    if (index == lang->current() || index < 0 || index >= lang->language_count()) return;
    lang->set_current(index);
    prefs->language = lang->names()[index];
    rebuild = true;
    billboard_->hide();
    window_->hide();
}

bool Heart::inhibit_screensaver(bool on) {
    if (on) {
        screen_saver_->keep_awake(true);
        // -1 marks that nothing was read, so switching off writes nothing back.
        saved_screensaver = -1;
        std::string value;
        // Only a value that was read may be replaced: it is put back at exit.
        if (screen_saver_->read_active(value) && !value.empty() && value.size() < 64) {
            // Only the first character counts: '1' is kept as 1, anything else as 0.
            saved_screensaver = value[0] == '1' ? 1 : 0;
            screen_saver_->write_active("0");
        }
    } else {
        screen_saver_->keep_awake(false);
        if (saved_screensaver == 0 || saved_screensaver == 1)
            screen_saver_->write_active(saved_screensaver == 1 ? "1" : "0");
    }
    return true;
}

void Heart::set_title_font_color(unsigned color) {
    prefs->title_font_color = color;
    title_->set_color(color);
    list_->colors_changed();
}

void Heart::refresh_billboard_title() {
    if (billboard_->exists()) billboard_->refresh();
}

void Heart::refresh_title() {
    title_->refresh();
}

void Heart::billboard_title_resized(int height) {
    // The reference height is updated only while a billboard exists.
    if (billboard_->exists()) dash_->set_font_reference_height(true, height);
}

int Heart::font_reference_height(bool billboard) {
    if (!billboard) return title_->height();
    // Without an open billboard the stored window height stands in for the title height.
    return billboard_->exists() ? billboard_->title_height() : prefs->bb_window_height;
}
