// The font panel: the border in percent of the title's height (in pixels while that height is
// not known), the title colour in the chooser, the settings and styles its controls write through
// the two title bindings, and its choosers; under the test display through its buttons.
#include "tests/operator/panels/panel_test_util.h"  // first: the test framework before X11

#include "operator/panels/font_panel.h"

#include <utility>

#include "operator/panels/panel_tree.h"
#include "operator/settings/prefs.h"
#include "tests/operator/control/fake_parts.h"
#include "widgets/skin.h"

namespace {

using panel_test::click_on;
using panel_test::window_for;

// A border shown as percent is the pixel count times 100 over the height, rounded down: 7 of 60 is
// 11.67 and shows 11, 30 of 1080 is 2.78 and shows 2. A height of 0 or below shows the pixels
// unchanged, as in 6 of -5 showing 6.
TEST(FontBorder, PercentOfTheReferenceHeightAndPixelsWithoutOne) {
    const struct {
        int border_px, height, shown;
    } shown[] = {
        {6, 60, 10},   {7, 60, 11}, {0, 60, 0}, {59, 60, 98},  {120, 60, 200},
        {30, 1080, 2}, {6, 0, 6},   {6, -5, 6}, {40, 1, 4000}, {2147483, 100, 2147483},
    };
    for (const auto& c : shown)
        EXPECT_EQ(FontPanel::border_shown(c.border_px, c.height), c.shown)
            << c.border_px << " px of " << c.height;
    // Writing goes the other way and also rounds down: 11 percent of 60 is 6.6 and stores 6, 50
    // percent of 1 is 0.5 and stores 0. Without a positive height the value is stored as pixels.
    const struct {
        double value;
        int height, written;
    } written[] = {
        {20, 60, 12}, {10, 60, 6}, {11, 60, 6}, {0, 60, 0},  {99, 1080, 1069},
        {1, 60, 0},   {20, 0, 20}, {7, -1, 7},  {99, 0, 99}, {50, 1, 0},
    };
    for (const auto& c : written)
        EXPECT_EQ(FontPanel::border_written(c.value, c.height), c.written)
            << c.value << " of " << c.height;
}

// A colour whose top three bytes are zero is a palette index and shows as white. Any other colour
// is read as 0xRRGGBB00 with each byte over 255, so 0x80402000 gives 128/255, 64/255 and 32/255.
TEST(FontColor, PaletteIndexShowsWhite) {
    const struct {
        Fl_Color c;
        double r, g, b;
    } cases[] = {
        {0, 1, 1, 1},
        {FL_YELLOW, 1, 1, 1},
        {255, 1, 1, 1},
        {0xFF000000, 1, 0, 0},
        {0x00FF0000, 0, 1, 0},
        {0x0000FF00, 0, 0, 1},
        {0x00000100, 0, 0, 1 / 255.0},
        {0x80402000, 128 / 255.0, 64 / 255.0, 32 / 255.0},
    };
    for (const auto& c : cases) {
        // The channels start at -1, so a channel the call leaves unset fails the check.
        double r = -1, g = -1, b = -1;
        FontPanel::color_channels(c.c, r, g, b);
        EXPECT_NEAR(r, c.r, 1e-9) << std::hex << c.c;
        EXPECT_NEAR(g, c.g, 1e-9) << std::hex << c.c;
        EXPECT_NEAR(b, c.b, 1e-9) << std::hex << c.c;
    }
}

// Each test gets a fresh temporary home, skin and Heart with the fake parts installed before the
// context is built. The Heart takes the locale's address, so the locale must stay declared above
// it.
class FontPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fl_open_display(); }
    TempHome home;
    FakeLocaleName locale{"C"};
    Skin skin{SkinSettings{}};
    Heart h{&locale};
    lumo_test::FakeParts parts;
    PanelContext ctx;
    void SetUp() override {
        parts.install(h);
        ctx = panel_test::context(h, &skin);
    }
    // The spinner's up arrow, clicked as the operator does.
    static void step_up(Fl_Spinner* s) { click_on(s->child(1)); }
};

