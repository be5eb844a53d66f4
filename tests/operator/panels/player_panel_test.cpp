// gtest before the toolkit: its X11 headers define None.
#include "tests/widgets/gui_helpers.h"

#include "operator/panels/player_panel.h"

#include <FL/Fl_Double_Window.H>

#include <chrono>
#include <string>

#include "model/subtitle_doc.h"
#include "operator/panels/panel_context.h"
#include "operator/panels/panel_tree.h"
#include "operator/panels/recorder_panel.h"
#include "operator/player/auto_player.h"
#include "operator/player/fl_tape_scheduler.h"
#include "operator/player/recorder_host.h"
#include "operator/player/sub_recorder.h"
#include "operator/settings/locale_name.h"
#include "operator/settings/prefs.h"
#include "operator/settings/screens.h"
#include "tests/operator/player/fake_player_links.h"
#include "tests/operator/player/fake_tape.h"
#include "tests/operator/temp_home.h"
#include "widgets/skin.h"

namespace {

using lumo_test::click;
using lumo_test::show_and_draw;

// The centre of w inside its window.
void click_widget(Fl_Window* win, Fl_Widget* w) {
    // The coordinates are the widget's own, relative to its window, so this only reaches widgets
    // placed directly in win; a widget inside a nested child window would need the offsets that
    // panel_test::click_on adds.
    click(win, w->x() + w->w() / 2, w->y() + w->h() / 2);
}

// Counts what the panel asks of the controller; moves sums the steps, so two steps down and one up
// leave a net of one.
class FakeOps : public PlayerPanelOps {
public:
    void move_cursor(int step) override { moves += step; }
    void toggle_clicking_panel() override { ++toggles; }
    void relayout_dash(bool) override { ++relayouts; }
    int moves = 0, toggles = 0, relayouts = 0;
};

// A recorder host with no document that never saves.
RecorderHost& quiet_recorder_host() {
    // Answers 2 to every question, hands back the English text untranslated and turns down every
    // save path, so no dialog opens and no file is written.
    struct Quiet : RecorderHost {
        const SubtitleDoc* document() const override { return nullptr; }
        int ask(const char*, const char*, const char*) override { return 2; }
        const char* translate(const char* english) const override { return english; }
        bool choose_save_path(const std::string&, std::string&) override { return false; }
    };
    // A function-local static outlives every recorder built on it, so the reference returned here
    // stays valid for the whole process.
    static Quiet quiet;
    return quiet;
}

// A host that plays a document loaded from a fixture.
void load_show(FakePlayerHost& host) {
    // An ASSERT inside this helper only returns from load_show; the calling test goes on with an
    // empty list.
    SubtitleDoc doc;
    ParseOptions options;
    options.format = FORMAT_SRT;
    const std::string path = std::string(LUMO_FIXTURES) + "/recorder/show.srt";
    ASSERT_GT(doc.load_file(path.c_str(), options), 0);
    host.list = *doc.subs;
    // Playing starts from the first subtitle of the fixture.
    host.cursor_ = 0;
}

class PlayerPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fl_open_display(); }
    void SetUp() override {
        load_show(host);
        // Clears any group left current by earlier code, so the window is not added to it.
        Fl_Group::current(nullptr);
        win = new Fl_Double_Window(600, 200);
        // Built while win is the current group, so the panel becomes win's child and is deleted
        // with it; it is sized to its preferred size before win->end().
        panel = new PlayerPanel(&skin, nullptr, &player, &ops);
        int w = 0, h = 0;
        panel->preferred_size(&w, &h);
        panel->resize(0, 0, w, h);
        win->end();
        // Shown and drawn so that clicks land on laid-out widgets.
        show_and_draw(win);
    }
    void TearDown() override { delete win; }
    std::string time_label() const { return panel->time_display->label(); }

    // Members are built in this order: clock and sched exist before host and player, which refer
    // to them.
    Skin skin{SkinSettings()};
    FakeClock clock;
    FakeScheduler sched{clock};
    FakePlayerHost host;
    AutoPlayer player{host, clock, sched};
    FakeOps ops;
    Fl_Double_Window* win = nullptr;
    PlayerPanel* panel = nullptr;
};

