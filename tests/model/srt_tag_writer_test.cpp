// The .srt tag writer fed style by style: tag sequences, line ends and colour texts.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cstdio>

#include "model/rainbow.h"

namespace {

// Builds a Paint from values, mask and colour; in these tests bit 1 is bold, 2 italic, 4
// underline, 8 strike and 16 colour.
Paint style(int values, int mask, int color = PAINT_DEFAULT_COLOR) {
    Paint p;
    p.values = values;
    p.mask = mask;
    p.color = color;
    return p;
}

// Formats the top 24 bits as six lower-case hex digits, dropping the low byte; used for colours
// looked up from the toolkit.
std::string hex(std::uint32_t rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06x", static_cast<unsigned>(rgb >> 8));
    return buf;
}

// Slots 0 to 2 hold RGB words, and slot 3 holds toolkit index 63, which the writer looks up.
const std::vector<std::uint32_t> kPalette = {0x11111100, 0x22222200, 0x33333300, 63};

// One writer call: a style change when is_style is set, otherwise a run of text.
struct Step {
    bool is_style;
    Paint paint;
    const char* text;
};
Step S(int values, int mask, int color = PAINT_DEFAULT_COLOR) {
    return {true, style(values, mask, color), nullptr};
}
Step T(const char* text) {
    return {false, Paint(), text};
}

TEST(SrtTagsRC, TagSequences) {
    // RGB words with a zero low byte, cast to the signed colour field.
    const int red = static_cast<int>(0xFF000000u), green = static_cast<int>(0x00FF0000u);
    const struct {
        const char* name;
        std::vector<Step> steps;
        const char* out;
    } cases[] = {
        {"bold on and off", {S(1, 1), T("Hi"), S(0, 1), T(" there")}, "<b>Hi</b> there"},
        {"colour change inside bold",
         {S(1 | 16, 1 | 16, red), T("a"), S(1 | 16, 1 | 16, green), T("b")},
         "<font color=\"#ff0000\"><b>a</font><font color=\"#00ff00\">b</font></b>"},
        {"opening order i b u s", {S(15, 15), T("x")}, "<i><b><u><s>x</i></b></u></s>"},
        {"closing order at line end",
         {S(15 | 16, 31, 1), T("x")},
         "<font color=\"#222222\"><i><b><u><s>x</font></i></b></u></s>"},
        {"colour dropped",
         {S(16, 16, 0), T("a"), S(0, 0), T("b"), S(0, 16, 0), T("c")},
         "<font color=\"#111111\">a</font>b<font color=\"#111111\">c</font>"},
        {"same colour again opens nothing",
         {S(0, 16, 2), T("a"), S(0, 16, 2), T("b")},
         "<font color=\"#333333\">ab</font>"},
        {"a mask without values turns off",
         {S(2, 2), T("a"), S(2, 0), T("b"), S(0, 2), T("c")},
         "<i>a</i>bc"},
    };
    // Each case uses a fresh writer and ends the line, which closes every tag still open. Colour
    // follows the mask bit alone, but the other styles need both a mask bit and a value bit: S(0,
    // 16, 0) reopens slot 0, while S(0, 2) leaves italic off. Repeating the same colour opens no
    // new font tag.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SrtTagsRC rc(kPalette, 0xABCDEF00);
        for (const Step& s : c.steps) {
            if (s.is_style)
                rc.style(s.paint);
            else
                rc.text(s.text);
        }
        rc.end_line();
        EXPECT_EQ(rc.output, c.out);
    }
}

// The colour case above written out in full: the font tag closes before the bold tag.
TEST(SrtTagsRC, ColourChangeInsideBoldKeepsBoldOpen) {
    SrtTagsRC rc(kPalette, 0);
    rc.style(style(1 | 16, 1 | 16, static_cast<int>(0xFF000000u)));
    rc.text("a");
    // Only what the second style call appends is checked.
    const std::size_t before = rc.output.size();
    rc.style(style(1 | 16, 1 | 16, static_cast<int>(0x00FF0000u)));
    EXPECT_EQ(rc.output.substr(before), "</font><font color=\"#00ff00\">");
}

TEST(SrtTagsRC, LinesAreSelfContained) {
    SrtTagsRC rc(kPalette, 0);
    rc.newline();  // nothing on an empty output
    rc.style(style(16, 16, 2));
    rc.text("one");
    rc.end_line();
    // newline adds a break only when the output is not empty; end_line has already closed the
    // font, so the second line opens it again.
    rc.newline();
    rc.style(style(16, 16, 2));
    rc.text("two");
    rc.end_line();
    EXPECT_EQ(rc.output, "<font color=\"#333333\">one</font>\n<font color=\"#333333\">two</font>");
    // Ending the line clears the mask but keeps the colour.
    EXPECT_EQ(rc.state.mask, 0);
    EXPECT_EQ(rc.state.color, 2);
    rc.clear();
    EXPECT_EQ(rc.output, "");
}

TEST(SrtTagsRC, EndLineOnEmptyOutputChangesNothing) {
    SrtTagsRC rc(kPalette, 0);
    // With nothing written, end_line emits no closing tags and leaves the state as it was.
    rc.state = style(1, 1);
    rc.end_line();
    EXPECT_EQ(rc.output, "");
    EXPECT_EQ(rc.state.mask, 1);
    EXPECT_EQ(rc.state.values, 1);
}

TEST(SrtTagsRC, ColourTexts) {
    SrtTagsRC rc(kPalette, 0xABCDEF00);
    const struct {
        std::int32_t color;
        std::string text;
    } cases[] = {
        {255, "abcdef"},                                     // the default colour
        {0, "111111"},                                       // a palette slot
        {3, hex(Fl::get_color(63))},                         // a palette slot holding an index
        {88, hex(Fl::get_color(88))},                        // a toolkit index colour
        {static_cast<std::int32_t>(FL_BLACK), "000000"},     // RGB black as read from tags
        {static_cast<std::int32_t>(0x12345600u), "123456"},  // RGB
        {static_cast<std::int32_t>(0xFFFF0000u), "ffff00"},
    };
    // Colour 255 is the writer's default colour and 0 to 3 index the palette. Other small values
    // are toolkit indices looked up with Fl::get_color, and larger values are RGB words. FL_BLACK
    // gives 000000, because tags read black as that value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(rc.srt_color_text(c.color), c.text);
    }
    EXPECT_NE(rc.srt_color_text(88), "000000");
    // A default colour that is a toolkit index is looked up as well.
    SrtTagsRC index_default(kPalette, FL_RED);
    EXPECT_EQ(index_default.srt_color_text(255), hex(Fl::get_color(FL_RED)));
    EXPECT_EQ(index_default.srt_color_text(255), "ff0000");
}

TEST(SrtTagsRC, DefaultsAreTheFirstRunCandyColours) {
    // The default writer has an eight-slot palette of toolkit indices.
    SrtTagsRC rc;
    EXPECT_EQ(rc.palette, (std::vector<std::uint32_t>{63, 95, 223, 255, 49, 248, 88, 216}));
    EXPECT_EQ(rc.default_color, 0xFFFF0000u);
    EXPECT_EQ(rc.srt_color_text(0), hex(Fl::get_color(63)));
}

TEST(RainbowConverter, BaseDoesNothing) {
    // The base converter ignores every call; the test only checks that none of them fails.
    RainbowConverter base;
    base.text("x");
    base.style(style(1, 1));
    base.clear();
    base.newline();
    base.end_line();
    SUCCEED();
}

}  // namespace
