#include <gtest/gtest.h>

#include "widgets/styled_text.h"

#include "render_helpers.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

Paint run(int position, int values, int mask, int color = PAINT_DEFAULT_COLOR) {
    return Paint{position, values, mask, color};
}

Paint defaults(int values, int mask) {
    return run(0, values, mask);
}

// Width and height of a piece in a font at the current size, measured directly.
std::pair<int, int> piece_size(const std::string& text, int font) {
    const int size = fl_size();
    fl_font(font, size);
    int w = 0, h = 0;
    if (!text.empty()) fl_measure(text.c_str(), w, h, 0);
    return {w, h};
}

const Fl_Color palette[8] = {FL_RED,  FL_GREEN,   FL_BLUE,  FL_YELLOW,
                             FL_CYAN, FL_MAGENTA, FL_WHITE, FL_DARK_RED};

class StyledText : public ::testing::Test {
protected:
    void SetUp() override {
        open_display();
        fl_font(FL_HELVETICA, 40);
    }
};

// Each case names the pieces of one line and the font each must be measured in.
TEST_F(StyledText, SegmentsAreMeasuredInTheirFonts) {
    const FontFamily sans = get_font_family(FL_HELVETICA);
    struct {
        const char* name;
        Fl_Font start_font;
        const char* text;
        std::vector<Paint> runs;
        Paint defaults;
        bool with_family;
        std::vector<std::pair<std::string, int>> pieces;
    } cases[] = {
        {"no_runs_keep_font",
         FL_HELVETICA,
         "Hello",
         {},
         defaults(0, 0),
         true,
         {{"Hello", FL_HELVETICA}}},
        {"bold_defaults",
         FL_HELVETICA,
         "Hello",
         {},
         defaults(PAINT_BOLD, PAINT_ALL),
         true,
         {{"Hello", FL_HELVETICA_BOLD}}},
        {"bold_from_six",
         FL_HELVETICA,
         "Hello world",
         {run(6, PAINT_BOLD, PAINT_BOLD)},
         defaults(0, 0),
         true,
         {{"Hello ", FL_HELVETICA}, {"world", FL_HELVETICA_BOLD}}},
        {"italic_then_off",
         FL_HELVETICA,
         "Hello world",
         {run(0, PAINT_ITALIC, PAINT_ITALIC), run(5, 0, PAINT_ITALIC)},
         defaults(0, 0),
         true,
         {{"Hello", FL_HELVETICA_ITALIC}, {" world", FL_HELVETICA}}},
        {"bold_italic",
         FL_HELVETICA,
         "Hi there",
         {run(3, PAINT_BOLD | PAINT_ITALIC, PAINT_BOLD | PAINT_ITALIC)},
         defaults(0, 0),
         true,
         {{"Hi ", FL_HELVETICA}, {"there", FL_HELVETICA_BOLD_ITALIC}}},
        // Without a family the variant comes from the current font; with one, from the family.
        {"courier_no_family",
         FL_COURIER,
         "Mono text",
         {run(5, PAINT_ITALIC, PAINT_ITALIC)},
         defaults(0, 0),
         false,
         {{"Mono ", FL_COURIER}, {"text", FL_COURIER_ITALIC}}},
        {"courier_sans_family",
         FL_COURIER,
         "Mono text",
         {run(5, PAINT_ITALIC, PAINT_ITALIC)},
         defaults(0, 0),
         true,
         {{"Mono ", FL_COURIER}, {"text", FL_HELVETICA_ITALIC}}},
        // Defaults with the bits open: the regular variant of the family from the start.
        {"defaults_regular",
         FL_COURIER,
         "Mono",
         {},
         defaults(0, PAINT_ALL),
         true,
         {{"Mono", FL_HELVETICA}}},
        // Colour and decoration runs do not change the font; several runs at one position.
        {"colour_only",
         FL_TIMES,
         "abc def",
         {run(2, 0, PAINT_COLOR, 3), run(4, PAINT_UNDERLINE, PAINT_UNDERLINE),
          run(4, PAINT_BOLD, PAINT_BOLD)},
         defaults(0, 0),
         false,
         {{"ab", FL_TIMES}, {"c ", FL_TIMES}, {"def", FL_TIMES_BOLD}}},
    };
    for (const auto& c : cases) {
        int want_w = 0, want_h = 0;
        fl_font(c.start_font, 40);
        for (const auto& p : c.pieces) {
            auto s = piece_size(p.first, p.second);
            want_w += s.first;
            want_h = std::max(want_h, s.second);
        }
        fl_font(c.start_font, 40);
        Paint style = c.defaults;
        int w = -1, h = -1;
        const char* end =
            measure_styled_line(c.runs, 0, c.text, style, c.with_family ? &sans : nullptr, w, h);
        EXPECT_EQ(end, c.text + std::char_traits<char>::length(c.text)) << c.name;
        EXPECT_EQ(w, want_w) << c.name;
        EXPECT_EQ(h, want_h) << c.name;
        EXPECT_GT(w, 0) << c.name;
        EXPECT_EQ(fl_size(), 40) << c.name;  // the caller's size is kept
    }
    // A bold text is wider than the same text regular: the fonts really differ.
    EXPECT_GT(piece_size("Hello world", FL_HELVETICA_BOLD).first,
              piece_size("Hello world", FL_HELVETICA).first);
}

