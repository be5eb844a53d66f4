/*
 * A list row widget that keeps its own copy of a subtitle and its index. It draws no box and
 * passes mouse presses to the owning SubListPanel's row_pushed, with the mouse button and the Ctrl
 * state.
 */
#include "operator/panels/sub_list_button.h"

#include <FL/Fl.H>

#include "operator/panels/sub_list_panel.h"

SubListButton::SubListButton(SubListPanel* o, const Subtitle* s, int i)
    : Fl_Widget(0, 0, 0, 0, nullptr), owner(o), index(i) {
    if (s) subtitle = *s;
    box(FL_NO_BOX);
}

void SubListButton::set_subtitle(const Subtitle& s) {
    subtitle = s;
}

bool SubListButton::preferred_size(int&, int&) {
    return false;
}

// With no owner every event is ignored. Enter and leave are taken with no action, and a push
// counts as used only when row_pushed accepts it.
int SubListButton::handle(int event) {
    if (!owner) return 0;
    switch (event) {
        case FL_ENTER:
        case FL_LEAVE:
            return 1;
        case FL_PUSH:
            return owner->row_pushed(index, Fl::event_button(), Fl::event_state(FL_CTRL) != 0) ? 1
                                                                                               : 0;
        default:
            return 0;
    }
}
