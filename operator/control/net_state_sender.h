// The timed player's states out to the network controller, which sends them only while
// connected and allowed to drive the display. GUI thread only.
#pragma once

#include "net/net_heart.h"
#include "operator/player/player_state_sender.h"

class NetStateSender : public PlayerStateSender {
public:
    explicit NetStateSender(NetHeart& net) : net_(net) {}
    void send_player_state(const PlayerState& state) override { net_.SendPlayerState(state); }

private:
    NetHeart& net_;
};
