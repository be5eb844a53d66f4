/*
 * Drives the automatic subtitle player against fakes: a clock, a scheduler that runs due ticks as
 * fake time advances, a host that holds the list and the shown and cursor indexes and logs each
 * show, a view, and a sender that records outgoing player states. The tests cover when a subtitle
 * is shown, catching up after a stall, delay shifts, stopping at an untimed subtitle or at the
 * end, speed, resume times, and capturing, comparing and applying states from other players. The
 * fixture gives the player its view and sender before each test. Cases that loop end with
 * stop(false) and drain() so no tick from one case runs into the next.
 */
#include "operator/player/auto_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fake_player_links.h"
#include "fake_tape.h"
#include "operator/player/player_state_rules.h"

namespace {

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        player.set_view(&view);
        player.set_sender(&sender);
    }
    // Appends a timed subtitle; times are in milliseconds.
    void add(int start, int duration) { host.list.append(timed_sub("s", start, duration)); }
    // Shown indexes, hides (-2) left out.
    std::vector<int> shown_log() const {
        std::vector<int> out;
        for (const auto& s : host.log)
            if (s.index >= 0) out.push_back(s.index);
        return out;
    }

    FakeClock clock;
    FakeScheduler sched{clock};
    FakePlayerHost host;
    FakePlayerView view;
    FakeSender sender;
    // The player is constructed last because it takes the host, clock and scheduler that are
    // declared before it.
    AutoPlayer player{host, clock, sched};
};

// The cases fit ticks 100 ms apart, with a subtitle shown once the tape is within half an interval
// of its start. For example, with the first subtitle at 1049 ms the second is 8951 ms away; less
// 50 that is 8901, so the tick at 8900 is too early and the one at 9000 shows it. At 1050 the
// threshold is exactly 8900.
TEST_F(PlayerTest, DueSubtitleShowsOnFirstTickAtItsStartLessHalfAnInterval) {
    // The tape starts at the first subtitle; the second starts at 10.000 s.
    struct Case {
        int first_start;  // ms
        int shown_after;  // wall ms after the start
    };
    for (const Case& c : {Case{1060, 8900}, Case{1050, 8900}, Case{1049, 9000}}) {
        SCOPED_TRACE(c.first_start);
        host = FakePlayerHost();
        add(c.first_start, 2000);
        add(10000, 1000);
        ASSERT_TRUE(player.start(true));
        sched.advance(c.shown_after - 1);
        EXPECT_NE(host.shown_, 1);
        sched.advance(1);
        EXPECT_EQ(host.shown_, 1);
        // After a show the cursor stands one past the shown subtitle, and a show made by the
        // player's own play is marked as sent.
        EXPECT_EQ(host.cursor_, 2);
        EXPECT_TRUE(host.log.back().sent);
        player.stop(false);
        sched.drain();
    }
}

// The stall moves the clock on before the next tick runs. In the first case the tape reaches about
// 11.6 s, when subtitles 1, 2 and 3 are all running; only 3 is shown and the cursor moves to 4. In
// the second case subtitles 1 and 2 ended at 10.9 s and 11.3 s, so nothing is shown (-2) and the
// cursor moves to 3.
TEST_F(PlayerTest, AfterAStallTheLastDueWinsAndEndedOnesAreSkipped) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> subs;  // start, duration (ms)
        int stall;                              // wall ms
        int shown;
        int cursor;
        std::vector<int> ever_shown;
    };
    const std::vector<Case> cases = {
        {"three due, the last wins",
         {{10000, 500}, {10600, 5000}, {10800, 5000}, {11000, 5000}, {30000, 1000}},
         1500,
         3,
         4,
         {0, 3}},
        {"ended ones skipped",
         {{10000, 500}, {10600, 300}, {11000, 300}, {20000, 1000}},
         2000,
         -2,
         3,
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = FakePlayerHost();
        for (auto [start, duration] : c.subs) add(start, duration);
        ASSERT_TRUE(player.start(true));
        sched.advance(100);
        ASSERT_EQ(host.shown_, 0);
        sched.stall(c.stall);
        sched.advance(0);
        EXPECT_EQ(host.shown_, c.shown);
        EXPECT_EQ(host.cursor_, c.cursor);
        EXPECT_EQ(shown_log(), c.ever_shown);
        EXPECT_TRUE(player.is_playing());
        player.stop(false);
        sched.drain();
    }
}

