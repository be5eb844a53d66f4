// What the controller asks of the timed player. The default stands for "no player". GUI thread
// only.
#pragma once

struct Subtitle;

class PlayerPart {
public:
    virtual ~PlayerPart() = default;
    // Moves the idle player to the subtitle's start.
    virtual void seek(const Subtitle& /*sub*/) {}
    virtual bool exists() const { return false; }
    virtual bool playing() const { return false; }
    virtual bool has_resume_time() const { return false; }
    // Starts, or stops and sends the state.
    virtual void toggle_play() {}
    // Before the program quits: stops a playing player, sends the stop and waits (at most
    // five seconds) until it has stopped.
    virtual void stop_for_quit() {}
};