TEST_F(StyledText, LinesCarryTheirStyleAndBlankLinesTakeNoRoom) {
    const FontFamily sans = get_font_family(FL_HELVETICA);
    const int line_h = piece_size("x", FL_HELVETICA).second;
    const int bold_cd = piece_size("cd", FL_HELVETICA_BOLD).first;
    const int plain_cd = piece_size("cd", FL_HELVETICA).first;
    const int plain_abc = piece_size("abc", FL_HELVETICA).first;
    fl_font(FL_HELVETICA, 40);

    struct {
        const char* text;
        std::vector<Paint> runs;
        int w, h;
    } cases[] = {
        {"", {}, 0, 0},
        {"\n", {}, 0, 0},
        {"abc", {}, plain_abc, line_h},
        {"abc\n", {}, plain_abc, line_h},  // a final line end adds no line
        {"abc\n\ncd", {}, plain_abc, 2 * line_h},
        {"cd\nabc\n\n\n", {}, plain_abc, 2 * line_h},
    };
    for (const auto& c : cases) {
        Paint style = defaults(0, PAINT_ALL);
        int w = -1, h = -1;
        styled_text_measure(c.text, c.runs, &sans, style, w, h);
        EXPECT_EQ(w, c.w) << '"' << c.text << '"';
        EXPECT_EQ(h, c.h) << '"' << c.text << '"';
        style = defaults(0, PAINT_ALL);
        EXPECT_EQ(styled_text_height(c.text, c.runs, &sans, style), c.h) << '"' << c.text << '"';
    }

    // A bold run in the first line keeps the next lines bold.
    const char* text = "ab\ncd";
    std::vector<Paint> bold_at_1 = {run(1, PAINT_BOLD, PAINT_BOLD)};
    Paint style = defaults(0, PAINT_ALL);
    int w, h;
    const char* end = measure_styled_line(bold_at_1, 0, text, style, &sans, w, h);
    ASSERT_EQ(*end, '\n');
    EXPECT_EQ(style.values & PAINT_BOLD, PAINT_BOLD);
    measure_styled_line(bold_at_1, 3, end + 1, style, &sans, w, h);
    EXPECT_EQ(w, bold_cd);

    // A run exactly at a line's end gives a zero-length last segment in that style, carried on.
    std::vector<Paint> at_end = {run(2, PAINT_BOLD, PAINT_BOLD)};
    style = defaults(0, PAINT_ALL);
    measure_styled_line(at_end, 0, text, style, &sans, w, h);
    EXPECT_EQ(w, piece_size("ab", FL_HELVETICA).first);
    EXPECT_EQ(style.values & PAINT_BOLD, PAINT_BOLD);
    fl_font(FL_HELVETICA, 40);
    measure_styled_line(at_end, 3, end + 1, style, &sans, w, h);
    EXPECT_EQ(w, bold_cd);

    // A run beyond the line's end leaves the line's style alone; it starts inside the next line.
    std::vector<Paint> later = {run(4, PAINT_BOLD, PAINT_BOLD)};
    style = defaults(0, PAINT_ALL);
    measure_styled_line(later, 0, text, style, &sans, w, h);
    EXPECT_EQ(style.values & PAINT_BOLD, 0);
    fl_font(FL_HELVETICA, 40);
    measure_styled_line(later, 3, end + 1, style, &sans, w, h);
    EXPECT_EQ(w, piece_size("c", FL_HELVETICA).first + piece_size("d", FL_HELVETICA_BOLD).first);
    EXPECT_NE(w, plain_cd);

    EXPECT_EQ(measure_styled_line(later, 0, nullptr, style, &sans, w, h), nullptr);
    EXPECT_EQ(w, 0);
}

