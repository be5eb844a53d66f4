/*
 * Tests SubtitlePlayerTimer on a fake clock and scheduler, along with the millisecond and text
 * helpers for tape time. The tests show that the tape stands at its base when stopped, and that
 * while running it adds elapsed clock time times its speed. Start and stop notifications are
 * posted, and a 0.1 s timer delivers ticks only while the tape runs. Each check depends on when
 * the test drains or advances the scheduler.
 */
#include "operator/player/timer_tape.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "fake_tape.h"
#include "model/subtitle.h"
#include "operator/player/subtitle_player_timer.h"
#include "operator/player/tape_time.h"
#include "operator/player/timered_player.h"

namespace {

struct Counter : TimeredPlayer {
    void tick(double t) override {
        ++ticks;
        // Holds the tape time passed to the latest tick.
        last = t;
    }
    void started() override { ++starts; }
    void stopped() override { ++stops; }
    int ticks = 0, starts = 0, stops = 0;
    double last = -1;
};

class TapeTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeScheduler sched{clock};
    Counter counter;
    // With a 0.1 s interval, one second of advance gives 10 ticks.
    SubtitlePlayerTimer tape{clock, sched, 0.1, &counter};
};

TEST_F(TapeTest, WithoutAStampTheTapeStandsAtItsBase) {
    EXPECT_DOUBLE_EQ(tape.time(), 0.0);
    EXPECT_FALSE(is_valid_time(tape.stamp()));
    ASSERT_TRUE(tape.seek(5.0));
    // A stopped tape ignores the clock, so it stays at the 5 s it was sought to.
    clock.advance_ms(3000);
    EXPECT_DOUBLE_EQ(tape.time(), 5.0);
    tape.reset();
    EXPECT_DOUBLE_EQ(tape.time(), 0.0);
    EXPECT_FALSE(is_valid_time(tape.stamp()));
    // NaN and infinite seeks are refused and leave the time at 0.
    EXPECT_FALSE(tape.seek(std::nan("")));
    EXPECT_FALSE(tape.seek(HUGE_VAL));
    EXPECT_DOUBLE_EQ(tape.time(), 0.0);
}

TEST_F(TapeTest, PauseKeepsTheTimeAndASpeedChangeWhilePausedSkipsNothing) {
    tape.seek(5.0);
    tape.start();
    sched.advance(2000);
    EXPECT_DOUBLE_EQ(tape.time(), 7.0);
    tape.stop();
    sched.advance(10000);
    EXPECT_DOUBLE_EQ(tape.time(), 7.0);
    ASSERT_TRUE(tape.set_speed(2.0));
    EXPECT_DOUBLE_EQ(tape.time(), 7.0);
    tape.start();
    sched.advance(1000);
    // At speed 2.0, one second of clock adds 2 s: 7 + 2 = 9.
    EXPECT_DOUBLE_EQ(tape.time(), 9.0);
    EXPECT_FALSE(tape.set_speed(0.0));
    EXPECT_FALSE(tape.set_speed(std::nan("")));
    EXPECT_DOUBLE_EQ(tape.speed(), 2.0);
}

TEST_F(TapeTest, NotificationsArriveAfterTheOperationAndTicksOnlyWhileRunning) {
    tape.start();
    // start only posts its notification; the drain delivers it.
    EXPECT_EQ(counter.starts, 0);
    sched.drain();
    EXPECT_EQ(counter.starts, 1);
    sched.advance(1000);
    EXPECT_EQ(counter.ticks, 10);
    EXPECT_DOUBLE_EQ(counter.last, 1.0);
    // Stopped and started again within one interval: still one tick per interval.
    tape.stop();
    sched.advance(50);
    tape.start();
    sched.advance(1000);
    EXPECT_EQ(counter.ticks, 20);
    // Starting again replaced the timer instead of adding a second one.
    EXPECT_EQ(sched.timers(), 1u);
    tape.stop();
    sched.advance(1000);
    EXPECT_EQ(counter.ticks, 20);
    // One stop for each of the two stop() calls above.
    EXPECT_EQ(counter.stops, 1 + 1);
    EXPECT_EQ(counter.starts, 2);
    // Starting a running tape does nothing.
    tape.start();
    tape.start();
    sched.drain();
    // Only the first of these starts is reported, so the count goes from 2 to 3.
    EXPECT_EQ(counter.starts, 3);
}

TEST_F(TapeTest, ATapeThatGoesAwayLeavesNothingPending) {
    auto* other = new SubtitlePlayerTimer(clock, sched, 0.1, &counter);
    other->start();
    other->stop();
    delete other;
    // Deleting the tape also dropped the stop notification it had posted.
    EXPECT_EQ(sched.pending(), 0u);
    EXPECT_EQ(sched.timers(), 0u);
}

TEST(TapeTime, SecondsToMilliseconds) {
    struct Case {
        double seconds;
        int ms;
    };
    // Anything beyond ±INT_MAX ms, NaN or an infinity becomes UNTIMED, and INT_MIN ms is refused
    // too. A value just under 2 ms gives 1, not 2.
    const Case cases[] = {
        {1.5, 1500},
        {-1.5, -1500},
        {9.95 + 0.05, 10000},  // lands a hair off 10 s in binary
        {0.0019999, 1},
        {-0.0019999, -1},
        {2147483.647, INT_MAX},
        {2147483.648, UNTIMED},
        {-2147483.647, -INT_MAX},
        {-2147483.648, UNTIMED},
        {3e9, UNTIMED},
        {std::nan(""), UNTIMED},
        {HUGE_VAL, UNTIMED},
        {-HUGE_VAL, UNTIMED},
    };
    for (const Case& c : cases) EXPECT_EQ(seconds_to_ms(c.seconds), c.ms) << c.seconds;
}

TEST(TapeTime, Text) {
    struct Case {
        int ms;
        const char* text;
    };
    // Hours are not limited to two digits (360000000 ms is 100 h), negatives get a leading minus,
    // and 3723004 ms reads 1 h 2 min 3 s 4 ms.
    const Case cases[] = {
        {UNTIMED, "--:--:--,---"},    {0, "00:00:00,000"},          {-1500, "-00:00:01,500"},
        {3723004, "01:02:03,004"},    {360000000, "100:00:00,000"}, {INT_MAX, "596:31:23,647"},
        {-INT_MAX, "-596:31:23,647"},
    };
    for (const Case& c : cases) {
        char out[TAPE_TIME_TEXT];
        format_tape_time(c.ms, out);
        EXPECT_STREQ(out, c.text) << c.ms;
    }
}

}  // namespace
