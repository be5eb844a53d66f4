#include <gtest/gtest.h>

#include "widgets/font_family.h"

#include "render_helpers.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A font table given as (name, attributes) pairs; fails the test when asked outside itself.
class FakeTable : public FontTable {
public:
    explicit FakeTable(std::vector<std::pair<std::string, int>> f) : fonts(std::move(f)) {}
    int count() const override { return static_cast<int>(fonts.size()); }
    const char* name(int f, int* attributes) const override {
        EXPECT_GE(f, 0);
        EXPECT_LT(f, count());
        if (f < 0 || f >= count()) return nullptr;
        if (attributes) *attributes = fonts[f].second;
        return fonts[f].first.c_str();
    }
    std::vector<std::pair<std::string, int>> fonts;
};

const FakeTable arial({{"Arabic", 0},
                       {"Arabic bold", 1},
                       {"Arabic italic", 2},
                       {"Arial", 0},
                       {"Arial bold", 1},
                       {"Arial italic", 2},
                       {"Arial bold italic", 3},
                       {"Mono", 0},
                       {"Mono bold", 1},
                       {"Zed", 0},
                       {"Zed italic", 2},
                       {"Zeta italic", 2}});

TEST(FontVariant, LookupInATable) {
    struct {
        int font, wanted, want;
        const char* why;
    } cases[] = {
        {3, 0, 3, "the font itself has the attributes"},
        {3, 1, 4, "Arial bold above beats Arabic bold below on the longer shared prefix"},
        {3, 2, 5, "italic above"},
        {3, 3, 6, "bold italic above; the downward search stops at Arabic italic's plain"},
        {4, 0, 3, "plain for a bold font: its own plain below beats Mono above"},
        {6, 1, 4, "bold from bold italic, searching down"},
        {7, 2, 5, "Mono has no italic: the upward search stops at Zed, the downward finds Arial's"},
        {8, 2, -1, "none above before Zed, none below before Mono"},
        {8, 3, -1, "no bold italic anywhere near"},
        {0, 1, 1, "font 0 searches only upward"},
        {11, 0, 9, "the last font: the upward search ends at the count"},
        {10, 2, 10, "itself"},
        {9, 2, 10, "Zed italic above; the search stops before Zeta italic"},
        {11, 3, -1, "nothing at the end of the table"},
        // Font numbers outside the table are taken as font 0.
        {12, 1, 1, "one past the end"},
        {-1, 2, 2, "negative"},
        {1000, 0, 0, "far beyond"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_font_variant(arial, c.font, c.wanted), c.want)
            << c.font << " wanted " << c.wanted << ": " << c.why;
}

TEST(FontVariant, TieGoesToTheUpperCandidate) {
    FakeTable t({{"Ab bold", 1}, {"Ab", 0}, {"Ab italic", 2}, {"Ab bold", 1}});
    // Looking for bold from "Ab italic": "Ab bold" above and below share as much of the name.
    EXPECT_EQ(find_font_variant(t, 2, 1), 3);
    // An empty table has no variants.
    FakeTable empty({});
    EXPECT_EQ(find_font_variant(empty, 0, 0), -1);
}

TEST(FontFamily, MissingVariantsBecomeTheirAttributeNumber) {
    struct {
        int font;
        FontFamily want;
    } cases[] = {
        {3, {{3, 4, 5, 6}}},
        {5, {{3, 4, 5, 6}}},
        {8, {{7, 8, 2, 3}}},  // Mono has no italic: its own plain and bold, then 2 and 3
        {99, {{0, 1, 2, 3}}},
    };
    for (const auto& c : cases) {
        FontFamily f = get_font_family(arial, c.font);
        for (int a = 0; a < 4; ++a) EXPECT_EQ(f[a], c.want.fonts[a]) << c.font << " variant " << a;
    }
}

TEST(FontFamily, KnowsTheAttributesOfTheFontItWasMadeFor) {
    // A title drawn in the family takes these as its own: a chosen italic face stays italic.
    struct {
        int font, attributes;
    } cases[] = {
        {3, 0}, {4, 1}, {5, 2}, {6, 3}, {10, 2}, {11, 2}, {12, 0}, {-1, 0}, {1000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get_font_family(arial, c.font).attributes, c.attributes) << c.font;
    EXPECT_EQ(get_font_family(FakeTable({}), 2).attributes, 0) << "an empty table";
    EXPECT_EQ(get_font_family(FL_HELVETICA_BOLD_ITALIC).attributes, 3);
    EXPECT_EQ(get_font_family(FL_COURIER_ITALIC).attributes, 2);
    EXPECT_EQ(get_font_family(FL_TIMES).attributes, 0);
}

// The toolkit's own first sixteen fonts; the answers do not change once system fonts are loaded
// behind them.
TEST(FontVariant, ToolkitBuiltInTable) {
    struct {
        int font, wanted, want;
    } cases[] = {
        {FL_HELVETICA, 1, FL_HELVETICA_BOLD},
        {FL_HELVETICA, 3, FL_HELVETICA_BOLD_ITALIC},
        {FL_COURIER_ITALIC, 0, FL_COURIER},
        {FL_TIMES_BOLD, 2, FL_TIMES_ITALIC},
        {FL_SCREEN, 2, -1},              // the screen family has no italic
        {FL_SCREEN_BOLD, 0, FL_SCREEN},  // own plain below beats zapf dingbats above
        {FL_ZAPF_DINGBATS, 1, FL_SCREEN_BOLD},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_font_variant(c.font, c.wanted), c.want) << c.font << " wanted " << c.wanted;
    FontFamily screen = get_font_family(FL_SCREEN);
    EXPECT_EQ(screen[0], FL_SCREEN);
    EXPECT_EQ(screen[1], FL_SCREEN_BOLD);
    EXPECT_EQ(screen[2], 2);
    EXPECT_EQ(screen[3], 3);
    FontFamily times = get_font_family(FL_TIMES_BOLD_ITALIC);
    EXPECT_EQ(times[0], FL_TIMES);
    EXPECT_EQ(times[3], FL_TIMES_BOLD_ITALIC);
}

TEST(FontTableCount, FontNumbersBeyondTheLoadedFontsBecomeZero) {
    if (!toolkit_fonts_loaded()) {
        // Before loading only negative numbers are refused: a larger one may name a system font.
        EXPECT_EQ(checked_font(40), 40);
        EXPECT_EQ(checked_font(-3), 0);
    }
    const bool first_load = !toolkit_fonts_loaded();
    open_display();
    fl_font(FL_COURIER, 37);
    const int count = toolkit_font_count();
    ASSERT_TRUE(toolkit_fonts_loaded());
    ASSERT_GE(count, FL_FREE_FONT);
    // Loading the fonts (the toolkit resets its current font and size meanwhile) may happen in the
    // middle of drawing, at the first variant lookup: the caller's font and size stay.
    if (first_load) {
        EXPECT_EQ(fl_font(), FL_COURIER);
        EXPECT_EQ(fl_size(), 37);
    }
    EXPECT_EQ(load_toolkit_fonts(), count);  // loaded once
    EXPECT_EQ(checked_font(count - 1), count - 1);
    EXPECT_EQ(checked_font(count), 0);
    EXPECT_EQ(checked_font(count + 100), 0);
    EXPECT_EQ(checked_font(-1), 0);
    // The lookup takes such a number as font 0 instead of reading past the table.
    EXPECT_EQ(find_font_variant(count, 1), FL_HELVETICA_BOLD);
    EXPECT_EQ(find_font_variant(count + 7, 0), FL_HELVETICA);
    FontFamily f = get_font_family(1 << 20);
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(f[3], 3);
}

TEST(FontFamily, SystemFamilyAmongLoadedFonts) {
    open_display();
    const int count = toolkit_font_count();
    int sans = -1;
    for (int i = FL_FREE_FONT; i < count; ++i) {
        int a = 0;
        const char* n = Fl::get_font_name(i, &a);
        if (a == 0 && n && std::strcmp(n, "DejaVu Sans") == 0) sans = i;
    }
    if (sans < 0) GTEST_SKIP() << "DejaVu Sans is not installed";
    // The toolkit sorts the loaded variants around the plain font (not after it); from the plain
    // font the lookup still finds them all.
    FontFamily f = get_font_family(sans);
    const char* want[4] = {"DejaVu Sans", "DejaVu Sans bold", "DejaVu Sans italic",
                           "DejaVu Sans bold italic"};
    for (int a = 0; a < 4; ++a) {
        int attr = -1;
        EXPECT_STREQ(Fl::get_font_name(f[a], &attr), want[a]);
        EXPECT_EQ(attr, a);
    }
}

}  // namespace
