// The toolkit's scheduling for the tapes: timers on toolkit timeouts, posted work run from an
// Fl::awake callback. GUI thread only (timeouts are added and removed there, and the posting
// tapes run there); a scheduler destroyed with an awake still pending is not touched by it.
#pragma once

#include <deque>
#include <functional>
#include <list>

#include "operator/player/tape_scheduler.h"

class FlTapeScheduler : public TapeScheduler {
public:
    FlTapeScheduler();
    ~FlTapeScheduler() override;
    FlTapeScheduler(const FlTapeScheduler&) = delete;
    FlTapeScheduler& operator=(const FlTapeScheduler&) = delete;

    void start_timer(const void* owner, double seconds, std::function<void()> fire) override;
    void stop_timer(const void* owner) override;
    void post(const void* owner, std::function<void()> work) override;
    void forget(const void* owner) override;
    void drain() override;

private:
    struct Timer {
        FlTapeScheduler* scheduler;
        const void* owner;
        double seconds;
        std::function<void()> fire;
    };
    struct Work {
        const void* owner;
        std::function<void()> work;
    };
    static void timeout_cb(void* data);
    static void awake_cb(void* data);
    void run_one();

    std::list<Timer> timers_;
    std::deque<Work> posted_;
};
