// The time sources of the timed player and the recorder: a tape tells its time in seconds and
// whether it runs; a managed tape can also be moved, started and stopped.
#pragma once

class Tape {
public:
    virtual ~Tape() = default;
    virtual bool is_running() const { return false; }
    // Seconds between ticks.
    virtual double interval() const { return 0.0; }
    // Seconds.
    virtual double time() const { return 0.0; }
    virtual void tick(double /*t*/) {}
    virtual void started() {}
    virtual void stopped() {}
};

class ManagedTape : public Tape {
public:
    // Moves the tape to t seconds; false when t is no usable time.
    virtual bool seek(double t) = 0;
    virtual bool start() = 0;
    virtual bool stop() = 0;
    // Stopped, at 0, with no stamp.
    virtual void reset() = 0;
};
