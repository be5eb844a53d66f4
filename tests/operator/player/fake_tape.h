// A settable clock and a scheduler that fires timers and runs posted work only when a test
// moves the clock, so that tapes are tested without sleeping and without a display.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "model/ms_time.h"
#include "operator/player/tape_clock.h"
#include "operator/player/tape_scheduler.h"

class FakeClock : public TapeClock {
public:
    // Any fixed moment; tests read times relative to it.
    FakeClock() : now_(ms_to_time(1000LL * 3600 * 24 * 400)) {}
    NetTime now() const override { return now_; }
    std::int64_t now_ms() const { return time_to_ms(now_); }
    void set_ms(std::int64_t ms) { now_ = ms_to_time(ms); }
    void advance_ms(std::int64_t ms) { set_ms(now_ms() + ms); }

private:
    NetTime now_;
};

class FakeScheduler : public TapeScheduler {
public:
    explicit FakeScheduler(FakeClock& clock) : clock_(clock) {}

    void start_timer(const void* owner, double seconds, std::function<void()> fire) override {
        stop_timer(owner);
        const std::int64_t period = static_cast<std::int64_t>(seconds * 1000 + 0.5);
        timers_.push_back(Timer{owner, period, clock_.now_ms() + period, std::move(fire)});
        ++timers_started;
    }
    void stop_timer(const void* owner) override {
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                     [owner](const Timer& t) { return t.owner == owner; }),
                      timers_.end());
    }
    void post(const void* owner, std::function<void()> work) override {
        posted_.push_back(Work{owner, std::move(work)});
    }
    void forget(const void* owner) override {
        stop_timer(owner);
        posted_.erase(std::remove_if(posted_.begin(), posted_.end(),
                                     [owner](const Work& w) { return w.owner == owner; }),
                      posted_.end());
    }
    void drain() override {
        while (!posted_.empty()) {
            std::function<void()> w = std::move(posted_.front().work);
            posted_.pop_front();
            w();
        }
    }

    // Moves the clock forward by ms, firing each timer at its due moments and running the
    // posted work after each firing, as the event loop would.
    void advance(std::int64_t ms) {
        drain();
        const std::int64_t end = clock_.now_ms() + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer& t : timers_)
                if (t.due <= end && (!next || t.due < next->due)) next = &t;
            if (!next) break;
            clock_.set_ms(std::max(clock_.now_ms(), next->due));
            // A blocked loop fires a late timer once, then goes on from now.
            next->due = std::max(next->due + next->period, clock_.now_ms() + 1);
            std::function<void()> fire = next->fire;
            fire();
            drain();
        }
        clock_.set_ms(end);
    }
    // The event loop is blocked for ms: the clock moves and nothing fires.
    void stall(std::int64_t ms) { clock_.advance_ms(ms); }

    std::size_t timers() const { return timers_.size(); }
    std::size_t pending() const { return posted_.size(); }
    int timers_started = 0;

private:
    struct Timer {
        const void* owner;
        std::int64_t period;  // ms
        std::int64_t due;     // clock ms
        std::function<void()> fire;
    };
    struct Work {
        const void* owner;
        std::function<void()> work;
    };
    FakeClock& clock_;
    std::vector<Timer> timers_;
    std::deque<Work> posted_;
};
