// .srt style tags into runs: each tag, nesting, escapes, font colours and what stays text.
#include <FL/Enumerations.H>
#include <gtest/gtest.h>

#include "marks_util.h"
#include "model/srt_tags.h"
#include "model/sub_list.h"
#include "model/subtitle_formats.h"

namespace {

// A subtitle after tag parsing: its display text, and its runs as a string.
struct Shown {
    std::string text;
    std::string runs;
};

// Puts the text and any starting runs into a subtitle, parses the tags, then collapses
// backslashes, in the same order as the format chain.
Shown show(const std::string& text, std::vector<Paint> runs = {}, std::uint32_t flags = 0) {
    Subtitle sub = make_sub(text, flags);
    sub.open().paints = std::move(runs);
    ParseErrorList errors;
    SrtTagFormat().morph(sub, errors, false);
    BSlashCollapser().morph(sub, errors, false);
    return {sub.display_text().str(), all_runs(sub.paints())};
}

// A run with the colour mask set; values keep Paint's default, which the expected strings show as
// 0.
Paint color_run(int position, int color) {
    Paint p;
    p.position = position;
    p.mask = PAINT_COLOR;
    p.color = color;
    return p;
}

// Expected colours as the decimal text of the signed colour field, the way run strings print them.
const std::string kRed = std::to_string(static_cast<int>(0xFF000000u));
const std::string kOrange = std::to_string(static_cast<int>(0xFF800000u));
const std::string kBlack = std::to_string(static_cast<int>(FL_BLACK));

struct Case {
    const char* name;
    std::string in;
    std::string shown;
    std::string runs;  // position:values/mask:colour
};
// Lets gtest print a case by its name.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// A tag turns its style on where it stood, and the closing tag writes a run with values 0; the
// first closing tag ends the style, however many opening tags came before it. After </font> the
// colour returns to the enclosing font's colour, or to 255. Only lower-case b, i, u, s and font
// are tags. Others, and tags escaped with one backslash, stay text; two backslashes collapse to
// one and keep the tag active.
const Case kCases[] = {
    {"italic", "<i>Hello</i> world", "Hello world", "0:2/2:0 5:0/2:0"},
    {"bold underline strike", "<b>a</b><u>b</u><s>c</s>", "abc",
     "0:1/1:0 1:0/1:0 1:4/4:0 2:0/4:0 2:8/8:0 3:0/8:0"},
    {"first closing tag ends", "<b>a<b>b</b>c</b>", "abc", "0:1/1:0 1:1/1:0 2:0/1:0 3:0/1:0"},
    {"escaped tag stays text", "\\<b>x</b>", "<b>x", "4:0/1:0"},
    {"two backslashes keep the tag", "\\\\<b>x", "\\x", "1:1/1:0"},
    {"hex font colour", "<font color=#FF8000>x</font> y", "x y",
     "0:16/16:" + kOrange + " 1:16/16:255"},
    {"unclosed tags last", "<i>a\n<font color=red>b", "a\nb", "0:2/2:0 2:16/16:" + kRed},
    {"nested fonts return outward", "<font color=red>a<font color=#FF8000>b</font>c</font>d",
     "abcd", "0:16/16:" + kRed + " 1:16/16:" + kOrange + " 2:16/16:" + kRed + " 3:16/16:255"},
    {"font without colour", "<font size=3>x</font>", "x", ""},
    {"closing font alone", "a</font>b", "ab", ""},
    {"upper-case tag is text", "<B>x</B>", "<B>x</B>", ""},
    {"br stays text", "a<br>b", "a<br>b", ""},
    {"big stays text", "<big>x</big>", "<big>x</big>", ""},
    {"span stays text", "<span>x</span>", "<span>x</span>", ""},
    {"sub stays text", "<sub>x</sub>", "<sub>x</sub>", ""},
    {"img stays text", "<img src=a>", "<img src=a>", ""},
    {"fontx stays text", "<fontx>y", "<fontx>y", ""},
    {"font tag across a line end", "<font\ncolor=red>x", "x", "0:16/16:" + kRed},
    {"closing with blank is text", "<b>x</b >", "x</b >", "0:1/1:0"},
    {"rgb black is not slot 0", "<font color=black>a</font><font color=#000000>b", "ab",
     "0:16/16:" + kBlack + " 1:16/16:255 1:16/16:" + kBlack},
};

class SrtTagTable : public ::testing::TestWithParam<Case> {};

// Font tags without a colour are logged; the log is captured so that it stays out of the test
// output.
TEST_P(SrtTagTable, ShowsTextAndRuns) {
    const Case& c = GetParam();
    testing::internal::CaptureStderr();
    const Shown s = show(c.in);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.text, c.shown);
    EXPECT_EQ(s.runs, c.runs);
}

INSTANTIATE_TEST_SUITE_P(Tags, SrtTagTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param_info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character of a case name becomes an underscore.
                             std::string n = param_info.param.name;
                             for (char& ch : n) {
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return n;
                         });

