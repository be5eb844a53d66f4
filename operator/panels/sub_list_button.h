// One row of the subtitle list view: a copy of one subtitle, its index in the list and the
// view that owns it. It draws nothing itself; the numbered row below does. GUI thread only.
#pragma once

#include <FL/Fl_Widget.H>

#include "model/subtitle.h"

class SubListPanel;

class SubListButton : public Fl_Widget {
public:
    Subtitle subtitle;    // owned copy, refreshed on every layout
    SubListPanel* owner;  // null: the row takes no events and draws nothing
    int index;            // the subtitle's index in the list

    SubListButton(SubListPanel* owner, const Subtitle* subtitle, int index);

    // Copies the subtitle into the row.
    virtual void set_subtitle(const Subtitle& s);
    // The row's natural width and height; false when it has none.
    virtual bool preferred_size(int& w, int& h);

    // Enter and leave are taken; a push with a button the view knows is passed to the owner
    // and consumed.
    int handle(int event) override;

protected:
    void draw() override {}
};