TEST_F(PlayerPanelTest, PlaysATimedFileAndTheTimeAdvances) {
    EXPECT_EQ(time_label(), "--:--:--,---");
    EXPECT_STREQ(panel->play->label(), "Play");
    EXPECT_TRUE(panel->browse_up->active());
    EXPECT_FALSE(panel->shifter->active());
    click_widget(win, panel->play);
    // Runs the steps the click scheduled, so the labels and active states below are already
    // updated.
    sched.drain();
    EXPECT_TRUE(player.is_playing());
    EXPECT_STREQ(panel->play->label(), "Pause");
    EXPECT_FALSE(panel->browse_up->active());
    EXPECT_FALSE(panel->browse_down->active());
    EXPECT_TRUE(panel->shifter->active());
    // The tape starts at 10,000 ms: 500 ms later reads 10,500, and a further 2,500 reads 13,000.
    sched.advance(500);
    EXPECT_EQ(time_label(), "00:00:10,500");
    sched.advance(2500);
    EXPECT_EQ(time_label(), "00:00:13,000");
    EXPECT_EQ(host.shown_, 1);
    lumo_test::redraw_now(win);
    click_widget(win, panel->play);
    sched.drain();
    EXPECT_FALSE(player.is_playing());
    EXPECT_STREQ(panel->play->label(), "Play");
    EXPECT_TRUE(panel->browse_up->active());
}

// A shifter's label replaces the time for two updates, and each click moves the delay the opposite
// way to its sign.
TEST_F(PlayerPanelTest, ShiftersShowTheirAmountForTwoUpdates) {
    click_widget(win, panel->play);
    sched.advance(100);
    struct Case {
        int paddle;  // 0.1 s, 1 s, 5 s
        bool plus;
        const char* text;
        double delay;  // the player's delay afterwards
    };
    // The delays add up case by case: +1.0 gives -1.0, -1.0 brings it back to 0.0, -0.1 gives 0.1,
    // and +5.0 gives 0.1 - 5.0 = -4.9.
    const Case cases[] = {
        {1, true, "+1.0", -1.0},
        {1, false, "-1.0", 0.0},
        {0, false, "-0.1", 0.1},
        {2, true, "+5.0", -4.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Paddles* p = panel->shifter->paddles[c.paddle];
        click_widget(win, c.plus ? p->plus : p->minus);
        EXPECT_EQ(time_label(), c.text);
        EXPECT_NEAR(player.delay(), c.delay, 1e-9);
    }
    // 200 ms on, the last shift is still shown; 100 ms more and the clock is back, with the ':' of
    // "HH:" at index 2.
    sched.advance(200);
    EXPECT_EQ(time_label(), "+5.0");
    sched.advance(100);
    EXPECT_NE(time_label(), "+5.0");
    EXPECT_EQ(time_label().find(':'), 2u);
    // A stop drops a shift still standing.
    click_widget(win, panel->shifter->paddles[0]->plus);
    EXPECT_EQ(time_label(), "+0.1");
    click_widget(win, panel->play);
    sched.drain();
    EXPECT_EQ(time_label(), std::string(panel->time_text));
}

// Panel size at the default size: 288 x 96.
TEST_F(PlayerPanelTest, NegativeTimeAndSpeedControls) {
    panel->show_time(-1500);
    EXPECT_EQ(time_label(), "-00:00:01,500");
    int w = 0, h = 0;
    ASSERT_TRUE(panel->preferred_size(&w, &h));
    EXPECT_EQ(w, 18 * 16);
    EXPECT_EQ(h, 6 * 16);
    EXPECT_FALSE(panel->speed->visible());
    // Opening the speed control widens the panel, so the dash is asked once to lay out the row
    // again.
    click_widget(win, panel->speed_toggle);
    EXPECT_STREQ(panel->speed_toggle->label(), "<");
    EXPECT_TRUE(panel->speed->visible());
    EXPECT_EQ(ops.relayouts, 1);
    panel->preferred_size(&w, &h);
    EXPECT_EQ(w, 378 * 16 / 16);
    panel->resize(0, 0, w, h);
    lumo_test::redraw_now(win);
    panel->speed->value(2.0);
    // Setting value() does not run the slider's callback, so it is run by hand to reach the
    // player.
    panel->speed->do_callback();
    EXPECT_DOUBLE_EQ(player.tape().speed(), 2.0);
    click_widget(win, panel->speed_reset);
    EXPECT_DOUBLE_EQ(player.tape().speed(), 1.0);
    EXPECT_DOUBLE_EQ(panel->speed->value(), 1.0);
    // From elsewhere (a received state) the control follows.
    player.set_speed(true, false, 0.5);
    EXPECT_DOUBLE_EQ(panel->speed->value(), 0.5);
}

TEST_F(PlayerPanelTest, BrowseAndManualButtonsReachTheController) {
    click_widget(win, panel->browse_down);
    click_widget(win, panel->browse_down);
    click_widget(win, panel->browse_up);
    EXPECT_EQ(ops.moves, 1);
    click_widget(win, panel->manual);
    EXPECT_EQ(ops.toggles, 1);
    // An untimed cursor subtitle leaves nothing to play from.
    player.seek_to_subtitle(untimed_sub("u"));
    EXPECT_FALSE(panel->play->active());
}

TEST_F(PlayerPanelTest, TheViewGoesWithThePanel) {
    // The panel registers itself as the player's view; deleting the window deletes the panel,
    // which clears the view again.
    EXPECT_EQ(player.view(), panel);
    delete win;
    win = nullptr;
    EXPECT_EQ(player.view(), nullptr);
    // A seek with no view left must run without touching the deleted panel.
    player.seek(3.0);  // nothing left to show it on
}

// The program's own scheduler and clock: the display advances in the event loop.
TEST(PlayerPanelLoop, TimeAdvancesInTheEventLoop) {
    // The real clock and scheduler run inside the toolkit's event loop; Fl::lock here is paired
    // with Fl::unlock at the end of the test.
    fl_open_display();
    Fl::lock();
    Skin skin{SkinSettings()};
    UtcTapeClock clock;
    FlTapeScheduler sched;
    FakePlayerHost host;
    load_show(host);
    AutoPlayer player(host, clock, sched);
    Fl_Group::current(nullptr);
    // A stack window deletes the panel when the test returns; the panel is given its 288 x 96 size
    // by hand.
    Fl_Double_Window win(600, 200);
    PlayerPanel* panel = new PlayerPanel(&skin, nullptr, &player, nullptr);
    panel->resize(0, 0, 288, 96);
    win.end();
    show_and_draw(&win);
    ASSERT_TRUE(player.start(false));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Labels in the fixed HH:MM:SS,mmm form compare as strings in time order, and the "--"
    // placeholder sorts before any digit; the loop gives up after five seconds.
    while (std::string(panel->time_display->label()) < "00:00:10,300" &&
           std::chrono::steady_clock::now() < end)
        Fl::wait(0.05);
    EXPECT_GE(std::string(panel->time_display->label()), "00:00:10,300");
    EXPECT_STREQ(panel->play->label(), "Pause");
    // Finishing returns the button to "Play" without an event loop turn.
    player.finish();
    EXPECT_STREQ(panel->play->label(), "Play");
    Fl::unlock();
}

}  // namespace

