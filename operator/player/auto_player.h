// The timed player: every tick it shows the subtitle due at the tape time minus the delay,
// hides it when its time is over, moves the cursor past subtitles whose time has gone and
// stops at the end of the list or at an untimed subtitle. Its state goes to the other venues
// on every start, stop, speed change and shift, and a state received from them is applied.
// Threads: GUI thread only; the tape's ticks and notifications arrive there through the
// scheduler, and the network controller applies received states there.
#pragma once

#include "operator/player/subtitle_player_timer.h"
#include "operator/player/timered_player.h"

struct PlayerState;
struct Subtitle;
class PlayerHost;
class SubList;
class PlayerStateSender;
class PlayerView;

// Result of subtitle_time_status.
enum SubtitleTimeStatus {
    SUB_TIME_NONE = -2,     // no such subtitle
    SUB_TIME_UNTIMED = -1,  // the subtitle has no start
    SUB_TIME_PAST = 0,      // ended at or before the time
    SUB_TIME_CURRENT = 1,
    SUB_TIME_FUTURE = 2,  // starts after the time
};

// Where subtitle index of list stands at ms (milliseconds of tape time).
SubtitleTimeStatus subtitle_time_status(const SubList& list, int index, int ms);

// Seconds between the player's ticks.
constexpr double PLAYER_INTERVAL = 0.1;

class AutoPlayer : public TimeredPlayer {
public:
    // The host, clock and scheduler outlive the player.
    AutoPlayer(PlayerHost& host, const TapeClock& clock, TapeScheduler& scheduler);
    ~AutoPlayer() override;
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    bool is_playing() const { return timer_.is_running(); }
    // Where a start would play from (seconds): the cursor subtitle's start, or the largest
    // double (the tape keeps its position) for a shown timed subtitle. False when neither
    // gives a time.
    bool get_resume_time(double& seconds) const;
    // Starts from the resume time with both delays at 0; send: the state goes out once it
    // has started. True also when it already plays.
    bool start(bool send);
    bool stop(bool send);
    // The operator's play button and Space: stop or start, sending.
    void toggle_play();
    bool seek(double seconds);
    // While idle, moves the tape to sub's start; an untimed sub makes the play button
    // inactive and answers false.
    bool seek_to_subtitle(const Subtitle& sub);
    // Re-bases the tape at now with the new speed; false for a speed out of range.
    bool set_speed(bool update_control, bool send, double speed);
    // The operator's shift: the delay grows by seconds (negative plays ahead) and the state
    // is sent, playing or not.
    void shift(double seconds);

    void capture_state(PlayerState& state) const;
    void send_state();
    // A state from another venue (its stamp in the local clock); extra_delay: seconds added
    // to its delay. A state with a base, delay or speed that is not usable is dropped with a
    // log line (false).
    bool apply_state(const PlayerState& state, double extra_delay);

    // Stops a playing player with its state sent, and runs what the tape posted, so that
    // the stop reaches the network before the windows go.
    void finish();

    void tick(double t) override;
    void started() override;
    void stopped() override;

    double delay() const { return delay_; }
    const SubtitlePlayerTimer& tape() const { return timer_; }

    // The panel of the current main window, or null.
    void set_view(PlayerView* view) { view_ = view; }
    PlayerView* view() const { return view_; }
    // The network side, or null.
    void set_sender(PlayerStateSender* sender) { sender_ = sender; }

private:
    // Starts the tape where it stands.
    void start_tape(bool send);
    void stop_tape(bool send);

    PlayerHost& host_;
    TapeScheduler& scheduler_;
    double last_delay_ = 0.0;  // seconds: the delay in force at the previous tick
    double delay_ = 0.0;       // seconds: subtitles are due at tape time minus this
    bool send_ = false;        // started and stopped send the state
    SubtitlePlayerTimer timer_;
    PlayerView* view_ = nullptr;
    PlayerStateSender* sender_ = nullptr;
};
