/*
 * Forwards each tick, and the started and stopped notifications, of a TimerTape to the one
 * TimeredPlayer it was given; with a null player they reach no one.
 */
#include "operator/player/subtitle_player_timer.h"

#include "operator/player/timered_player.h"

SubtitlePlayerTimer::SubtitlePlayerTimer(const TapeClock& clock, TapeScheduler& scheduler,
                                         double interval, TimeredPlayer* player_)
    : TimerTape(clock, scheduler, interval), player(player_) {}

void SubtitlePlayerTimer::tick(double t) {
    if (player) player->tick(t);
}

void SubtitlePlayerTimer::started() {
    if (player) player->started();
}

void SubtitlePlayerTimer::stopped() {
    if (player) player->stopped();
}
