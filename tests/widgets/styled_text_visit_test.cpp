// The styled-text walk: segments of a line, the style carried between lines, and the walk
// into the .srt tag writer as the batch conversion drives it.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "model/rainbow.h"
#include "model/sub_list.h"
#include "model/subtitle_formats.h"
#include "widgets/styled_text_visit.h"

namespace {

// Builds a Paint from its fields in order: absolute text position, attribute values, the mask
// saying which attributes the run sets, and colour, which is 0 unless given.
Paint run(int position, int values, int mask, int color = 0) {
    return Paint{position, values, mask, color};
}

// An unstyled starting state for the walks: a default Paint whose colour is PAINT_DEFAULT_COLOR;
// the expectations below print colour 255 for text that no run has touched.
Paint no_style() {
    Paint p;
    p.color = PAINT_DEFAULT_COLOR;
    return p;
}

// Records "[values/mask:colour]text" for every segment.
class Recorder : public RainbowConverter {
public:
    // Prints values masked by mask, so a bit set in values but not in mask does not show;
    // "[0/0:255]" means no attribute and no run colour.
    void style(const Paint& p) override {
        out += "[" + std::to_string(p.values & p.mask) + "/" + std::to_string(p.mask) + ":" +
               std::to_string(p.color) + "]";
    }
    void text(const char* t) override { out += t; }
    std::string out;
};

// Walks every line of a text the way the batch conversion does.
std::string walk(const std::string& text, PaintSpan runs, Paint& carried, RainbowConverter& sink,
                 std::string* out) {
    // The sink is cleared once and then gets newline before each line and end_line after it.
    // carried is passed by reference, so the style in force at a line's end starts the next line.
    // The result is empty when out is null; convert passes null and reads the sink's own output
    // instead.
    sink.clear();
    sink.newline();
    const char* line = text.c_str();
    while (true) {
        // The first argument is the line's absolute offset in the whole text, which run positions
        // are measured against: in "ab\ncd" the second line starts at 3.
        const char* end = styled_text_visit(static_cast<std::int32_t>(line - text.c_str()), runs,
                                            line, carried, sink);
        sink.end_line();
        // The returned pointer stops on the character that ended the line; anything but '\n' means
        // the text is done.
        if (*end != '\n') break;
        sink.newline();
        line = end + 1;
    }
    return out ? *out : std::string();
}

// In "run beyond the line", run 4 in "ab\ncd" falls on the second line (offsets 3 to 4), so "c"
// stays plain and "d" is styled. In "runs out of order", the run at 1 is seen only after the run
// at 4 and takes effect there, adding 2 to give 3/3. In "runs at one position", 1 and 16 merge to
// 17, with colour 3 from the run that has one. In "runs outside the text", the run at -3 applies
// from the start and the run at 99 is never reached.
TEST(StyledTextVisit, Segments) {
    const struct {
        const char* name;
        std::string text;
        std::vector<Paint> runs;
        const char* want;
    } cases[] = {
        {"no runs", "ab", {}, "[0/0:255]ab"},
        {"bold then plain", "Hi there", {run(0, 1, 1), run(2, 0, 1)}, "[1/1:255]Hi[0/1:255] there"},
        {"runs carry across lines", "ab\ncd", {run(1, 1, 1)}, "[0/0:255]a[1/1:255]b|[1/1:255]cd"},
        {"run at a line's end", "ab\ncd", {run(2, 2, 2)}, "[0/0:255]ab[2/2:255]|[2/2:255]cd"},
        {"run beyond the line", "ab\ncd", {run(4, 2, 2)}, "[0/0:255]ab|[0/0:255]c[2/2:255]d"},
        {"runs at one position", "ab", {run(1, 1, 1), run(1, 16, 16, 3)}, "[0/0:255]a[17/17:3]b"},
        {"runs out of order",
         "abcdef",
         {run(4, 1, 1), run(1, 2, 2)},
         "[0/0:255]abcd[1/1:255][3/3:255]ef"},
        {"runs outside the text", "ab", {run(-3, 1, 1), run(99, 2, 2)}, "[1/1:255]ab"},
        {"empty line", "a\n\nb", {run(0, 16, 16, 2)}, "[16/16:2]a|[16/16:2]|[16/16:2]b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct LineRecorder : Recorder {
            void newline() override { out += "|"; }
        } rec;
        Paint carried = no_style();
        rec.out.clear();
        const char* line = c.text.c_str();
        bool first = true;
        while (true) {
            // Unlike walk, this loop marks only the break between lines, which LineRecorder prints
            // as "|".
            if (!first) rec.newline();
            first = false;
            const char* end = styled_text_visit(static_cast<std::int32_t>(line - c.text.c_str()),
                                                c.runs, line, carried, rec);
            ASSERT_NE(end, nullptr);
            if (*end != '\n') break;
            line = end + 1;
        }
        EXPECT_EQ(rec.out, c.want);
    }
    Paint carried = no_style();
    Recorder rec;
    // A null line gives a null result.
    EXPECT_EQ(styled_text_visit(0, {}, nullptr, carried, rec), nullptr);
}

TEST(StyledTextVisit, StyleLookupAndDefaults) {
    Paint defaults = run(0, PAINT_BOLD, 0x1f, 5);
    Paint s = text_style_at({}, 0, defaults);
    EXPECT_EQ(s.mask, 0x1f);
    EXPECT_EQ(s.values, PAINT_BOLD);
    EXPECT_EQ(s.color, 255);  // a colour comes only from a run
    // Every run at or before position 3 is merged: 2 from position 0 and 16 with colour 4 from
    // position 3. The run at 4 is not counted yet.
    s = text_style_at(PaintList{run(0, 2, 2), run(3, 16, 16, 4), run(4, 0, 2)}, 3, no_style());
    EXPECT_EQ(s.mask, 2 | 16);
    EXPECT_EQ(s.values, 2 | 16);
    EXPECT_EQ(s.color, 4);
}

// For every window start..end over unsorted runs, a negative one, two at position 5 and one past
// the text, the cursor's segments have positions relative to start that never go back, lengths
// that are never negative, and lengths that add up to exactly the window's width.
TEST(StyledTextVisit, CursorNeverLeavesTheLine) {
    const std::vector<Paint> runs = {run(7, 1, 1), run(2, 2, 2), run(9, 4, 4), run(-1, 8, 8),
                                     run(5, 1, 1), run(5, 0, 1), run(40, 2, 2)};
    for (int start = 0; start < 12; ++start) {
        for (int end = start; end < 14; ++end) {
            TextStyleCursor cursor(no_style(), runs, start, end);
            int covered = 0;
            int previous_start = -1;
            while (cursor.next()) {
                EXPECT_GE(cursor.length, 0);
                EXPECT_GE(cursor.style.position, previous_start);
                EXPECT_LE(cursor.style.position + cursor.length, end - start);
                previous_start = cursor.style.position;
                covered += cursor.length;
            }
            EXPECT_EQ(covered, end - start) << start << ".." << end;
        }
    }
}

TEST(ColorsToRgb, IndexColoursThroughTheColourMap) {
    const std::uint32_t colors[] = {56, 0xFF000000u, FL_RED, 63};
    std::vector<std::uint32_t> out = {7};
    // Appends after the 7 already in out. Index colours go through the toolkit's colour map, and
    // an entry already in 0xFF000000u form passes through unchanged.
    colors_to_rgb(4, colors, out);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{7, Fl::get_color(56), 0xFF000000u, 0xFF000000u,
                                               Fl::get_color(63)}));
    EXPECT_EQ(Fl::get_color(56), 0u);
}