TEST_F(PlayerTest, RaisedDelayWalksBack) {
    struct Case {
        int duration;  // of each subtitle; they start every 2 s from 10 s
        int play_ms;   // wall ms before the shift
        double shift;  // seconds added to the delay
        int shown;
        int cursor;
    };
    // 17.0 s: subtitle 3 shows; 5 s back, 12.1 s lies inside subtitle 1, which shows again.
    // 16.5 s with 1 s subtitles: 3 s back, 13.6 s lies in a gap; the cursor goes to 2.
    for (const Case& c : {Case{2000, 7000, 5.0, 1, 2}, Case{1000, 6500, 3.0, -2, 2}}) {
        SCOPED_TRACE(c.duration);
        host = FakePlayerHost();
        for (int i = 0; i < 6; ++i) add(10000 + 2000 * i, c.duration);
        ASSERT_TRUE(player.start(true));
        sched.advance(c.play_ms);
        ASSERT_EQ(host.shown_, 3);
        ASSERT_EQ(host.cursor_, 4);
        // A shift sends exactly one state at once, and that state carries the new delay.
        const std::size_t sent = sender.sent.size();
        player.shift(c.shift);
        ASSERT_EQ(sender.sent.size(), sent + 1);
        EXPECT_DOUBLE_EQ(sender.sent.back().delay, c.shift);
        sched.advance(100);
        EXPECT_EQ(host.shown_, c.shown);
        EXPECT_EQ(host.cursor_, c.cursor);
        player.stop(false);
        sched.drain();
    }
}

// Subtitle 0 ends 2000 ms after the start. On that tick the next subtitle is untimed, so the
// player hides, stops, deactivates play, lets clicking work again and sends a stopped state with
// the cursor on 1.
TEST_F(PlayerTest, UntimedSubtitleStopsThePlayerWhenTheShownOneEnds) {
    add(10000, 2000);
    host.list.append(untimed_sub("u"));
    add(20000, 1000);
    ASSERT_TRUE(player.start(true));
    sched.advance(1900);
    EXPECT_TRUE(player.is_playing());
    EXPECT_EQ(host.shown_, 0);
    EXPECT_TRUE(view.play_active);
    sched.advance(100);
    EXPECT_FALSE(player.is_playing());
    EXPECT_EQ(host.shown_, -2);
    EXPECT_EQ(host.cursor_, 1);
    EXPECT_FALSE(view.play_active);
    EXPECT_FALSE(view.playing);
    EXPECT_TRUE(host.clicking_active);
    ASSERT_FALSE(sender.sent.empty());
    EXPECT_FALSE(sender.sent.back().playing);
    EXPECT_EQ(sender.sent.back().cursor, 1);
    // Nothing to resume from: the cursor stands on the untimed subtitle.
    EXPECT_FALSE(player.start(true));
}

TEST_F(PlayerTest, EndOfListHidesStopsAndSendsTheState) {
    struct Case {
        const char* name;
        int first_duration;  // ms
        int stall;           // before the first tick, ms
    };
    // Without a stall the last subtitle shows and ends; with one nothing was ever shown, and
    // the player stops all the same instead of running on past the end.
    for (const Case& c : {Case{"shown then ended", 1000, 0}, Case{"never shown", 300, 1000}}) {
        SCOPED_TRACE(c.name);
        host = FakePlayerHost();
        add(10000, c.first_duration);
        sender.sent.clear();
        ASSERT_TRUE(player.start(true));
        sched.stall(c.stall);
        sched.advance(1100);
        EXPECT_FALSE(player.is_playing());
        EXPECT_EQ(host.shown_, -2);
        EXPECT_EQ(host.cursor_, 1);
        // Each run sends exactly two states, the start and the stop; starting the player sends the
        // first of them.
        ASSERT_EQ(sender.sent.size(), 2u);  // started, stopped
        EXPECT_TRUE(sender.sent[0].playing);
        EXPECT_FALSE(sender.sent[1].playing);
        EXPECT_EQ(sender.sent[1].shown, -2);
        EXPECT_EQ(sender.sent[1].cursor, 1);
    }
}

