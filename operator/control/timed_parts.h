// The timed player and the recorder of the program, on the wall clock and the toolkit's
// timeouts, joined to the controller and to its network controller (states out and in); and
// the panel context they fill. Built after the controller and gone before it; GUI thread
// only.
#pragma once

#include <memory>

#include "operator/control/heart_player.h"
#include "operator/control/heart_recorder.h"
#include "operator/control/net_state_sender.h"
#include "operator/player/fl_tape_scheduler.h"
#include "operator/player/tape_clock.h"

struct PanelContext;

class TimedParts {
public:
    explicit TimedParts(Heart& h);
    ~TimedParts();
    TimedParts(const TimedParts&) = delete;
    TimedParts& operator=(const TimedParts&) = delete;

    // Gives the player and recorder panels of a new main window their player and recorder.
    void fill(PanelContext& ctx);

    UtcTapeClock clock;
    FlTapeScheduler scheduler;
    HeartPlayer player;
    HeartRecorder recorder;

private:
    Heart& heart_;
    std::unique_ptr<NetStateSender> sender_;
};