SubList parse(const std::string& text, int candy_mode) {
    SubList list;
    ParseOptions options;
    options.format = FORMAT_TXT;
    options.candy_mode = candy_mode;
    // Parse must report 0; candy_mode decides whether marks such as "*", "@" and "|n|" become
    // colours.
    EXPECT_EQ(SubtitleFormats::Parse(text.c_str(), list, options), 0);
    return list;
}

// Converts every subtitle's display text to tags as the batch conversion does.
std::vector<std::string> convert(SubList& list, SrtTagsRC& rc) {
    std::vector<std::string> out;
    // Declared outside the loop, so a colour still in force at the end of one subtitle carries
    // into the next.
    Paint carried = no_style();
    for (Subtitle& sub : list) {
        if (sub.flags & SUB_COMMENT) continue;
        walk(sub.display_text().str(), sub.paints(), carried, rc, nullptr);
        // walk starts by clearing rc, so output holds just this subtitle's tags.
        out.push_back(rc.output);
    }
    return out;
}

TEST(StyledTextVisit, ColourMarksToTags) {
    const std::vector<std::uint32_t> palette = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 63,
                                                FL_BLACK,    0x11111100u, 0x22222200u, 0x33333300u};
    // The second argument gives the colour of the "|255|" mark, shown here as "#ffff00".
    SrtTagsRC rc(palette, 0xFFFF0000u);
    SubList list =
        parse("*Ann: Hi\n@Bob: (laughs) Yo\n\nstill Bob\n\n<b>bold *no</b> |255|x\n", CANDY_ALWAYS);
    const std::vector<std::string> got = convert(list, rc);
    // Bob's green carries on through the next two subtitles. "(laughs)" gets palette entry 4, and
    // "*no" inside a line stays literal text.
    const std::vector<std::string> want = {
        "<font color=\"#ff0000\">-Ann: Hi</font>\n"
        "<font color=\"#00ff00\">-Bob: </font><font color=\"#000000\">(laughs)</font>"
        "<font color=\"#00ff00\"> Yo</font>",
        "<font color=\"#00ff00\">still Bob</font>",
        "<font color=\"#00ff00\"><b>bold *no</b> </font><font color=\"#ffff00\">x</font>",
    };
    EXPECT_EQ(got, want);
}

