#include "operator/player/fl_tape_scheduler.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "operator/player/subtitle_player_timer.h"
#include "operator/player/tape_clock.h"
#include "operator/player/timered_player.h"

namespace {

// Runs the toolkit's loop until done() or `limit` has passed.
template <typename Done>
bool run_loop_until(Done done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) Fl::wait(0.05);
    return done();
}

struct Counter : TimeredPlayer {
    void tick(double) override { ++ticks; }
    void started() override { ++starts; }
    void stopped() override { ++stops; }
    int ticks = 0, starts = 0, stops = 0;
};

TEST(FlTapeScheduler, TicksAndNotificationsComeThroughTheEventLoop) {
    Fl::lock();  // the program holds the toolkit lock, which also sets up Fl::awake
    UtcTapeClock clock;
    FlTapeScheduler sched;
    Counter counter;
    SubtitlePlayerTimer tape(clock, sched, 0.02, &counter);
    tape.start();
    EXPECT_EQ(counter.starts, 0);
    EXPECT_TRUE(run_loop_until([&] { return counter.ticks >= 3; }));
    EXPECT_EQ(counter.starts, 1);
    tape.stop();
    // Drained at once: the stop is reported without the loop.
    sched.drain();
    EXPECT_EQ(counter.stops, 1);
    const int ticks = counter.ticks;
    run_loop_until([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(counter.ticks, ticks);
    Fl::unlock();
}

TEST(FlTapeScheduler, WorkOfAGoneOwnerOrSchedulerDoesNothing) {
    Fl::lock();
    std::vector<int> ran;
    {
        FlTapeScheduler sched;
        int a = 0, b = 0;
        sched.post(&a, [&] { ran.push_back(1); });
        sched.post(&b, [&] { ran.push_back(2); });
        sched.forget(&a);
        EXPECT_TRUE(run_loop_until([&] { return !ran.empty(); }));
        sched.post(&b, [&] { ran.push_back(3); });
    }
    // The scheduler went with work still posted; its awake finds nothing to do.
    Fl::wait(0.1);
    EXPECT_EQ(ran, std::vector<int>{2});
    Fl::unlock();
}

}  // namespace