TEST(SrtTags, FontColourSpellings) {
    const struct {
        const char* attributes;
        bool ok;
        std::uint32_t color;
    } cases[] = {
        {" color=Red", true, 0xFF000000u},
        {" color = red", true, 0xFF000000u},
        {" face=x color=red", true, 0xFF000000u},
        {" color=\"red\"", true, 0xFF000000u},
        {" color=\"#00ff7F\"", true, 0x00FF7F00u},
        {" color=RebeccaPurple", true, 0x66339900u},
        {" color=aqua", true, 0x00FFFF00u},
        {" color=grey", true, 0x80808000u},
        {" color=black", true, FL_BLACK},
        {" color=#000000", true, FL_BLACK},
        {" color=#12345", false, 0},
        {" color=nosuchcolour", false, 0},
        {" size=3", false, 0},
        {"", false, 0},
    };
    // The colour can sit among other attributes, with or without quotes and with blanks around the
    // equals sign. It is read as a name in any letter case or as six hex digits. Black, by name or
    // as #000000, gives FL_BLACK rather than 0, which is palette slot 0. A short hex value, an
    // unknown name or no colour attribute fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        // Seeded with -1; the colour is compared only when the parse succeeds.
        std::int32_t color = -1;
        EXPECT_EQ(parse_font_color(c.attributes, color), c.ok);
        if (c.ok) {
            EXPECT_EQ(static_cast<std::uint32_t>(color), c.color);
        }
    }
    // The name table itself maps black to 0, unlike the value parse_font_color returns.
    EXPECT_EQ(srt_color_names().size(), 148u);
    EXPECT_EQ(srt_color_names().at("cyan"), 0x00FFFF00u);
    EXPECT_EQ(srt_color_names().at("black"), 0u);
}

TEST(SrtTags, BadFontColourIsLogged) {
    // A font tag without a colour is removed from the text, and its attributes are logged.
    testing::internal::CaptureStderr();
    const Shown s = show("<font size=3>x");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.text, "x");
    EXPECT_NE(log.find("C: "), std::string::npos) << log;
    EXPECT_NE(log.find("(SrtTagSyntax::parse) Bad or no font color:  size=3!\n"), std::string::npos)
        << log;
}

// A font tag in a candy-coloured subtitle returns to the speaker's colour.
TEST(SrtTags, FontInsideCandyColour) {
    // The existing run at 0 sets colour 0 under the colour mask, and after </font> the run at 8
    // returns to colour 0 rather than 255.
    const Shown s = show("-Ann: <font color=red>no</font> yes", {color_run(0, 0)});
    EXPECT_EQ(s.text, "-Ann: no yes");
    EXPECT_EQ(s.runs, "0:0/16:0 6:16/16:" + kRed + " 8:16/16:0");
}

TEST(SrtTags, CommentKeepsItsTags) {
    // A subtitle flagged SUB_COMMENT keeps its tags and gets no runs.
    const Shown s = show("#<b>x</b>", {}, SUB_COMMENT);
    EXPECT_EQ(s.text, "#<b>x</b>");
    EXPECT_EQ(s.runs, "");
}

// A run that fell inside a removed tag moves to where the tag stood, ahead of the tag's run.
TEST(SrtTags, RunsInsideTagsStayInOrder) {
    // The run at 8 lies inside the removed tag, which starts at 1. It moves to 1, ahead of the red
    // run that the tag makes.
    const Shown s = show("a<font\n color=red>b", {color_run(0, 0), color_run(8, 3)});
    EXPECT_EQ(s.text, "ab");
    EXPECT_EQ(s.runs, "0:0/16:0 1:0/16:3 1:16/16:" + kRed);
}

// Tags act in plain-text files too, after the candy colouring and before the collapse.
TEST(SrtTags, InTheChain) {
    SubList list;
    ParseOptions options;
    options.format = FORMAT_TXT;
    options.candy_mode = CANDY_ALWAYS;
    // The leading * shows up as a dash with a colour run at 0; the italic run covers so, and after
    // the collapse bold starts at 10, on x. The comment subtitle after the blank line keeps its
    // tags.
    ASSERT_EQ(SubtitleFormats::Parse("*Ann: <i>so</i> \\\\<b>x\n\n#<i>c</i>\n", list, options), 0);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0)->display_text(), "-Ann: so \\x");
    EXPECT_EQ(all_runs(list.at(0)->paints()), "0:0/16:0 6:2/2:0 8:0/2:0 10:1/1:0");
    EXPECT_EQ(list.at(1)->display_text(), "#<i>c</i>");
}

}  // namespace

namespace {

// Texts that could make a tag search quadratic are handled in one pass, and nothing throws.
TEST(SrtTags, LongTextsWithoutTags) {
    // Forty thousand unclosed font tags, a hundred thousand backslashes before a cut-off tag, and
    // the same font tags closed once at the end. Each must parse and log no not understood
    // message.
    const std::string unclosed = [] {
        std::string t;
        for (int i = 0; i < 40000; ++i) t += "<font ";
        return t + "x";
    }();
    const std::string backslashes = std::string(100000, '\\') + "<b";
    const std::string nested = [] {
        std::string t;
        for (int i = 0; i < 40000; ++i) t += "<font ";
        return t + ">x";
    }();
    for (const std::string* text : {&unclosed, &backslashes, &nested}) {
        SrtTagSyntax syntax;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(syntax.parse(*text, {}));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("not understood"), std::string::npos) << log.substr(0, 200);
    }
}

}  // namespace
