// The clicking, billboard and information panels under the test display: what each button
// runs, where the keys go afterwards, their sizes and the colours a person sees.
#include "tests/widgets/gui_helpers.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>

#include <memory>
#include <string>
#include <vector>

#include "operator/panels/billboard_panel.h"
#include "operator/panels/info_panel.h"
#include "operator/panels/sub_click_panel.h"
#include "operator/settings/lang_table.h"
#include "operator/settings/locale_name.h"
#include "operator/settings/prefs.h"
#include "operator/settings/screens.h"
#include "tests/operator/temp_home.h"
#include "widgets/skin.h"

namespace {

// Whether the frame at the left edge of w, half way down, shows in the colour a person would
// name: 'g' green, 'y' yellow, 'b' blue (plastic frames are shaded, so by the strongest
// channels).
bool left_frame_is(Fl_Window* win, Fl_Widget* w, char colour) {
    for (int dx = 0; dx < 4; ++dx) {
        const lumo_test::Rgb c = lumo_test::pixel(win, w->x() + dx, w->y() + w->h() / 2);
        const int r = c[0], g = c[1], b = c[2];
        if (colour == 'g' && g > r + 40 && g > b + 40) return true;
        if (colour == 'y' && r > b + 40 && g > b + 40) return true;
        if (colour == 'b' && b > r + 40 && b > g + 40) return true;
    }
    return false;
}

class SmallPanels : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::make_unique<TempHome>();
        prefs = std::make_unique<Prefs>(&locale, &screen);
        prefs->load();
        ctx.skin = &skin;
        ctx.prefs = prefs.get();
        ctx.focus_root = [this] {
            ++focus_calls;
            Fl::focus(keys);
        };
    }
    void TearDown() override {
        delete win;
        prefs.reset();
        home.reset();
    }
    // A window with a stand-in for the root panel (it takes the keys) and the panel.
    template <class P>
    P* build() {
        Fl_Group::current(nullptr);
        win = new Fl_Double_Window(500, 200);
        keys = new Fl_Box(0, 150, 10, 10);
        auto* p = new P(ctx);
        win->end();
        int w = 0, h = 0;
        p->preferred_size(&w, &h);
        p->resize(10, 10, w, h);
        lumo_test::show_and_draw(win);
        return p;
    }
    // The middle of a widget, in window coordinates.
    void click_on(Fl_Widget* w) { lumo_test::click(win, w->x() + w->w() / 2, w->y() + w->h() / 2); }

    FakeLocaleName locale{"C"};
    FixedScreens screen{{{0, 0, 1280, 1024}}};
    std::unique_ptr<TempHome> home;
    std::unique_ptr<Prefs> prefs;
    Skin skin{SkinSettings{}};
    PanelContext ctx;
    Fl_Double_Window* win = nullptr;
    Fl_Box* keys = nullptr;
    int focus_calls = 0;
    std::vector<std::string> ran;
};

TEST_F(SmallPanels, ClickingPanelRunsItsCommandsAndGivesTheKeysBack) {
    ctx.click.show_next = [this] { ran.push_back("next"); };
    ctx.click.browse_up = [this] { ran.push_back("up"); };
    ctx.click.browse_down = [this] { ran.push_back("down"); };
    ctx.click.clear_screen = [this] { ran.push_back("clear"); };
    ctx.click.mark = [this] { ran.push_back("mark"); };
    auto* p = build<SubClickPanel>();
    EXPECT_STREQ(p->name, "SUBCLICK");
    EXPECT_EQ(p->w(), 288);
    EXPECT_EQ(p->h(), 96);
    // Up and down share the left column, Show Next the two next, Mark over Clear Screen.
    EXPECT_LT(p->up->x(), p->show_next->x());
    EXPECT_EQ(p->up->x(), p->down->x());
    EXPECT_LT(p->up->y(), p->down->y());
    EXPECT_EQ(p->mark->x(), p->clear->x());
    EXPECT_LT(p->mark->h(), p->clear->h());
    EXPECT_GT(p->show_next->h(), p->mark->h() + p->clear->h() / 2) << "the full height";

    struct Case {
        Fl_Widget* button;
        const char* want;
    };
    const Case cases[] = {{p->show_next, "next"},
                          {p->up, "up"},
                          {p->down, "down"},
                          {p->clear, "clear"},
                          {p->mark, "mark"}};
    for (const Case& c : cases) {
        ran.clear();
        Fl::focus(nullptr);
        click_on(c.button);
        Fl::wait(0.0);
        ASSERT_FALSE(ran.empty()) << c.want;
        EXPECT_EQ(ran.front(), c.want);
        EXPECT_EQ(Fl::focus(), keys) << "the keys go back after " << c.want;
    }
    // What a person sees: Show Next framed green on black, its label white; Mark framed yellow.
    lumo_test::redraw_now(win);
    const lumo_test::Rgb black{0, 0, 0};
    EXPECT_EQ(lumo_test::pixel(win, p->show_next->x() + 8, p->show_next->y() + 8), black);
    EXPECT_TRUE(left_frame_is(win, p->show_next, 'g'));
    EXPECT_TRUE(left_frame_is(win, p->clear, 'g'));
    EXPECT_TRUE(left_frame_is(win, p->mark, 'y'));
}