TEST_F(PlayerTest, SpeedScalesTheWallTime) {
    struct Case {
        double speed;
        int shown_after;  // wall ms
    };
    // The tape starts at the first subtitle, 10 s from the second. At speed 2, those 10 s of tape
    // pass in 5000 wall ms.
    for (const Case& c : {Case{1.0, 10000}, Case{2.0, 5000}}) {
        SCOPED_TRACE(c.speed);
        host = FakePlayerHost();
        add(10000, 1000);
        add(20000, 1000);
        ASSERT_TRUE(player.set_speed(true, false, c.speed));
        EXPECT_DOUBLE_EQ(view.speed_value, c.speed);
        ASSERT_TRUE(player.start(false));
        sched.advance(c.shown_after - 1);
        EXPECT_NE(host.shown_, 1);
        sched.advance(1);
        EXPECT_EQ(host.shown_, 1);
        player.stop(false);
        sched.drain();
    }
}

TEST_F(PlayerTest, SpeedOutOfRangeIsRefused) {
    // Tiny and huge positive values are refused along with zero, negative, NaN and infinite ones.
    // The speed stays 1.0 and nothing is sent.
    for (double bad : {0.0, -1.0, 1e-9, 2e6, std::nan(""), HUGE_VAL}) {
        EXPECT_FALSE(player.set_speed(true, true, bad)) << bad;
        EXPECT_DOUBLE_EQ(player.tape().speed(), 1.0);
    }
    EXPECT_TRUE(sender.sent.empty());
}

TEST_F(PlayerTest, ResumeTime) {
    struct Case {
        const char* name;
        int shown;
        int cursor;
        bool ok;
        double seconds;
    };
    // A shown timed subtitle yields the largest double, which tells the caller to keep the tape
    // where it is. Otherwise the resume time is the cursor's start in seconds. The call fails when
    // the subtitle in question is untimed, when the cursor is at the end, or when there is no
    // list.
    const double keep = std::numeric_limits<double>::max();
    // 0 timed at 10 s, 1 a timed comment, 2 untimed, 3 timed at 30 s.
    const std::vector<Case> cases = {
        {"shown timed keeps the tape", 0, 3, true, keep},
        {"shown comment gives the cursor's", 1, 3, true, 30.0},
        {"nothing shown gives the cursor's", -2, 0, true, 10.0},
        {"shown untimed", 2, 3, false, 0},
        {"cursor untimed", -2, 2, false, 0},
        {"cursor at the end", -1, 4, false, 0},
    };
    add(10000, 1000);
    Subtitle comment = timed_sub("#c", 20000, 1000);
    comment.flags |= SUB_COMMENT;
    host.list.append(comment);
    host.list.append(untimed_sub("u"));
    add(30000, 1000);
    // The shown and cursor indexes are set straight on the host, so the same list serves every
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.shown_ = c.shown;
        host.cursor_ = c.cursor;
        double s = 0;
        ASSERT_EQ(player.get_resume_time(s), c.ok);
        if (c.ok) {
            EXPECT_EQ(s, c.seconds);
        }
    }
    host.has_list = false;
    double s = 0;
    EXPECT_FALSE(player.get_resume_time(s));
}

