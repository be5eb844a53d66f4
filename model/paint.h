// Style runs of a display text.
#pragma once

#include <vector>

// Attribute bits of Paint::values and Paint::mask.
constexpr int PAINT_BOLD = 1;
constexpr int PAINT_ITALIC = 2;
constexpr int PAINT_UNDERLINE = 4;
constexpr int PAINT_STRIKE = 8;
constexpr int PAINT_COLOR = 16;
constexpr int PAINT_ALL = 0x1f;

// Paint::color: the default text colour of whatever draws the text. 0..7 are candy palette
// slots; any other value is a toolkit colour.
constexpr int PAINT_DEFAULT_COLOR = 255;

// From byte `position` on, sets the attributes in `mask` to their bits in `values` (and the
// colour to `color` when PAINT_COLOR is in the mask). A style is held in a Paint too; its
// position is not used.
struct Paint {
    int position = 0;
    int values = 0;
    int mask = 0;
    int color = PAINT_DEFAULT_COLOR;

    // Applies one run to a style.
    static void merge_into(Paint& style, const Paint& run);
    // Fills the attributes the style leaves open from defaults; the colour value is not copied.
    static void complete(const Paint& defaults, Paint& style);
    // A run that sets only the colour.
    static Paint color_run(int position, int color) {
        Paint run;
        run.position = position;
        run.mask = PAINT_COLOR;
        run.color = color;
        return run;
    }
};

// Runs in non-decreasing position order; runs at one position apply in list order.
typedef std::vector<Paint> PaintList;

// Adjusts runs for the deletion of `length` bytes at `position`: runs inside collapse to one at
// `position`, runs behind move back. Returns the index of the first run at or after
// `position` (the run count when there is none).
int shift_paints_for_cut(PaintList& runs, int position, int length);
