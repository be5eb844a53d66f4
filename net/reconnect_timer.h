// Connects again, 1.0 s after an established connection was lost, with the texts of the last
// connect, for as long as the operator has not disconnected.
//
// Threads: GUI thread only (the controller calls it from its own GUI-thread work; the timeout
// runs there). Its lock is taken after the controller's and released before the handler
// calls back into the controller.
#pragma once

#include <cstdint>
#include <string>

#include "net/lock.h"
#include "net/net_ports.h"

class NetHeart;

class ReconnectTimer : public Lockable {
public:
    ReconnectTimer(NetHeart* owner, GuiTimers* timers);
    // Removes a pending reconnection.
    ~ReconnectTimer();
    ReconnectTimer(const ReconnectTimer&) = delete;
    ReconnectTimer& operator=(const ReconnectTimer&) = delete;

    void Enable(bool on);
    bool Enabled();
    // Schedules one reconnection interval ms from now (replacing a pending one); false, with
    // nothing scheduled, while disabled.
    bool Start();
    void Cancel();
    bool Pending() const { return pending; }
    // Keeps the texts that a reconnection repeats.
    void Store(const std::string& server, const std::string& user, const std::string& password,
               const std::string& venue);

    static void timeoutHandler(void* timer);

    std::uint32_t interval = 1000;  // ms
    std::string server;
    std::string user;  // without a protocol prefix
    std::string password;
    std::string venue;

private:
    NetHeart* owner;
    GuiTimers* timers;
    bool enabled = false;
    bool pending = false;
};
