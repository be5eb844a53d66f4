// Measuring and drawing a multi-line UTF-8 text with its style runs: colours through the candy
// palette, bold and italic through a font family, underline and strike-through as lines.
// Everything draws with the toolkit's current font size and runs inside a widget's drawing.
#pragma once

#include "model/paint.h"
#include "widgets/font_family.h"
#include "widgets/styled_text_visit.h"

#include <FL/Enumerations.H>

#include <vector>

// Sets the toolkit's drawing colour and font for a style. palette (eight colours) and family may
// be null: without a palette slots 0..7 are the toolkit's first colours; without a family the
// variant is looked up from the current font.
void apply_text_style(const Paint& style, const Fl_Color* palette, const FontFamily* family,
                      Fl_Color default_color);

// Measures the line at `line` (which starts `offset` bytes into the whole text): w is the sum of
// its segments (a long one measured in pieces, as the toolkit's widths wrap at 16 bits), h the
// tallest. style enters as the style carried in and leaves as the style at
// the line's end. Returns the line's end ("\n" or NUL), or null for a null line. Lines of one
// text measured or drawn in order share a walk.
const char* measure_styled_line(PaintSpan runs, int offset, const char* line, Paint& style,
                                const FontFamily* family, int& w, int& h,
                                TextStyleWalk* walk = nullptr);

// Draws the line from x on the baseline; w, h and walk as for measuring. Only what can be seen
// is sent to the display (see styled_text_draw).
const char* draw_styled_line(PaintSpan runs, int offset, const char* line, int x, int baseline,
                             const Fl_Color* palette, Fl_Color default_color,
                             const FontFamily* family, Paint& style, int& w, int& h,
                             TextStyleWalk* walk = nullptr);

// Width of the widest line and the sum of the line heights (an empty line takes no height; a
// final "\n" adds no line).
void styled_text_measure(const char* text, PaintSpan runs, const FontFamily* family, Paint& style,
                         int& w, int& h);

// The sum of the line heights alone, as styled_text_measure gives it (with the same fonts chosen
// on the way), at no cost per byte of a long line.
int styled_text_height(const char* text, PaintSpan runs, const FontFamily* family, Paint& style);

// Draws the text in the box: lines left, right or centred (FL_ALIGN_LEFT, FL_ALIGN_RIGHT, neither)
// and from the top, or from the bottom with FL_ALIGN_BOTTOM. Nothing is clipped to the box, but
// only the stretch of a line that the clip region (and the display's 16-bit coordinates) lets
// be seen is drawn, in pieces, so that a line of any length draws.
void styled_text_draw(const char* text, PaintSpan runs, int x, int y, int w, int h, Fl_Align align,
                      const Fl_Color* palette, Fl_Color default_color, const FontFamily* family,
                      Paint& style);
