#include "operator/panels/sub_list_rules.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cstdio>

#include "model/srt_format.h"
#include "model/subtitle.h"

namespace {

constexpr std::int32_t LONGEST_SHOWN_DURATION = 100000;  // ms; from here on "99.999"

// A negative value gets its sign in front of the positive text, rather than a sign on every
// part ("00:00:-1,-500"). Widened, so that the most negative value has a magnitude too.
std::int64_t magnitude(std::int32_t v, const char*& sign) {
    sign = v < 0 ? "-" : "";
    return v < 0 ? -static_cast<std::int64_t>(v) : v;
}

}  // namespace

std::string format_start_time(std::int32_t start) {
    if (start == UNTIMED) return "--:--:--.---";
    const char* sign;
    // Below UNTIMED's magnitude, so it fits split_ms; from 100 hours on split_ms says so, and
    // the hours are shown all the same.
    const std::int32_t t = static_cast<std::int32_t>(magnitude(start, sign));
    int hours, minutes, seconds, millis;
    split_ms(t, hours, minutes, seconds, millis);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%02i:%02i:%02i,%03i", sign, hours, minutes, seconds, millis);
    return buf;
}

std::string format_duration(std::int32_t start, std::int32_t duration) {
    if (start == UNTIMED) return "--.---";
    const char* sign;
    const std::int64_t d = magnitude(duration, sign);
    if (d >= LONGEST_SHOWN_DURATION) return std::string(sign) + "99.999";
    char buf[24];
    std::snprintf(buf, sizeof buf, "%s%02i:%03i", sign, static_cast<int>(d / 1000),
                  static_cast<int>(d % 1000));
    return buf;
}

RowAction row_action(int button, bool ctrl) {
    switch (button) {
        case FL_LEFT_MOUSE:
            return ctrl ? RowAction::SHOW : RowAction::MARK;
        case FL_RIGHT_MOUSE:
            return RowAction::EDIT;
        default:
            return RowAction::NONE;
    }
}

bool wheel_moves(int dy, bool inside) {
    return inside && dy != 0;
}

RowColumns row_columns(bool timed, int number_w, int start_w, int duration_w, int star_w) {
    RowColumns c;
    c.number = 0;
    if (timed) {
        c.start = number_w;
        c.duration = number_w + start_w;
        c.star = number_w + start_w + duration_w;
    } else {
        c.start = -1;
        c.duration = -1;
        c.star = number_w;
    }
    c.text = c.star + star_w * 3 / 2;
    return c;
}

int row_preferred_width(int text_w, int number_w, int star_w) {
    return text_w + number_w + star_w * 3 / 2;
}

std::vector<RowPlace> plan_rows(int first, int count, int top, int bottom, int gap,
                                const std::function<int(int slot, int index)>& fill) {
    std::vector<RowPlace> rows;
    if (first < 0 || first >= count) return rows;
    int y = top;
    for (int n = first, slot = 0; n < count && y < bottom; ++n, ++slot) {
        const int h = std::max(0, fill(slot, n));
        rows.push_back({n, y, h});
        // Rows of no height and no gap would never reach the bottom: the count still ends it.
        y += h + gap;
    }
    return rows;
}

int visible_first(int first, int count) {
    if (count <= 0 || first < 0) return -1;
    return first;
}

ScrollbarPlan plan_scrollbar(int first, int rows_shown, int count) {
    ScrollbarPlan p{false, 0, 0, 0, 0};
    // No subtitles: no range to show, and no knob length to divide by.
    if (first < 0 || rows_shown <= 0 || count <= 0) return p;
    p.visible = true;
    p.minimum = 0;
    p.maximum = count - 1;
    p.knob = std::min(1.0, static_cast<double>(rows_shown) / count);
    p.value = first;
    return p;
}

Fl_Color candy_rgb(Fl_Color c) {
    return c < 256 ? static_cast<Fl_Color>(Fl::get_color(c)) : c;
}
