#include "widgets/styled_text.h"

#include <FL/fl_draw.H>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The font part of a style: only bold or italic in the mask changes the font.
void apply_font(const Paint& style, const FontFamily* family) {
    if (!(style.mask & (PAINT_BOLD | PAINT_ITALIC))) return;
    const int v = style.values & style.mask & 3;
    int font;
    if (family) {
        font = (*family)[v];
    } else {
        font = find_font_variant(fl_font(), v);
        if (font < 0) font = v;
    }
    fl_font(checked_font(font), fl_size());
}

// A long text is measured and drawn in pieces: the toolkit's fonts report a text's advance in
// 16 bits (a long line's width wraps around), and the display server refuses a drawing request
// beyond its length limit. A piece holds at most this many bytes, so that its width stays well
// inside 16 bits whatever the size (an advance is under two font sizes).
int piece_bytes() {
    const int size = std::max(1, fl_size());
    return std::clamp(16384 / (2 * size + 1), 4, 2048);
}

bool utf8_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The end of the piece that starts at `from` in [0, length): never inside a character, never
// empty.
int piece_end(const char* text, int from, int length, int bytes) {
    int end = std::min(length, from + bytes);
    while (end > from && end < length && utf8_continuation(text[end])) --end;
    if (end == from) {
        end = from + 1;
        while (end < length && utf8_continuation(text[end])) ++end;
    }
    return end;
}

void measure_piece(const char* text, int length, int& w, int& h) {
    char buffer[2048 + 8];
    std::memcpy(buffer, text, static_cast<size_t>(length));
    buffer[length] = '\0';
    w = 0;
    h = 0;
    fl_measure(buffer, w, h, 0);  // w = 0: no wrapping; 0: no "@" symbols
}

// Widths add up without overflowing however long the text.
int add_width(int a, int b) {
    constexpr int most = std::numeric_limits<int>::max() / 4;
    return static_cast<int>(std::min<long long>(static_cast<long long>(a) + b, most));
}

// The columns [left, right) that drawing on the band [top, top + height) can reach: the clip
// box, within the coordinates the display server takes (16 bits); false when nothing on the
// band can be seen.
bool visible_columns(int top, int height, int& left, int& right) {
    constexpr int limit = 32767;
    if (height <= 0 || top >= limit || top + height <= 0) return false;
    const int y0 = std::max(top, 0), y1 = std::min(top + height, limit);
    int X, Y, W, H;
    fl_clip_box(0, y0, limit, y1 - y0, X, Y, W, H);
    if (W <= 0 || H <= 0) return false;
    left = X;
    right = X + W;
    return true;
}

// Measures the segment piece by piece from cx on the baseline and draws the pieces that reach
// into the visible columns [lo, hi) (none when draw is false): w is the sum of the pieces, h the
// tallest (an empty segment gives 0 and 0).
void walk_segment(const char* text, int length, int cx, int baseline, bool draw, long long lo,
                  long long hi, int& w, int& h) {
    w = 0;
    h = 0;
    if (length <= 0) return;
    const int bytes = piece_bytes();
    long long px = cx;
    for (int from = 0; from < length;) {
        const int end = piece_end(text, from, length, bytes);
        int pw, ph;
        measure_piece(text + from, end - from, pw, ph);
        if (draw && px < hi && px + pw > lo)
            fl_draw(text + from, end - from, static_cast<int>(px), baseline);
        px += pw;
        w = add_width(w, pw);
        h = std::max(h, ph);
        from = end;
    }
}

void measure_segment(const char* text, int length, int& w, int& h) {
    walk_segment(text, length, 0, 0, false, 0, 0, w, h);
}

const char* line_end(const char* line) {
    while (*line && *line != '\n') ++line;
    return line;
}

}  // namespace

void apply_text_style(const Paint& style, const Fl_Color* palette, const FontFamily* family,
                      Fl_Color default_color) {
    if (style.mask & PAINT_COLOR) {
        const int c = style.color;
        Fl_Color color;
        if (c == PAINT_DEFAULT_COLOR)
            color = default_color;
        else if (palette && c >= 0 && c < 8)
            color = palette[c];
        else
            color = static_cast<Fl_Color>(c);
        fl_color(color);
    }
    apply_font(style, family);
}

namespace {

// Measures one line; without widths only its height, which is what measuring gives (a segment
// is as high as its font's lines, an empty one 0) with the same fonts chosen on the way, at no
// cost per byte.
const char* measure_line(PaintSpan runs, int offset, const char* line, Paint& style,
                         const FontFamily* family, bool widths, int& w, int& h,
                         TextStyleWalk* walk) {
    w = 0;
    h = 0;
    if (!line) return nullptr;
    const char* end = line_end(line);
    TextStyleCursor cursor(style, runs, offset, offset + static_cast<int>(end - line), walk);
    while (cursor.next()) {
        // Measuring needs only the font; leaving the drawing colour alone keeps a later drawing of
        // uncoloured segments in the caller's colour.
        apply_font(cursor.style, family);
        int sw = 0, sh = 0;
        if (widths)
            measure_segment(line + cursor.style.position, cursor.length, sw, sh);
        else if (cursor.length > 0)
            sh = fl_height();
        w = add_width(w, sw);
        h = std::max(h, sh);
    }
    style = cursor.style;
    return end;
}

}  // namespace

