/*
 * Checks, times and compares the player state that is shared with the other venues. A state counts
 * as usable only when base, delay and speed are finite and the speed lies in the player's range. A
 * state's tape time moves on from its base by the scaled time since its stamp. Two states count as
 * equal when their flags and indices match and their positions agree within the tolerances.
 */
#include "operator/player/player_state_rules.h"

#include <cmath>

bool player_speed_usable(double speed) {
    return std::isfinite(speed) && speed >= PLAYER_SPEED_MIN && speed <= PLAYER_SPEED_MAX;
}

bool player_state_usable(const PlayerState& state) {
    return std::isfinite(state.base) && std::isfinite(state.delay) &&
           player_speed_usable(state.speed);
}

double player_state_time(const PlayerState& state, const NetTime& now) {
    // A stopped state, or one without a valid stamp, does not move on from its base.
    if (!state.playing || !is_valid_time(state.stamp)) return state.base;
    const std::int64_t elapsed = ms_between(now, state.stamp);
    if (elapsed == INVALID_MS) return state.base;
    // Example: base 10 s, speed 2 and 1500 ms since the stamp give 10 + 1.5 × 2 = 13 s.
    return static_cast<double>(elapsed) / 1000.0 * state.speed + state.base;
}

bool player_states_equal(const PlayerState& a, const PlayerState& b, double time_tolerance,
                         double speed_tolerance, const NetTime& now) {
    if (a.playing != b.playing) return false;
    if (std::fabs(a.speed - b.speed) > speed_tolerance) return false;
    if (a.shown != b.shown || a.cursor != b.cursor) return false;
    // The positions are compared after subtracting each side's delay, so a different base with a
    // matching delay can still be the same playback.
    const double pa = player_state_time(a, now) - a.delay;
    const double pb = player_state_time(b, now) - b.delay;
    // Not finite compares unequal, so the remote state is shown again.
    return std::fabs(pa - pb) <= time_tolerance;
}