TEST_F(FontPanelTest, BorderSpinnerWorksInPercentOfTheTitle) {
    h.prefs->title_border_size = 6;
    AttachedFPCfg cfg(h.prefs, &skin, ctx.font);
    auto* p = new FontPanel(ctx, &cfg);
    Fl_Double_Window* win = window_for(p);
    lumo_test::show_and_draw(win);
    EXPECT_EQ(p->border->value(), 6) << "pixels until the height is known";
    // Zero and negative heights both leave the height unknown, so the border keeps showing pixels.
    p->set_reference_height(0);
    p->set_reference_height(-3);
    EXPECT_EQ(p->reference_height, 0) << "no height is no height";
    // 6 pixels of a 60-pixel title is 10 percent.
    p->set_reference_height(60);
    EXPECT_EQ(p->border->value(), 10);
    const int refreshes = parts.title_refreshes;
    // 20 percent of 60 stores 12 pixels.
    p->border->value(20);
    p->border->do_callback();
    EXPECT_EQ(h.prefs->title_border_size, 12);
    EXPECT_EQ(parts.title_refreshes, refreshes + 1) << "the title is laid out again";
    // The spinner can read one more percent than the stored pixels show, because writing rounds
    // down.
    step_up(p->border);
    EXPECT_EQ(p->border->value(), 21);
    EXPECT_EQ(h.prefs->title_border_size, 12) << "21 % of 60 is 12.6 pixels";
    delete win;
}

TEST_F(FontPanelTest, BorderWithoutAHeightStaysInPixels) {
    // Before the title's height is known a change must not collapse the border to 0.
    h.prefs->title_border_size = 6;
    AttachedFPCfg cfg(h.prefs, &skin, ctx.font);
    auto* p = new FontPanel(ctx, &cfg);
    Fl_Double_Window* win = window_for(p);
    lumo_test::show_and_draw(win);
    step_up(p->border);
    EXPECT_EQ(p->border->value(), 7);
    EXPECT_EQ(h.prefs->title_border_size, 7);
    // A border of more than 99 pixels steps on instead of wrapping round to 0.
    h.prefs->title_border_size = 120;
    p->set_target(&cfg);
    step_up(p->border);
    EXPECT_EQ(h.prefs->title_border_size, 121);
    // Bound to another title, the height known for the first one no longer counts.
    p->set_reference_height(60);
    h.prefs->bb_title_border_size = 30;
    DetachedFPCfg bb(h.prefs, &skin, ctx.font);
    p->set_target(&bb);
    EXPECT_EQ(p->reference_height, 0);
    EXPECT_EQ(p->border->value(), 30);
    // 30 pixels of 600 is 5 percent.
    p->set_reference_height(600);
    EXPECT_EQ(p->border->value(), 5);
    delete win;
}

TEST_F(FontPanelTest, SizeFontAndColourGoIntoSettingsAndStyles) {
    h.prefs->title_font_color = FL_YELLOW;
    h.prefs->title_font_size = 30;
    AttachedFPCfg cfg(h.prefs, &skin, ctx.font);
    auto* p = new FontPanel(ctx, &cfg);
    Fl_Double_Window* win = window_for(p);
    lumo_test::show_and_draw(win);
    EXPECT_EQ(p->size->value(), 30);
    // All three channels at 1 add up to 3.
    EXPECT_DOUBLE_EQ(p->chooser->r() + p->chooser->g() + p->chooser->b(), 3.0)
        << "a palette colour shows as white";
    // One step writes the setting and the title style together.
    step_up(p->size);
    EXPECT_EQ(h.prefs->title_font_size, 31);
    EXPECT_EQ(skin.title_style->label_size, 31);
    p->chooser->rgb(0.0, 0.0, 1.0);
    p->chooser->do_callback();
    EXPECT_EQ(h.prefs->title_font_color, 0x0000FF00u) << "through the controller";
    ASSERT_GT(p->fonts->size(), 2);
    // The third line of the list is written as font 2.
    p->fonts->select(3);
    p->fonts->do_callback();
    EXPECT_EQ(h.prefs->title_font, 2);
    EXPECT_EQ(skin.title_style->label_font, 2);
    p->fonts->deselect();
    p->fonts->do_callback();
    EXPECT_EQ(h.prefs->title_font, 2) << "no line chosen changes nothing";

    // The billboard's binding writes its own settings and style and refreshes the billboard.
    DetachedFPCfg bb(h.prefs, &skin, ctx.font);
    p->set_target(&bb);
    // One refresh is counted for the size and one for the colour.
    const int refreshes = parts.billboard_refreshes;
    p->size->value(55);
    p->size->do_callback();
    p->chooser->rgb(1.0, 0.0, 0.0);
    p->chooser->do_callback();
    EXPECT_EQ(h.prefs->bb_title_font_size, 55);
    EXPECT_EQ(skin.billboard_title_style->label_size, 55);
    EXPECT_EQ(h.prefs->bb_title_font_color, 0xFF000000u);
    EXPECT_EQ(skin.billboard_title_style->label_color, 0xFF000000u);
    EXPECT_EQ(h.prefs->title_font_color, 0x0000FF00u) << "the main title keeps its colour";
    EXPECT_EQ(parts.billboard_refreshes, refreshes + 2);
    delete win;
}

