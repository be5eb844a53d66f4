/*
 * CycleButton copies its label table and, on each click, cycle_cb steps the state to the next
 * label (wrapping to 0) and then calls state_changed. ImageButton owns its image list, shows one
 * entry as a backdrop behind the label, and deletes each distinct image when destroyed.
 */
#include "widgets/lumo_button.h"

#include <algorithm>

#include "model/debug_log.h"

CycleButton::CycleButton(const char* const* label_table) : LumoButtonT<Fl_Button>(0, 0, nullptr) {
    if (label_table) {
        for (const char* const* p = label_table; *p; ++p) labels.emplace_back(*p);
    }
    callback(cycle_cb);
    set_state(0);
}

int CycleButton::set_state(int s) {
    const int previous = state;
    const int n = static_cast<int>(labels.size());
    if (s < 0 || s >= n) {
        debug_log("CycleButton::set_state", DBG_STATE,
                  "Cannot set state to %i when there are only %i labels!\n", s, n);
        // With no labels, the state of -1 makes cycle_cb skip both the step and the notification.
        // With labels, a refused index leaves the current state and label as they were.
        if (n == 0) state = -1;
        return previous;
    }
    state = s;
    label(labels[static_cast<size_t>(s)].c_str());
    redraw();
    return previous;
}

void CycleButton::state_changed(int) {}

void CycleButton::cycle_cb(Fl_Widget* w, void*) {
    auto* b = static_cast<CycleButton*>(w);
    if (b->state >= 0) {
        int next = b->state + 1;
        // Wraps round: with three labels, state 2 steps to 0.
        if (next >= static_cast<int>(b->labels.size())) next = 0;
        b->set_state(next);
    }
    if (b->state >= 0) b->state_changed(b->state);
}

ImageButton::ImageButton(std::vector<Fl_Image*> imgs)
    : LumoButtonT<Fl_Button>(0, 0, nullptr), images(std::move(imgs)) {
    select_image(0);
}

ImageButton::~ImageButton() {
    // The button stops pointing at the images before they are deleted below.
    image(nullptr);
    deimage(nullptr);
    // The same image may stand in the list more than once; delete it once.
    std::vector<Fl_Image*> seen;
    for (Fl_Image* img : images) {
        if (!img || std::find(seen.begin(), seen.end(), img) != seen.end()) continue;
        seen.push_back(img);
        delete img;
    }
}

void ImageButton::select_image(int i) {
    if (i < 0 || i >= static_cast<int>(images.size())) return;
    image(images[static_cast<size_t>(i)]);
    align(FL_ALIGN_IMAGE_BACKDROP);
}
