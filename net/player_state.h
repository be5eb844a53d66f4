// The timed player's shareable state: what the Play packet carries between instances.
#pragma once

#include "model/ms_time.h"

struct PlayerState {
    // Every user passes 0, 0 and 1.0.
    explicit PlayerState(double base_ = 0.0, double delay_ = 0.0, double speed_ = 1.0)
        : base(base_), delay(delay_), speed(speed_) {}

    NetTime stamp;         // the tape's stamp; not set by default
    double base;           // seconds: the tape's start timecode
    double delay;          // seconds: the player's delay
    double speed;          // the tape's speed
    bool playing = false;  // the tape runs
    int shown = -1;        // the controller's shown index (-2 nothing, -1 free text)
    int cursor = -1;       // the controller's cursor (the next subtitle to show)
};
