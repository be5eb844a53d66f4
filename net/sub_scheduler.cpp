/*
 * Delays subtitles. ScheduleSub queues each text with its time and starts a repeating poll on the
 * GUI timers. Each poll releases at most one due item into the current number and text. showDue,
 * run later through post, hands them to show outside the lock. The poll stops itself when the
 * queue runs dry, and the next ScheduleSub restarts it.
 */
#include "net/sub_scheduler.h"

#include "model/debug_log.h"

void TimedSubQueue::Push(const TimedSub& item) {
    LockGuard guard(this, "TimedSubQueue::Push", "TimedSubQueue", this);
    items.push_back(item);
}

// Only the front is examined, so items leave in the order pushed, and a front timed later holds
// back everything behind it. out is written even when false is returned.
bool TimedSubQueue::Pop(TimedSub& out, const NetTime& cutoff) {
    LockGuard guard(this, "TimedSubQueue::Pop", "TimedSubQueue", this);
    if (items.empty()) return false;
    out = items.front();
    if (time_less(cutoff, out.time)) return false;
    items.pop_front();
    return true;
}

void TimedSubQueue::Clear() {
    LockGuard guard(this, "TimedSubQueue::Clear", "TimedSubQueue", this);
    items.clear();
}

std::size_t TimedSubQueue::Count() {
    LockGuard guard(this, "TimedSubQueue::Count", "TimedSubQueue", this);
    return items.size();
}

SubScheduler::SubScheduler(GuiTimers* timers_, ShowFn show_, PostFn post_)
    : timers(timers_), show(std::move(show_)), post(std::move(post_)) {}

SubScheduler::~SubScheduler() {
    LockGuard guard(this, "SubScheduler::~SubScheduler", "SubScheduler", this);
    queue.Clear();
    // The pending poll is removed before the object goes.
    if (polling) timers->remove_timeout(&SubScheduler::pollTimeout, this);
    polling = false;
}

void SubScheduler::ScheduleSub(const std::string& text, const NetTime& time, std::int32_t number) {
    LockGuard guard(this, "SubScheduler::ScheduleSub", "SubScheduler", this);
    TimedSub item;
    item.number = number;
    item.text = text;
    item.time = time;
    queue.Push(item);
    // The polling flag keeps one timeout registered, however many items are pushed.
    if (!polling) {
        timers->add_timeout(POLL_SECONDS, &SubScheduler::pollTimeout, this);
        polling = true;
    }
}

void SubScheduler::Clear() {
    LockGuard guard(this, "SubScheduler::Clear", "SubScheduler", this);
    queue.Clear();
    if (polling) timers->remove_timeout(&SubScheduler::pollTimeout, this);
    polling = false;
}

void SubScheduler::pollTimeout(void* data) {
    static_cast<SubScheduler*>(data)->poll();
}

void SubScheduler::poll() {
    bool release = false;
    {
        LockGuard guard(this, "SubScheduler::pollTimeout", "SubScheduler", this);
        // The delay is read at every poll, so a change applies to what already waits.
        NetTime cutoff = timers->now();
        // An item is due when its time is no later than now minus delay. With a delay of 500 ms,
        // an item stamped 10.0 s goes out at the first poll at or after 10.5 s.
        sub_ms(cutoff, delay);
        TimedSub item;
        if (queue.Pop(item, cutoff)) {
            currentNumber = item.number;
            currentText = item.text;
            release = true;
        }
        // Polling repeats while anything is left; otherwise polling is cleared so the next
        // ScheduleSub restarts it.
        if (queue.Count())
            timers->repeat_timeout(POLL_SECONDS, &SubScheduler::pollTimeout, this);
        else
            polling = false;
    }
    // The subtitle is shown later through post, outside this lock; showDue reads whatever the
    // current fields hold when it runs.
    if (release && !post([this] { showDue(); }))
        debug_log("SubScheduler::pollTimeout", DBG_NET,
                  "Could not post a delayed subtitle; it is dropped.\n");
}

void SubScheduler::showDue() {
    std::int32_t number;
    std::string text;
    {
        LockGuard guard(this, "SubScheduler::showDue", "SubScheduler", this);
        number = currentNumber;
        text = currentText;
    }
    show(number, text);
}
