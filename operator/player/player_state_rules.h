// Reading, checking and comparing the timed player's shareable state.
#pragma once

#include "model/ms_time.h"
#include "net/player_state.h"

// The range of the player's speed (the speed control's range).
constexpr double PLAYER_SPEED_MIN = 1e-8;
constexpr double PLAYER_SPEED_MAX = 1000000.0;

// Whether speed is finite and within the player's range.
bool player_speed_usable(double speed);

// Whether base, delay and speed are finite and the speed usable; a state from the network that
// fails this is not applied.
bool player_state_usable(const PlayerState& state);

// The tape time (seconds) the state stands at by `now`: its base when stopped or without a
// valid stamp, else the base plus the scaled time since the stamp.
double player_state_time(const PlayerState& state, const NetTime& now);

// Whether a and b describe the same playback by `now`: same playing flag, shown and cursor,
// speeds within speed_tolerance, and positions (tape time minus delay) within time_tolerance
// seconds.
bool player_states_equal(const PlayerState& a, const PlayerState& b, double time_tolerance,
                         double speed_tolerance, const NetTime& now);