namespace {

// The row's table builds both panels in their slots once the context has a player and a
// recorder; the recorder panel starts hidden, and its close button reaches the context.
TEST(TimedPanelSlots, TheRowBuildsThePlayerAndRecorderPanels) {
    fl_open_display();
    // The throw-away home is set up before Prefs, so the settings go to it.
    TempHome home;
    FakeLocaleName locale{"C"};
    FixedScreens screen{{{0, 0, 1280, 1024}}};
    Prefs prefs(&locale, &screen);
    prefs.set_defaults();
    Skin skin{SkinSettings()};
    FakeClock clock;
    FakeScheduler sched{clock};
    FakePlayerHost host;
    AutoPlayer player(host, clock, sched);
    SubRecorder recorder(quiet_recorder_host(), clock, sched);
    int closes = 0;

    Fl_Group::current(nullptr);
    PanelContext ctx;
    ctx.skin = &skin;
    ctx.prefs = &prefs;
    {
        DashPanel without(ctx);
        EXPECT_EQ(without.panel(DashSlot::PLAYER), nullptr);
        EXPECT_EQ(without.panel(DashSlot::RECORDER), nullptr);
    }
    ctx.player = &player;
    ctx.recorder = &recorder;
    // The lambda holds closes by reference; closes is declared before the dash and so outlives it.
    ctx.close_recorder = [&closes] { ++closes; };
    Fl_Group::current(nullptr);
    // Declared after player and recorder, so the dash and its panels are destroyed first and the
    // views are cleared while both still exist.
    DashPanel dash(ctx);
    auto* p = dynamic_cast<PlayerPanel*>(dash.panel(DashSlot::PLAYER));
    auto* r = dynamic_cast<RecorderPanel*>(dash.panel(DashSlot::RECORDER));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(player.view(), p);
    EXPECT_EQ(recorder.view(), r);
    EXPECT_TRUE(p->visible());
    EXPECT_FALSE(r->visible());
    r->close->do_callback();
    EXPECT_EQ(closes, 1);
}

}  // namespace
