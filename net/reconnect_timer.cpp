/*
 * Schedules one reconnection through the GUI timers and, when it fires, calls the controller's
 * Connect with the texts last stored. Enable gates Start, and pending records whether a timeout is
 * registered, so Start and Cancel remove only one that exists.
 */
#include "net/reconnect_timer.h"

#include "net/net_heart.h"

ReconnectTimer::ReconnectTimer(NetHeart* owner_, GuiTimers* timers_)
    : owner(owner_), timers(timers_) {}

ReconnectTimer::~ReconnectTimer() {
    Cancel();
}

void ReconnectTimer::Enable(bool on) {
    LockGuard guard(this, "ReconnectTimer::Enable", "ReconnectTimer", this);
    enabled = on;
}

bool ReconnectTimer::Enabled() {
    LockGuard guard(this, "ReconnectTimer::Enabled", "ReconnectTimer", this);
    return enabled;
}

bool ReconnectTimer::Start() {
    LockGuard guard(this, "ReconnectTimer::Start", "ReconnectTimer", this);
    if (!enabled) return false;
    // Removing the pending timeout first keeps only one registered at a time. interval is in ms
    // and the timers take seconds, so 1000 gives 1.0.
    if (pending) timers->remove_timeout(&ReconnectTimer::timeoutHandler, this);
    timers->add_timeout(interval / 1000.0, &ReconnectTimer::timeoutHandler, this);
    pending = true;
    return true;
}

void ReconnectTimer::Cancel() {
    LockGuard guard(this, "ReconnectTimer::Cancel", "ReconnectTimer", this);
    if (!pending) return;
    timers->remove_timeout(&ReconnectTimer::timeoutHandler, this);
    pending = false;
}

void ReconnectTimer::Store(const std::string& server_, const std::string& user_,
                           const std::string& password_, const std::string& venue_) {
    LockGuard guard(this, "ReconnectTimer::Store", "ReconnectTimer", this);
    server = server_;
    user = user_;
    password = password_;
    venue = venue_;
}

void ReconnectTimer::timeoutHandler(void* data) {
    ReconnectTimer* self = static_cast<ReconnectTimer*>(data);
    // The texts are copied under the lock, so Connect, which runs after the lock is released, gets
    // one consistent set even if Store runs meanwhile.
    std::string s, u, p, v;
    {
        LockGuard guard(self, "ReconnectTimer::timeoutHandler", "ReconnectTimer", self);
        // A one-shot timeout: it is gone once it has run.
        self->timers->remove_timeout(&ReconnectTimer::timeoutHandler, self);
        self->pending = false;
        s = self->server;
        u = self->user;
        p = self->password;
        v = self->venue;
    }
    // The controller takes its own lock, which comes before this one.
    self->owner->Connect(s, u, p, v);
}