TEST_F(StyledText, ColoursComeFromThePaletteTheDefaultOrTheToolkit) {
    const FontFamily sans = get_font_family(FL_HELVETICA);
    struct {
        const char* name;
        int colour;
        bool with_palette;
        Fl_Color want;
    } cases[] = {
        {"slot_0", 0, true, FL_RED},
        {"slot_1", 1, true, FL_GREEN},
        {"slot_7", 7, true, FL_DARK_RED},
        {"default", PAINT_DEFAULT_COLOR, true, FL_WHITE},
        {"toolkit_index", FL_BLUE, true, FL_BLUE},
        {"rgb", static_cast<int>(0x80402000u), true, 0x80402000u},
        {"slot_without_palette", 1, false, 1},  // the toolkit's own colour 1
    };
    for (const auto& c : cases) {
        std::vector<Paint> runs = {run(0, 0, PAINT_COLOR, c.colour)};
        Canvas img = render(120, 60, FL_BLACK, [&] {
            fl_font(FL_HELVETICA, 40);
            Paint style = defaults(0, PAINT_ALL);
            int w, h;
            draw_styled_line(runs, 0, "HH", 5, 45, c.with_palette ? palette : nullptr, FL_WHITE,
                             &sans, style, w, h);
        });
        const unsigned want = toolkit_rgb(c.want);
        EXPECT_GT(img.count(want), 100) << c.name;
        if (c.want != FL_WHITE) {
            EXPECT_EQ(img.count(toolkit_rgb(FL_WHITE)), 0) << c.name;
        }
    }

    // Two colours in one line: red left of the boundary, green right of it; a segment without a
    // colour run draws in the caller's colour, whatever measuring did before.
    std::vector<Paint> runs = {run(2, 0, PAINT_COLOR, 0), run(4, 0, PAINT_COLOR, 1)};
    int split1 = 0, split2 = 0;
    Canvas img = render(300, 60, FL_BLACK, [&] {
        fl_font(FL_HELVETICA, 40);
        split1 = 5 + piece_size("HH", FL_HELVETICA).first;
        split2 = 5 + piece_size("HHHH", FL_HELVETICA).first;
        fl_font(FL_HELVETICA, 40);
        fl_color(FL_YELLOW);
        Paint style = defaults(0, 0);
        styled_text_draw("HHHHHH", runs, 5, 0, 0, 60, FL_ALIGN_LEFT, palette, FL_WHITE, &sans,
                         style);
    });
    img.save("styled_text_colours");
    const unsigned yellow = toolkit_rgb(FL_YELLOW), red = toolkit_rgb(FL_RED),
                   green = toolkit_rgb(FL_GREEN);
    EXPECT_GT(img.count(yellow, 0, 0, split1, 60), 100);
    EXPECT_EQ(img.count(red, 0, 0, split1, 60), 0);
    EXPECT_GT(img.count(red, split1, 0, split2, 60), 100);
    EXPECT_EQ(img.count(yellow, split1, 0, 300, 60), 0);
    EXPECT_EQ(img.count(red, split2, 0, 300, 60), 0);
    EXPECT_GT(img.count(green, split2, 0, 300, 60), 100);
}

