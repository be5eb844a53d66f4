// The listener of a client node: what the node reports about the server and the connection.
// Every report is made by a node thread after it has released its locks; an implementation
// that reaches the user interface only posts its work and returns.
#pragma once

#include <cstdint>
#include <string>

#include "net/player_state.h"

class Emitter {
public:
    virtual ~Emitter() = default;

    // A new Show arrived; number -1 is free text, -2 hides.
    virtual void ShowRemoteSubtitle(std::int32_t number, const std::string& text) {
        (void)number;
        (void)text;
    }
    // A new Play arrived; its start time is already in the local clock.
    virtual void SetRemotePlayerState(const PlayerState& state) { (void)state; }
    // 0 disconnected, 1 connecting, 2 connected, 3 disconnecting.
    virtual void ConnectionStateChanged(std::int32_t state) { (void)state; }
    virtual void ReservedHook4(std::int32_t) {}
    // A complete subtitle file arrived.
    virtual void SetSubtitles(const std::string& text) { (void)text; }
    virtual void SetPerms(std::uint32_t bits) { (void)bits; }
    virtual void ReservedHook7(std::int32_t) {}
    // stage: 0 started, 1 progressed, 2 finished, 3 aborted; for both directions.
    virtual void FileProgress(std::uint32_t role, std::uint32_t fileId, std::int32_t stage,
                              std::uint32_t done, std::uint32_t total) {
        (void)role;
        (void)fileId;
        (void)stage;
        (void)done;
        (void)total;
    }
};