// The panel starts 16 units wide. The colour chooser adds 8 units, giving 24. The font list adds
// 12 more, giving 36. With the chooser hidden again, 16 + 12 gives 28.
TEST_F(FontPanelTest, ChoosersWidenThePanelAndTheButtonsReachTheController) {
    int dash_relayouts = 0;
    ctx.font.relayout_dash = [&] { ++dash_relayouts; };
    AttachedFPCfg cfg(h.prefs, &skin, ctx.font);
    auto* p = new FontPanel(ctx, &cfg);
    // Every width and height in this test is a multiple of the interface font size.
    const int u = h.prefs->ui_font_size;
    Fl_Double_Window* win = window_for(p, 40 * u, 6 * u);
    lumo_test::show_and_draw(win);
    auto width = [&] {
        int w = 0, hh = 0;
        p->preferred_size(&w, &hh);
        EXPECT_EQ(hh, 6 * u);
        return w;
    };
    EXPECT_EQ(width(), 16 * u);
    EXPECT_FALSE(p->chooser->visible());
    EXPECT_FALSE(p->fonts->Fl_Widget::visible());
    click_on(p->color);
    EXPECT_TRUE(p->chooser->visible());
    EXPECT_EQ(width(), 24 * u);
    click_on(p->font);
    EXPECT_TRUE(p->fonts->Fl_Widget::visible());
    EXPECT_EQ(width(), 36 * u);
    EXPECT_GT(p->fonts->x(), p->chooser->x()) << "the font list right of the chooser";
    click_on(p->color);
    EXPECT_FALSE(p->chooser->visible());
    EXPECT_EQ(width(), 28 * u);
    // Each of the three chooser toggles lays out the dash again once.
    EXPECT_EQ(dash_relayouts, 3);
    // "Test" shows the sample text without sending it; the close button hides the panel.
    parts.forget();
    click_on(p->test);
    ASSERT_FALSE(parts.title.empty());
    EXPECT_EQ(parts.title.back(), h.splash_text);
    EXPECT_TRUE(parts.net.empty());
    // The slot is marked shown first, so the close button is seen to clear it.
    parts.shown(DashSlot::FONT) = true;
    click_on(p->close);
    EXPECT_FALSE(parts.shown(DashSlot::FONT));
    delete win;
}

TEST_F(FontPanelTest, RowBindsTheTitleItEditsWithItsHeight) {
    // No group is left open, so the main panel's widgets are not added into one left by earlier
    // code.
    Fl_Group::current(nullptr);
    h.prefs->title_border_size = 10;
    h.prefs->bb_title_border_size = 50;
    h.prefs->bb_window_height = 500;
    h.prefs->bb_visible = 1;
    MainPanel main(ctx);
    DashPanel* dash = main.dash;
    FontPanel* font = dash->font_panel();
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->visible());
    // With the billboard bound, its window height of 500 is the reference height. Its 50-pixel
    // border shows as 10 percent.
    EXPECT_EQ(font->target, dash->detached_cfg) << "the billboard was open at the last end";
    EXPECT_EQ(font->reference_height, 500);
    EXPECT_EQ(font->border->value(), 10);
    // A height for the main title is ignored while the panel edits the billboard.
    dash->set_font_reference_height(false, 100);
    EXPECT_EQ(font->reference_height, 500) << "the main title's height is not the billboard's";
    // 50 pixels of 250 is 20 percent.
    dash->set_font_reference_height(true, 250);
    EXPECT_EQ(font->border->value(), 20);
    // Binding the main title drops the billboard's height, so its 10 pixels show as they are.
    dash->set_font_target(false, 0);
    EXPECT_EQ(font->target, dash->attached_cfg);
    EXPECT_EQ(font->border->value(), 10) << "pixels until the main title's height comes";
    // 10 pixels of 200 is 5 percent.
    dash->set_font_reference_height(false, 200);
    EXPECT_EQ(font->border->value(), 5);
}

}  // namespace
