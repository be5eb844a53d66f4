/*
 * Finds the style in force at a text position and cuts each line of a text into style segments. A
 * TextStyleWalk merges the runs up to a line's start and only moves forward, so the lines of one
 * text, visited in order, share it. A TextStyleCursor starts from that walk (or a one-off walk),
 * then merges each further run as the line reaches it. styled_text_visit drives a cursor over one
 * line and passes each segment's style and bytes to a RainbowConverter; styled_text_visit_lines
 * does this for every line with one shared walk. colors_to_rgb turns toolkit colours into RGB
 * values.
 */
#include "widgets/styled_text_visit.h"

#include <FL/Fl.H>

#include <algorithm>

// A fresh walk merges every run at or before position, starting from the first run.
Paint text_style_at(PaintSpan runs, std::int32_t position, const Paint& defaults) {
    TextStyleWalk walk;
    walk.move_to(runs, position);
    Paint style = walk.merged;
    Paint::complete(defaults, style);
    return style;
}

void TextStyleWalk::move_to(PaintSpan runs, std::int32_t position_) {
    // Starts over when never used, when moving backwards, or when the run list's length changed;
    // for lines at 0, 10 and then 5, the third call merges again from run 0.
    if (!started || position_ < position || runs.size() != run_count) {
        *this = TextStyleWalk();
        run_count = runs.size();
        started = true;
    }
    position = position_;
    // Both ends only move forward as the position does: every run before them stays before
    // (merged_end stops at the first run after the position, so out-of-order runs behind
    // it wait, as a merge from the list's start would leave them).
    const std::int32_t count = static_cast<std::int32_t>(runs.size());
    // With runs at 0, 4 and 9 and position 4, this loop merges runs 0 and 4 (merged_end 2). The
    // loop below stops first_at at 1, the run at exactly 4.
    while (merged_end < count && runs[merged_end].position <= position) {
        Paint::merge_into(merged, runs[merged_end]);
        ++merged_end;
    }
    while (first_at < count && runs[first_at].position < position) ++first_at;
}

TextStyleCursor::TextStyleCursor(const Paint& carried, PaintSpan runs_, std::int32_t line_start_,
                                 std::int32_t line_end_, TextStyleWalk* walk_)
    : style(carried),
      runs(runs_),
      line_start(line_start_),
      line_end(std::max(line_start_, line_end_)),
      walk(walk_) {}

bool TextStyleCursor::next() {
    const PaintSpan r = runs;
    const std::int32_t count = static_cast<std::int32_t>(r.size());
    if (next_index >= count) return false;
    // The first call takes the style from the walk. Here the carried style only fills the
    // attributes that the merged runs leave unset.
    if (next_index < 0) {
        TextStyleWalk alone;
        TextStyleWalk& w = walk ? *walk : alone;
        w.move_to(r, line_start);
        const Paint carried = style;
        style = w.merged;
        Paint::complete(carried, style);
        style.position = 0;
        const std::int32_t j = w.first_at;
        // For line [10, 20) with runs at 10 and 15, the run at 10 is already merged, so the first
        // segment is 10..15 (length 5) and next_index points at 15. With no run from 10 on, the
        // whole line is one segment.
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
    // A run before the end of the previous segment (out of order) takes effect there.
    const std::int32_t previous_end = line_start + style.position + length;
    const std::int32_t p = r[next_index].position;
    // A run exactly at line_end still gives a zero-length segment, so its style is merged into the
    // style carried out of the line.
    if (p > line_end) {
        next_index = count;
        return false;
    }
    const std::int32_t at = std::max(p, previous_end);
    // Every run that shares this position merges into one segment.
    while (next_index < count && r[next_index].position == p) {
        Paint::merge_into(style, r[next_index]);
        ++next_index;
    }
    style.position = at - line_start;
    const std::int32_t stop = next_index < count ? r[next_index].position : line_end;
    length = std::clamp(stop, at, line_end) - at;
    return true;
}

const char* styled_text_visit(std::int32_t offset, PaintSpan runs, const char* line, Paint& style,
                              RainbowConverter& sink, TextStyleWalk* walk) {
    if (!line) return nullptr;
    const char* end = line;
    while (*end && *end != '\n') ++end;
    TextStyleCursor cursor(style, runs, offset, offset + static_cast<std::int32_t>(end - line),
                           walk);
    // Each segment's bytes start style.position bytes into the line.
    while (cursor.next()) {
        sink.style(cursor.style);
        sink.text_bytes(line + cursor.style.position, static_cast<std::size_t>(cursor.length));
    }
    style = cursor.style;
    return end;
}

// Line offsets are counted from text, so runs use positions in the whole text. A final "\n" leads
// to one more empty line, which still gets end_line().
void styled_text_visit_lines(const char* text, PaintSpan runs, Paint& style,
                             RainbowConverter& sink) {
    if (!text) return;
    TextStyleWalk walk;
    const char* line = text;
    for (;;) {
        const char* end = styled_text_visit(static_cast<std::int32_t>(line - text), runs, line,
                                            style, sink, &walk);
        sink.end_line();
        if (*end != '\n') break;
        sink.newline();
        line = end + 1;
    }
}

void colors_to_rgb(int count, const std::uint32_t* colors, std::vector<std::uint32_t>& out) {
    for (int i = 0; i < count; ++i) {
        std::uint32_t c = colors[i];
        // Values below 256 are index colours and are looked up in the toolkit's colour map.
        // Results are appended and out is not cleared.
        if (c < 256) c = static_cast<std::uint32_t>(Fl::get_color(static_cast<Fl_Color>(c)));
        out.push_back(c);
    }
}
