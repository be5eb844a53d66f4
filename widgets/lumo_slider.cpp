#include "widgets/lumo_slider.h"

#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

LumoSlider::LumoSlider(int x, int y, int w, int h, const char* label)
    : Fl_Slider(x, y, w, h, label) {}

int LumoSlider::knob_length() const {
    const double len = std::trunc(static_cast<double>(slider_size()) * h());
    return std::max(std::isfinite(len) ? static_cast<int>(len) : 0, min_knob);
}

int LumoSlider::knob_top() const {
    const double range = maximum() - minimum();
    double f = (value() - minimum()) / range;
    // An empty range (minimum == maximum) puts the knob at the top; a value outside the
    // range stays at the nearer end instead of drawing outside the widget.
    if (!std::isfinite(f) || range == 0) f = 0;
    f = std::clamp(f, 0.0, 1.0);
    return y() + static_cast<int>(std::trunc(f * (h() - knob_length())));
}

void LumoSlider::draw() {
    const int knob = knob_length();
    const int top = knob_top();
    const int mid = x() + w() / 2;
    fl_color(color());
    fl_rectf(x(), top, w(), knob);
    fl_line(mid, y(), mid, top);
    fl_line(mid, top + knob, mid, y() + h());
}
