// The decisions of the subtitle list view, apart from the toolkit: the time texts of a row,
// what a mouse button means on a row, where a row's columns start, which subtitles fill the
// rows, and how the scrollbar stands. Nothing here needs a display.
#pragma once

#include <FL/Enumerations.H>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A subtitle's start as "HH:MM:SS,mmm" (hours may run past two digits), "--:--:--.---" when it
// is untimed; a negative start (after a time shift) gets a leading "-".
std::string format_start_time(std::int32_t start);
// A duration as "SS:mmm" in whole seconds and milliseconds, "--.---" for an untimed subtitle
// (start UNTIMED), "99.999" from 100 seconds on; a negative duration gets a leading "-".
std::string format_duration(std::int32_t start, std::int32_t duration);

// What a mouse push on a row asks for.
enum class RowAction {
    NONE,  // not ours: the event goes on
    SHOW,  // Ctrl + left button: show this subtitle at once
    MARK,  // left button: mark or unmark it
    EDIT,  // right button: open it in the editor
};
// button: 1 left, 2 middle, 3 right (the toolkit's numbering).
RowAction row_action(int button, bool ctrl);

// Whether a wheel event moves the cursor: only a vertical turn over the view. A sideways
// swipe (dy 0) would otherwise hide the shown subtitle without moving anything.
bool wheel_moves(int dy, bool inside);

// Offsets of a row's columns from its left edge, in pixels.
struct RowColumns {
    int number;    // the subtitle's number
    int start;     // start time (timed lists only; -1 otherwise)
    int duration;  // duration (timed lists only; -1 otherwise)
    int star;      // the mark star
    int text;      // the display text
};
// The widths are those of the number, start and duration columns and of the star image.
RowColumns row_columns(bool timed, int number_w, int start_w, int duration_w, int star_w);
// The width a row asks for: its text, the number column and the star column; the time
// columns are not counted.
int row_preferred_width(int text_w, int number_w, int star_w);

// One filled row: the subtitle shown, its top and height in pixels.
struct RowPlace {
    int index;
    int y;
    int h;
};
// Fills rows from subtitle `first` down from y `top`, one `gap` between rows, while a row's
// top is above `bottom` and subtitles remain (so the last row may be cut off). fill(slot,
// index) puts subtitle index into row slot and answers its height. Nothing when first lies
// outside 0..count-1.
std::vector<RowPlace> plan_rows(int first, int count, int top, int bottom, int gap,
                                const std::function<int(int slot, int index)>& fill);

// The first index the view keeps for a list of count subtitles: -1 (no top row) for an empty
// list or a negative index, else the index as given (it may equal count: behind the last).
int visible_first(int first, int count);

// How the scrollbar stands: hidden without a top row, without rows shown or without
// subtitles; otherwise from 0 to count - 1 with a knob of rows_shown / count of its length
// (at most all of it) at the first index.
struct ScrollbarPlan {
    bool visible;
    double minimum;
    double maximum;
    double knob;  // fraction of the length, 0..1
    double value;
};
ScrollbarPlan plan_scrollbar(int first, int rows_shown, int count);

// The RGB value (0xRRGGBB00) of a colour for the row palette: a palette index below 256 is
// looked up in the toolkit's colour map, any other value is one already.
Fl_Color candy_rgb(Fl_Color c);
