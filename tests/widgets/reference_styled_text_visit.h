// The first styled-text walk: every line merges the runs from the start of the list again,
// so a walk over all lines of one text is quadratic in its lines and runs. Kept as the
// reference that the resuming walk must match byte for byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "model/paint.h"
#include "model/rainbow.h"

namespace reference {

// Merges each run at or before position in list order and stops at the first later one, so runs
// must be sorted by position; defaults then fill whatever the runs leave unset.
inline Paint text_style_at(PaintSpan runs, std::int32_t position, const Paint& defaults) {
    Paint style;
    style.position = 0;
    style.values = 0;
    style.mask = 0;
    style.color = PAINT_DEFAULT_COLOR;
    for (const Paint& run : runs) {
        if (run.position > position) break;
        Paint::merge_into(style, run);
    }
    Paint::complete(defaults, style);
    return style;
}

struct TextStyleCursor {
    // line_end is raised to line_start, so no length computed below is negative.
    TextStyleCursor(const Paint& carried, PaintSpan runs_, std::int32_t line_start_,
                    std::int32_t line_end_)
        : style(carried),
          runs(runs_),
          line_start(line_start_),
          line_end(std::max(line_start_, line_end_)) {}

    bool next() {
        const PaintSpan r = runs;
        const std::int32_t count = static_cast<std::int32_t>(r.size());
        if (next_index >= count) return false;
        // On the first call the style in force at line_start is taken, with the carried style as
        // defaults, and positions from here on are relative to line_start.
        if (next_index < 0) {
            style = reference::text_style_at(r, line_start, style);
            style.position = 0;
            std::int32_t j = 0;
            while (j < count && r[j].position < line_start) ++j;
            // Example: a line spanning 10..20 with runs at 5, 14 and 20. The run at 5 is merged
            // above and the first segment is 4 long. Next, 14 gives position 4 and length 6. Then
            // 20 gives an empty segment whose style still carries on.
            if (j == count) {
                length = line_end - line_start;
                next_index = count;
            } else if (r[j].position == line_start) {
                const std::int32_t stop = j + 1 < count ? r[j + 1].position : line_end;
                length = std::clamp(stop, line_start, line_end) - line_start;
                next_index = j + 1;
            } else {
                length = std::min(line_end, r[j].position) - line_start;
                next_index = j;
            }
            return true;
        }
        const std::int32_t previous_end = line_start + style.position + length;
        const std::int32_t p = r[next_index].position;
        if (p > line_end) {
            next_index = count;
            return false;
        }
        // at never falls before the end of the previous segment, and runs that share one position
        // are merged into a single segment.
        const std::int32_t at = std::max(p, previous_end);
        while (next_index < count && r[next_index].position == p) {
            Paint::merge_into(style, r[next_index]);
            ++next_index;
        }
        style.position = at - line_start;
        const std::int32_t stop = next_index < count ? r[next_index].position : line_end;
        length = std::clamp(stop, at, line_end) - at;
        return true;
    }

    Paint style;
    std::int32_t length = 0;
    PaintSpan runs;
    std::int32_t line_start;
    std::int32_t line_end;
    std::int32_t next_index = -1;
};

inline const char* styled_text_visit(std::int32_t offset, PaintSpan runs, const char* line,
                                     Paint& style, RainbowConverter& sink) {
    if (!line) return nullptr;
    const char* end = line;
    while (*end && *end != '\n') ++end;
    TextStyleCursor cursor(style, runs, offset, offset + static_cast<std::int32_t>(end - line));
    std::string segment;
    while (cursor.next()) {
        sink.style(cursor.style);
        // The segment is copied out because the line is not terminated where the segment ends.
        segment.assign(line + cursor.style.position, static_cast<std::size_t>(cursor.length));
        sink.text(segment.c_str());
    }
    // The last style, including any run at the line end, carries into the next line.
    style = cursor.style;
    return end;
}

// The line-by-line loop that the callers of the first walk wrote out.
inline void styled_text_visit_lines(const char* text, PaintSpan runs, Paint& style,
                                    RainbowConverter& sink) {
    const char* line = text;
    for (;;) {
        // Offsets are counted from the start of the whole text, as run positions are.
        const char* end = reference::styled_text_visit(static_cast<std::int32_t>(line - text), runs,
                                                       line, style, sink);
        sink.end_line();
        // Only a '\n' starts another line, so a trailing newline ends with one more, empty, line
        // visit.
        if (*end != '\n') break;
        sink.newline();
        line = end + 1;
    }
}

}  // namespace reference
