#include "operator/player/fl_tape_scheduler.h"

#include <FL/Fl.H>

#include <algorithm>
#include <set>

#include "model/debug_log.h"

namespace {

// Schedulers alive now; an awake callback for one that has gone does nothing.
std::set<FlTapeScheduler*>& live_schedulers() {
    static std::set<FlTapeScheduler*> live;
    return live;
}

}  // namespace

FlTapeScheduler::FlTapeScheduler() {
    live_schedulers().insert(this);
}

FlTapeScheduler::~FlTapeScheduler() {
    for (Timer& t : timers_) Fl::remove_timeout(timeout_cb, &t);
    live_schedulers().erase(this);
}

void FlTapeScheduler::start_timer(const void* owner, double seconds, std::function<void()> fire) {
    stop_timer(owner);
    timers_.push_back(Timer{this, owner, seconds, std::move(fire)});
    Fl::add_timeout(seconds, timeout_cb, &timers_.back());
}

void FlTapeScheduler::stop_timer(const void* owner) {
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->owner == owner) {
            Fl::remove_timeout(timeout_cb, &*it);
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

void FlTapeScheduler::timeout_cb(void* data) {
    Timer* t = static_cast<Timer*>(data);
    // Repeated before firing, so that the period does not drift with the work it triggers;
    // the fire below may stop (and so free) the timer.
    Fl::repeat_timeout(t->seconds, timeout_cb, t);
    std::function<void()> fire = t->fire;
    fire();
}

void FlTapeScheduler::post(const void* owner, std::function<void()> work) {
    posted_.push_back(Work{owner, std::move(work)});
    if (Fl::awake(awake_cb, this) != 0) {
        // The awake queue is full: a zero timeout runs it on the next pass of the loop.
        debug_log("FlTapeScheduler::post", DBG_STATE, "The awake queue is full.\n");
        Fl::add_timeout(0.0, awake_cb, this);
    }
}

void FlTapeScheduler::forget(const void* owner) {
    stop_timer(owner);
    posted_.erase(std::remove_if(posted_.begin(), posted_.end(),
                                 [owner](const Work& w) { return w.owner == owner; }),
                  posted_.end());
}

void FlTapeScheduler::awake_cb(void* data) {
    FlTapeScheduler* s = static_cast<FlTapeScheduler*>(data);
    if (live_schedulers().count(s) == 0) return;
    s->run_one();
}

void FlTapeScheduler::run_one() {
    // One awake per post; a drain may have run the work already.
    if (posted_.empty()) return;
    std::function<void()> work = std::move(posted_.front().work);
    posted_.pop_front();
    work();
}

void FlTapeScheduler::drain() {
    while (!posted_.empty()) run_one();
}
