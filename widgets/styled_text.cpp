#include "widgets/styled_text.h"

#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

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

void measure_segment(const char* text, int length, int& w, int& h) {
    w = 0;
    h = 0;
    if (length <= 0) return;
    const std::string piece(text, static_cast<size_t>(length));
    fl_measure(piece.c_str(), w, h, 0);  // w = 0: no wrapping; 0: no "@" symbols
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

const char* measure_styled_line(PaintSpan runs, int offset, const char* line, Paint& style,
                                const FontFamily* family, int& w, int& h, TextStyleWalk* walk) {
    w = 0;
    h = 0;
    if (!line) return nullptr;
    const char* end = line_end(line);
    TextStyleCursor cursor(style, runs, offset, offset + static_cast<int>(end - line), walk);
    while (cursor.next()) {
        // Measuring needs only the font; leaving the drawing colour alone keeps a later drawing of
        // uncoloured segments in the caller's colour.
        apply_font(cursor.style, family);
        int sw, sh;
        measure_segment(line + cursor.style.position, cursor.length, sw, sh);
        w += sw;
        h = std::max(h, sh);
    }
    style = cursor.style;
    return end;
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
        const char* seg = line + s.position;
        int sw, sh;
        measure_segment(seg, cursor.length, sw, sh);
        if (cursor.length > 0) fl_draw(seg, cursor.length, cx, baseline);
        w += sw;
        h = std::max(h, sh);
        const int a = s.mask & s.values;
        if (a & (PAINT_UNDERLINE | PAINT_STRIKE)) {
            const int lw = fl_size() / 32 + 1;
            fl_line_style(FL_SOLID, lw);
            if (a & PAINT_UNDERLINE) fl_line(cx, baseline + lw, cx + sw, baseline + lw);
            if (a & PAINT_STRIKE) {
                const int y = baseline + fl_descent() - sh / 2;
                fl_line(cx, y, cx + sw, y);
            }
            // Back to the default pen so that later drawing is not done with this width.
            fl_line_style(0);
        }
        cx += sw;
    }
    style = cursor.style;
    return end;
}

void styled_text_measure(const char* text, PaintSpan runs, const FontFamily* family, Paint& style,
                         int& w, int& h) {
    w = 0;
    h = 0;
    if (!text || !*text) return;
    TextStyleWalk walk;
    const char* p = text;
    do {
        int lw, lh;
        const char* end =
            measure_styled_line(runs, static_cast<int>(p - text), p, style, family, lw, lh, &walk);
        w = std::max(w, lw);
        h += lh;
        p = *end ? end + 1 : end;
    } while (*p);
}

void styled_text_draw(const char* text, PaintSpan runs, int x, int y, int w, int h, Fl_Align align,
                      const Fl_Color* palette, Fl_Color default_color, const FontFamily* family,
                      Paint& style) {
    if (!text) return;
    int total_w, total_h;
    Paint copy = style;
    styled_text_measure(text, runs, family, copy, total_w, total_h);
    int first_w, first_h;
    copy = style;
    measure_styled_line(runs, 0, text, copy, family, first_w, first_h);
    const int off = first_h - fl_descent();
    int top = (align & FL_ALIGN_BOTTOM) ? y + h - total_h : y;

    // Each line is measured, then drawn, at one start: the two share a walk.
    TextStyleWalk walk;
    const char* p = text;
    for (;;) {
        const int offset = static_cast<int>(p - text);
        int lw, lh;
        copy = style;
        measure_styled_line(runs, offset, p, copy, family, lw, lh, &walk);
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
