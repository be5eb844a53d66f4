// A tape on the wall clock: it stood at `base` seconds at the moment `stamp` and, while it
// runs, advances `speed` tape seconds per wall-clock second. A stopped tape stands at its
// base. While it runs it ticks every interval; started, stopped and every tick are posted to
// the event loop, so they run after the operation that caused them has returned. GUI thread
// only.
#pragma once

#include "model/ms_time.h"
#include "operator/player/tape.h"

class TapeClock;
class TapeScheduler;

class TimerTape : public ManagedTape {
public:
    // interval: seconds between ticks. The clock and the scheduler outlive the tape.
    TimerTape(const TapeClock& clock, TapeScheduler& scheduler, double interval);
    ~TimerTape() override;
    TimerTape(const TimerTape&) = delete;
    TimerTape& operator=(const TimerTape&) = delete;

    bool is_running() const override { return running_; }
    double interval() const override { return interval_; }
    // The base while stopped or without a stamp; else the base plus the scaled time since
    // the stamp.
    double time() const override;

    // stamp := now, base := t; the running state stays. False for a t that is not finite.
    bool seek(double t) override;
    // Starts from the current base; true also when it already runs.
    bool start() override;
    // Freezes the time into the base; true in every case.
    bool stop() override;
    void reset() override;

    // Re-bases the tape at now and takes the new speed; false (nothing changed) for a speed
    // that is not finite or not above 0.
    bool set_speed(double speed);
    double speed() const { return speed_; }
    const NetTime& stamp() const { return stamp_; }
    double base() const { return base_; }
    const TapeClock& clock() const { return clock_; }

private:
    void on_timeout();

    const TapeClock& clock_;
    TapeScheduler& scheduler_;
    NetTime stamp_;      // not set until the first seek or start
    double base_ = 0.0;  // seconds
    double interval_;    // seconds
    double speed_ = 1.0;
    bool running_ = false;
};
