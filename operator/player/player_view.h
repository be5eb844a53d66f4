// The timed player's panel as the player drives it. GUI thread only.
#pragma once

class PlayerView {
public:
    virtual ~PlayerView() = default;
    // ms: the player's time; UNTIMED shows no time.
    virtual void show_time(int ms) = 0;
    // The playing or the paused look.
    virtual void set_playing(bool playing) = 0;
    // The play button; inactive when the player cannot start from the cursor.
    virtual void set_play_active(bool active) = 0;
    // The speed control shows speed.
    virtual void set_speed_value(double speed) = 0;
    // A shift amount still standing in the time display gives way to the time.
    virtual void drop_shift() = 0;
};