TEST_F(SmallPanels, ClickingPanelInCzech) {
    LangTable lang;
    lang.set_current(1);
    ctx.lang = &lang;
    auto* p = build<SubClickPanel>();
    EXPECT_STREQ(p->show_next->label(), "Další\nTitulek");
    EXPECT_STREQ(p->clear->label(), "Prázdná\nObrazovka");
    EXPECT_STREQ(p->mark->label(), "* Označit");
    // No commands: every button is inactive rather than doing nothing.
    EXPECT_FALSE(p->show_next->active());
    EXPECT_FALSE(p->up->active());
}

TEST_F(SmallPanels, BillboardPanelChecks) {
    prefs->bb_visible = 1;
    prefs->bb_fullscreen = 0;
    prefs->bb_ontop = 1;
    bool allow_fullscreen = false;
    ctx.billboard.close_panel = [this] { ran.push_back("close"); };
    ctx.billboard.projector = [this](bool on) {
        ran.push_back(on ? "projector on" : "projector off");
    };
    ctx.billboard.fullscreen = [&](bool on) {
        ran.push_back(on ? "full on" : "full off");
        return allow_fullscreen;
    };
    ctx.billboard.on_top = [this](bool on) { ran.push_back(on ? "top on" : "top off"); };
    auto* p = build<BillboardPanel>();
    EXPECT_EQ(p->w(), 256);
    EXPECT_EQ(p->h(), 96);
    // The checks follow the settings.
    EXPECT_EQ(p->projector->value(), 1);
    EXPECT_EQ(p->fullscreen->value(), 0);
    EXPECT_EQ(p->on_top->value(), 1);
    // The close button: a 21-pixel square in the top right corner.
    EXPECT_EQ(p->close->w(), 21);
    EXPECT_EQ(p->close->x() + 21, p->x() + p->w());
    EXPECT_EQ(p->close->y(), p->y());

    click_on(p->projector);
    click_on(p->on_top);
    click_on(p->fullscreen);  // refused: the check goes back
    EXPECT_EQ(p->fullscreen->value(), 0);
    allow_fullscreen = true;
    click_on(p->fullscreen);
    EXPECT_EQ(p->fullscreen->value(), 1);
    click_on(p->close);
    EXPECT_EQ(
        ran, (std::vector<std::string>{"projector off", "top off", "full on", "full on", "close"}));
    EXPECT_EQ(Fl::focus(), keys);
    // The panel's blue frame, from the style the row gives it.
    skin.book->attach(STYLE_BILLBOARD_PANEL_FRAME, p);
    p->restyle();
    lumo_test::redraw_now(win);
    EXPECT_TRUE(left_frame_is(win, p, 'b'));
}

TEST_F(SmallPanels, InfoPanelButtonsWithoutTheirWindowsStayInactive) {
    ctx.info.candy_panel = [this] { ran.push_back("candy"); };
    auto* p = build<InfoPanel>();
    EXPECT_EQ(p->w(), 144);
    EXPECT_EQ(p->h(), 96);
    EXPECT_FALSE(p->controls->active());
    EXPECT_FALSE(p->about->active());
    EXPECT_TRUE(p->candy->active());
    EXPECT_STREQ(p->candy->label(), "  *@@+-");
    click_on(p->controls);
    click_on(p->candy);
    EXPECT_EQ(ran, std::vector<std::string>{"candy"});
    // One column, top to bottom.
    EXPECT_LT(p->controls->y(), p->about->y());
    EXPECT_LT(p->about->y(), p->candy->y());
}

}  // namespace
