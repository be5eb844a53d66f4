/*
 * Builds the player and recorder on one shared clock and scheduler. With a network link, the
 * player's states go out to it and the player is handed to it. The destructor undoes both.
 */
#include "operator/control/timed_parts.h"

#include "operator/control/heart.h"
#include "operator/control/net_link.h"
#include "operator/panels/panel_context.h"

TimedParts::TimedParts(Heart& h)
    : player(h, clock, scheduler), recorder(h, clock, scheduler), heart_(h) {
    // Without a network link the player keeps no sender.
    if (!h.net_link) return;
    sender_.reset(new NetStateSender(h.net_link->net()));
    player.player().set_sender(sender_.get());
    h.net_link->net().SetPlayer(&player);
}

TimedParts::~TimedParts() {
    player.player().set_sender(nullptr);
    if (heart_.net_link) heart_.net_link->net().SetPlayer(nullptr);
}

void TimedParts::fill(PanelContext& ctx) {
    ctx.player = &player.player();
    ctx.player_ops = &player;
    ctx.recorder = &recorder.recorder();
    ctx.close_recorder = [r = &recorder] { r->close_panel(); };
}