// Rows below the baseline that hold the colour, for a text without descenders.
std::vector<int> rows_with(const Canvas& c, unsigned colour, int from_row, int x0, int x1,
                           int min_pixels) {
    std::vector<int> rows;
    for (int y = from_row; y < c.h; ++y)
        if (c.count(colour, x0, y, x1, y + 1) >= min_pixels) rows.push_back(y);
    return rows;
}

TEST_F(StyledText, DecorationLinesAreSizeOver32PlusOneWideAndThePenIsReset) {
    const FontFamily sans = get_font_family(FL_HELVETICA);
    struct {
        int size;
        int width;
    } cases[] = {{16, 1}, {31, 1}, {40, 2}, {64, 3}};
    for (const auto& c : cases) {
        const int baseline = 70;
        int w = 0, h = 0;
        std::vector<Paint> runs = {
            run(0, PAINT_BOLD | PAINT_UNDERLINE, PAINT_BOLD | PAINT_UNDERLINE, 0),
            run(0, 0, PAINT_COLOR, 0)};
        Canvas img = render(400, 120, FL_BLACK, [&] {
            fl_font(FL_HELVETICA, c.size);
            Paint style = defaults(0, PAINT_ALL);
            draw_styled_line(runs, 0, "HHH", 10, baseline, palette, FL_WHITE, &sans, style, w, h);
            // The pen is back to one pixel: this line is one row high.
            fl_color(FL_BLUE);
            fl_line(0, 110, 399, 110);
        });
        img.save("styled_text_underline_" + std::to_string(c.size));
        const unsigned red = toolkit_rgb(FL_RED);
        // "H" has no descender: every red row below the baseline is the underline, full width.
        std::vector<int> rows = rows_with(img, red, baseline + 1, 0, 400, w - 2);
        EXPECT_EQ(static_cast<int>(rows.size()), c.width) << c.size;
        if (!rows.empty()) {
            EXPECT_EQ(rows.back() - rows.front() + 1, c.width) << c.size;
            EXPECT_LE(rows.back(), baseline + c.width + c.width / 2 + 1) << c.size;
        }
        EXPECT_EQ(img.count(red, 0, baseline + 1, 400, 120),
                  img.count(red, 10, baseline + 1, 10 + w + c.width, 120))
            << c.size;
        EXPECT_EQ(rows_with(img, toolkit_rgb(FL_BLUE), 100, 0, 400, 300).size(), 1u) << c.size;
        EXPECT_EQ(piece_size("HHH", FL_HELVETICA_BOLD).first, w) << c.size;
    }
}

TEST_F(StyledText, StrikeThroughCrossesTheMiddleOfTheSegment) {
    const FontFamily sans = get_font_family(FL_HELVETICA);
    const int baseline = 60;
    int w = 0, h = 0, descent = 0, space_x0 = 0, space_x1 = 0;
    std::vector<Paint> runs = {run(0, PAINT_STRIKE, PAINT_STRIKE)};
    Canvas img = render(300, 100, FL_BLACK, [&] {
        fl_font(FL_HELVETICA, 40);
        space_x0 = 10 + piece_size("H", FL_HELVETICA).first;
        space_x1 = 10 + piece_size("H    ", FL_HELVETICA).first;
        fl_font(FL_HELVETICA, 40);
        fl_color(FL_GREEN);
        Paint style = defaults(0, PAINT_ALL);
        draw_styled_line(runs, 0, "H    H", 10, baseline, palette, FL_WHITE, &sans, style, w, h);
        descent = fl_descent();
    });
    img.save("styled_text_strike");
    // In the blank between the letters only the strike line is inked: two rows at the middle.
    const unsigned white = toolkit_rgb(FL_WHITE);  // default colour of a style with the colour bit
    const int mid = baseline + descent - h / 2;
    std::vector<int> rows =
        rows_with(img, white, 0, space_x0 + 3, space_x1 - 3, space_x1 - space_x0 - 6);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_LE(std::abs(rows.front() - mid), 1);
    EXPECT_LE(std::abs(rows.back() - mid), 1);
    EXPECT_LT(mid, baseline);
    EXPECT_GT(mid, baseline - h);
}

