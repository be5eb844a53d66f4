// The colour panel and the options panel with its language switch: the candy mode and its
// stored value, colours written from the chooser, and the language switch's sizes; under the
// test display through their buttons.
#include "tests/operator/panels/panel_test_util.h"  // first: the test framework before X11

#include "operator/panels/candy_panel.h"
#include "operator/panels/options_panel.h"

#include <string>
#include <utility>
#include <vector>

#include "operator/settings/lang_table.h"
#include "operator/settings/prefs.h"
#include "tests/operator/control/fake_parts.h"
#include "widgets/skin.h"

namespace {

using panel_test::click_on;
using panel_test::window_for;

// Expected modes follow a remainder by four that is never negative: -7 = -2*4 + 1 gives 1 and -1
// gives 3, and both ends of int are covered, INT_MAX giving 3 and INT_MIN giving 0.
TEST(CandyMode, StoredModesComeIntoZeroToThree) {
    const struct {
        int stored, mode;
    } cases[] = {{0, 0},  {1, 1},  {2, 2},  {3, 3},  {4, 0},          {6, 2},
                 {-1, 3}, {-2, 2}, {-4, 0}, {-7, 1}, {2147483647, 3}, {-2147483647 - 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CandyPanel::mode_from_setting(c.stored), c.mode) << c.stored;
}

// Each channel is expected as its product with 255 with the fraction dropped, packed red, green,
// blue in the top three bytes over a zero low byte: 0.5 gives 127.5, kept as 0x7F, and 0.999 gives
// 254.7, kept as 0xFE.
TEST(CandyColor, ChooserChannelsBecomeColourValues) {
    const struct {
        double r, g, b;
        Fl_Color color;
    } cases[] = {
        {0, 0, 0, 0x00000000},           {1, 1, 1, 0xFFFFFF00}, {1, 0, 0, 0xFF000000},
        {0, 1, 0, 0x00FF0000},           {0, 0, 1, 0x0000FF00}, {0.5, 0.5, 0.5, 0x7F7F7F00},
        {0.999, 0.004, 0.2, 0xFE013300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CandyPanel::chooser_color(c.r, c.g, c.b), c.color) << c.r << " " << c.g;
    // And back: a colour value splits into its bytes, a colour index goes through the map.
    double r, g, b;
    // 0xFF800000 has red 0xFF, green 0x80 and blue 0, so green comes back as 128/255 and the other
    // two exactly.
    CandyPanel::color_channels(0xFF800000, r, g, b);
    EXPECT_DOUBLE_EQ(r, 1.0);
    EXPECT_NEAR(g, 128 / 255.0, 1e-9);
    EXPECT_DOUBLE_EQ(b, 0.0);
    // FL_WHITE is a map index, so only the sum is checked: three channels at 1.0 add to 3.0.
    CandyPanel::color_channels(FL_WHITE, r, g, b);
    EXPECT_DOUBLE_EQ(r + g + b, 3.0);
}

TEST(LangSwitchSize, WidestPlusEightAndTheHeightsStacked) {
    using Sizes = std::vector<std::pair<int, int>>;
    // Expected width is the widest button plus 8, and height is the summed heights plus 4 between
    // neighbours plus 8, so heights 20 and 22 give 54 and an empty list gives 8 by 8.
    const struct {
        Sizes sizes;
        int w, h;
    } cases[] = {
        {{}, 8, 8},
        {{{60, 20}}, 68, 28},
        {{{60, 20}, {75, 22}}, 83, 20 + 22 + 4 + 8},
        {{{10, 10}, {10, 10}, {30, 10}}, 38, 30 + 8 + 8},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        LangSwitch::measure(c.sizes, w, h);
        EXPECT_EQ(w, c.w) << c.sizes.size();
        EXPECT_EQ(h, c.h) << c.sizes.size();
    }
}

// Each test gets a fresh home whose write_settings seeds the stored settings that a Heart built
// afterwards starts from; the display is opened once for the whole suite.
class CandyOptionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fl_open_display(); }
    TempHome home;
    FakeLocaleName locale{"C"};
    Skin skin{SkinSettings{}};
};

TEST_F(CandyOptionsTest, ModeCyclesItsFourStatesAndIsStored) {
    home.write_settings({"use-candy-colors:6"});
    Heart h(&locale);
    lumo_test::FakeParts parts;
    parts.install(h);
    PanelContext ctx = panel_test::context(h, &skin);
    int restyles = 0;
    // The hook is set before the panel is built from ctx, and each of the four clicks must call it
    // once.
    ctx.candy.mode_changed = [&] { ++restyles; };
    auto* p = new CandyPanel(ctx);
    Fl_Double_Window* win = window_for(p);
    lumo_test::show_and_draw(win);
    EXPECT_STREQ(p->mode_button->label(), "Auto") << "a stored 6 starts on Auto";
    // From stored 6, mode 2, each click steps once and wraps, giving modes 3, 0, 1, 2 in turn, so
    // after click i the stored value is (3+i)%4 and the labels follow that order.
    const char* const next[] = {"#@@*+-", "Off", "On", "Auto"};
    for (int i = 0; i < 4; ++i) {
        click_on(p->mode_button);
        EXPECT_STREQ(p->mode_button->label(), next[i]);
        EXPECT_EQ(h.prefs->use_candy_colors, (3 + i) % 4);
    }
    EXPECT_EQ(restyles, 4);
    delete win;
}

TEST_F(CandyOptionsTest, NegativeStoredModeStartsInRange) {
    home.write_settings({"use-candy-colors:-1"});
    Heart h(&locale);
    // Built without a window or installed parts: the constructor alone maps the stored -1 to mode
    // 3, as in the table above.
    auto* p = new CandyPanel(panel_test::context(h, &skin));
    EXPECT_EQ(p->mode, 3);
    EXPECT_STREQ(p->mode_button->label(), "#@@*+-");
    delete p;
}

TEST_F(CandyOptionsTest, ChooserWritesTheSelectedSlotOnly) {
    Heart h(&locale);
    lumo_test::FakeParts parts;
    parts.install(h);
    auto* p = new CandyPanel(panel_test::context(h, &skin));
    Fl_Double_Window* win = window_for(p);
    lumo_test::show_and_draw(win);
    // A copy of all eight slots, so that selecting and choosing can be shown to leave the other
    // slots alone.
    Fl_Color before[8];
    for (int i = 0; i < 8; ++i) before[i] = h.prefs->candy_colors[i];
    // Selecting leaves every setting alone.
    click_on(p->colors[2]);
    EXPECT_EQ(p->selected, 2);
    EXPECT_EQ(p->colors[2]->box(), FL_NO_BOX);
    EXPECT_NE(p->colors[0]->box(), FL_NO_BOX) << "the old one has its frame back";
    for (int i = 0; i < 8; ++i) EXPECT_EQ(h.prefs->candy_colors[i], before[i]);
    // A colour chosen: the slot and only it, and the list view hears of it.
    const int colour_events = parts.candy_changes;
    // Fl_Color_Chooser::rgb sets the value without running the callback, so the callback is run by
    // hand, as a user's change would run it.
    p->chooser->rgb(0.0, 1.0, 0.0);
    p->chooser->do_callback();
    EXPECT_EQ(h.prefs->candy_colors[2], 0x00FF0000u);
    EXPECT_EQ(h.prefs->candy_colors[1], before[1]);
    EXPECT_EQ(parts.candy_changes, colour_events + 1);
    // "Reset" puts the reset palette back and the chooser shows slot 2's colour again.
    click_on(p->reset);
    EXPECT_EQ(h.prefs->candy_colors[2], 223u);
    EXPECT_EQ(h.prefs->candy_colors[7], 0x0094A1FDu);
    // Slot 2 now holds a colour index, so the expected chooser colour is read from the colour map
    // and packed the way chooser_color packs it.
    uchar r = 0, g = 0, b = 0;
    Fl::get_color(223, r, g, b);
    const Fl_Color slot2 = (Fl_Color(r) << 24) | (Fl_Color(g) << 16) | (Fl_Color(b) << 8);
    EXPECT_EQ(CandyPanel::chooser_color(p->chooser->r(), p->chooser->g(), p->chooser->b()), slot2);
    click_on(p->close);
    EXPECT_FALSE(parts.shown(DashSlot::CANDY));
    delete win;
}

// Whether the button's left edge, half way down, shows its yellow-green frame (the plastic frame
// is shaded, so by its strongest channels) rather than the black it is filled with.
bool frame_shown(Fl_Window* win, Fl_Widget* w) {
    // The first four columns from the left edge are tried, so a frame drawn a pixel or two inside
    // still counts; a pixel passes when red and green both exceed blue by more than 40, so (200,
    // 210, 60) passes and black does not.
    for (int dx = 0; dx < 4; ++dx) {
        const lumo_test::Rgb c = lumo_test::pixel(win, w->x() + dx, w->y() + w->h() / 2);
        if (c[0] > c[2] + 40 && c[1] > c[2] + 40) return true;
    }
    return false;
}

TEST_F(CandyOptionsTest, SlotButtonsShowTheirMarksAndTheSelectedOneHasNoFrame) {
    Heart h(&locale);
    lumo_test::FakeParts parts;
    parts.install(h);
    auto* p = new CandyPanel(panel_test::context(h, &skin));
    Fl_Double_Window* win = window_for(p);
    lumo_test::show_and_draw(win);
    const char* const marks[8] = {"*", "@", "+", "-", "()", "~", "^", "`"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(p->colors[i]->label(), marks[i]);
    // Slot 0 is selected at the start, so a click is made only when the pick differs, and the
    // window is redrawn before its pixels are read.
    for (int pick : {0, 5, 7, 2}) {
        if (pick != p->selected) click_on(p->colors[pick]);
        lumo_test::redraw_now(win);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(frame_shown(win, p->colors[i]), i != pick)
                << "slot " << i << " with " << pick << " selected";
    }
    delete win;
}

TEST_F(CandyOptionsTest, OptionsChecksAndTheLanguageSwitch) {
    Heart h(&locale);
    lumo_test::FakeParts parts;
    parts.install(h);
    PanelContext ctx = panel_test::context(h, &skin);
    int relayouts = 0;
    ctx.options.on_top_changed = [&] { ++relayouts; };
    std::vector<int> languages;
    ctx.options.set_language = [&](int i) { languages.push_back(i); };
    auto* p = new OptionsPanel(ctx);
    Fl_Double_Window* win = window_for(p);
    lumo_test::show_and_draw(win);
    ASSERT_EQ(p->languages->buttons.size(), 2u);
    EXPECT_STREQ(p->languages->buttons[0]->label(), "English");
    EXPECT_STREQ(p->languages->buttons[1]->label(), "Česky");
    // Under the C locale the first language is the one checked.
    EXPECT_EQ(p->languages->buttons[0]->value(), 1);
    EXPECT_EQ(p->languages->buttons[1]->value(), 0);
    const int on_top = h.prefs->on_top;
    click_on(p->on_top);
    // The check flips whichever way it starts, and the on-top hook runs once.
    EXPECT_EQ(h.prefs->on_top, on_top ? 0 : 1);
    EXPECT_EQ(relayouts, 1);
    click_on(p->languages->buttons[1]);
    EXPECT_EQ(languages, std::vector<int>{1});
    delete win;
}

}  // namespace
