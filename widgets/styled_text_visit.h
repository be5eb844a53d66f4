// The display-free half of styled multi-line text: the style in force at a position, the
// segments of one line, the walk of a line into a RainbowConverter, and the RGB value of
// toolkit colours. Nothing here needs a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/paint.h"
#include "model/rainbow.h"

// The runs at or before position merged in list order into {0, 0, 0, 255}, then completed
// by the defaults' attributes (never their colour).
Paint text_style_at(PaintSpan runs, std::int32_t position, const Paint& defaults);

// How far a walk over the lines of one text has got, so that each line resumes where the
// previous one stopped: a walk over all lines is then linear in the text and its runs
// instead of merging the list from its start on every line. A walk serves one text and its
// runs; a line that starts before the previous one starts it again from the first run (and so
// does a run list of another length, so that a walk misused never reads outside the runs).
struct TextStyleWalk {
    // Moves to the start of a line: merged is then what text_style_at would merge there.
    void move_to(PaintSpan runs, std::int32_t position);

    std::size_t run_count = 0;
    std::int32_t position = 0;    // the last line's start, from the start of the whole text
    std::int32_t merged_end = 0;  // runs [0, merged_end) are merged; the next is after position
    std::int32_t first_at = 0;    // the first run at or after position
    bool started = false;
    Paint merged{0, 0, 0, PAINT_DEFAULT_COLOR};
};

// Iterates over the style segments of one line [line_start, line_end) of a text whose runs
// count positions from the start of the whole text. Runs out of order or outside the text
// never make a segment reach outside the line or run backwards. With a walk, the line
// resumes where the walk's previous line stopped.
struct TextStyleCursor {
    TextStyleCursor(const Paint& carried, PaintSpan runs, std::int32_t line_start,
                    std::int32_t line_end, TextStyleWalk* walk = nullptr);
    // Moves to the next segment; false when the line has no more.
    bool next();

    Paint style;              // position: the segment's start, from the line's start
    std::int32_t length = 0;  // the segment's bytes
    PaintSpan runs;
    std::int32_t line_start;
    std::int32_t line_end;
    std::int32_t next_index = -1;
    TextStyleWalk* walk;  // null: the line alone
};

// Gives each segment of the line at line (which starts at byte offset of the whole text)
// to the sink: its style, then its text. style enters as the style carried in and leaves
// as the style at the line's end. Returns the line's end (its "\n" or the terminating NUL),
// or null for a null line. Lines of one text walked in order share a walk.
const char* styled_text_visit(std::int32_t offset, PaintSpan runs, const char* line, Paint& style,
                              RainbowConverter& sink, TextStyleWalk* walk = nullptr);

// Walks every line of text into the sink: each line's segments, then end_line(), with
// newline() between lines. style as for one line.
void styled_text_visit_lines(const char* text, PaintSpan runs, Paint& style,
                             RainbowConverter& sink);

// Appends the RGB value (0xRRGGBB00) of each of count toolkit colours: index colours
// (below 256) through the toolkit's colour map, RGB colours unchanged.
void colors_to_rgb(int count, const std::uint32_t* colors, std::vector<std::uint32_t>& out);
