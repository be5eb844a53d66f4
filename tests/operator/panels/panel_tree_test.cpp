#include "operator/panels/panel_tree.h"

#include "tests/widgets/gui_helpers.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>

#include <algorithm>
#include <memory>
#include <vector>

#include "model/sub_list.h"
#include "operator/panels/title_panel.h"
#include "operator/settings/locale_name.h"
#include "operator/settings/prefs.h"
#include "operator/settings/screens.h"
#include "tests/operator/temp_home.h"
#include "widgets/drag_line.h"
#include "widgets/skin.h"

namespace {

TEST(PlanControls, PermissionsAndTimingChooseTheControls) {
    struct Case {
        unsigned bits, flags;
        bool open_save, spaces, search, click, play;
    };
    const unsigned T = LIST_TIMED, A = LIST_ALL_TIMED, C = LIST_CANDY;
    const Case cases[] = {
        {15, 0, true, true, true, true, false},      // disconnected, plain text
        {0x1, 0, false, true, true, true, false},    // may drive only: no open and save
        {0x8, 0, true, false, false, false, false},  // may open only: no driving controls
        {0x8, T | A, true, false, false, false, false},
        {15, T | A, true, true, true, false, true},  // fully timed: played, not clicked
        {15, T, true, true, true, true, true},       // partly timed: all three
        {15, A, true, true, true, true, false},      // "all timed" alone is not a timed list
        {15, T | A | C, true, true, true, false, true},
        {0, T, false, false, false, false, false},
        {0x6, T, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const ControlsPlan p = plan_controls(c.bits, c.flags);
        EXPECT_EQ(p.open_save, c.open_save) << c.bits << "/" << c.flags;
        EXPECT_EQ(p.spaces, c.spaces) << c.bits << "/" << c.flags;
        EXPECT_EQ(p.search, c.search) << c.bits << "/" << c.flags;
        EXPECT_EQ(p.click, c.click) << c.bits << "/" << c.flags;
        EXPECT_EQ(p.play, c.play) << c.bits << "/" << c.flags;
    }
}

// A panel of a fixed natural size that records how its enable set is switched (for the dash's
// own logic; the real control panels come with their own parts of the program).
class SizedPanel : public ControlPanel {
public:
    int pw, ph;
    std::vector<std::pair<unsigned, bool>> switched;
    SizedPanel(int w, int h) : ControlPanel("TEST", nullptr, w, h), pw(w), ph(h) { end(); }
    bool preferred_size(int* w, int* h) override {
        *w = pw;
        *h = ph;
        return true;
    }
    void set_enabled(unsigned mask, bool on) override { switched.emplace_back(mask, on); }
};

class TreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fl_open_display(); }
    void SetUp() override {
        home = std::make_unique<TempHome>();
        prefs = std::make_unique<Prefs>(&locale, &screen);
        prefs->set_defaults();
    }
    void TearDown() override {
        prefs.reset();
        home.reset();
    }
    FakeLocaleName locale{"C"};
    FixedScreens screen{{{0, 0, 1280, 1024}}};
    std::unique_ptr<TempHome> home;
    std::unique_ptr<Prefs> prefs;
    Skin skin{SkinSettings{}};
    // A row with no panels, for the row's own logic.
    const std::vector<DashEntry> no_panels;
    PanelContext ctx() {
        PanelContext c;
        c.skin = &skin;
        c.prefs = prefs.get();
        return c;
    }

    // Adds stand-in panels to the dash, in row order.
    std::vector<SizedPanel*> fill(DashPanel* dash, std::vector<std::pair<int, int>> sizes) {
        std::vector<SizedPanel*> out;
        dash->begin();
        for (auto [w, h] : sizes) out.push_back(new SizedPanel(w, h));
        dash->end();
        return out;
    }
};

