/*
 * Keeps the tape time as a base plus the scaled wall-clock time since a stamp, and re-stamps on
 * seek, start, stop and set_speed so that the time runs on without a jump. The scheduler fires the
 * timer every interval; each firing and the started and stopped notifications are posted as work
 * under this tape's key, and the destructor drops whatever is still pending.
 */
#include "operator/player/timer_tape.h"

#include <cmath>

#include "operator/player/tape_clock.h"
#include "operator/player/tape_scheduler.h"

TimerTape::TimerTape(const TapeClock& clock, TapeScheduler& scheduler, double interval)
    : clock_(clock), scheduler_(scheduler), interval_(interval) {}

TimerTape::~TimerTape() {
    scheduler_.forget(this);
}

double TimerTape::time() const {
    if (!running_ || !is_valid_time(stamp_)) return base_;
    const std::int64_t elapsed = ms_between(clock_.now(), stamp_);
    if (elapsed == INVALID_MS) return base_;
    // Example: base 10 s, speed 2, 1500 ms since the stamp gives 1.5 * 2 + 10 = 13 s.
    return static_cast<double>(elapsed) / 1000.0 * speed_ + base_;
}

bool TimerTape::seek(double t) {
    if (!std::isfinite(t)) return false;
    stamp_ = clock_.now();
    base_ = t;
    return true;
}

bool TimerTape::start() {
    if (running_) return true;
    stamp_ = clock_.now();
    running_ = true;
    scheduler_.start_timer(this, interval_, [this] { on_timeout(); });
    scheduler_.post(this, [this] { started(); });
    return true;
}

bool TimerTape::stop() {
    if (!running_) return true;
    // The time must be read while running_ is still true; afterwards time() would only return the
    // old base.
    base_ = time();
    stamp_ = clock_.now();
    running_ = false;
    // No tick after the stop: a stopped player must not show or hide anything.
    scheduler_.stop_timer(this);
    scheduler_.post(this, [this] { stopped(); });
    return true;
}

void TimerTape::reset() {
    stop();
    stamp_ = NetTime();
    base_ = 0.0;
}

bool TimerTape::set_speed(double speed) {
    if (!std::isfinite(speed) || speed <= 0.0) return false;
    seek(time());
    speed_ = speed;
    return true;
}

void TimerTape::on_timeout() {
    scheduler_.post(this, [this] {
        // A tick posted before a stop arrives after it; the stopped tape ignores it.
        if (running_) tick(time());
    });
}