TEST_F(StyledText, DrawAlignsLinesInTheBox) {
    const FontFamily sans = get_font_family(FL_HELVETICA);
    const std::vector<Paint> none;
    struct Placement {
        int left, top;
    };
    auto place = [&](const char* text, int box_x, int box_w, int box_h, Fl_Align align) {
        Canvas img = render(500, 200, FL_BLACK, [&] {
            fl_font(FL_HELVETICA, 40);
            fl_color(FL_WHITE);
            Paint style = defaults(0, 0);
            styled_text_draw(text, none, box_x, 10, box_w, box_h, align, palette, FL_WHITE, &sans,
                             style);
        });
        Placement p{-1, -1};
        const unsigned black = toolkit_rgb(FL_BLACK);
        for (int x = 0; x < img.w && p.left < 0; ++x)
            for (int y = 0; y < img.h; ++y)
                if (img.rgb_at(x, y) != black) {
                    p.left = x;
                    break;
                }
        std::vector<int> rows = img.inked_rows(black);
        if (!rows.empty()) p.top = rows.front();
        return p;
    };
    open_display();
    fl_font(FL_HELVETICA, 40);
    const int lw = piece_size("HH", FL_HELVETICA).first;
    int total_w, total_h;
    Paint s = defaults(0, 0);
    fl_font(FL_HELVETICA, 40);
    styled_text_measure("HH\nHH", none, &sans, s, total_w, total_h);

    const Placement left = place("HH", 100, 300, 150, FL_ALIGN_LEFT);
    const Placement right = place("HH", 100, 300, 150, FL_ALIGN_RIGHT);
    const Placement centre = place("HH", 100, 300, 150, FL_ALIGN_CENTER);
    const Placement top = place("HH", 100, 300, 150, FL_ALIGN_TOP | FL_ALIGN_LEFT);
    const Placement bottom = place("HH", 100, 300, 150, FL_ALIGN_BOTTOM | FL_ALIGN_LEFT);
    ASSERT_GE(left.left, 100);
    EXPECT_EQ(right.left - left.left, 300 - lw);
    EXPECT_EQ(centre.left - left.left, (300 - lw) / 2);
    EXPECT_EQ(top.top, left.top);  // no vertical centring
    EXPECT_EQ(bottom.top - top.top, 150 - total_h / 2);
    // A line wider than the box is centred left of x by half the excess, rounded toward zero.
    const Placement narrow = place("HH", 200, 15, 150, FL_ALIGN_CENTER);
    EXPECT_EQ(narrow.left - (left.left + 100), (15 - lw) / 2);

    // Two lines: the second is one line height lower; a blank line between takes no room.
    auto draw_both = [&](const char* text) {
        return render(300, 200, FL_BLACK, [&] {
            fl_font(FL_HELVETICA, 40);
            fl_color(FL_WHITE);
            Paint style = defaults(0, 0);
            styled_text_draw(text, none, 0, 0, 300, 200, FL_ALIGN_LEFT, palette, FL_WHITE, &sans,
                             style);
        });
    };
    Canvas two = draw_both("HH\nHH");
    Canvas blank = draw_both("HH\n\nHH");
    Canvas one = draw_both("HH");
    two.save("styled_text_two_lines");
    EXPECT_EQ(two.rgb, blank.rgb);
    const std::vector<int> r1 = one.inked_rows(toolkit_rgb(FL_BLACK));
    const std::vector<int> r2 = two.inked_rows(toolkit_rgb(FL_BLACK));
    ASSERT_FALSE(r1.empty());
    ASSERT_EQ(r2.size(), 2 * r1.size());
    EXPECT_EQ(r2[r1.size()] - r1.front(), total_h / 2);
}

}  // namespace