TEST_F(TreeTest, DashIsStyledAndEmptyWithoutPanels) {
    Fl_Group::current(nullptr);
    MainPanel main(ctx(), &no_panels);
    DashPanel* dash = main.dash;
    EXPECT_STREQ(main.name, "MAIN");
    EXPECT_STREQ(dash->name, "DASH");
    EXPECT_EQ(dash->parent(), main.scroll);
    EXPECT_EQ(main.scroll->parent(), &main);
    EXPECT_EQ(dash->color(), skin.dash_background->color);
    EXPECT_EQ(dash->box(), skin.dash_background->box);
    EXPECT_EQ(main.scroll->scrollbar_size(), 12);
    EXPECT_EQ(main.scroll->type(), Fl_Scroll::HORIZONTAL);
    EXPECT_EQ(main.scroll->hscrollbar.slider(), FL_PLASTIC_UP_FRAME);
    EXPECT_EQ(dash->children(), 0);
    // The font panel's target follows "bb-visible" at start.
    EXPECT_EQ(dash->font_target, dash->attached_cfg);
    EXPECT_EQ(dash->attached_cfg->size, &prefs->title_font_size);
    EXPECT_EQ(dash->attached_cfg->border, &prefs->title_border_size);
    EXPECT_EQ(dash->detached_cfg->color, &prefs->bb_title_font_color);
    EXPECT_EQ(dash->detached_cfg->font, &prefs->bb_title_font);
    dash->set_font_target(true, 0);
    EXPECT_EQ(dash->font_target, dash->detached_cfg);
    prefs->bb_visible = 1;
    DashPanel bb(ctx(), &no_panels);
    EXPECT_EQ(bb.font_target, bb.detached_cfg);
    int w = -1, h = -1;
    EXPECT_TRUE(main.preferred_size(&w, &h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 12);
}

TEST_F(TreeTest, TableBuildsItsPanelsInTheirSlots) {
    struct Case {
        int bb_panel_visible;
        bool billboard_shown;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        prefs->bb_panel_visible = c.bb_panel_visible;
        Fl_Group::current(nullptr);
        DashPanel dash(ctx());
        // The slots this build fills, in row order; the others stay empty.
        const DashSlot built[] = {DashSlot::FILES,  DashSlot::OPTIONS,   DashSlot::FONT,
                                  DashSlot::CANDY,  DashSlot::BILLBOARD, DashSlot::CLICK,
                                  DashSlot::SEARCH, DashSlot::EDIT,      DashSlot::INFO};
        const int n = static_cast<int>(sizeof built / sizeof built[0]);
        ASSERT_EQ(dash.children(), n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(dash.child(i), dash.panel(built[i])) << i;
        EXPECT_EQ(dash.panel(DashSlot::PLAYER), nullptr);
        EXPECT_STREQ(dash.panel(DashSlot::FILES)->name, "FILE");
        EXPECT_STREQ(dash.panel(DashSlot::CLICK)->name, "SUBCLICK");
        EXPECT_STREQ(dash.panel(DashSlot::SEARCH)->name, "SEARCH");
        EXPECT_STREQ(dash.panel(DashSlot::EDIT)->name, "EDIT");
        EXPECT_STREQ(dash.panel(DashSlot::INFO)->name, "INFO");
        EXPECT_EQ(dash.panel(DashSlot::BILLBOARD)->visible() != 0, c.billboard_shown);
        EXPECT_TRUE(dash.panel(DashSlot::CLICK)->visible());
        EXPECT_FALSE(dash.panel(DashSlot::EDIT)->visible()) << "until a subtitle is edited";
        EXPECT_FALSE(dash.panel(DashSlot::OPTIONS)->visible());
        EXPECT_FALSE(dash.panel(DashSlot::CANDY)->visible());
        EXPECT_FALSE(dash.panel(DashSlot::FONT)->visible());
        EXPECT_STREQ(dash.panel(DashSlot::FONT)->name, "FONT");
        EXPECT_EQ(dash.panel(DashSlot::FONT)->color(), skin.font_panel_frame->color);
        // The table's styles: the billboard panel's blue frame, the clicking panel's black.
        EXPECT_EQ(dash.panel(DashSlot::BILLBOARD)->color(), skin.billboard_panel_frame->color);
        EXPECT_EQ(dash.panel(DashSlot::CLICK)->box(), skin.panel_background->box);
        // Switching off bit 0 hides the clicking panel: it is the set's first member.
        dash.set_enabled(1, false);
        EXPECT_FALSE(dash.panel(DashSlot::CLICK)->visible());
        // The visible panels' widths with 10 between neighbours (the billboard panel 256 when
        // shown, the information panel 144 at size 16).
        int expected = -10, tallest = 0;
        for (int i = 0; i < n; ++i) {
            ControlPanel* p = dash.panel(built[i]);
            if (!p->visible()) continue;
            int pw = 0, ph = 0;
            p->preferred_size(&pw, &ph);
            expected += pw + 10;
            tallest = std::max(tallest, ph);
        }
        int w = 0, h = 0;
        dash.preferred_size(&w, &h);
        EXPECT_EQ(w, expected) << "the clicking panel is off";
        EXPECT_EQ(h, tallest);
        EXPECT_GE(h, 96);
    }
}

TEST_F(TreeTest, RowIsPackedAndSpreadAcrossTheDash) {
    Fl_Group::current(nullptr);
    DashPanel dash(ctx(), &no_panels);
    auto ps = fill(&dash, {{100, 30}, {50, 40}, {70, 20}, {33, 90}});
    ps[3]->hide();  // hidden panels take no room
    int w = 0, h = 0;
    EXPECT_TRUE(dash.preferred_size(&w, &h));
    EXPECT_EQ(w, 100 + 50 + 70 + 2 * 10);
    EXPECT_EQ(h, 40);
    // Exactly the natural width: 10 pixels between neighbours.
    dash.resize(0, 0, 240, 40);
    EXPECT_EQ(ps[0]->x(), 0);
    EXPECT_EQ(ps[1]->x(), 110);
    EXPECT_EQ(ps[2]->x(), 170);
    // Wider: the extra width is shared equally between the gaps, the row spans the dash.
    dash.resize(5, 0, 340, 40);
    EXPECT_EQ(ps[0]->x(), 5);
    const int gap1 = ps[1]->x() - (ps[0]->x() + ps[0]->w());
    const int gap2 = ps[2]->x() - (ps[1]->x() + ps[1]->w());
    EXPECT_EQ(gap1, 60);
    EXPECT_EQ(gap2, 60);
    EXPECT_EQ(ps[2]->x() + ps[2]->w(), 5 + 340);
}

TEST_F(TreeTest, EditModeAndEnableSetSwapPanels) {
    Fl_Group::current(nullptr);
    DashPanel dash(ctx(), &no_panels);
    auto ps = fill(&dash, {{50, 20}, {60, 20}, {70, 20}, {80, 20}, {90, 20}});
    dash.panel(DashSlot::FILES) = ps[0];
    dash.panel(DashSlot::CLICK) = ps[1];
    dash.panel(DashSlot::SEARCH) = ps[2];
    dash.panel(DashSlot::EDIT) = ps[3];
    dash.panel(DashSlot::PLAYER) = ps[4];
    dash.enables = EnableSet();
    dash.enables.add(dash.panel(DashSlot::CLICK), EnableSet::SHOW);
    dash.enables.add(dash.panel(DashSlot::SEARCH), EnableSet::SHOW);
    dash.resize(0, 0, 600, 20);

    dash.set_edit_mode(true);
    EXPECT_TRUE(dash.panel(DashSlot::EDIT)->visible());
    EXPECT_FALSE(dash.panel(DashSlot::SEARCH)->visible());
    EXPECT_EQ(dash.panel(DashSlot::EDIT)->x(),
              ps[1]->x() + ps[1]->w() + (ps[4]->x() - ps[3]->x() - 80));
    // Switching the clicking panel off closes the edit panel first.
    dash.set_enabled(1, false);
    EXPECT_FALSE(dash.panel(DashSlot::EDIT)->visible());
    EXPECT_TRUE(dash.panel(DashSlot::SEARCH)->visible());
    EXPECT_FALSE(dash.panel(DashSlot::CLICK)->visible());
    dash.set_enabled(3, true);
    EXPECT_TRUE(dash.panel(DashSlot::CLICK)->visible());
    dash.set_edit_mode(true);
    dash.set_enabled(2, false);  // only the search panel: the edit panel stays
    EXPECT_TRUE(dash.panel(DashSlot::EDIT)->visible());
    EXPECT_FALSE(dash.panel(DashSlot::SEARCH)->visible());

    // Permissions: the file panel's set and the three driving panels.
    dash.apply_controls(plan_controls(0x8, LIST_TIMED | LIST_ALL_TIMED));
    ASSERT_EQ(ps[0]->switched.size(), 2u);
    EXPECT_EQ(ps[0]->switched[0], std::make_pair(3u, true));
    EXPECT_EQ(ps[0]->switched[1], std::make_pair(4u, false));
    EXPECT_FALSE(dash.panel(DashSlot::SEARCH)->visible());
    EXPECT_FALSE(dash.panel(DashSlot::CLICK)->visible());
    EXPECT_FALSE(dash.panel(DashSlot::PLAYER)->visible());
    ps[0]->switched.clear();
    dash.apply_controls(plan_controls(0x1, LIST_TIMED | LIST_ALL_TIMED));
    EXPECT_EQ(ps[0]->switched[0], std::make_pair(3u, false));
    EXPECT_EQ(ps[0]->switched[1], std::make_pair(4u, true));
    EXPECT_TRUE(dash.panel(DashSlot::SEARCH)->visible());
    EXPECT_FALSE(dash.panel(DashSlot::CLICK)->visible());
    EXPECT_TRUE(dash.panel(DashSlot::PLAYER)->visible());
}

TEST_F(TreeTest, StripScrollsWhenTheRowDoesNotFit) {
    Fl_Group::current(nullptr);
    auto* win = new Fl_Double_Window(400, 100);
    auto* main = new MainPanel(ctx(), &no_panels);
    win->end();
    auto ps = fill(main->dash, {{150, 50}, {150, 60}});
    main->resize(0, 0, 400, 72);
    int w = 0, h = 0;
    main->preferred_size(&w, &h);
    EXPECT_EQ(w, 310);
    EXPECT_EQ(h, 72);
    EXPECT_EQ(main->dash->w(), 400);  // fits: as wide as the strip
    EXPECT_EQ(main->dash->h(), 60);
    lumo_test::show_and_draw(win);
    EXPECT_FALSE(main->scroll->hscrollbar.visible());
    ps.push_back(nullptr);
    main->dash->begin();
    new SizedPanel(200, 40);
    main->dash->end();
    main->relayout();
    lumo_test::redraw_now(win);
    EXPECT_EQ(main->dash->w(), 520);
    EXPECT_TRUE(main->scroll->hscrollbar.visible());
    // end() made the strip's parent the current group: the next test must not build into it.
    Fl_Group::current(nullptr);
    delete win;
}

class RootTest : public TreeTest {
protected:
    Fl_Double_Window* win = nullptr;
    TotalPanel* root = nullptr;
    void build(bool on_top, double title_height) {
        prefs->on_top = on_top;
        prefs->title_height = title_height;
        Fl_Group::current(nullptr);
        win = new Fl_Double_Window(800, 600);
        root = new TotalPanel(ctx(), 800, 600);
        win->end();
        win->resizable(root);
        root->restyle();
        root->relayout();
    }
    void TearDown() override {
        delete win;
        TreeTest::TearDown();
    }
    int controls_h() {
        int w = 0, h = 0;
        root->main->preferred_size(&w, &h);
        return h;
    }
};

TEST_F(RootTest, TitleOnTopLayout) {
    build(true, 0.5);
    EXPECT_STREQ(root->name, "TOTAL");
    const int ch = controls_h();
    const int p = root->drag->pixel_pos();
    EXPECT_EQ(p, 300);
    EXPECT_EQ(root->title->y(), 4);
    EXPECT_EQ(root->title->h(), p);
    EXPECT_EQ(root->title->w(), 800);
    EXPECT_EQ(root->drag->y(), p);
    EXPECT_EQ(root->main->y(), 600 - ch - 4);
    EXPECT_EQ(root->main->h(), ch);
    // The row moved with its strip.
    EXPECT_EQ(root->main->scroll->y(), root->main->y());
    EXPECT_EQ(root->main->dash->y(), root->main->y());
    EXPECT_EQ(root->title->button->align(), FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    EXPECT_EQ(root->drag->min_frac, 0.2);
    EXPECT_EQ(root->drag->max_px, 600 - ch);
    EXPECT_EQ(root->color(), skin.root_background->color);
}

TEST_F(RootTest, OnTopOffMirrorsTheLayout) {
    build(true, 0.3);
    const int ch = controls_h();
    prefs->on_top = 0;
    root->relayout();
    // The drag line is flipped: 0.3 becomes 0.7.
    EXPECT_NEAR(root->drag->pos, 0.7, 1e-9);
    const int p = root->drag->pixel_pos();
    EXPECT_EQ(root->main->y(), 4);
    EXPECT_EQ(root->main->h(), ch);
    const int th = 600 - 20 - p;
    EXPECT_EQ(root->title->h(), th);
    EXPECT_EQ(root->title->y(), 600 - th - 4);
    EXPECT_EQ(root->title->button->align(), FL_ALIGN_BOTTOM | FL_ALIGN_INSIDE);
    EXPECT_FALSE(root->title->top);
    EXPECT_EQ(root->drag->max_frac, 0.8);
    EXPECT_EQ(root->drag->min_px, ch);
    // And back.
    prefs->on_top = 1;
    root->relayout();
    EXPECT_NEAR(root->drag->pos, 0.3, 1e-9);
    EXPECT_EQ(root->title->y(), 4);
    EXPECT_TRUE(root->title->top);
}

TEST_F(RootTest, DraggingTheLineRelaysAndQuitStoresIt) {
    build(true, 0.5);
    lumo_test::show_and_draw(win);
    const int y0 = root->drag->y() + 10;
    lumo_test::push(win, 400, y0);
    lumo_test::drag(win, 400, 420);
    lumo_test::release(win, 400, 420);
    EXPECT_NEAR(root->drag->pos, 0.7, 1e-9);
    EXPECT_EQ(root->title->h(), 420);  // laid out at once
    // Beyond the controls' edge the line stays.
    lumo_test::push(win, 400, root->drag->y() + 10);
    lumo_test::drag(win, 400, 599);
    lumo_test::release(win, 400, 599);
    EXPECT_NEAR(root->drag->pos, 0.7, 1e-9);
    delete win;
    win = nullptr;
    EXPECT_NEAR(prefs->title_height, 0.7, 1e-9);
}

TEST_F(RootTest, KeysGoToTheControllerAndClicksLeaveThemWithTheRoot) {
    build(true, 0.5);
    std::vector<int> seen;
    int answer = 1;
    // Like the controller's key map: it takes keys, nothing else.
    root->key_handler = [&](int e) {
        seen.push_back(e);
        return e == FL_KEYBOARD ? answer : 0;
    };
    // A button and an input in the root, as the control panels will hold them.
    root->begin();
    auto* button = new Fl_Button(10, 400, 80, 30, "b");
    auto* input = new Fl_Input(200, 400, 80, 30);
    root->end();
    button->visible_focus(0);
    lumo_test::show_and_draw(win);

    EXPECT_EQ(root->handle(FL_FOCUS), 1);
    lumo_test::click(win, 300, 100);  // on the title: the root takes the keys
    EXPECT_EQ(Fl::focus(), root);
    EXPECT_EQ(lumo_test::key(win, FL_Right), 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), FL_KEYBOARD);

    lumo_test::click(win, 300, 100);  // on the title
    EXPECT_EQ(Fl::focus(), root);
    lumo_test::click(win, 220, 410);  // into the input: it takes the keys
    EXPECT_EQ(Fl::focus(), input);
    lumo_test::click(win, 20, 410);  // a button: the keys go back to the root
    EXPECT_EQ(Fl::focus(), root);

    // Not consumed by the controller: handled as a group does.
    answer = 0;
    seen.clear();
    EXPECT_EQ(root->handle(FL_KEYBOARD), 0);
    EXPECT_EQ(seen, std::vector<int>{FL_KEYBOARD});
    root->key_handler = nullptr;  // `seen` ends here; the window goes later
}

}  // namespace
