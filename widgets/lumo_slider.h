// The subtitle list's thin vertical scrollbar: a knob and a line, no box.
#pragma once

#include <FL/Fl_Slider.H>

class LumoSlider : public Fl_Slider {
public:
    int min_knob = 10;  // shortest knob in pixels

    LumoSlider(int x, int y, int w, int h, const char* label = nullptr);

    // Knob length and top in pixels, as drawn.
    int knob_length() const;
    int knob_top() const;

protected:
    void draw() override;
};
