// The display-free half of styled multi-line text: the style in force at a position, the
// segments of one line, the walk of a line into a RainbowConverter, and the RGB value of
// toolkit colours. Nothing here needs a display.
#pragma once

#include <cstdint>
#include <vector>

#include "model/paint.h"
#include "model/rainbow.h"

// The runs at or before position merged in list order into {0, 0, 0, 255}, then completed
// by the defaults' attributes (never their colour).
Paint text_style_at(PaintSpan runs, std::int32_t position, const Paint& defaults);

// Iterates over the style segments of one line [line_start, line_end) of a text whose runs
// count positions from the start of the whole text. Runs out of order or outside the text
// never make a segment reach outside the line or run backwards.
struct TextStyleCursor {
    TextStyleCursor(const Paint& carried, PaintSpan runs, std::int32_t line_start,
                    std::int32_t line_end);
    // Moves to the next segment; false when the line has no more.
    bool next();

    Paint style;              // position: the segment's start, from the line's start
    std::int32_t length = 0;  // the segment's bytes
    PaintSpan runs;
    std::int32_t line_start;
    std::int32_t line_end;
    std::int32_t next_index = -1;
};

// Gives each segment of the line at line (which starts at byte offset of the whole text)
// to the sink: its style, then its text. style enters as the style carried in and leaves
// as the style at the line's end. Returns the line's end (its "\n" or the terminating NUL),
// or null for a null line.
const char* styled_text_visit(std::int32_t offset, PaintSpan runs, const char* line, Paint& style,
                              RainbowConverter& sink);

// Appends the RGB value (0xRRGGBB00) of each of count toolkit colours: index colours
// (below 256) through the toolkit's colour map, RGB colours unchanged.
void colors_to_rgb(int count, const std::uint32_t* colors, std::vector<std::uint32_t>& out);
