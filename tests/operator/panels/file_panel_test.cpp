// The file panel under the test display: the columns with and without the second row, the
// permissions that hide buttons, and its buttons reaching the controller and the settings.
#include "tests/operator/panels/panel_test_util.h"  // first: the test framework before X11

#include "operator/panels/file_panel.h"

#include <string>

#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "operator/settings/prefs.h"
#include "operator/windows/heart_commands.h"
#include "tests/operator/control/fake_parts.h"
#include "widgets/skin.h"

namespace {

using lumo_test::FakeParts;
using panel_test::click_on;
using panel_test::window_for;

class FilePanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fl_open_display(); }
    TempHome home;
    FakeLocaleName locale{"C"};
    Skin skin{SkinSettings{}};
};

TEST_F(FilePanelTest, PlusShowsTheSecondRowAndMinusHidesIt) {
    Heart h(&locale);
    FakeParts parts;
    parts.install(h);
    int relayouts = 0;
    PanelContext ctx = panel_test::context(h, &skin);
    ctx.file.relayout_dash = [&] { ++relayouts; };
    auto* p = new FilePanel(ctx);
    Fl_Double_Window* win = window_for(p);
    lumo_test::show_and_draw(win);
    EXPECT_STREQ(p->name, "FILE");
    EXPECT_STREQ(p->more->label(), "+");
    for (Fl_Widget* w : {p->net, p->projector, p->save, p->recorder}) EXPECT_FALSE(w->visible());
    // Two columns: (open, options, quit) and (text settings, spaces, more).
    EXPECT_EQ(p->open->x(), p->quit->x());
    EXPECT_EQ(p->text_settings->x(), p->more->x());
    EXPECT_GT(p->text_settings->x(), p->open->x());
    int narrow = 0, hh = 0;
    p->preferred_size(&narrow, &hh);

    click_on(p->more);
    EXPECT_STREQ(p->more->label(), "-");
    EXPECT_EQ(relayouts, 1);
    for (Fl_Widget* w : {p->net, p->projector, p->save, p->recorder}) EXPECT_TRUE(w->visible());
    int wide = 0;
    p->preferred_size(&wide, &hh);
    EXPECT_GT(wide, narrow);
    p->resize(0, 0, wide, hh);
    // Third column (net, projector, save), fourth (recorder) right of the others.
    EXPECT_EQ(p->net->x(), p->save->x());
    EXPECT_GT(p->net->x(), p->more->x());
    EXPECT_GT(p->recorder->x(), p->net->x());
    EXPECT_EQ(p->recorder->y(), p->net->y());

    click_on(p->more);
    EXPECT_STREQ(p->more->label(), "+");
    EXPECT_FALSE(p->net->visible());
    p->preferred_size(&wide, &hh);
    EXPECT_EQ(wide, narrow);
    delete win;
}

TEST_F(FilePanelTest, PermissionsHideOpenSaveAndSpacesThroughEveryRelayout) {
    Heart h(&locale);
    PanelContext bare;  // no commands
    bare.skin = &skin;
    bare.prefs = h.prefs;
    auto* p = new FilePanel(bare);
    Fl_Double_Window* win = window_for(p);
    p->set_enabled(3, false);
    p->set_enabled(4, false);
    EXPECT_FALSE(p->open->visible());
    EXPECT_FALSE(p->spaces->visible());
    p->show_more(true);
    p->relayout();
    EXPECT_TRUE(p->net->visible());
    EXPECT_FALSE(p->save->visible()) << "no permission: stays hidden with the second row";
    // Allowed again while the second row is hidden: save still waits for "+".
    p->show_more(false);
    p->set_enabled(3, true);
    EXPECT_TRUE(p->open->visible());
    EXPECT_FALSE(p->save->visible());
    p->show_more(true);
    EXPECT_TRUE(p->save->visible());
    // A hidden widget leaves no gap: the first column becomes options, quit, text settings.
    p->set_enabled(3, false);
    p->relayout();
    EXPECT_EQ(p->text_settings->x(), p->options->x());
    EXPECT_LT(p->options->y(), p->quit->y());
    EXPECT_LT(p->quit->y(), p->text_settings->y());
    // Buttons without a command do not pretend to work.
    EXPECT_FALSE(p->quit->active());
    delete win;
}

TEST_F(FilePanelTest, NetFlipsTheNetworkPanelAndTheNextStartKeepsIt) {
    {
        Heart h(&locale);
        FakeParts parts;
        parts.install(h);
        auto* p = new FilePanel(panel_test::context(h, &skin));
        p->show_more(true);
        Fl_Double_Window* win = window_for(p);
        lumo_test::show_and_draw(win);
        click_on(p->net);
        EXPECT_TRUE(parts.shown(DashSlot::NET));
        EXPECT_EQ(h.prefs->net_panel_visible, 1);
        click_on(p->net);
        EXPECT_FALSE(parts.shown(DashSlot::NET));
        EXPECT_EQ(h.prefs->net_panel_visible, 0);
        click_on(p->net);
        EXPECT_GE(parts.dash_relayouts, 3);
        delete win;
    }  // the controller goes: the settings are written
    EXPECT_EQ(settings_value(read_file(home.settings_file()), "net-panel-visible"), "1");
}

TEST_F(FilePanelTest, SpacesUncheckedIsStoredAndRestored) {
    {
        Heart h(&locale);
        ASSERT_EQ(h.prefs->with_spaces, 1) << "checked on a first start";
        auto* p = new FilePanel(panel_test::context(h, &skin));
        Fl_Double_Window* win = window_for(p);
        lumo_test::show_and_draw(win);
        EXPECT_EQ(p->spaces->value(), 1);
        click_on(p->spaces);
        EXPECT_EQ(p->spaces->value(), 0);
        EXPECT_EQ(h.prefs->with_spaces, 0);
        delete win;
    }
    EXPECT_EQ(settings_value(read_file(home.settings_file()), "with-spaces"), "0");
    Heart again(&locale);
    auto* p = new FilePanel(panel_test::context(again, &skin));
    EXPECT_EQ(p->spaces->value(), 0);
    delete p;
}

TEST_F(FilePanelTest, ButtonsReachTheirControllerOperations) {
    Heart h(&locale);
    FakeParts parts;
    parts.install(h);
    auto* p = new FilePanel(panel_test::context(h, &skin));
    p->show_more(true);
    Fl_Double_Window* win = window_for(p);
    lumo_test::show_and_draw(win);
    const struct {
        Fl_Widget* button;
        DashSlot slot;
    } toggles[] = {{p->text_settings, DashSlot::FONT},
                   {p->options, DashSlot::OPTIONS},
                   {p->projector, DashSlot::BILLBOARD},
                   {p->recorder, DashSlot::RECORDER}};
    for (const auto& t : toggles) {
        click_on(t.button);
        EXPECT_TRUE(parts.shown(t.slot)) << t.button->label();
        click_on(t.button);
        EXPECT_FALSE(parts.shown(t.slot)) << t.button->label();
    }
    // Open with a cancelled chooser: the document stays, and it is still uploaded.
    h.doc->set_from_utf8("Keep\n", "k.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
    click_on(p->open);
    EXPECT_EQ(parts.choose_calls, 1);
    ASSERT_EQ(h.doc->subs->count(), 1);
    EXPECT_EQ(h.doc->subs->at(0)->source_text(), "Keep");
    EXPECT_EQ(parts.uploads, 1);
    click_on(p->save);
    EXPECT_EQ(parts.save_calls, 1);
    delete win;
}

}  // namespace
