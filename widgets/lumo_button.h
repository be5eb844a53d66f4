// The program's buttons: LumoButtonT over a plain or an auto-repeat toolkit button, a button
// that steps through labels (CycleButton) and one that shows one of several images
// (ImageButton). Colours, boxes and label attributes come from styles.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Repeat_Button.H>
#include <FL/fl_draw.H>

#include <string>
#include <vector>

#include "widgets/widget_brain.h"

template <class B>
class LumoButtonT : public B {
public:
    // At (0, 0), w x h; the label text is not copied and must outlive the button.
    LumoButtonT(int w, int h, const char* label) : B(0, 0, w, h, label) {
        set_widget_brain(this, new WidgetBrain(this));
    }
    // At (0, 0), 0 x 0, without label (the auto-repeat buttons are built so).
    LumoButtonT() : LumoButtonT(0, 0, nullptr) {}
    ~LumoButtonT() override { set_widget_brain(this, nullptr); }

    // The label measure plus the box's border widths.
    virtual bool preferred_size(int& w, int& h) {
        int lw = 0, lh = 0;
        this->measure_label(lw, lh);
        w = lw + box_border_w(this->box());
        h = lh + box_border_h(this->box());
        return true;
    }

protected:
    // Fills the rectangle black first, so a frame box shows its colour as a frame on black;
    // while inactive, the colours are darkened toward black before the toolkit greys them.
    void draw() override {
        if (this->type() == FL_HIDDEN_BUTTON) return;
        const Fl_Color old_color = this->color();
        const Fl_Color old_label = this->labelcolor();
        const bool inactive = !this->active_r();
        if (inactive) {
            this->color(fl_color_average(old_color, FL_BLACK, 0.33f));
            this->labelcolor(fl_color_average(old_label, FL_BLACK, 0.33f));
        }
        fl_rectf(this->x(), this->y(), this->w(), this->h(), FL_BLACK);
        B::draw();
        if (inactive) {
            this->color(old_color);
            this->labelcolor(old_label);
        }
    }
};

using LumoButton = LumoButtonT<Fl_Button>;
using LumoRepeatButton = LumoButtonT<Fl_Repeat_Button>;

class CycleButton : public LumoButtonT<Fl_Button> {
public:
    std::vector<std::string> labels;
    int state = -1;  // index of the shown label; -1 without labels

    // A null-terminated table of label texts, copied; starts at state 0.
    explicit CycleButton(const char* const* label_table);
    // Returns the previous state. A state outside the labels is refused with a diagnostic
    // line (without any labels the state becomes -1).
    int set_state(int s);
    // Called after a click moved to a new state; the base does nothing.
    virtual void state_changed(int new_state);

private:
    static void cycle_cb(Fl_Widget* w, void*);
};

class ImageButton : public LumoButtonT<Fl_Button> {
public:
    std::vector<Fl_Image*> images;  // owned; null entries allowed

    // Takes over the images and shows the first.
    explicit ImageButton(std::vector<Fl_Image*> images);
    ~ImageButton() override;
    // Shows images[i] as a backdrop; an index outside the list is ignored. The caller redraws.
    void select_image(int i);
};
