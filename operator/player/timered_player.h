// The consumer of a tape's ticks and of its started and stopped notifications.
#pragma once

class TimeredPlayer {
public:
    virtual ~TimeredPlayer() = default;
    // t: the tape time in seconds.
    virtual void tick(double /*t*/) {}
    virtual void started() {}
    virtual void stopped() {}
};
