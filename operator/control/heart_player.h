// The timed player joined to the controller: it serves the controller's player part, plays
// the controller's document through its showing operations, answers the player panel's
// requests and applies the states the network controller receives (it calls apply_state on
// the GUI thread). GUI thread only.
#pragma once

#include "net/net_ports.h"
#include "operator/control/player_part.h"
#include "operator/player/auto_player.h"
#include "operator/player/player_host.h"
#include "operator/player/player_panel_ops.h"

class Heart;

class HeartPlayer : public PlayerPart, public PlayerHost, public PlayerPanelOps, public NetPlayer {
public:
    // Sets itself as h's player part; h, the clock and the scheduler outlive it.
    HeartPlayer(Heart& h, const TapeClock& clock, TapeScheduler& scheduler);
    ~HeartPlayer() override;
    HeartPlayer(const HeartPlayer&) = delete;
    HeartPlayer& operator=(const HeartPlayer&) = delete;

    AutoPlayer& player() { return player_; }

    // PlayerPart
    void seek(const Subtitle& sub) override;
    bool exists() const override { return true; }
    bool playing() const override;
    bool has_resume_time() const override;
    void toggle_play() override;
    void stop_for_quit() override;

    // PlayerHost
    const SubList* subtitles() const override;
    int shown() const override;
    int cursor() const override;
    bool show_and_advance(int index, bool send) override;
    bool set_cursor(int index, bool hide) override;
    void hide_shown(bool send) override;
    void set_clicking_active(bool active) override;

    // NetPlayer: another venue's state, with delay seconds added to its delay.
    void apply_state(const PlayerState& state, double delay) override;

    // PlayerPanelOps
    void move_cursor(int step) override;
    void toggle_clicking_panel() override;
    void relayout_dash(bool redraw) override;

private:
    Heart& heart_;
    AutoPlayer player_;
};
