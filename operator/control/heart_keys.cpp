// The keyboard map of the main window and its floating windows.
#include <FL/Enumerations.H>
#include <FL/Fl.H>

#include "operator/control/heart.h"

namespace {

// Asks the toolkit whether key is held down now, not whether it caused the event.
bool toolkit_held(int key) {
    return Fl::event_key(key) != 0;
}

}  // namespace

bool Heart::player_idle() const {
    return !(player_->exists() && player_->playing());
}

bool Heart::click_panel_visible() const {
    return dash_->visible(DashSlot::CLICK);
}

bool Heart::player_panel_ready() const {
    return dash_->visible(DashSlot::PLAYER) && player_->exists() && player_->has_resume_time();
}

int Heart::handle_key(int event) {
    return handle_key_state(event, Fl::event_text(), Fl::event_key(), toolkit_held);
}

// Only key-down and shortcut events are looked at. Checks run in a fixed order, and the first
// match decides. Space plays or pauses when the player panel is ready or playing, and otherwise
// acts as "next". Arrow and page keys browse only while the player is idle. Page keys pass a step
// of 2, so move_cursor moves by five. Down hides a shown subtitle rather than moving. A return of
// 0 leaves the key to other handlers.
int Heart::handle_key_state(int event, const char* typed, int event_key, bool (*held)(int key)) {
    if (event != FL_KEYDOWN && event != FL_SHORTCUT) return 0;
    // Null typed text counts as no character.
    const char ch = typed ? typed[0] : '\0';
    // "Held" rather than the event's key: holding the right arrow makes every press a "next".
    if (held(FL_Right)) {
        if (!click_panel_visible()) return 0;
        show_next();
        return 1;
    }
    if (ch == ' ') {
        if (player_panel_ready() || (player_->exists() && player_->playing())) {
            player_->toggle_play();
            return 1;
        }
        if (!click_panel_visible()) return 0;
        show_next();
        return 1;
    }
    if (held(FL_Up)) {
        if (!player_idle()) return 0;
        move_cursor(-1);
        return 1;
    }
    if (held(FL_Down)) {
        if (!player_idle()) return 0;
        if (shown >= 0)
            toggle_hide();
        else
            move_cursor(1);
        return 1;
    }
    if (held(FL_Page_Up)) {
        if (!player_idle()) return 0;
        move_cursor(-2);
        return 1;
    }
    if (held(FL_Page_Down)) {
        if (!player_idle()) return 0;
        move_cursor(2);
        return 1;
    }
    if (ch == '0' || ch == 'c' || ch == 'C' || event_key == FL_BackSpace || held(FL_Left)) {
        if (!click_panel_visible()) return 0;
        toggle_hide();
        return 1;
    }
    if (ch == '*' || held(FL_Enter) || held(FL_KP_Enter)) {
        toggle_mark_displayed();
        return 1;
    }
    return 0;
}
