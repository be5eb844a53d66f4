// gtest before the toolkit: its X11 headers define None.
#include "tests/widgets/gui_helpers.h"

#include "operator/panels/recorder_panel.h"

#include <FL/Fl_Double_Window.H>

#include <string>

#include "operator/player/recorder_host.h"
#include "operator/player/sub_recorder.h"
#include "tests/operator/player/fake_player_links.h"
#include "tests/operator/player/fake_tape.h"
#include "widgets/skin.h"

namespace {

using lumo_test::click;
using lumo_test::show_and_draw;

// Window-relative centre of a widget placed directly in win.
void click_widget(Fl_Window* win, Fl_Widget* w) {
    click(win, w->x() + w->w() / 2, w->y() + w->h() / 2);
}

// ask returns answer, 0 unless a test sets it; the Clear step below relies on that default to
// empty the recording.
class QuietHost : public RecorderHost {
public:
    const SubtitleDoc* document() const override { return nullptr; }
    int ask(const char*, const char*, const char*) override { return answer; }
    const char* translate(const char* english) const override { return english; }
    bool choose_save_path(const std::string&, std::string&) override { return false; }
    int answer = 0;
};

class RecorderPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fl_open_display(); }
    void SetUp() override {
        Fl_Group::current(nullptr);
        win = new Fl_Double_Window(400, 200);
        // The close button only reaches this callback, which counts the calls in closes.
        panel = new RecorderPanel(&skin, nullptr, &recorder);
        panel->on_close = [this] { ++closes; };
        int w = 0, h = 0;
        panel->preferred_size(&w, &h);
        panel->resize(0, 0, w, h);
        win->end();
        show_and_draw(win);
    }
    void TearDown() override { delete win; }
    // Clicks, then runs the steps the click scheduled, so the labels checked next are already
    // updated.
    void press(Fl_Widget* w) {
        click_widget(win, w);
        sched.drain();
    }

    Skin skin{SkinSettings()};
    FakeClock clock;
    FakeScheduler sched{clock};
    QuietHost host;
    // Declared after host, clock and sched, which it refers to.
    SubRecorder recorder{host, clock, sched};
    Fl_Double_Window* win = nullptr;
    RecorderPanel* panel = nullptr;
    int closes = 0;
};

TEST_F(RecorderPanelTest, SaveAndClearAreInactiveWhileRecordingAndWhenEmpty) {
    EXPECT_STREQ(panel->time_display->label(), "--:--:--,---");
    EXPECT_STREQ(panel->count_display->label(), "Recorded: 0");
    EXPECT_FALSE(panel->save->active());
    EXPECT_FALSE(panel->clear->active());
    press(panel->record);
    EXPECT_STREQ(panel->record->label(), "Pause");
    EXPECT_FALSE(panel->rewind->active());
    EXPECT_FALSE(panel->save->active());
    // 1200 ms on the fake clock reads "00:00:01,200".
    sched.advance(1200);
    EXPECT_STREQ(panel->time_display->label(), "00:00:01,200");
    // The count rises at once, but save and clear stay inactive until recording pauses.
    recorder.record_show(timed_sub("a", 0, 0), 0);
    EXPECT_STREQ(panel->count_display->label(), "Recorded: 1");
    EXPECT_FALSE(panel->save->active());
    EXPECT_FALSE(panel->clear->active());
    press(panel->record);
    EXPECT_STREQ(panel->record->label(), "Rec");
    EXPECT_TRUE(panel->rewind->active());
    EXPECT_TRUE(panel->save->active());
    EXPECT_TRUE(panel->clear->active());
    lumo_test::redraw_now(win);
    // "Clear" with "Discard": empty again.
    press(panel->clear);
    EXPECT_STREQ(panel->count_display->label(), "Recorded: 0");
    EXPECT_STREQ(panel->time_display->label(), "00:00:00,000");
    EXPECT_FALSE(panel->save->active());
    EXPECT_FALSE(panel->clear->active());
}

TEST_F(RecorderPanelTest, RewindCloseAndSize) {
    recorder.seek(7.5);
    EXPECT_STREQ(panel->time_display->label(), "00:00:07,500");
    press(panel->rewind);
    EXPECT_STREQ(panel->time_display->label(), "00:00:00,000");
    press(panel->close);
    EXPECT_EQ(closes, 1);
    // A 21-pixel close button sits flush against the panel's right edge.
    EXPECT_EQ(panel->close->w(), 21);
    EXPECT_EQ(panel->close->x(), panel->w() - 21);
    int w = 0, h = 0;
    panel->preferred_size(&w, &h);
    EXPECT_EQ(w, 18 * 16);
    EXPECT_EQ(h, 6 * 16);
    // Deleting the window deletes the panel, which clears the recorder's view.
    delete win;
    win = nullptr;
    EXPECT_EQ(recorder.view(), nullptr);
}

}  // namespace