namespace {

// A line far longer than any window, as one subtitle may hold: the width of every piece counts
// (a measure that wraps around at 16 bits puts the line in the wrong place), and drawing must
// only send what the display server takes.
TEST_F(StyledText, LongLinesAreMeasuredInFullAndDrawnWhereTheyShow) {
    const FontFamily sans = get_font_family(FL_HELVETICA);
    const int a_w = piece_size("a", FL_HELVETICA).first;
    const int e_w = piece_size("\xC3\xA9", FL_HELVETICA).first;  // "é", two bytes
    const int h_w = piece_size("H", FL_HELVETICA).first;
    const int line_h = piece_size("a", FL_HELVETICA).second;
    const int n = 300000;
    ASSERT_GT(a_w, 0);
    const std::string as(n, 'a');
    std::string es;
    for (int i = 0; i < n / 2; ++i) es += "\xC3\xA9";
    const std::string mid = std::string(n / 2, 'a') + "H" + std::string(n / 2, 'a');
    const std::string tail = as + "H";
    const unsigned red = toolkit_rgb(FL_RED), green = toolkit_rgb(FL_GREEN);
    constexpr int W = 400, BOX_X = 0;
    struct Case {
        const char* name;
        const std::string* text;
        std::vector<Paint> runs;
        Fl_Align align;
        int want_w;
        // Where red ink must be, [x0, x1); none elsewhere. x0 = x1: no red at all.
        int red_x0, red_x1;
        bool underlined;  // an underline below the baseline across the whole box
    };
    const int mid_x = (W - (n * a_w + h_w)) / 2 + n / 2 * a_w;
    const Case cases[] = {
        {"left", &as, {}, FL_ALIGN_LEFT, n * a_w, 0, 0, false},
        {"two_byte_characters", &es, {}, FL_ALIGN_LEFT, n / 2 * e_w, 0, 0, false},
        {"right_end_in_red",
         &tail,
         {run(n, 0, PAINT_COLOR, 0)},
         FL_ALIGN_RIGHT,
         n * a_w + h_w,
         W - h_w,
         W,
         false},
        {"centred_middle_in_red",
         &mid,
         {run(n / 2, 0, PAINT_COLOR, 0), run(n / 2 + 1, 0, PAINT_COLOR, 1)},
         FL_ALIGN_CENTER,
         n * a_w + h_w,
         mid_x,
         mid_x + h_w,
         false},
        {"underlined",
         &as,
         {run(0, PAINT_UNDERLINE, PAINT_UNDERLINE)},
         FL_ALIGN_LEFT,
         n * a_w,
         0,
         0,
         true},
    };
    for (const Case& c : cases) {
        fl_font(FL_HELVETICA, 40);
        Paint style = defaults(0, PAINT_ALL);
        int w = -1, h = -1;
        styled_text_measure(c.text->c_str(), c.runs, &sans, style, w, h);
        // Drawing with a wrong width would put the line elsewhere: stop here.
        ASSERT_EQ(w, c.want_w) << c.name;
        ASSERT_EQ(h, line_h) << c.name;
        style = defaults(0, PAINT_ALL);
        EXPECT_EQ(styled_text_height(c.text->c_str(), c.runs, &sans, style), line_h) << c.name;
        int baseline = 0;
        Canvas img = render(W, 60, FL_BLACK, [&] {
            fl_font(FL_HELVETICA, 40);
            baseline = line_h - fl_descent();
            fl_color(FL_GREEN);
            Paint s = defaults(0, 0);
            styled_text_draw(c.text->c_str(), c.runs, BOX_X, 0, W, 60, c.align, palette, FL_WHITE,
                             &sans, s);
        });
        img.save(std::string("styled_text_long_") + c.name);
        // The line reaches across the whole box: ink at both ends and in the middle (green: the
        // caller's colour and palette slot 1).
        for (int x0 : {0, W / 2 - 40, W - 40})
            EXPECT_GT(img.count(green, x0, 0, x0 + 40, 60), 20) << c.name << " at " << x0;
        if (c.red_x0 < c.red_x1) {
            EXPECT_GT(img.count(red, c.red_x0, 0, c.red_x1, 60), 20) << c.name;
            EXPECT_EQ(img.count(red), img.count(red, c.red_x0 - 1, 0, c.red_x1 + 1, 60)) << c.name;
        } else {
            EXPECT_EQ(img.count(red), 0) << c.name;
        }
        if (c.underlined) {
            // "a" has no descender: the full-width rows below the baseline are the line.
            EXPECT_FALSE(rows_with(img, green, baseline + 1, 0, W, W).empty()) << c.name;
        }
    }
}

}  // namespace
