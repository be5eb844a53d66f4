// The tape of the timed player and of the recorder: a wall-clock tape that hands its ticks
// and its started and stopped notifications to one consumer. GUI thread only.
#pragma once

#include "operator/player/timer_tape.h"

class TimeredPlayer;

class SubtitlePlayerTimer : public TimerTape {
public:
    // player: not owned; null receives nothing.
    SubtitlePlayerTimer(const TapeClock& clock, TapeScheduler& scheduler, double interval,
                        TimeredPlayer* player);

    void tick(double t) override;
    void started() override;
    void stopped() override;

    TimeredPlayer* player;
};
