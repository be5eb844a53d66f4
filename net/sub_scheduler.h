// Holds back the subtitles that arrive from the server for the delay the operator set, and
// releases them one at a time, in arrival order, on a 0.1 s poll.
//
// Threads: GUI thread only (the controller schedules from its own GUI-thread work; the poll
// and the posted show step run there). Lock order: the controller, then the scheduler, then
// its queue; no lock is held while the show step calls the controller.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "model/ms_time.h"
#include "net/lock.h"
#include "net/net_ports.h"

// One held-back subtitle.
struct TimedSub {
    std::int32_t number = -1;  // the subtitle number, -1 free text, -2 a blank
    std::string text;
    NetTime time;  // local UTC time of its arrival
};

// First in, first out.
class TimedSubQueue : public Lockable {
public:
    void Push(const TimedSub& item);
    // The first item into out; it is removed (true) only when cutoff is not earlier than its
    // arrival. False for an empty queue or an item not yet due.
    bool Pop(TimedSub& out, const NetTime& cutoff);
    void Clear();
    std::size_t Count();

private:
    std::deque<TimedSub> items;
};

class SubScheduler : public Lockable {
public:
    // show: what a released subtitle does (number, text); post: runs work on the GUI thread
    // after the current handler (false when it could not be queued).
    typedef std::function<void(std::int32_t number, const std::string& text)> ShowFn;
    typedef std::function<bool(std::function<void()> work)> PostFn;

    SubScheduler(GuiTimers* timers, ShowFn show, PostFn post);
    // Empties the queue and removes the poll.
    ~SubScheduler();
    SubScheduler(const SubScheduler&) = delete;
    SubScheduler& operator=(const SubScheduler&) = delete;

    // Holds a subtitle that arrived at time; starts the poll when it is idle.
    void ScheduleSub(const std::string& text, const NetTime& time, std::int32_t number);
    // Drops every held subtitle and stops the poll.
    void Clear();
    std::size_t Waiting() { return queue.Count(); }
    bool Polling() const { return polling; }

    static void pollTimeout(void* scheduler);
    void showDue();

    static constexpr double POLL_SECONDS = 0.1;
    std::int64_t delay = 0;  // ms
    TimedSubQueue queue;
    std::int32_t currentNumber = -1;  // released last
    std::string currentText;

private:
    void poll();

    GuiTimers* timers;
    ShowFn show;
    PostFn post;
    bool polling = false;
};
