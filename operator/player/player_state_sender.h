// Where the timed player hands its state for the other venues: the network controller, which
// sends it only while connected and allowed to drive the display. GUI thread only.
#pragma once

struct PlayerState;

class PlayerStateSender {
public:
    virtual ~PlayerStateSender() = default;
    virtual void send_player_state(const PlayerState& state) = 0;
};