// Tags written from any styled text read back as the same text in the same colours and
// attributes.
TEST(StyledTextVisit, TagsReadBackTheSame) {
    const std::vector<std::uint32_t> palette = {63, 95, 223, 255, 49, 248, 88, 216};
    SrtTagsRC rc(palette, 0xFFFF0000u);
    const char* texts[] = {
        "*Ann: <i>so</i> (aside)\n@Bob: |88|yes <u>and <s>no</s></u>",
        "<b>a\nb</b> <font color=\"#123456\">c\nd</font> ~e",
        "{curly} [square] +x: -y. `z ^w",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        SubList original = parse(std::string(text) + "\n", CANDY_ALWAYS);
        // convert takes the list by non-const reference, so it runs on a copy and original stays
        // the reference for comparison.
        SubList copy = original;
        std::vector<std::string> tags = convert(copy, rc);
        ASSERT_EQ(tags.size(), 1u);
        // Reading back with CANDY_OFF keeps characters in the written tags from being taken as
        // colour marks again.
        SubList back = parse(tags[0] + "\n", CANDY_OFF);
        ASSERT_EQ(back.count(), 1);
        const Subtitle& a = *original.at(0);
        const Subtitle& b = *back.at(0);
        ASSERT_EQ(b.display_text(), a.display_text()) << tags[0];
        for (std::size_t i = 0; i < a.display_text().size(); ++i) {
            if (a.display_text()[i] == '\n') continue;
            SCOPED_TRACE(i);
            const Paint sa = text_style_at(a.paints(), static_cast<std::int32_t>(i), no_style());
            const Paint sb = text_style_at(b.paints(), static_cast<std::int32_t>(i), no_style());
            // Only the low four attribute bits are compared.
            EXPECT_EQ(sa.values & sa.mask & 15, sb.values & sb.mask & 15);
            const int ca = (sa.mask & PAINT_COLOR) ? sa.color : 255;
            const int cb = (sb.mask & PAINT_COLOR) ? sb.color : 255;
            // Colours are compared by their printed tag text, so two indices that print the same
            // colour count as equal. A colour that is not in the mask counts as 255.
            EXPECT_EQ(rc.srt_color_text(ca), rc.srt_color_text(cb));
        }
    }
}

}  // namespace
