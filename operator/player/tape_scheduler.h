// How a tape gets its periodic timeout and posts its notifications to the event loop. Work is
// keyed by an owner so that an owner that goes away drops what it left pending. GUI thread
// only: every call and every callback runs there.
#pragma once

#include <functional>

class TapeScheduler {
public:
    virtual ~TapeScheduler() = default;
    // Calls fire every `seconds` until stop_timer(owner); a running timer of the owner is
    // replaced, so an owner has at most one.
    virtual void start_timer(const void* owner, double seconds, std::function<void()> fire) = 0;
    virtual void stop_timer(const void* owner) = 0;
    // Runs work later in the event loop, after the operation that posted it has returned, in
    // the order posted.
    virtual void post(const void* owner, std::function<void()> work) = 0;
    // Drops the owner's timer and posted work.
    virtual void forget(const void* owner) = 0;
    // Runs every posted piece of work now (also what that work posts), e.g. before the
    // windows go at quit.
    virtual void drain() = 0;
};