const char* measure_styled_line(PaintSpan runs, int offset, const char* line, Paint& style,
                                const FontFamily* family, int& w, int& h, TextStyleWalk* walk) {
    return measure_line(runs, offset, line, style, family, true, w, h, walk);
}

const char* draw_styled_line(PaintSpan runs, int offset, const char* line, int x, int baseline,
                             const Fl_Color* palette, Fl_Color default_color,
                             const FontFamily* family, Paint& style, int& w, int& h,
                             TextStyleWalk* walk) {
    w = 0;
    h = 0;
    if (!line) return nullptr;
    const char* end = line_end(line);
    TextStyleCursor cursor(style, runs, offset, offset + static_cast<int>(end - line), walk);
    int cx = x;
    while (cursor.next()) {
        const Paint& s = cursor.style;
        apply_text_style(s, palette, family, default_color);
        // Only what can be seen is drawn: a line may be far wider than the window. The margin
        // keeps glyphs that lean or overhang into the visible columns from a piece outside them.
        const int margin = 2 * std::max(1, fl_size());
        int left = 0, right = 0;
        const bool seen =
            visible_columns(baseline - fl_height() - margin, fl_height() + 2 * margin, left, right);
        const long long lo = static_cast<long long>(left) - margin;
        const long long hi = static_cast<long long>(right) + margin;
        int sw, sh;
        walk_segment(line + s.position, cursor.length, cx, baseline, seen, lo, hi, sw, sh);
        w = add_width(w, sw);
        h = std::max(h, sh);
        const int a = s.mask & s.values;
        if (a & (PAINT_UNDERLINE | PAINT_STRIKE)) {
            const int lw = fl_size() / 32 + 1;
            fl_line_style(FL_SOLID, lw);
            // Only the line's visible stretch: the display server takes 16-bit coordinates.
            const int x0 = std::max(cx, left - 1);
            const int x1 =
                static_cast<int>(std::min<long long>(static_cast<long long>(cx) + sw, right));
            if (seen && x0 <= x1) {
                if (a & PAINT_UNDERLINE) fl_line(x0, baseline + lw, x1, baseline + lw);
                if (a & PAINT_STRIKE) {
                    const int y = baseline + fl_descent() - sh / 2;
                    fl_line(x0, y, x1, y);
                }
            }
            // Back to the default pen so that later drawing is not done with this width.
            fl_line_style(0);
        }
        cx = add_width(cx, sw);
    }
    style = cursor.style;
    return end;
}

namespace {

// The widest line (0 without widths) and the sum of the line heights.
void measure_text(const char* text, PaintSpan runs, const FontFamily* family, Paint& style,
                  bool widths, int& w, int& h) {
    w = 0;
    h = 0;
    if (!text || !*text) return;
    TextStyleWalk walk;
    const char* p = text;
    do {
        int lw, lh;
        const char* end =
            measure_line(runs, static_cast<int>(p - text), p, style, family, widths, lw, lh, &walk);
        w = std::max(w, lw);
        h += lh;
        p = *end ? end + 1 : end;
    } while (*p);
}

}  // namespace

void styled_text_measure(const char* text, PaintSpan runs, const FontFamily* family, Paint& style,
                         int& w, int& h) {
    measure_text(text, runs, family, style, true, w, h);
}

int styled_text_height(const char* text, PaintSpan runs, const FontFamily* family, Paint& style) {
    int w, h;
    measure_text(text, runs, family, style, false, w, h);
    return h;
}

void styled_text_draw(const char* text, PaintSpan runs, int x, int y, int w, int h, Fl_Align align,
                      const Fl_Color* palette, Fl_Color default_color, const FontFamily* family,
                      Paint& style) {
    if (!text) return;
    // Where the lines go needs heights only, and a line's width only when it is not put at the
    // left: a long line is measured once and drawn once. The fonts are chosen in the same order
    // all the same, as a segment without a font of its own keeps the one before.
    Paint copy = style;
    const int total_h = styled_text_height(text, runs, family, copy);
    int first_w, first_h;
    copy = style;
    measure_line(runs, 0, text, copy, family, false, first_w, first_h, nullptr);
    const int off = first_h - fl_descent();
    int top = (align & FL_ALIGN_BOTTOM) ? y + h - total_h : y;
    const bool widths = (align & FL_ALIGN_RIGHT) || !(align & FL_ALIGN_LEFT);

    // Each line is measured, then drawn, at one start: the two share a walk.
    TextStyleWalk walk;
    const char* p = text;
    for (;;) {
        const int offset = static_cast<int>(p - text);
        int lw, lh;
        copy = style;
        measure_line(runs, offset, p, copy, family, widths, lw, lh, &walk);
        int lx;
        if (align & FL_ALIGN_RIGHT)
            lx = x + w - lw;
        else if (align & FL_ALIGN_LEFT)
            lx = x;
        else
            lx = x + (w - lw) / 2;
        int dw, dh;
        const char* end = draw_styled_line(runs, offset, p, lx, top + off, palette, default_color,
                                           family, style, dw, dh, &walk);
        top += dh;
        if (!*end) break;
        p = end + 1;
    }
}