// The stamp stays at the moment play started and the base at the tape time then, 10 s, even after
// 1.5 s of play; the current time follows from the stamp and the speed. The delay holds the 0.5 s
// shift.
TEST_F(PlayerTest, StateIsCapturedFromTapeDelayAndController) {
    add(10000, 5000);
    ASSERT_TRUE(player.start(true));
    const NetTime started_at = clock.now();
    sched.advance(1500);
    player.shift(0.5);
    PlayerState s(0, 0, 1.0);
    player.capture_state(s);
    EXPECT_EQ(s.stamp, started_at);
    EXPECT_DOUBLE_EQ(s.base, 10.0);
    EXPECT_DOUBLE_EQ(s.speed, 1.0);
    EXPECT_DOUBLE_EQ(s.delay, 0.5);
    EXPECT_TRUE(s.playing);
    EXPECT_EQ(s.shown, 0);
    EXPECT_EQ(s.cursor, 1);
    // The started state went out, then the shift.
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_TRUE(sender.sent[0].playing);
    EXPECT_DOUBLE_EQ(sender.sent[1].delay, 0.5);
}

// Two states are compared by base + elapsed * speed - delay at now, with a tolerance of 1.0 s on
// that time and 1e-6 on the speed. The playing flag and the shown and cursor indexes must match
// exactly, and a NaN base never compares equal.
TEST(PlayerStates, Comparison) {
    const NetTime now = ms_to_time(1000000000);
    PlayerState a(0, 0, 1.0);
    a.stamp = ms_to_time(1000000000 - 5000);
    a.base = 10.0;
    a.playing = true;
    a.shown = 3;
    a.cursor = 4;
    struct Case {
        const char* name;
        void (*change)(PlayerState&);
        bool equal;
    };
    const std::vector<Case> cases = {
        {"same", [](PlayerState&) {}, true},
        {"playing differs", [](PlayerState& b) { b.playing = false; }, false},
        {"speed beyond tolerance", [](PlayerState& b) { b.speed += 2e-6; }, false},
        {"speed within tolerance", [](PlayerState& b) { b.speed += 5e-7; }, true},
        {"shown differs", [](PlayerState& b) { b.shown = 2; }, false},
        {"cursor differs", [](PlayerState& b) { b.cursor = 5; }, false},
        {"0.9 s apart", [](PlayerState& b) { b.base += 0.9; }, true},
        {"1.1 s apart", [](PlayerState& b) { b.base += 1.1; }, false},
        {"later stamp, same time",
         [](PlayerState& b) {
             b.stamp = ms_to_time(1000000000 - 3000);
             b.base += 2.0;
         },
         true},
        {"delay makes up for the base",
         [](PlayerState& b) {
             b.base += 3.0;
             b.delay += 3.0;
         },
         true},
        {"base not finite", [](PlayerState& b) { b.base = std::nan(""); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerState b = a;
        c.change(b);
        EXPECT_EQ(player_states_equal(a, b, 1.0, 1e-6, now), c.equal);
    }
    // A stopped state stands at its base whatever its stamp says.
    PlayerState stopped = a;
    stopped.playing = false;
    EXPECT_DOUBLE_EQ(player_state_time(stopped, now), 10.0);
    // Five seconds have passed since the stamp at speed 1, so the time is 10 + 5 = 15.
    EXPECT_DOUBLE_EQ(player_state_time(a, now), 15.0);
}

TEST_F(PlayerTest, LateJoinerPlaysWhereTheRemoteStands) {
    for (int i = 0; i < 10; ++i) add(10000 + 5000 * i, 5000);
    PlayerState s(0, 0, 1.0);
    s.stamp = clock.now();
    sub_ms(s.stamp, 30000);
    s.base = 10.0;
    s.delay = 0.5;
    s.playing = true;
    s.shown = 3;
    s.cursor = 4;
    // The tape lands at base plus the time elapsed since the stamp, 10 + 30 = 40 s. The delay
    // reads 0.5 + 2.0 = 2.5. The remote's shown subtitle 3 is shown here but not marked as sent.
    ASSERT_TRUE(player.apply_state(s, 2.0));
    EXPECT_TRUE(player.is_playing());
    EXPECT_DOUBLE_EQ(player.tape().time(), 40.0);
    EXPECT_DOUBLE_EQ(player.delay(), 2.5);
    ASSERT_FALSE(host.log.empty());
    EXPECT_EQ(host.log.back().index, 3);
    EXPECT_FALSE(host.log.back().sent);
    EXPECT_EQ(view.time_ms, 40000);
    // 40.1 s less 2.5 s of delay: subtitle 5 (35 to 40 s) is due.
    sched.advance(100);
    EXPECT_EQ(host.shown_, 5);
    EXPECT_TRUE(view.playing);
    EXPECT_TRUE(sender.sent.empty());  // a received start is not sent back
}

// A stopped remote state moves the cursor and hides the subtitle. The tape stays at its base of 33
// s however old the stamp is, the player stops, and nothing is sent back.
TEST_F(PlayerTest, StoppedRemoteStateMovesTheCursorAndStops) {
    for (int i = 0; i < 10; ++i) add(10000 + 5000 * i, 5000);
    ASSERT_TRUE(player.start(true));
    sched.advance(500);
    ASSERT_EQ(host.shown_, 0);
    const std::size_t sent = sender.sent.size();
    PlayerState s(0, 0, 1.0);
    s.stamp = clock.now();
    sub_ms(s.stamp, 10000);
    s.base = 33.0;
    s.playing = false;
    s.shown = -2;
    s.cursor = 5;
    ASSERT_TRUE(player.apply_state(s, 0.0));
    EXPECT_EQ(host.cursor_, 5);
    EXPECT_EQ(host.shown_, -2);
    EXPECT_FALSE(host.log.back().sent);
    sched.advance(5000);
    EXPECT_FALSE(player.is_playing());
    EXPECT_FALSE(view.playing);
    EXPECT_DOUBLE_EQ(player.tape().time(), 33.0);
    EXPECT_EQ(host.shown_, -2);
    EXPECT_EQ(sender.sent.size(), sent);
}

// Re-applying the player's own captured state returns true, shows nothing new and leaves it
// playing.
TEST_F(PlayerTest, EqualStateShowsNothingAgain) {
    add(10000, 5000);
    add(15000, 5000);
    ASSERT_TRUE(player.start(true));
    sched.advance(300);
    const std::size_t shown = host.log.size();
    PlayerState s(0, 0, 1.0);
    player.capture_state(s);
    ASSERT_TRUE(player.apply_state(s, 0.0));
    EXPECT_EQ(host.log.size(), shown);
    EXPECT_TRUE(player.is_playing());
}

// In both cases play starts at the state's base of 20 s, whether the cursor's subtitle is untimed
// or starts at 50 s.
TEST_F(PlayerTest, ReceivedStartKeepsTheStatesPositionNotTheCursors) {
    struct Case {
        const char* name;
        bool cursor_timed;
    };
    for (const Case& c : {Case{"cursor untimed", false}, Case{"cursor at 50 s", true}}) {
        SCOPED_TRACE(c.name);
        host = FakePlayerHost();
        if (c.cursor_timed)
            add(50000, 1000);
        else
            host.list.append(untimed_sub("u"));
        PlayerState s(0, 0, 1.0);
        s.stamp = clock.now();
        s.base = 20.0;
        s.playing = true;
        s.shown = -2;
        s.cursor = 0;
        ASSERT_TRUE(player.apply_state(s, 0.0));
        EXPECT_TRUE(player.is_playing());
        EXPECT_DOUBLE_EQ(player.tape().time(), 20.0);
        player.stop(false);
        sched.drain();
    }
}

TEST_F(PlayerTest, UnusableReceivedStateIsDropped) {
    add(10000, 1000);
    const double nan = std::nan("");
    struct Case {
        double base, delay, speed;
    };
    // Each case has a non-finite base or delay, or a speed out of range. Each is refused with a
    // message on stderr, leaving the tape, speed and host untouched.
    for (const Case& c : {Case{nan, 0, 1}, Case{0, HUGE_VAL, 1}, Case{0, 0, 0}, Case{0, 0, 2e6},
                          Case{0, 0, nan}, Case{0, 0, -1}, Case{-HUGE_VAL, 0, 1}}) {
        PlayerState s(c.base, c.delay, c.speed);
        s.stamp = clock.now();
        s.playing = true;
        s.shown = 0;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(player.apply_state(s, 0.0));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Dropped a player state"), std::string::npos);
        EXPECT_FALSE(player.is_playing());
        EXPECT_DOUBLE_EQ(player.tape().time(), 0.0);
        EXPECT_DOUBLE_EQ(player.tape().speed(), 1.0);
        EXPECT_TRUE(host.log.empty());
    }
}

// finish stops with no task left on the scheduler, and the stop state is already among those sent
// without draining.
TEST_F(PlayerTest, FinishSendsTheStopAtOnce) {
    add(10000, 5000);
    ASSERT_TRUE(player.start(true));
    sched.advance(200);
    player.finish();
    EXPECT_FALSE(player.is_playing());
    EXPECT_EQ(sched.pending(), 0u);
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_FALSE(sender.sent.back().playing);
}

// When idle, a seek to a timed subtitle moves the tape and the shown time to its start and
// activates play. A seek to an untimed one returns false, deactivates play and leaves the tape
// where it was. While playing, every seek is refused.
TEST_F(PlayerTest, IdleSeekFollowsTheCursor) {
    const Subtitle timed = timed_sub("t", 12345, 1000);
    const Subtitle untimed = untimed_sub("u");
    EXPECT_TRUE(player.seek_to_subtitle(timed));
    EXPECT_DOUBLE_EQ(player.tape().time(), 12.345);
    EXPECT_EQ(view.time_ms, 12345);
    EXPECT_TRUE(view.play_active);
    EXPECT_FALSE(player.seek_to_subtitle(untimed));
    EXPECT_FALSE(view.play_active);
    EXPECT_DOUBLE_EQ(player.tape().time(), 12.345);
    host.list.append(timed);
    ASSERT_TRUE(player.start(false));
    EXPECT_FALSE(player.seek_to_subtitle(timed_sub("t", 50000, 1000)));
}

// toggle_play only posts its work, so the view changes after drain. The shown time is tape time
// less the delay: 10.4 - (-1) = 11.4 s. Stopping drops the shift from the view once. Three states
// go out: the start, the shift and the stop.
TEST_F(PlayerTest, PanelFollowsStartAndStop) {
    add(10000, 5000);
    player.toggle_play();
    EXPECT_FALSE(view.playing);  // posted: runs after the operation has returned
    sched.drain();
    EXPECT_TRUE(view.playing);
    EXPECT_FALSE(host.clicking_active);
    sched.advance(300);
    EXPECT_EQ(view.time_ms, 10300);
    player.shift(-1.0);
    sched.advance(100);
    EXPECT_EQ(view.time_ms, 11400);  // 10.4 s less a delay of -1 s
    player.toggle_play();
    sched.drain();
    EXPECT_FALSE(view.playing);
    EXPECT_EQ(view.shift_drops, 1);
    EXPECT_TRUE(host.clicking_active);
    ASSERT_EQ(sender.sent.size(), 3u);
    EXPECT_FALSE(sender.sent.back().playing);
}

// Without a list, an applied playing state still moves the shown time on, 5.0 s plus 200 ms, but
// nothing is ever shown.
TEST_F(PlayerTest, NoListShowsTheTimeOnly) {
    host.has_list = false;
    PlayerState s(0, 0, 1.0);
    s.stamp = clock.now();
    s.base = 5.0;
    s.playing = true;
    ASSERT_TRUE(player.apply_state(s, 0.0));
    sched.advance(200);
    EXPECT_EQ(view.time_ms, 5200);
    EXPECT_TRUE(host.log.empty());
}

}  // namespace
